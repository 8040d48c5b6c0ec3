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
// - the page installs as an app, and once loaded it rains offline.
// Usage: node --experimental-websocket page_test.js SITE_FOLDER VORTEX_RENDER [SHOTS_FOLDER]
"use strict";

const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { Browser, sleep } = require("./cdp.js");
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
           stored: localStorage.getItem("vortex.settings") };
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

async function mouse(tab, type, x, y) {
  await tab.send("Input.dispatchMouseEvent", {
    type, x, y, button: type === "mouseMoved" ? "none" : "left", clickCount: 1,
  });
}

async function click(tab, x, y) {
  await mouse(tab, "mouseMoved", x, y);
  await mouse(tab, "mousePressed", x, y);
  await mouse(tab, "mouseReleased", x, y);
}

async function key(tab) {
  for (const type of ["keyDown", "keyUp"])
    await tab.send("Input.dispatchKeyEvent", {
      type, key: "a", code: "KeyA", text: type === "keyDown" ? "a" : undefined,
      windowsVirtualKeyCode: 65,
    });
}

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
  await tab.send("Emulation.setDeviceMetricsOverride", {
    width: 1000, height: 500, deviceScaleFactor: 1, mobile: false,
  });
  await tab.waitFor("document.getElementById('screen').width === 1000 && " +
                    "document.getElementById('screen').height === 500", 5, "the canvas resized");
  const resized = await until(tab, 5, "the rain after the resize", (s) => s.green > 0);
  await sleep(500);
  assert.notEqual((await look(tab)).hash, resized.hash, "the preview rains after a resize");
  await tab.send("Emulation.setDeviceMetricsOverride", {
    width: 800, height: 600, deviceScaleFactor: 1, mobile: false,
  });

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
  await mouse(tab, "mouseMoved", 401, 300);
  await mouse(tab, "mouseMoved", 402, 300);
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
  await mouse(tab, "mouseMoved", 403, 300);
  await mouse(tab, "mouseMoved", 413, 300);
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

(async () => {
  const server = await serve(site);
  const browser = await Browser.launch(path.join(work, "profile"));
  const cases = { frameCheck, previewAndRun, settings, badQuery, offline };
  let failed = 0;
  try {
    for (const [name, run] of Object.entries(cases)) {
      try {
        await run(browser, server.url);
        console.log(`ok ${name}`);
      } catch (failure) {
        ++failed;
        console.log(`FAIL ${name}: ${failure.message}`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
})().catch((failure) => {
  console.error(failure);
  process.exit(1);
});
