// serve.js DIR [PORT [HOST]]: serves the page's folder on HOST (127.0.0.1
// unless named; 0.0.0.0 for every network the machine is on) at PORT (0 or
// none: any free port) and prints its address on the first line of stdout.
// Every request gets an answer and none can stop it: GET and HEAD of the
// folder's own files only, each with the page's Content-Security-Policy,
// which the page's index.html states once in its meta tag.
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
// Links are resolved once: whatever a file's path leads through must end
// inside the folder itself.
const realRoot = fs.realpathSync(root);
const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/
  .exec(fs.readFileSync(path.join(root, "index.html"), "utf8"));
if (!policy) {
  console.error(`serve.js: ${path.join(root, "index.html")} has no Content-Security-Policy meta tag`);
  process.exit(1);
}

// What every answer carries, a refusal too.
const always = {
  "Content-Security-Policy": policy[1],
  "X-Content-Type-Options": "nosniff",
  // Cross-origin isolated, so that performance.now() is fine-grained for
  // the benchmarks; the page loads nothing from elsewhere.
  "Cross-Origin-Opener-Policy": "same-origin",
  "Cross-Origin-Embedder-Policy": "require-corp",
};

function refuse(response, status, reason, extra = {}) {
  response.writeHead(status, { ...always, "Content-Type": "text/plain; charset=utf-8", ...extra });
  response.end(`${reason}\n`);
}

// The file a request's path names inside the folder, or the status that
// refuses it.
function fileOf(url) {
  let wanted;
  try {
    wanted = decodeURIComponent(new URL(url, "http://localhost").pathname);
  } catch {
    return [400, "not a path"];
  }
  if (wanted.includes("\0")) return [400, "not a path"];
  const file = path.join(root, wanted.endsWith("/") ? wanted + "index.html" : wanted);
  // Nothing outside the folder, whatever the request's path says.
  if (file !== root && !file.startsWith(root + path.sep)) return [403, "outside the site"];
  return [0, file];
}

function answer(request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    refuse(response, 405, "GET and HEAD only", { Allow: "GET, HEAD" });
    return;
  }
  const [status, file] = fileOf(request.url);
  if (status) {
    refuse(response, status, file);
    return;
  }
  fs.realpath(file, (error, real) => {
    if (error) {
      refuse(response, 404, "not found");
      return;
    }
    if (real !== realRoot && !real.startsWith(realRoot + path.sep)) {
      refuse(response, 403, "outside the site");
      return;
    }
    fs.stat(real, (statError, stat) => {
      if (statError || !stat.isFile()) {
        refuse(response, 404, "not found");
        return;
      }
      const headers = {
        ...always,
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Content-Length": stat.size,
        "Cache-Control": "no-cache",
      };
      if (request.method === "HEAD") {
        response.writeHead(200, headers).end();
        return;
      }
      const stream = fs.createReadStream(real);
      stream.on("error", () => {
        if (!response.headersSent) refuse(response, 404, "not found");
        else response.destroy();
      });
      stream.once("open", () => {
        response.writeHead(200, headers);
        stream.pipe(response);
      });
    });
  });
}

const server = http.createServer((request, response) => {
  try {
    answer(request, response);
  } catch (error) {
    // A fault of this server, not of the request: told, and the next one served.
    console.error(`serve.js: ${request.method} ${JSON.stringify(request.url)}: ${error.stack || error}`);
    if (!response.headersSent) refuse(response, 500, "the server failed");
    else response.destroy();
  }
});
// A request that is not HTTP at all.
server.on("clientError", (error, socket) => {
  const status = error.code === "HPE_HEADER_OVERFLOW" ? "431 Request Header Fields Too Large" : "400 Bad Request";
  if (socket.writable) socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\n\r\n`);
  else socket.destroy();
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
