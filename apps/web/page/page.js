// The page around the show: the start screen (the dialog's place in a
// browser), the data files fetched once and handed to every showing, the
// soundtrack decoded once, and a fresh instance of the program for each
// showing, on a fresh canvas, as a desktop program is started afresh.
//   ?still=T&size=WxH   one still of demo time T (the tests), kept in window.quenzal.still
//   ?loadtrace          the loading steps' times and memory on the console
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const el = (id) => document.getElementById(id);
  const SOUNDTRACK = "soundtrack.mp3";
  // The targets are made at the canvas's size: no more pixels than this.
  const MOST_PIXELS = 1920 * 1080;

  const page = {
    files: null,          // name -> bytes, as fetched
    decoded: {},          // path -> AudioBuffer
    audio: null,          // the AudioContext, made once
    instance: null,       // the running program
    running: false,
    fullscreen: false,
    still: null,          // {width, height, pixels} once a still was handed over
    lastMessage: null,    // the engine's last message {text, isError}
    exitCode: null,
  };
  window.quenzal = page;

  function showProblem(text) {
    el("problem").textContent = text;
    el("problem").hidden = false;
  }

  // What the show needs of WebGL 2, asked before anything is fetched.
  function missingFeature() {
    const gl = document.createElement("canvas").getContext("webgl2");
    if (!gl) return "This browser has no WebGL 2, which the show needs to draw.";
    if (!gl.getExtension("EXT_color_buffer_float"))
      return "This browser's WebGL 2 cannot draw into float textures (EXT_color_buffer_float), which the show needs.";
    return null;
  }

  // Every data file the bundle lists; one that is not there is left out,
  // and the program then says what it misses, as on the desktop.
  async function fetchFiles(progress) {
    const list = await (await fetch("files.json")).json();
    const total = list.reduce((sum, f) => sum + f.size, 0) || 1;
    let done = 0;
    const files = {};
    await Promise.all(list.map(async (f) => {
      try {
        const response = await fetch("data/" + encodeURIComponent(f.name));
        if (response.ok) files[f.name] = new Uint8Array(await response.arrayBuffer());
      } catch (e) {
        // Unreachable: the same as missing.
      }
      done += f.size;
      progress(done / total);
    }));
    return files;
  }

  async function decodeSoundtrack() {
    const bytes = page.files[SOUNDTRACK];
    if (!bytes) return;
    try {
      page.decoded["data/" + SOUNDTRACK] = await page.audio.decodeAudioData(bytes.slice().buffer);
    } catch (e) {
      // Not audio: the program says so when it opens it.
    }
  }

  function canvasSize(fullscreen) {
    const ratio = window.devicePixelRatio || 1;
    let w = (fullscreen ? screen.width : window.innerWidth) * ratio;
    let h = (fullscreen ? screen.height : window.innerHeight) * ratio;
    const shrink = Math.min(1, Math.sqrt(MOST_PIXELS / (w * h)));
    return [Math.max(16, Math.round(w * shrink)), Math.max(16, Math.round(h * shrink))];
  }

  // The canvas keeps its drawing size; its shown size follows the window.
  function fitCanvas() {
    const canvas = el("canvas");
    if (!canvas) return;
    const scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    canvas.style.width = Math.floor(canvas.width * scale) + "px";
    canvas.style.height = Math.floor(canvas.height * scale) + "px";
  }
  window.addEventListener("resize", fitCanvas);

  function freshCanvas(width, height) {
    const stage = el("stage");
    stage.textContent = "";
    const canvas = document.createElement("canvas");
    canvas.id = "canvas";
    canvas.width = width;
    canvas.height = height;
    canvas.addEventListener("webglcontextlost", (e) => e.preventDefault());
    stage.appendChild(canvas);
    fitCanvas();
    return canvas;
  }

  function backToStart() {
    page.running = false;
    page.instance = null;
    el("stage").textContent = "";
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    el("start").hidden = false;
  }

  function run(args, width, height) {
    const canvas = freshCanvas(width, height);
    page.running = true;
    page.exitCode = null;
    el("problem").hidden = true;
    el("start").hidden = true;
    createQuenzal({
      canvas: canvas,
      arguments: args,
      qzAudioContext: page.audio,
      qzDecoded: page.decoded,
      preRun: [function (m) {
        if (params.has("loadtrace")) m.ENV.QUENZAL_LOAD_TRACE = "1";
        m.FS.mkdir("/data");
        for (const name in page.files) m.FS.writeFile("/data/" + name, page.files[name]);
      }],
      onDruxMessage: function (text, isError) {
        page.lastMessage = {text: text, isError: isError};
        if (isError) showProblem("DRUX error: " + text);
      },
      onStill: function (pixels, w, h) {
        page.still = {width: w, height: h, pixels: pixels};
      },
      onExit: function (code) {
        page.exitCode = code;
        backToStart();
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    }).then((instance) => { page.instance = instance; });
  }

  async function startShow() {
    const fullscreen = el("fullscreen").checked;
    page.fullscreen = fullscreen;
    if (page.audio.state === "suspended") page.audio.resume();
    if (fullscreen) {
      try {
        await el("stage").requestFullscreen();
      } catch (e) {
        page.fullscreen = false;
      }
    }
    const [w, h] = canvasSize(page.fullscreen);
    const args = ["--size", w + "x" + h];
    const aspect = el("aspect").value;
    args.push("--aspect", aspect === "window" ? String(w / h) : aspect);
    if (el("fullquality").checked) args.push("--full-quality");
    run(args, w, h);
  }

  // Leaving full screen with Escape is the browser's: the show ends too.
  document.addEventListener("fullscreenchange", () => {
    if (!document.fullscreenElement && page.running && page.fullscreen && page.instance)
      page.instance._webEscape();
  });

  async function main() {
    const missing = missingFeature();
    if (missing) {
      el("run").textContent = "Cannot start";
      showProblem(missing);
      return;
    }
    const still = params.get("still");
    page.files = await fetchFiles((done) => {
      el("run").textContent = "Loading " + Math.round(done * 100) + " %";
    });
    if (still !== null) {
      const size = params.get("size") || "640x360";
      const [w, h] = size.split("x").map(Number);
      run(["--size", size, "--still", still], w, h);
      return;
    }
    page.audio = new AudioContext({sampleRate: 44100});
    await decodeSoundtrack();
    el("run").textContent = "Start";
    el("run").disabled = false;
    el("run").addEventListener("click", startShow);
  }

  main().catch((e) => showProblem("The page could not load: " + e));
})();
