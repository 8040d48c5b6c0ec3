// The web page in a real headless Chromium, served from 127.0.0.1:
// - the frame check: given a seed and steps, the page shows exactly the frame
//   vortex-render writes, at factors 1, 1.24 and 1.6 (the pixels read back from the
//   canvas, and a screenshot of the page);
// - the preview rains at once, without any gesture, and on after a resize;
// - a click starts a run: fullscreen, cursor hidden, the loader, then the rain; a
//   key ends it and the preview comes back; a pointer move of 1 pixel does not end
//   a run, one of more than 2 does;
// - the query string and the panel set the stored settings;
// - bad settings in the query string: the preview rains on, a run recovers the
//   defaults and the page keeps them;
// - the page installs as an app, and once loaded it rains offline;
// - on a phone (touch emulated) the panel says what a finger does, a tap starts a
//   run, and a tap, a swipe or a pen ends it, a mouse's click does not;
// - without a pointer, Tab reaches the rain (with a focus ring) and then the panel,
//   and Enter or Space starts a run;
// - at fractional device pixel ratios the browser shows the canvas's pixels one to
//   one;
// - a page that cannot load its module (404, no WebAssembly, opened from a file)
//   says so on one line and never starts a run;
// - in Firefox (WebDriver BiDi, tests/web/bidi.js): the frame check, the preview and
//   a run.
// Usage: node --experimental-websocket page_test.js SITE_FOLDER VORTEX_RENDER [SHOTS_FOLDER]
//   WEB_CASES=touch,firefox.frameCheck  only the cases named (in either browser, or in one)
//   WEB_KEEP=1                          keeps the work folder (screenshots, profiles)
"use strict";

const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const cdp = require("./cdp.js");
const bidi = require("./bidi.js");
const { sleep } = cdp;
const { serve } = require("./serve.js");

const [site, vortexRender, shots] = process.argv.slice(2);
if (!site || !vortexRender) {
  console.error("usage: page_test.js SITE_FOLDER VORTEX_RENDER [SHOTS_FOLDER]");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "vortex-web-"));
const kDefaultLine = "6,1000,1000,1.24,5";

// What the canvas shows: its distinct colours, lit and green pixels, a hash of its
// pixels; and the page's state.
const kLook = `(() => {
  const canvas = document.getElementById("screen");
  const pixels = new Uint32Array(canvas.getContext("2d")
    .getImageData(0, 0, canvas.width, canvas.height).data.buffer);
  const colours = new Set();
  let lit = 0, green = 0, hash = 0;
  for (const v of pixels) {
    colours.add(v);
    const r = v & 255, g = (v >> 8) & 255, b = (v >> 16) & 255;
    if (r | g | b) ++lit;
    if (g > 100 && r < g / 2 && b < g / 2) ++green;
    hash = (Math.imul(hash, 31) + v) | 0;
  }
  return { colours: colours.size, lit, green, hash,
           running: document.body.classList.contains("running"),
           cursorHidden: canvas.style.cursor === "none",
           fullscreen: document.fullscreenElement !== null,
           stored: localStorage.getItem("vortex.settings"),
           how: document.querySelector("#panel p").textContent,
           failed: document.querySelector("#panel p").classList.contains("failed"),
           focused: document.activeElement?.id || document.activeElement?.tagName };
})()`;

// A tab on the page with the browser's stored settings cleared first.
async function freshTab(browser, url, query = "", width = 800, height = 600) {
  const tab = await browser.newTab(url, width, height);
  await tab.evaluate("localStorage.clear()");
  await tab.goto(url + query);
  return tab;
}

async function look(tab) {
  return tab.evaluate(kLook);
}

async function shot(tab, name) {
  if (shots) await tab.screenshot(path.join(shots, name));
}

