// The web page in headless Chromium (SwiftShader's WebGL 2, Web Audio),
// served from 127.0.0.1 by a small static server of this script:
//   - stills of given moments, written as raw RGBA (bottom row first) for
//     the shell to compare with the Linux renderer's;
//   - the show: the start button starts the music, its clock follows the
//     audio context and the picture moves; Space stops both and starts them
//     again; Page Down jumps 16 rows; Escape brings the start screen back;
//   - a bundle without one data file shows the desktop's fatal text;
//   - nothing is written to the console as an error during a 20-second run.
// Usage: node test_web.js BUNDLE MISSING_BUNDLE "EXPECTED FATAL TEXT" STILL_DIR MOMENT...
// Prints "ok ..." / "FAIL ..." lines; exit code 1 on any failure.
"use strict";
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");
const {serve, CHROMIUM_ARGS} = require("./serve");

const [bundle, missingBundle, expectedFatal, stillDir, ...moments] = process.argv.slice(2);
let failures = 0;
const ok = (what) => console.log("ok   " + what);
const fail = (what) => { console.log("FAIL " + what); failures++; };
const check = (good, what) => (good ? ok(what) : fail(what));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


async function launch() {
  return puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: "new",
    args: CHROMIUM_ARGS.concat(["--window-size=640,360"]),
  });
}

// A page with its console collected.
async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 360});
  page.messages = [];
  page.on("console", (m) => page.messages.push({type: m.type(), text: m.text()}));
  page.on("pageerror", (e) => page.messages.push({type: "pageerror", text: String(e)}));
  await page.goto(url, {waitUntil: "load"});
  return page;
}

const state = (page) => page.evaluate(() => {
  const q = window.quenzal, i = q.instance;
  return {
    row: i ? i._webMusicRow() : null,
    frames: i ? i._webFramesDrawn() : 0,
    exitCode: q.exitCode,
    startShown: !document.getElementById("start").hidden,
    problem: document.getElementById("problem").hidden ? null : document.getElementById("problem").textContent,
  };
});

// Mean absolute difference of two screenshots of the canvas, 0..255.
async function canvasShot(page) {
  return page.screenshot({type: "png", encoding: "binary"});
}
async function pictureChange(page, a, b) {
  return page.evaluate(async (x, y) => {
    const load = (b64) => new Promise((r) => { const i = new Image(); i.onload = () => r(i); i.src = "data:image/png;base64," + b64; });
    const [ia, ib] = [await load(x), await load(y)];
    const c = document.createElement("canvas");
    c.width = ia.width; c.height = ia.height;
    const g = c.getContext("2d");
    g.drawImage(ia, 0, 0);
    const da = g.getImageData(0, 0, c.width, c.height).data;
    g.drawImage(ib, 0, 0);
    const db = g.getImageData(0, 0, c.width, c.height).data;
    let sum = 0;
    for (let k = 0; k < da.length; k += 4) sum += Math.abs(da[k] - db[k]) + Math.abs(da[k + 1] - db[k + 1]) + Math.abs(da[k + 2] - db[k + 2]);
    return sum / (da.length / 4 * 3);
  }, a.toString("base64"), b.toString("base64"));
}

async function waitFor(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page);
    if (test(s)) return s;
    if (Date.now() > end) throw new Error(what + " within " + seconds + " s: " + JSON.stringify(s));
    await sleep(100);
  }
}

async function stills(browser, base) {
  for (const t of moments) {
    const page = await open(browser, base + "/index.html?still=" + t + "&size=320x180");
    await page.waitForFunction("window.quenzal.still || window.quenzal.exitCode !== null", {timeout: 120000});
    const pixels = await page.evaluate(() => window.quenzal.still ? Array.from(window.quenzal.still.pixels) : null);
    if (pixels && pixels.length === 320 * 180 * 4) {
      fs.writeFileSync(path.join(stillDir, t + ".rgba"), Buffer.from(pixels));
      ok("still of demo time " + t);
    } else {
      fail("still of demo time " + t + ": none handed over");
    }
    await page.close();
  }
}

