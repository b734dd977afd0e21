// A static server for one folder on a free port of 127.0.0.1, for the
// page's tests and figures: what any static server does, and no more.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json"};

// Resolves to the listening server; its address().port is the port.
function serve(root) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(root, path.normalize(name === "/" ? "/index.html" : name));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {"Content-Type": TYPES[path.extname(file)] || "application/octet-stream"});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Headless Chromium as the tests drive it: SwiftShader's WebGL 2, sound
// without a click, no traffic of its own.
const CHROMIUM_ARGS = ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                       "--autoplay-policy=no-user-gesture-required", "--disable-background-networking",
                       "--disable-component-update", "--no-first-run"];

module.exports = {serve, CHROMIUM_ARGS};