// Waits until `check(look)` holds; the last look otherwise, in the error.
async function until(tab, seconds, what, check) {
  const end = Date.now() + seconds * 1000;
  let seen;
  for (;;) {
    seen = await look(tab);
    if (check(seen)) return seen;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(seen)}`);
    await sleep(100);
  }
}

// The rain is drawn in a handful of colours, the loader's pictures in hundreds.
const isLoader = (seen) => seen.running && seen.colours > 64;
const isRain = (seen) => seen.running && seen.colours <= 32 && seen.green > 0;

const click = (tab, x, y) => tab.click(x, y);
const key = (tab) => tab.pressKey();

function sha256(buffer) {
  return crypto.createHash("sha256").update(buffer).digest("hex");
}

async function frameCheck(browser, url) {
  const cases = [
    { factor: "1", width: 640, height: 480 },
    { factor: "1.24", width: 800, height: 600 },
    { factor: "1.6", width: 1024, height: 768 },
  ];
  const seed = 7, steps = 40;
  const seen = new Set();
  for (const { factor, width, height } of cases) {
    const settings = path.join(work, `settings-${factor}.txt`);
    fs.writeFileSync(settings, `6,1000,1000,${factor},5\r\n`);
    const reference = path.join(work, `render-${factor}.png`);
    execFileSync(vortexRender, ["--settings", settings, "--seed", String(seed), "--steps",
                                String(steps), "--out", reference]);
    const rgba = execFileSync("convert", [reference, "-depth", "8", "RGBA:-"],
                              { maxBuffer: 64 << 20 });
    assert.equal(rgba.length, width * height * 4, `factor ${factor}: the render's size`);

    const tab = await freshTab(browser, url, `?resolution=${factor}&seed=${seed}&steps=${steps}`,
                               width, height);
    const digest = await tab.waitFor("document.body.dataset.frameSha256", 20, "the frame");
    assert.equal(digest, sha256(rgba), `factor ${factor}: the canvas's pixels`);
    const screenshot = path.join(work, `page-${factor}.png`);
    await tab.screenshot(screenshot);
    // compare writes the count of differing pixels to stderr.
    const differing = spawnSync("compare", ["-metric", "AE", reference, screenshot, "null:"])
      .stderr.toString().trim();
    assert.equal(differing, "0", `factor ${factor}: pixels of the screenshot that differ`);
    seen.add(digest);
    await browser.closeTab(tab);
  }
  assert.equal(seen.size, cases.length, "every factor gives a frame of its own");
}

async function previewAndRun(browser, url) {
  const tab = await freshTab(browser, url);
  // The preview: rain without any gesture, moving.
  const first = await until(tab, 10, "the preview's rain", (s) => !s.running && s.green > 0);
  await sleep(500);
  const later = await look(tab);
  assert.notEqual(later.hash, first.hash, "the preview rains");
  assert.ok(!later.cursorHidden, "the preview leaves the cursor alone");
  await shot(tab, "web-preview.png");

  // The browser window resized: the canvas follows in whole pixels, the rain goes on.
  await tab.resize(1000, 500);
  await tab.waitFor("document.getElementById('screen').width === 1000 && " +
                    "document.getElementById('screen').height === 500", 5, "the canvas resized");
  const resized = await until(tab, 5, "the rain after the resize", (s) => s.green > 0);
  await sleep(500);
  assert.notEqual((await look(tab)).hash, resized.hash, "the preview rains after a resize");
  await tab.resize(800, 600);

  // A click: fullscreen, the cursor hidden, the loader, then the rain.
  await click(tab, 400, 300);
  const loader = await until(tab, 10, "the loader", isLoader);
  assert.ok(loader.cursorHidden, "the run hides the cursor");
  assert.ok(loader.fullscreen, "the run is fullscreen");
  await shot(tab, "web-loader.png");
  await until(tab, 20, "the rain of the run", isRain);
  await shot(tab, "web-rain.png");

  // The first move only tells where the pointer is; the next, 1 pixel on, is no
  // end; a key is.
  await tab.moveMouse(401, 300);
  await tab.moveMouse(402, 300);
  await sleep(300);
  assert.ok((await look(tab)).running, "a move of 1 pixel leaves the run going");
  await key(tab);
  // The page leaves fullscreen as the browser lets it, a moment after the end.
  await until(tab, 5, "the end of the run: cursor shown, fullscreen left",
              (s) => !s.running && !s.cursorHidden && !s.fullscreen);
  const back = await until(tab, 5, "the preview again", (s) => !s.running && s.green > 0);

  // Another run, ended by a move of 10 pixels.
  await click(tab, 402, 300);
  await until(tab, 20, "the second run's rain", isRain);
  await tab.moveMouse(403, 300);
  await tab.moveMouse(413, 300);
  await until(tab, 5, "the end of the second run", (s) => !s.running);
  assert.equal(back.stored, kDefaultLine, "the settings kept");
  await browser.closeTab(tab);
}

