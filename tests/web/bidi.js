// A headless Firefox driven over WebDriver BiDi, with node's own WebSocket (node 20
// needs --experimental-websocket) and nothing from npm. Its tabs offer what cdp.js's
// do, so a case runs in either browser:
//   const browser = await Browser.launch(profileFolder);
//   const tab = await browser.newTab(url, width, height);
//   tab.evaluate(js)  tab.waitFor(js, seconds)  tab.goto(url)  tab.screenshot(file)
//   tab.resize(width, height)  tab.moveMouse(x, y)  tab.click(x, y)  tab.pressKey()
"use strict";

const { spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const kFirefox = process.env.FIREFOX || "/usr/bin/firefox-esr";

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// None of the browser's own traffic, no first-run pages; the remote agent adds its
// own recommended settings on top.
const kPrefs = {
  "app.update.disabledForTesting": true,
  "browser.shell.checkDefaultBrowser": false,
  "browser.startup.homepage_override.mstone": "ignore",
  "datareporting.policy.dataSubmissionEnabled": false,
  "toolkit.telemetry.reportingpolicy.firstRun": false,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "browser.safebrowsing.malware.enabled": false,
  "browser.safebrowsing.phishing.enabled": false,
  "extensions.update.enabled": false,
  "full-screen-api.transition-duration.enter": "0 0",
  "full-screen-api.transition-duration.leave": "0 0",
  "full-screen-api.warning.timeout": 0,
};

// WebDriver's code points for the keys that have no character.
const kWebDriverKeys = { Enter: "\uE007", Escape: "\uE00C", Tab: "\uE004" };

class Tab {
  constructor(browser, context) {
    this.browser = browser;
    this.context = context;
  }
  // The value of a JavaScript expression in the page (promises awaited), carried as
  // JSON.
  async evaluate(expression) {
    const reply = await this.browser.send("script.evaluate", {
      expression: `(async () => JSON.stringify(await (${expression})))()`,
      target: { context: this.context }, awaitPromise: true, userActivation: true,
      resultOwnership: "none",
    });
    if (reply.type === "exception") throw new Error(`${expression}: ${reply.exceptionDetails.text}`);
    const value = reply.result.value;
    return value === undefined ? undefined : JSON.parse(value);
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
    await this.browser.send("browsingContext.navigate", { context: this.context, url, wait: "complete" });
  }
  async screenshot(file) {
    const { data } = await this.browser.send("browsingContext.captureScreenshot", { context: this.context });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }
  async resize(width, height) {
    await this.browser.send("browsingContext.setViewport", {
      context: this.context, viewport: { width, height }, devicePixelRatio: 1,
    });
  }
  pointer(actions) {
    return this.browser.send("input.performActions", {
      context: this.context,
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
    });
  }
  moveMouse(x, y) {
    return this.pointer([{ type: "pointerMove", x, y }]);
  }
  click(x, y) {
    return this.pointer([{ type: "pointerMove", x, y }, { type: "pointerDown", button: 0 },
                         { type: "pointerUp", button: 0 }]);
  }
  // A key by its DOM key value.
  pressKey(key = "a") {
    const value = kWebDriverKeys[key] ?? key;
    return this.browser.send("input.performActions", {
      context: this.context,
      actions: [{ type: "key", id: "keyboard",
                  actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }],
    });
  }
}

class Browser {
  static async launch(profile) {
    fs.mkdirSync(profile, { recursive: true });
    fs.writeFileSync(path.join(profile, "user.js"), Object.entries(kPrefs)
      .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`)
      .join(""));
    const portFile = path.join(profile, "WebDriverBiDiServer.json");
    fs.rmSync(portFile, { force: true });
    const child = spawn(kFirefox, ["--headless", "--no-remote", "--profile", profile,
                                   "--remote-debugging-port=0", "about:blank"], {
      stdio: ["ignore", "ignore", "pipe"],
      env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: "1" },
    });
    let log = "";
    child.stderr.on("data", (chunk) => (log += chunk));
    // The remote agent writes its port into the profile once it listens.
    let port = 0;
    for (let i = 0; !port; ++i) {
      if (child.exitCode !== null || i > 600) {
        child.kill();
        throw new Error(`firefox did not start:\n${log}`);
      }
      await sleep(100);
      try {
        port = JSON.parse(fs.readFileSync(portFile, "utf8")).ws_port;
      } catch {
        // Not written yet.
      }
    }
    const browser = new Browser(child, `ws://127.0.0.1:${port}/session`);
    await browser.open();
    await browser.send("session.new", { capabilities: {} });
    return browser;
  }

  constructor(child, url) {
    this.child = child;
    this.url = url;
    this.nextId = 1;
    this.pending = new Map();
  }

  open() {
    this.socket = new WebSocket(this.url);
    this.socket.onmessage = (message) => {
      const data = JSON.parse(message.data);
      if (data.id === undefined || !this.pending.has(data.id)) return;  // events: not asked for
      const { resolve, reject, method } = this.pending.get(data.id);
      this.pending.delete(data.id);
      if (data.type === "error") reject(new Error(`${method}: ${data.error}: ${data.message}`));
      else resolve(data.result);
    };
    return new Promise((resolve, reject) => {
      this.socket.onopen = resolve;
      this.socket.onerror = () => reject(new Error(`cannot connect to ${this.url}`));
    });
  }

  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  async newTab(url, width = 800, height = 600) {
    const { context } = await this.send("browsingContext.create", { type: "tab" });
    const tab = new Tab(this, context);
    await tab.resize(width, height);
    if (url) await tab.goto(url);
    return tab;
  }

  async closeTab(tab) {
    await this.send("browsingContext.close", { context: tab.context });
  }

  async close() {
    try {
      await this.send("browser.close");
    } catch {
      // Already gone.
    }
    const exited = new Promise((resolve) => {
      if (this.child.exitCode !== null) resolve();
      else this.child.once("exit", resolve);
    });
    // A browser that does not go within a while is ended.
    const timer = setTimeout(() => this.child.kill(), 10000);
    await exited;
    clearTimeout(timer);
  }
}

module.exports = { Browser, sleep };
