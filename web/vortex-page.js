// The page around the module: the canvas fitted to the window, the preview, a run in
// fullscreen, the settings, and the frame check.
//
// Each start makes a new instance of the module (one compiled copy, instantiated
// again), as each run is a new process on the desktop; a stopped or ended instance
// is never woken again and is dropped. An instance talks to the page only through
// its Module.vortexPage object, made by PageFor below:
//   width(), height()        the canvas in device pixels
//   context()                the canvas's 2D context
//   pointer()                the last pointer position {x, y} in device pixels, or null
//   events                   queued input: {kind: 1 key, a: keyCode, b: shift},
//                            {kind: 2 pointer, a: x, b: y, c: buttons, d: shift},
//                            {kind: 3 canvas resized}
//   waitForEvents(ms)        resolves at the next event, or after ms (below 0: never)
//   sleepUntil(seconds)      resolves on the first animation frame near that time
//   showCursor(shown), resizeCanvas(width, height), end(status)
//
// Settings: the one line of the settings file ("Speed,Spare2,Spare3,Factor,Faders"),
// kept in localStorage, changed field by field by the query string
// (?speed=20&resolution=1.6&faders=2) and by the panel. The module reads it from
// its own file, and a run's recovery may write the defaults back: the page keeps
// what the run leaves.
//
// ?stats=1 writes the rain's steps a second to the console once a second.
//
// ?seed=N&steps=M shows, unscaled and without any preview, the frame vortex-render
// --seed N --steps M writes for the same settings, and puts the SHA-256 of the
// canvas's RGBA pixels into <body data-frame-sha256>.
"use strict";