async function badQuery(browser, url) {
  const tab = await freshTab(browser, url, "?speed=abc&resolution=7&faders=99");
  const first = await until(tab, 10, "the preview's rain", (s) => !s.running && s.green > 0);
  assert.equal(first.stored, "abc,1000,1000,7,99", "the query's values are kept as given");
  await sleep(500);
  assert.notEqual((await look(tab)).hash, first.hash, "the preview rains on bad values");
  await click(tab, 400, 300);
  await until(tab, 20, "the run's rain", isRain);
  await key(tab);
  const ended = await until(tab, 5, "the end of the run", (s) => !s.running);
  assert.equal(ended.stored, kDefaultLine, "the run's recovery wrote the defaults, and the page kept them");
  await browser.closeTab(tab);
}

// The query string sets fields of the stored line; the panel's Apply stores what it
// shows, its Defaults the default line; the preview rains on with each.
async function settings(browser, url) {
  const tab = await freshTab(browser, url, "?speed=20&faders=2");
  const cases = [
    { expected: "20,1000,1000,1.24,2" },
    { apply: { speed: "1", resolution: "1.6", faders: "0" }, expected: "1,1000,1000,1.6,0" },
    { defaults: true, expected: kDefaultLine },
  ];
  for (const { apply, defaults, expected } of cases) {
    if (apply) {
      await tab.evaluate(`(() => {
        for (const [id, value] of Object.entries(${JSON.stringify(apply)}))
          document.getElementById(id).value = value;
        document.getElementById("apply").click();
      })()`);
    }
    if (defaults) await tab.evaluate(`document.getElementById("defaults").click()`);
    const seen = await until(tab, 10, `the preview's rain with ${expected}`,
                             (s) => !s.running && s.green > 0);
    assert.equal(seen.stored, expected, "the line kept");
    const shown = await tab.evaluate(
      `["speed", "resolution", "faders"].map((id) => document.getElementById(id).value).join()`);
    const fields = expected.split(",");
    assert.equal(shown, [fields[0], fields[3], fields[4]].join(), "the panel shows the line");
  }
  await browser.closeTab(tab);
}

// The page installs as an app; once loaded, it comes back and rains with the
// network gone.
async function offline(browser, url) {
  const tab = await freshTab(browser, url);
  // An activated worker answers the next navigation, whether or not it controls
  // this one.
  await tab.waitFor("Promise.all([caches.keys(), navigator.serviceWorker.getRegistration()])" +
                    ".then(([keys, r]) => keys.length > 0 && r?.active?.state === 'activated')",
                    20, "the offline cache");
  const { installabilityErrors } = await tab.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors.map((e) => e.errorId), [], "Chromium's reasons not to install");
  await tab.send("Network.enable");
  await tab.send("Network.emulateNetworkConditions", {
    offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
  });
  await tab.goto(url);
  const first = await until(tab, 10, "the preview's rain offline", (s) => !s.running && s.green > 0);
  await sleep(500);
  assert.notEqual((await look(tab)).hash, first.hash, "the preview rains offline");
  await browser.closeTab(tab);
}

// A touch screen: the panel says what a finger does; a tap starts a run; a tap, a swipe or
// a pen's touch ends it, a mouse's click does not (nor does the tap that ended a run
// start another).
async function touch(browser, url) {
  const tab = await freshTab(browser, url);
  await tab.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  // The rain unscaled (800 x 600, the default resolution), so that its few colours
  // tell it from the loader.
  await tab.send("Emulation.setDeviceMetricsOverride", {
    width: 800, height: 600, deviceScaleFactor: 1, mobile: true,
  });
  await tab.goto(url);
  const first = await until(tab, 10, "the preview's rain", (s) => !s.running && s.green > 0);
  assert.equal(first.how, "Tap the rain to start the screen saver; a touch ends it.");
  const touches = async (...points) => {
    for (const [i, [x, y]] of points.entries())
      await tab.send("Input.dispatchTouchEvent",
                     { type: i === 0 ? "touchStart" : "touchMove", touchPoints: [{ x, y }] });
    await tab.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  };
  const tap = (x, y) => touches([x, y]);
  const pen = async (x, y) => {
    for (const type of ["mousePressed", "mouseReleased"])
      await tab.send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1,
                                                  pointerType: "pen" });
  };
  const cases = [
    { input: "a tap", ends: true, act: () => tap(100, 200) },
    { input: "a swipe", ends: true, act: () => touches([200, 500], [200, 400], [200, 250]) },
    { input: "a pen's touch", ends: true, act: () => pen(150, 300) },
    { input: "a mouse's click", ends: false, act: () => tab.click(400, 300) },
  ];
  for (const { input, ends, act } of cases) {
    await tap(400, 300);
    await until(tab, 20, `the run's rain before ${input}`, isRain);
    await act();
    if (ends) {
      await until(tab, 5, `the end of the run by ${input}`, (s) => !s.running);
    } else {
      await sleep(500);
      assert.ok((await look(tab)).running, `${input} leaves the run going`);
      await key(tab);
      await until(tab, 5, "the end of the run by a key", (s) => !s.running);
    }
    // The preview again, and it stays: the gesture that ended the run starts none.
    await until(tab, 5, `the preview after ${input}`, (s) => !s.running && s.green > 0);
    await sleep(500);
    assert.ok(!(await look(tab)).running, `the preview stays after ${input}`);
  }
  await browser.closeTab(tab);
}