async function show(browser, base) {
  const page = await open(browser, base + "/index.html");
  await page.waitForFunction('!document.getElementById("run").disabled', {timeout: 120000});
  await page.click("#fullscreen");   // a headless window has no full screen to give
  const started = Date.now();
  await page.click("#run");
  let s = await waitFor(page, "the music started", (x) => x.row !== null && x.row > 1, 90);
  ok("the start button starts the show: the music at row " + s.row.toFixed(2) + " after " +
     ((Date.now() - started) / 1000).toFixed(1) + " s");

  // The clock follows the audio context, and frames come.
  const a = await state(page), ta = Date.now();
  await sleep(3000);
  const b = await state(page), tb = Date.now();
  const rowsPerSecond = (b.row - a.row) / ((tb - ta) / 1000);
  check(Math.abs(rowsPerSecond - 28 / 3) < 0.6, "the music clock runs at " + rowsPerSecond.toFixed(2) + " rows a second (28/3)");
  check(b.frames > a.frames + 5, "frames are drawn while it plays (" + (b.frames - a.frames) + " in 3 s)");
  // Into the logo's rise, where the picture moves, then measure it moving.
  for (let i = 0; i < 16; i++) await page.keyboard.press("PageDown");
  await sleep(1500);
  const shot1 = await canvasShot(page);
  await sleep(1000);
  const shot2 = await canvasShot(page);
  const moving = await pictureChange(page, shot1, shot2);
  check(moving > 1.0, "the picture changes while the music plays (" + moving.toFixed(2) + ")");

  // Space stops the clock and the picture (but for the film grain).
  await page.keyboard.press("Space");
  await sleep(300);
  const p1 = await state(page);
  const still1 = await canvasShot(page);
  await sleep(1000);
  const p2 = await state(page);
  const still2 = await canvasShot(page);
  const resting = await pictureChange(page, still1, still2);
  check(p1.row === p2.row, "Space stops the music clock (" + p1.row.toFixed(3) + " then " + p2.row.toFixed(3) + ")");
  check(p2.frames > p1.frames, "frames go on while paused");
  check(resting < moving / 3, "the picture stands still while paused (" + resting.toFixed(2) + " against " + moving.toFixed(2) + ")");

  // Page Down: 16 rows on, from the row it stands at.
  await page.keyboard.press("PageDown");
  await sleep(200);
  const p3 = await state(page);
  check(Math.abs(p3.row - (Math.floor(p2.row) + 16 + 0.001)) < 0.002,
        "Page Down jumps 16 rows (" + p2.row.toFixed(3) + " to " + p3.row.toFixed(3) + ")");

  // Space again: the clock runs on from there.
  await page.keyboard.press("Space");
  await sleep(1500);
  const p4 = await state(page);
  check(p4.row > p3.row + 5, "Space starts the music again (" + p3.row.toFixed(2) + " to " + p4.row.toFixed(2) + ")");

  // A quiet console over twenty seconds of the show in all.
  const played = (Date.now() - started) / 1000;
  if (played < 20) await sleep((20 - played) * 1000);
  await page.keyboard.press("Escape");
  s = await waitFor(page, "the start screen back after Escape", (x) => x.startShown, 15);
  check(s.exitCode === 0, "Escape ends the show with exit code 0 and the start screen comes back");
  const bad = page.messages.filter((m) => m.type === "error" || m.type === "pageerror" ||
                                          (m.type === "warning" && /WebGL|GL_|gles:/.test(m.text)));
  check(bad.length === 0, "no error on the console in " + Math.max(20, played).toFixed(0) + " s of the show" +
        (bad.length ? ": " + bad.slice(0, 5).map((m) => m.type + " " + m.text).join(" | ") : ""));
  await page.close();
}

async function missingFile(browser, base) {
  const page = await open(browser, base + "/index.html");
  await page.waitForFunction('!document.getElementById("run").disabled', {timeout: 120000});
  await page.click("#fullscreen");
  await page.click("#run");
  const s = await waitFor(page, "a fatal error shown in the page", (x) => x.problem !== null, 90);
  check(s.problem === expectedFatal, "a missing data file shows the desktop's fatal text: " + JSON.stringify(s.problem) +
        (s.problem === expectedFatal ? "" : " (want " + JSON.stringify(expectedFatal) + ")"));
  await waitFor(page, "the show stopped", (x) => x.exitCode !== null, 15).then(
      (x) => check(x.exitCode === 1, "the show stopped with exit code " + x.exitCode),
      (e) => fail(String(e)));
  await page.close();
}

(async () => {
  const server = await serve(path.resolve(bundle));
  const missingServer = await serve(path.resolve(missingBundle));
  const base = "http://127.0.0.1:" + server.address().port;
  const missingBase = "http://127.0.0.1:" + missingServer.address().port;
  const browser = await launch();
  try {
    await stills(browser, base);
    await show(browser, base);
    await missingFile(browser, missingBase);
  } catch (e) {
    fail(String(e));
  }
  await browser.close();
  server.close();
  missingServer.close();
  process.exit(failures ? 1 : 0);
})();
