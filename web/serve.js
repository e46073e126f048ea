// serve.js DIR [PORT [HOST]]: serves the page's folder on HOST (127.0.0.1
// unless named; 0.0.0.0 for every network the machine is on) at PORT (0 or
// none: any free port) and prints its address on the first line of stdout.
"use strict";
const http = require("http");
const fs = require("fs");
const os = require("os");
const path = require("path");

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".woff2": "font/woff2", ".txt": "text/plain; charset=utf-8",
  ".png": "image/png", ".webmanifest": "application/manifest+json",
};

if (process.argv.length < 3 || process.argv.length > 5) {
  console.error("usage: serve.js DIR [PORT [HOST]]");
  process.exit(2);
}
const root = path.resolve(process.argv[2]);
const port = Number(process.argv[3] || 0);
const host = process.argv[4] || "127.0.0.1";
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve.js: "${process.argv[3]}" is not a port (0 to 65535)`);
  process.exit(2);
}
if (!fs.existsSync(path.join(root, "index.html"))) {
  console.error(`serve.js: no index.html in ${root}; build the page with make web`);
  process.exit(1);
}

const server = http.createServer((request, response) => {
  const wanted = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
  const file = path.join(root, wanted.endsWith("/") ? wanted + "index.html" : wanted);
  // Nothing outside the folder, whatever the request's path says.
  if (file !== root && !file.startsWith(root + path.sep)) {
    response.writeHead(403).end();
    return;
  }
  fs.readFile(file, (error, body) => {
    if (error) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    response.writeHead(200, {
      "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
      // Cross-origin isolated, so that performance.now() is fine-grained for
      // the benchmarks; the page loads nothing from elsewhere.
      "Cross-Origin-Opener-Policy": "same-origin",
      "Cross-Origin-Embedder-Policy": "require-corp",
    });
    response.end(body);
  });
});
server.on("error", (error) => {
  console.error(`serve.js: cannot serve on ${host}:${port}: ${error.message}`);
  process.exit(1);
});
const loopback = host === "127.0.0.1" || host === "localhost" || host === "::1";
server.listen(port, host, () => {
  const shown = host === "0.0.0.0" || host === "::" ? "127.0.0.1" : host;
  console.log(`http://${shown.includes(":") ? `[${shown}]` : shown}:${server.address().port}/`);
  if (!loopback) {
    const others = Object.values(os.networkInterfaces()).flat()
      .filter((a) => a && a.family === "IPv4" && !a.internal).map((a) => `http://${a.address}:${server.address().port}/`);
    console.error(`serve.js: listening on ${host}, beyond this machine: anyone on its networks can load the page` +
      (others.length ? ` (${others.join(", ")})` : "") +
      "; offline play and installing need HTTPS or 127.0.0.1 there");
  }
  console.error(`serving ${root}; Ctrl+C stops`);
});
