// A headless Chromium driven over the DevTools protocol, with node's own WebSocket
// (node 20 needs --experimental-websocket) and nothing from npm.
//   const browser = await Browser.launch(profileFolder);
//   const tab = await browser.newTab(url);  tab.send(method, params); tab.evaluate(js)
//   tab.resize(width, height, ratio)  tab.moveMouse(x, y)  tab.click(x, y)  tab.pressKey()
"use strict";

const { spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const kChromium = process.env.CHROMIUM || "/usr/bin/chromium";

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// The flags a root user on a machine without a GPU or a network needs, and none
// of the browser's own traffic.
const kFlags = [
  "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--disable-default-apps", "--disable-extensions", "--mute-audio",
  "--force-color-profile=srgb", "--hide-scrollbars",
  "--remote-debugging-port=0", "--window-size=800,600",
];

class Tab {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }
  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }
  // The value of a JavaScript expression in the page (promises awaited).
  async evaluate(expression) {
    const reply = await this.send("Runtime.evaluate", {
      expression, awaitPromise: true, returnByValue: true, userGesture: true,
    });
    if (reply.exceptionDetails) throw new Error(`${expression}: ${reply.exceptionDetails.text}`);
    return reply.result.value;
  }
  // Polls `expression` until it is truthy; its value, or an error after `seconds`.
  async waitFor(expression, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what || expression} (${JSON.stringify(value)})`);
      await sleep(50);
    }
  }
  async goto(url) {
    const loaded = this.browser.once("Page.loadEventFired", this.sessionId);
    await this.send("Page.navigate", { url });
    await loaded;
  }
  async screenshot(file) {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }
  // The window's size in CSS pixels, at `ratio` device pixels to each (the screen's
  // own ratio is not emulated).
  async resize(width, height, ratio = this.browser.scale) {
    await this.send("Emulation.setDeviceMetricsOverride", {
      width, height, deviceScaleFactor: ratio === this.browser.scale ? 0 : ratio, mobile: false,
    });
  }
  async mouse(type, x, y) {
    await this.send("Input.dispatchMouseEvent", {
      type, x, y, button: type === "mouseMoved" ? "none" : "left", clickCount: 1,
    });
  }
  moveMouse(x, y) {
    return this.mouse("mouseMoved", x, y);
  }
  async click(x, y) {
    await this.mouse("mouseMoved", x, y);
    await this.mouse("mousePressed", x, y);
    await this.mouse("mouseReleased", x, y);
  }
  // A key by its DOM key value, with the Windows key code the page passes on.
  async pressKey(key = "a", code = "KeyA", keyCode = 65) {
    const text = key.length === 1 ? key : key === "Enter" ? "\r" : undefined;
    for (const type of ["keyDown", "keyUp"])
      await this.send("Input.dispatchKeyEvent", {
        type, key, code, text: type === "keyDown" ? text : undefined,
        windowsVirtualKeyCode: keyCode,
      });
  }
}

class Browser {
  // `scale`: the screen's device pixels per CSS pixel. Emulated ratios
  // (Emulation.setDeviceMetricsOverride) scale the page's picture as a whole and
  // report the CSS size as the canvas's device pixels; a real one does not.
  static async launch(profile, { scale = 1 } = {}) {
    fs.mkdirSync(profile, { recursive: true });
    const flags = [...kFlags, `--force-device-scale-factor=${scale}`, `--user-data-dir=${profile}`];
    const child = spawn(kChromium, [...flags, "about:blank"], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    let log = "";
    child.stderr.on("data", (chunk) => (log += chunk));
    const portFile = path.join(profile, "DevToolsActivePort");
    for (let i = 0; !fs.existsSync(portFile) || fs.readFileSync(portFile, "utf8").split("\n").length < 2; ++i) {
      if (child.exitCode !== null || i > 300) throw new Error(`chromium did not start:\n${log}`);
      await sleep(100);
    }
    const [port, wsPath] = fs.readFileSync(portFile, "utf8").split("\n");
    const browser = new Browser(child, `ws://127.0.0.1:${port}${wsPath}`);
    browser.scale = scale;
    await browser.open();
    return browser;
  }

  constructor(child, url) {
    this.child = child;
    this.url = url;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
  }

  open() {
    this.socket = new WebSocket(this.url);
    this.socket.onmessage = (message) => {
      const data = JSON.parse(message.data);
      if (data.id && this.pending.has(data.id)) {
        const { resolve, reject, method } = this.pending.get(data.id);
        this.pending.delete(data.id);
        if (data.error) reject(new Error(`${method}: ${data.error.message}`));
        else resolve(data.result);
      } else if (data.method) {
        for (const listener of this.listeners.slice()) listener(data);
      }
    };
    return new Promise((resolve, reject) => {
      this.socket.onopen = resolve;
      this.socket.onerror = () => reject(new Error(`cannot connect to ${this.url}`));
    });
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify(message));
    });
  }

  once(method, sessionId) {
    return new Promise((resolve) => {
      const listener = (data) => {
        if (data.method !== method || (sessionId && data.sessionId !== sessionId)) return;
        this.listeners.splice(this.listeners.indexOf(listener), 1);
        resolve(data.params);
      };
      this.listeners.push(listener);
    });
  }

  async newTab(url, width = 800, height = 600) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const tab = new Tab(this, sessionId);
    tab.targetId = targetId;
    await tab.send("Page.enable");
    await tab.resize(width, height, this.scale);
    if (url) await tab.goto(url);
    return tab;
  }

  async closeTab(tab) {
    await this.send("Target.closeTarget", { targetId: tab.targetId });
  }

  async close() {
    try {
      await this.send("Browser.close");
    } catch {
      // Already gone.
    }
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) resolve();
      else this.child.once("exit", resolve);
    });
  }
}

module.exports = { Browser, sleep };