// Without a pointer: Tab reaches the rain first, with a focus ring, then the panel;
// Enter or Space on the rain starts a run, as does a remote's OK (Enter) with nothing
// focused; a key ends it.
async function keyboard(browser, url) {
  const tab = await freshTab(browser, url);
  await until(tab, 10, "the preview's rain", (s) => !s.running && s.green > 0);
  assert.equal((await look(tab)).focused, "BODY", "nothing focused at first");
  const tabKey = () => tab.pressKey("Tab", "Tab", 9);
  await tabKey();
  assert.equal((await look(tab)).focused, "screen", "the first Tab reaches the rain");
  const ring = await tab.evaluate(`(() => {
    const style = getComputedStyle(document.getElementById("screen"));
    return { style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
  })()`);
  assert.ok(ring.style !== "none" && ring.width >= 2, `a visible focus ring: ${JSON.stringify(ring)}`);
  await shot(tab, "web-focus.png");
  await tabKey();
  assert.equal((await look(tab)).focused, "speed", "the next Tab reaches the panel");

  const cases = [
    { key: ["Enter", "Enter", 13], focus: "screen" },
    { key: [" ", "Space", 32], focus: "screen" },
    { key: ["Enter", "Enter", 13], focus: "BODY" },
  ];
  for (const { key: [name, code, keyCode], focus } of cases) {
    await tab.evaluate(focus === "screen" ? `document.getElementById("screen").focus()`
                                          : `document.activeElement.blur()`);
    assert.equal((await look(tab)).focused, focus);
    await tab.pressKey(name, code, keyCode);
    const run = await until(tab, 20, `the run's rain after ${JSON.stringify(name)} on ${focus}`, isRain);
    assert.ok(run.fullscreen && run.cursorHidden, "a run as a click starts it");
    await key(tab);
    await until(tab, 5, "the end of the run", (s) => !s.running && s.green > 0);
  }
  await browser.closeTab(tab);
}

// At fractional device pixel ratios the canvas has the device pixels of its box, so
// that the browser shows them one to one: the rain stopped on a card of single
// pixels (which any resampling blurs), the page's screenshot is the canvas's pixels.
// A browser of each screen's ratio (an emulated one scales the page as a picture).
// The canvas covers the whole window: a size worked out from innerWidth (whole CSS
// pixels) leaves a column or row of the window out.
async function fractionalRatios(_, url) {
  const cases = [
    { width: 800, height: 600, ratio: 1 },
    { width: 1366, height: 768, ratio: 1.25 },
    { width: 412, height: 915, ratio: 2.625 },
    { width: 1280, height: 720, ratio: 1.5 },
  ];
  for (const { width, height, ratio } of cases) {
    const name = `${width}x${height}@${ratio}`;
    const browser = await cdp.Browser.launch(path.join(work, `profile-${name}`), { scale: ratio });
    try {
      await crispAt(browser, url, name, width, height, ratio);
    } finally {
      await browser.close();
    }
  }
}

