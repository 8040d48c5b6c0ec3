// A static web server for a folder on 127.0.0.1, on a free port: what a static
// host does for the page, and no more.
"use strict";

const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};

// Resolves to {url, close()} once listening.
function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let file = decodeURIComponent(new URL(request.url, "http://host").pathname);
    if (file.endsWith("/")) file += "index.html";
    const full = path.join(root, path.normalize(file));
    if (!full.startsWith(root + path.sep) || !fs.existsSync(full)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": kTypes[path.extname(full)] || "application/octet-stream" });
    fs.createReadStream(full).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

module.exports = { serve };
