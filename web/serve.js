// serve.js DIR [PORT]: serves the page's folder on 127.0.0.1 (PORT 0 or none:
// any free port) and prints its address on the first line of stdout.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".woff2": "font/woff2", ".txt": "text/plain; charset=utf-8",
};

if (process.argv.length < 3 || process.argv.length > 4) {
  console.error("usage: serve.js DIR [PORT]");
  process.exit(2);
}
const root = path.resolve(process.argv[2]);
const port = Number(process.argv[3] || 0);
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
  console.error(`serve.js: cannot serve on 127.0.0.1:${port}: ${error.message}`);
  process.exit(1);
});
server.listen(port, "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
  console.error(`serving ${root}; Ctrl+C stops`);
});