async function crispAt(browser, url, name, width, height, ratio) {
  const tab = await freshTab(browser, url, "", width, height);
  await until(tab, 10, `the preview's rain at ${name}`, (s) => !s.running && s.green > 0);
  const size = await tab.evaluate(`(() => {
    document.getElementById("panel").style.visibility = "hidden";
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d");
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = () => {};
    const card = context.createImageData(canvas.width, canvas.height);
    const pixels = new Uint32Array(card.data.buffer);
    for (let y = 0; y < canvas.height; ++y)
      for (let x = 0; x < canvas.width; ++x)
        pixels[y * canvas.width + x] = (x + y) % 2 ? 0xFF000000 | ((x * 7 + y * 3) % 256) << 8
                                                   : 0xFF000000 | ((x ^ y) & 255) << 16;
    put.call(context, card, 0, 0);
    return { width: canvas.width, height: canvas.height };
  })()`);
  await sleep(200);  // the card's frame on screen
  const canvasPng = path.join(work, `canvas-${name}.png`);
  const dataUrl = await tab.evaluate(`document.getElementById("screen").toDataURL("image/png")`);
  fs.writeFileSync(canvasPng, Buffer.from(dataUrl.split(",")[1], "base64"));
  const screenshot = path.join(work, `screen-${name}.png`);
  await tab.screenshot(screenshot);
  // The window in device pixels, all of it the canvas's.
  const screen = execFileSync("identify", ["-format", "%w %h", screenshot]).toString();
  assert.equal(`${size.width} ${size.height}`, screen,
               `${name}: the canvas's pixels against the window's`);
  const differing = spawnSync("compare", ["-metric", "AE", canvasPng, screenshot, "null:"])
    .stderr.toString().trim();
  assert.equal(differing, "0", `${name}: pixels of the screen that differ from the canvas`);
  await browser.closeTab(tab);
}

// A page that cannot run its module says why on one line, and a click or Enter
// starts no run: the module missing on the server, a browser without WebAssembly, a
// page opened from a file.
async function loadFailures(browser, url) {
  const noModule = path.join(work, "no-module");
  fs.mkdirSync(noModule);
  for (const file of fs.readdirSync(site))
    if (file !== "vortex.wasm") fs.copyFileSync(path.join(site, file), path.join(noModule, file));
  const noModuleServer = await serve(noModule);
  const cases = [
    { name: "404", url: noModuleServer.url, says: /vortex\.wasm \(HTTP 404\).*web server/,
      shot: "web-load-failure.png" },
    { name: "no WebAssembly", url, before: "delete globalThis.WebAssembly",
      says: /no WebAssembly.*newer browser/ },
    { name: "a file", url: `file://${path.resolve(site)}/index.html`, says: /from a file.*web server/ },
  ];
  try {
    for (const { name, url: caseUrl, before, says, shot: shotName } of cases) {
      const tab = await browser.newTab(null);
      if (before) await tab.send("Page.addScriptToEvaluateOnNewDocument", { source: before });
      await tab.goto(caseUrl);
      const failed = await until(tab, 10, `the failure said (${name})`, (s) => s.failed);
      assert.match(failed.how, says, `${name}: what the page says`);
      assert.ok(!failed.how.includes("\n"), `${name}: one line`);
      const shown = await tab.evaluate(
        `getComputedStyle(document.getElementById("panel")).display !== "none"`);
      assert.ok(shown, `${name}: the panel shows it`);
      if (shotName) await shot(tab, shotName);
      await click(tab, 400, 300);
      await tab.evaluate(`document.getElementById("screen").focus()`);
      await tab.pressKey("Enter", "Enter", 13);
      await sleep(500);
      const after = await look(tab);
      assert.ok(!after.running && !after.fullscreen && after.failed,
                `${name}: no run without a module: ${JSON.stringify(after)}`);
      await browser.closeTab(tab);
    }
  } finally {
    await noModuleServer.close();
  }
}

(async () => {
  const server = await serve(site);
  const browsers = [
    { name: "chromium", launch: cdp.Browser.launch,
      cases: { frameCheck, previewAndRun, settings, badQuery, offline, touch, keyboard,
               fractionalRatios, loadFailures } },
    { name: "firefox", launch: bidi.Browser.launch, cases: { frameCheck, previewAndRun } },
  ];
  const only = process.env.WEB_CASES ? process.env.WEB_CASES.split(",") : null;
  let failed = 0;
  try {
    for (const { name: browserName, launch, cases } of browsers) {
      const wanted = Object.entries(cases).filter(([name]) =>
        !only || only.includes(name) || only.includes(`${browserName}.${name}`));
      if (wanted.length === 0) continue;
      const browser = await launch(path.join(work, `profile-${browserName}`));
      try {
        for (const [name, run] of wanted) {
          try {
            await run(browser, server.url);
            console.log(`ok ${browserName} ${name}`);
          } catch (failure) {
            ++failed;
            console.log(`FAIL ${browserName} ${name}: ${failure.message}`);
          }
        }
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.close();
    if (!process.env.WEB_KEEP) fs.rmSync(work, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
})().catch((failure) => {
  console.error(failure);
  process.exit(1);
});
