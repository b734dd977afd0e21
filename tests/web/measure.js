// Figures of the web page in headless Chromium (not a test: it prints what
// it measured). Serves BUNDLE on 127.0.0.1 and, for each size:
//   - the time from the start click to the first frame of the show, and the
//     loading steps' times (the page's ?loadtrace);
//   - frame times and the render scale over SECONDS of the show;
//   - the music clock against the page's clock: drift and the largest jump
//     between two animation frames.
// Usage: node tests/web/measure.js BUNDLE [SECONDS [WxH ...]]
"use strict";
const path = require("path");
const puppeteer = require("puppeteer-core");
const {serve, CHROMIUM_ARGS} = require("./serve");

const [bundle, secondsText, ...sizes] = process.argv.slice(2);
const seconds = Number(secondsText || 30);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function percentile(values, p) {
  const v = values.slice().sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(p * v.length))] : 0;
}

async function measure(browser, base, width, height) {
  const page = await browser.newPage();
  await page.setViewport({width: width, height: height});
  const trace = [];
  page.on("console", (m) => { if (m.text().startsWith("load ")) trace.push(m.text()); });
  await page.goto(base + "/index.html?loadtrace", {waitUntil: "load"});
  await page.waitForFunction('!document.getElementById("run").disabled', {timeout: 120000});
  await page.click("#fullscreen");
  // Samples every animation frame in the page itself: the clock, the
  // frames drawn, the scale.
  await page.evaluate(() => {
    window.samples = [];
    window.clicked = performance.now();
    const tick = () => {
      const i = window.quenzal.instance;
      if (i && window.quenzal.running) {
        window.samples.push({t: performance.now(), row: i._webMusicRow(), frames: i._webFramesDrawn(),
                             scale: i._webFrameScale(), period: i._webFramePeriod()});
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.click("#run");
  await sleep(seconds * 1000 + 8000);
  const s = await page.evaluate(() => ({clicked: window.clicked, samples: window.samples}));
  await page.keyboard.press("Escape");
  await sleep(1000);
  await page.close();

  const playing = s.samples.filter((x) => x.frames > 0);
  if (!playing.length) return console.log(width + "x" + height + ": no frame drawn");
  console.log("== " + width + "x" + height);
  console.log("start click to the first frame of the show: " + ((playing[0].t - s.clicked) / 1000).toFixed(2) + " s");
  for (const line of trace) console.log("  " + line);
  // Frame periods as the show measured them, from 2 s in.
  const from = playing[0].t + 2000;
  const periods = [];
  const scales = {};
  let last = null;
  for (const x of playing) {
    if (x.t < from) continue;
    if (last && x.frames !== last.frames) {
      periods.push(x.period * 1000);
      scales[x.scale] = (scales[x.scale] || 0) + 1;
    }
    last = x;
  }
  console.log("frame time (ms): median " + percentile(periods, 0.5).toFixed(1) + ", 90th percentile " +
              percentile(periods, 0.9).toFixed(1) + ", worst " + percentile(periods, 1).toFixed(1) +
              " over " + periods.length + " frames");
  console.log("render scale (share of frames): " + Object.keys(scales).sort((a, b) => b - a)
      .map((k) => k + " " + (100 * scales[k] / periods.length).toFixed(0) + " %").join(", "));
  // The clock: rows against the page's clock while playing, and the jumps.
  const clock = playing.filter((x) => x.row > 0);
  const a = clock[0], b = clock[clock.length - 1];
  const wall = (b.t - a.t) / 1000, music = (b.row - a.row) / (28 / 3);
  // A step of the music clock against the page clock's step over the same
  // two animation frames: how unevenly it moves, apart from slow frames.
  let jump = 0, back = 0, uneven = 0;
  for (let k = 1; k < clock.length; k++) {
    const d = (clock[k].row - clock[k - 1].row) / (28 / 3) * 1000;
    jump = Math.max(jump, d);
    back = Math.min(back, d);
    uneven = Math.max(uneven, Math.abs(d - (clock[k].t - clock[k - 1].t)));
  }
  console.log("music clock over " + wall.toFixed(1) + " s: drift " + ((music - wall) * 1000).toFixed(1) +
              " ms; largest step between animation frames " + jump.toFixed(1) + " ms, largest step's difference" +
              " from the page clock's " + uneven.toFixed(1) + " ms, backwards " + (-back).toFixed(1) + " ms");
}

(async () => {
  const server = await serve(path.resolve(bundle));
  const base = "http://127.0.0.1:" + server.address().port;
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: "new",
    args: CHROMIUM_ARGS,
  });
  for (const size of sizes.length ? sizes : ["640x360"]) {
    const [w, h] = size.split("x").map(Number);
    await measure(browser, base, w, h);
  }
  await browser.close();
  server.close();
})();
