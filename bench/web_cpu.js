// What the web page costs the browser, against the least a 60-frames-a-second canvas
// animation costs in the same headless Chromium in the same run, and an idle page:
//   idle      a page that does nothing
//   canvas60  a bare canvas of the same size, one 64x64 rectangle filled on every
//             requestAnimationFrame
//   preview   the page's preview (the rain, default settings)
//   run       a run started by a click, measured once the loader is over
// CPU is the time Chromium's processes spent on a CPU (the DevTools protocol's
// SystemInfo.getProcessInfo), the page's renderer and the compositor (the GPU
// process, drawing in software here) apart, per wall second. Each case has the
// browser to itself for its seconds. Then the rain's steps a second at Speed 1, 6
// and 20 in the preview (the page's ?stats=1).
//   node --experimental-websocket bench/web_cpu.js SITE_FOLDER [seconds] [WIDTHxHEIGHT]
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { Browser, sleep } = require("../tests/web/cdp.js");
const { serve } = require("../tests/web/serve.js");

const [site, secondsText = "20", sizeText = "800x600"] = process.argv.slice(2);
if (!site) {
  console.error("usage: web_cpu.js SITE_FOLDER [seconds] [WIDTHxHEIGHT]");
  process.exit(2);
}
const seconds = Number(secondsText);
const [width, height] = sizeText.split("x").map(Number);

const kIdle = "<!doctype html><title>idle</title>";
const kCanvas60 = `<!doctype html><title>canvas60</title>
<style>html,body{margin:0;background:#000;overflow:hidden}</style>
<canvas id="c" width="${width}" height="${height}"></canvas><script>
const context = document.getElementById("c").getContext("2d", { alpha: false });
let frame = 0;
function draw() {
  context.fillStyle = frame++ % 2 ? "#0f0" : "#060";
  context.fillRect(0, 0, 64, 64);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script>`;

async function cpuByType(browser) {
  const { processInfo } = await browser.send("SystemInfo.getProcessInfo");
  const sums = {};
  for (const { type, cpuTime } of processInfo) sums[type] = (sums[type] || 0) + cpuTime;
  return sums;
}

async function measure(browser, tab) {
  const before = await cpuByType(browser);
  const start = Date.now();
  await sleep(seconds * 1000);
  const after = await cpuByType(browser);
  const wall = (Date.now() - start) / 1000;
  const share = (type) => ((after[type] || 0) - (before[type] || 0)) / wall;
  return { renderer: share("renderer"), gpu: share("GPU") };
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "vortex-web-bench-"));
  const extras = path.join(work, "site");
  fs.cpSync(site, extras, { recursive: true });
  fs.writeFileSync(path.join(extras, "idle.html"), kIdle);
  fs.writeFileSync(path.join(extras, "canvas60.html"), kCanvas60);
  const server = await serve(extras);
  const browser = await Browser.launch(path.join(work, "profile"));
  const results = {};
  try {
    const cases = {
      idle: async (tab) => tab.goto(`${server.url}idle.html`),
      canvas60: async (tab) => tab.goto(`${server.url}canvas60.html`),
      preview: async (tab) => {
        await tab.goto(server.url);
        await sleep(1000);
      },
      run: async (tab) => {
        await tab.goto(server.url);
        await sleep(1000);
        for (const type of ["mouseMoved", "mousePressed", "mouseReleased"])
          await tab.send("Input.dispatchMouseEvent", { type, x: 10, y: 10, button: "left", clickCount: 1 });
        await sleep(6000);  // the loader
      },
    };
    for (const [name, start] of Object.entries(cases)) {
      const tab = await browser.newTab(null, width, height);
      await start(tab);
      results[name] = await measure(browser, tab);
      await browser.closeTab(tab);
      await sleep(500);
    }

    const steps = {};
    for (const speed of [1, 6, 20]) {
      const tab = await browser.newTab(null, width, height);
      const lines = [];
      const listener = (data) => {
        if (data.method !== "Runtime.consoleAPICalled" || data.sessionId !== tab.sessionId) return;
        const text = data.params.args.map((a) => a.value).join(" ");
        const match = /([\d.]+) steps\/s/.exec(text);
        if (match) lines.push(Number(match[1]));
      };
      browser.listeners.push(listener);
      await tab.send("Runtime.enable");
      await tab.goto(`${server.url}?speed=${speed}&stats=1`);
      await sleep(6000);
      browser.listeners.splice(browser.listeners.indexOf(listener), 1);
      const settled = lines.slice(1).sort((a, b) => a - b);  // the first second starts up
      steps[speed] = settled.length ? settled[Math.floor(settled.length / 2)] : NaN;
      await browser.closeTab(tab);
    }

    const floor = results.canvas60.renderer + results.canvas60.gpu;
    console.log(`web page CPU, ${width}x${height}, ${seconds} s a case (CPU seconds per second)`);
    console.log("case       renderer   GPU     total   x canvas60");
    for (const [name, { renderer, gpu }] of Object.entries(results))
      console.log(`${name.padEnd(10)} ${renderer.toFixed(3).padStart(8)} ${gpu.toFixed(3).padStart(7)}` +
                  ` ${(renderer + gpu).toFixed(3).padStart(7)} ${((renderer + gpu) / floor).toFixed(2).padStart(9)}`);
    console.log(`rain steps/s in the preview: Speed 1 ${steps[1]}, Speed 6 ${steps[6]}, Speed 20 ${steps[20]}`);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((failure) => {
  console.error(failure);
  process.exit(1);
});