(() => {
  const kDefaultLine = "6,1000,1000,1.24,5";
  const kStoreKey = "vortex.settings";
  const kSettingsFile = "/vortex/VortexS.txt";
  const kFields = { speed: 0, resolution: 3, faders: 4 };
  const kEscape = 27;

  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const query = new URLSearchParams(location.search);
  const never = new Promise(() => {});

  // --- settings -------------------------------------------------------------------

  function storedLine() {
    try {
      return localStorage.getItem(kStoreKey) ?? kDefaultLine;
    } catch {
      return kDefaultLine;  // storage refused (private mode): the defaults
    }
  }

  function store(line) {
    try {
      localStorage.setItem(kStoreKey, line);
    } catch {
      // Not kept; this visit still uses it.
    }
  }

  // The line with the named fields replaced; a line that is not five fields is
  // taken as the defaults first.
  function withFields(line, values) {
    let fields = line.split(",");
    if (fields.length < 5) fields = kDefaultLine.split(",");
    for (const [name, value] of Object.entries(values))
      if (value !== null && value !== undefined) fields[kFields[name]] = String(value).trim();
    return fields.join(",");
  }

  function fieldsOf(line) {
    const fields = line.split(",");
    return fields.length < 5 ? kDefaultLine.split(",") : fields;
  }

  let settingsLine = withFields(storedLine(), {
    speed: query.get("speed"),
    resolution: query.get("resolution"),
    faders: query.get("faders"),
  });
  store(settingsLine);

  // --- the canvas -----------------------------------------------------------------

  // The canvas's box covers the window, and its pixels are the device pixels the
  // browser gives that box, as a desktop window covers a monitor. A size worked out
  // from innerWidth * devicePixelRatio is not that at fractional ratios (1.25,
  // 2.625): the box's edges fall between device pixels and the browser resamples the
  // whole picture. ResizeObserver tells the box's own device pixels; until it has
  // (or where it cannot), the box's size times the ratio, rounded, is the guess.
  let observed = null;  // {width, height} in device pixels, cssWidth, cssHeight, ratio

  function boxPixels() {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    if (observed && observed.ratio === ratio && observed.cssWidth === box.width &&
        observed.cssHeight === box.height)
      return observed;
    return { width: Math.round(box.width * ratio), height: Math.round(box.height * ratio) };
  }

  function fitCanvas() {
    canvas.style.width = canvas.style.height = "";
    const { width, height } = boxPixels();
    setCanvasPixels(Math.max(1, width), Math.max(1, height));
  }

  function setCanvasPixels(width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    context.fillStyle = "#000";
    context.fillRect(0, 0, width, height);
  }

  // A picture of the module's own size (the frame check), unscaled at the corner.
  function sizeCanvas(width, height) {
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    setCanvasPixels(width, height);
  }

  const observer = new ResizeObserver(([entry]) => {
    const ratio = window.devicePixelRatio || 1;
    const { width: cssWidth, height: cssHeight } = entry.contentRect;
    let width = Math.round(cssWidth * ratio);
    let height = Math.round(cssHeight * ratio);
    // Taken where it is the box's size at this ratio: an emulated ratio (developer
    // tools) reports CSS pixels there.
    const devicePixels = entry.devicePixelContentBoxSize?.[0];
    if (devicePixels && Math.abs(devicePixels.inlineSize - width) <= 1 &&
        Math.abs(devicePixels.blockSize - height) <= 1)
      ({ inlineSize: width, blockSize: height } = devicePixels);
    observed = { width, height, cssWidth, cssHeight, ratio };
    if (!current || current.kind === "frame") return;
    if (canvas.width === observed.width && canvas.height === observed.height) return;
    fitCanvas();
    current.push({ kind: 3 });
  });
  try {
    observer.observe(canvas, { box: "device-pixel-content-box" });
  } catch {
    observer.observe(canvas);  // a browser that cannot tell device pixels
  }

  // --- instances ------------------------------------------------------------------

  // Why the module cannot run, in one line of the panel, with what to do.
  class LoadFailure extends Error {}

  async function CompileModule() {
    if (typeof WebAssembly !== "object")
      throw new LoadFailure("This browser cannot run the rain (it has no WebAssembly): " +
                            "open the page in a newer browser.");
    if (typeof createVortex !== "function")
      throw new LoadFailure("The rain could not load vortex.js: put it beside this page " +
                            "on the web server, then reload.");
    let response;
    try {
      response = await fetch("vortex.wasm", { credentials: "same-origin" });
    } catch {
      throw new LoadFailure(location.protocol === "file:"
        ? "The rain cannot load from a file: open the page from a web server " +
          "(for instance python3 -m http.server in its folder)."
        : "The rain could not load vortex.wasm: check the connection, then reload.");
    }
    if (!response.ok)
      throw new LoadFailure(`The rain could not load vortex.wasm (HTTP ${response.status}): ` +
                            "put it beside this page on the web server, then reload.");
    try {
      // A server that does not call it application/wasm refuses the streaming compile.
      const copy = response.clone();
      try {
        return await WebAssembly.compileStreaming(response);
      } catch {
        return await WebAssembly.compile(await copy.arrayBuffer());
      }
    } catch {
      throw new LoadFailure("The rain could not load: vortex.wasm is damaged or too new for " +
                            "this browser. Reload, or open the page in a newer browser.");
    }
  }

  const compiled = CompileModule();
  compiled.catch(() => {});  // told on the page, by the instance that waits for it

  let current = null;  // the page object of the instance that has the canvas
  let pointer = null;

  function PageFor(kind, onEnd) {
    let waiter = null;
    let timer = 0;
    const page = {
      kind,
      events: [],
      stopped: false,
      fs: null,
      width: () => canvas.width,
      height: () => canvas.height,
      context: () => context,
      pointer: () => pointer,
      showCursor(shown) {
        canvas.style.cursor = shown ? "" : "none";
      },
      resizeCanvas: sizeCanvas,
      push(event) {
        if (page.stopped) return;
        page.events.push(event);
        wake();
      },
      waitForEvents(milliseconds) {
        if (page.stopped) return never;
        if (page.events.length > 0) return Promise.resolve();
        return new Promise((resolve) => {
          waiter = resolve;
          if (milliseconds >= 0) timer = setTimeout(wake, milliseconds);
        });
      },
      sleepUntil(seconds) {
        return new Promise((resolve) => {
          const frame = (now) => {
            if (page.stopped) return;
            if (now / 1000 >= seconds - 1 / 120) resolve();
            else requestAnimationFrame(frame);
          };
          requestAnimationFrame(frame);
        });
      },
      end(status) {
        page.stopped = true;
        onEnd(page, status);
        return never;
      },
      stop() {
        page.stopped = true;
        clearTimeout(timer);
      },
    };
    function wake() {
      clearTimeout(timer);
      const resolve = waiter;
      waiter = null;
      if (resolve && !page.stopped) resolve();
    }
    return page;
  }

  async function Start(page, args, onMainReturned) {
    let module;
    try {
      module = await compiled;
    } catch (failure) {
      if (!page.stopped) Failed(page, failure);
      return;
    }
    if (page.stopped) return;
    createVortex({
      arguments: args,
      vortexPage: page,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
        return {};
      },
      preRun: [
        (instance) => {
          page.fs = instance.FS;
          instance.FS.mkdirTree("/vortex");
          instance.FS.writeFile(kSettingsFile, `${settingsLine}\r\n`);
          // The rain's steps a second and what presenting cost, on the console.
          if (query.has("stats")) instance.ENV.VORTEX_STATS = "1";
        },
      ],
      postRun: onMainReturned ? [onMainReturned] : [],
    });
  }

  // What the module left in its settings file: the page keeps it.
  function KeepSettings(page) {
    try {
      const line = page.fs.readFile(kSettingsFile, { encoding: "utf8" }).split(/\r?\n/)[0];
      if (line && line !== settingsLine) {
        settingsLine = line;
        store(line);
        ShowSettings();
      }
    } catch {
      // No file left: nothing to keep.
    }
  }

  // No module: the page says why, in place of how to start, and never starts a run
  // (a run without a module would be a black screen that nothing ends).
  function Failed(page, failure) {
    page.stop();
    if (current === page) current = null;
    document.body.classList.remove("running");
    canvas.style.cursor = "";
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    how.textContent = failure instanceof LoadFailure ? failure.message : `The rain could not start: ${failure}`;
    how.classList.add("failed");
    document.body.classList.add("failed");
  }

  function StartPreview() {
    document.body.classList.remove("running");
    fitCanvas();
    current = PageFor("preview", () => {});
    Start(current, ["preview"]);
  }

  function StartRun() {
    if (current) current.stop();
    // Fullscreen needs the click's gesture: asked before anything waits.
    const fullscreen = document.documentElement.requestFullscreen
      ? document.documentElement.requestFullscreen({ navigationUI: "hide" }).catch(() => {})
      : Promise.resolve();
    document.body.classList.add("running");
    const page = PageFor("run", (ended) => {
      KeepSettings(ended);
      if (current !== ended) return;
      current = null;
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      StartPreview();
    });
    current = page;
    fullscreen.then(() => {
      if (current !== page) return;
      fitCanvas();
      Start(page, ["/S"]);
    });
  }

  function StartFrame() {
    document.body.classList.add("frame");
    current = PageFor("frame", () => {});
    const seed = Number(query.get("seed"));
    const steps = Math.max(0, Math.floor(Number(query.get("steps")) || 0));
    Start(current, ["frame", String(Number.isFinite(seed) ? seed : 0), String(steps)], async () => {
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const digest = await crypto.subtle.digest("SHA-256", pixels);
      document.body.dataset.frameSha256 = Array.from(new Uint8Array(digest), (b) =>
        b.toString(16).padStart(2, "0")).join("");
    });
  }

  // --- input ----------------------------------------------------------------------

  function Shift(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
  }

  function Running() {
    return current && current.kind === "run" ? current : null;
  }

  function StartFromPreview() {
    if (current && current.kind === "preview") StartRun();
  }

  window.addEventListener("keydown", (event) => {
    const run = Running();
    if (!run) return;
    event.preventDefault();
    if (!event.repeat) run.push({ kind: 1, a: event.keyCode, b: Shift(event) });
  });

  // Enter, Space or a remote's OK key starts a run, as a click does: on the focused
  // rain, or with nothing focused (a TV's remote on a page it just opened).
  const kStartKeys = new Set(["Enter", " ", "Select"]);
  function StartKey(event) {
    if (!kStartKeys.has(event.key) || event.repeat || Running()) return;
    event.preventDefault();
    // The key that starts the run is not one that ends it.
    event.stopPropagation();
    StartFromPreview();
  }
  canvas.addEventListener("keydown", StartKey);
  document.body.addEventListener("keydown", (event) => {
    if (event.target === document.body) StartKey(event);
  });

  // A finger or a pen gives no moves to measure (a swipe is one move, then the
  // browser takes it over): a touch on the screen ends the run as a key does. The
  // mouse keeps its rules: a click does not end a run, a move over 2 pixels does.
  const IsTouch = (event) => event.pointerType === "touch" || event.pointerType === "pen";
  let pressInRun = false;  // the press the next click comes from began in a run
  window.addEventListener("pointerdown", (event) => {
    const run = Running();
    pressInRun = run !== null;
    if (run && IsTouch(event)) run.push({ kind: 1, a: kEscape, b: 0 });
  });

  window.addEventListener("pointermove", (event) => {
    if (IsTouch(event)) return;
    const ratio = window.devicePixelRatio || 1;
    pointer = { x: Math.round(event.clientX * ratio), y: Math.round(event.clientY * ratio) };
    const run = Running();
    if (run) run.push({ kind: 2, a: pointer.x, b: pointer.y, c: event.buttons, d: Shift(event) });
  });

  // The tap that ended a run does not start the next.
  canvas.addEventListener("click", () => {
    const fromRun = pressInRun;
    pressInRun = false;
    if (!fromRun) StartFromPreview();
  });

  // Leaving fullscreen by the browser's own means (Escape, a gesture) ends the run as
  // a key does.
  document.addEventListener("fullscreenchange", () => {
    const run = Running();
    if (run && !document.fullscreenElement) run.push({ kind: 1, a: kEscape, b: 0 });
  });

  // --- the panel ------------------------------------------------------------------

  const panel = document.getElementById("panel");
  const how = document.getElementById("how");

  // What starts and ends a run on the device at hand, by its main pointer.
  const kHowTo = [
    { media: "(pointer: coarse)", text: "Tap the rain to start the screen saver; a touch ends it." },
    { media: "(pointer: none)",
      text: "Press OK or Enter to start the screen saver; a key ends it." },
  ];
  const kHowToMouse = how.textContent;
  function ShowHowTo() {
    if (how.classList.contains("failed")) return;
    const match = kHowTo.find(({ media }) => window.matchMedia(media).matches);
    how.textContent = match ? match.text : kHowToMouse;
  }
  for (const { media } of kHowTo) window.matchMedia(media).addEventListener("change", ShowHowTo);
  const inputs = {
    speed: document.getElementById("speed"),
    resolution: document.getElementById("resolution"),
    faders: document.getElementById("faders"),
  };

  function ShowSettings() {
    const fields = fieldsOf(settingsLine);
    for (const [name, input] of Object.entries(inputs)) input.value = fields[kFields[name]];
  }

  function ApplySettings(line) {
    settingsLine = line;
    store(line);
    ShowSettings();
    if (current && current.kind === "preview") {
      current.stop();
      StartPreview();
    }
  }

  panel.addEventListener("submit", (event) => {
    event.preventDefault();
    ApplySettings(withFields(settingsLine, {
      speed: inputs.speed.value,
      resolution: inputs.resolution.value,
      faders: inputs.faders.value,
    }));
  });
  document.getElementById("defaults").addEventListener("click", () => ApplySettings(kDefaultLine));

  // --- start ----------------------------------------------------------------------

  ShowSettings();
  ShowHowTo();
  if (query.has("seed") || query.has("steps")) {
    StartFrame();
  } else {
    StartPreview();
    if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});
  }
})();
