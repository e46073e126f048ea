// serve_test.js SITE: the local server of make run-web: its arguments, what
// it says when it listens beyond the machine, what it serves, and that no
// request, however hostile, stops it or reaches outside its folder.
"use strict";
const fs = require("fs");
const http = require("http");
const net = require("net");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");

const site = process.argv[2];
const serve = path.join(__dirname, "..", "..", "web", "serve.js");
let failures = 0;
const check = (what, ok, detail) => {
  if (!ok) {
    failures++;
    console.log(`FAIL ${what}: ${detail}`);
  }
};

// Runs serve.js with args until it prints its address (then stops it) or exits.
function run(args) {
  return new Promise((resolve) => {
    const server = spawn(process.execPath, [serve, ...args], { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let err = "";
    let done = false;
    const finish = (result) => {
      if (done) return;
      done = true;
      resolve(result);
    };
    server.stdout.on("data", (chunk) => {
      out += chunk;
      // Its notes on stderr come right after the address.
      if (/^http:\/\/\S+\n/.test(out)) setTimeout(() => finish({ out, err, server }), 300);
    });
    server.stderr.on("data", (chunk) => (err += chunk));
    server.on("exit", (status) => finish({ out, err, status }));
  });
}

const get = (address, file) => new Promise((resolve, reject) => {
  http.get(`${address}${file}`, (response) => {
    response.resume();
    resolve([response.statusCode, response.headers["content-type"]]);
  }).on("error", reject);
});

// One request as it comes over the wire, answered: [status, headers, body].
const raw = (port, text) => new Promise((resolve) => {
  const socket = net.connect(port, "127.0.0.1");
  let got = "";
  socket.on("data", (chunk) => (got += chunk.toString("latin1")));
  socket.on("error", () => {});
  socket.on("close", () => {
    const [head, ...body] = got.split("\r\n\r\n");
    const [statusLine, ...lines] = head.split("\r\n");
    const headers = Object.fromEntries(lines.map((l) => [l.slice(0, l.indexOf(":")).toLowerCase(), l.slice(l.indexOf(":") + 1).trim()]));
    resolve([Number((/^HTTP\/1\.1 (\d+)/.exec(statusLine) || [])[1]), headers, body.join("\r\n\r\n")]);
  });
  socket.write(text);
});

// A site of its own with links in and out of it, served; every hostile
// request gets its status, and the page right after it.
async function hostileRequests() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-serve-"));
  const folder = path.join(work, "site");
  fs.mkdirSync(folder);
  fs.copyFileSync(path.join(site, "index.html"), path.join(folder, "index.html"));
  fs.writeFileSync(path.join(work, "secret.txt"), "outside\n");
  fs.mkdirSync(path.join(folder, "sub"));
  fs.symlinkSync(path.join(work, "secret.txt"), path.join(folder, "out.txt"));
  fs.symlinkSync(work, path.join(folder, "up"));
  fs.symlinkSync("index.html", path.join(folder, "same.html"));
  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(fs.readFileSync(path.join(folder, "index.html"), "utf8"));
  check("the page states its policy", policy, "no Content-Security-Policy meta tag in index.html");
  const server = await run([folder, "0"]);
  if (!server.server) {
    check("the site of links", false, `it did not serve: ${server.err}`);
    return;
  }
  const port = Number(/:(\d+)\//.exec(server.out)[1]);
  const get = (target, method = "GET") => `${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`;
  // [what, the request, its status, what its body holds]
  const cases = [
    ["a lone %", get("/%"), 400],
    ["an encoded NUL", get("/%00"), 400],
    ["a NUL before an extension", get("/index.html%00.png"), 400],
    ["a cut UTF-8 escape", get("/%E0%A4%A"), 400],
    ["an escape that is no UTF-8", get("/%ff%fe"), 400],
    ["POST", get("/", "POST"), 405],
    ["DELETE", get("/index.html", "DELETE"), 405],
    ["PUT", get("/x.js", "PUT"), 405],
    ["OPTIONS *", get("*", "OPTIONS"), 405],
    ["an encoded way up", get("/%2e%2e%2f%2e%2e%2fetc%2fpasswd"), 403],
    ["a way up", get("/../../etc/passwd"), 404],
    ["a link to a file outside", get("/out.txt"), 403],
    ["a link to a folder outside", get("/up/secret.txt"), 403],
    ["a link inside", get("/same.html"), 200, "<!doctype html>"],
    ["a folder", get("/sub"), 404],
    ["a folder without its page", get("/sub/"), 404],
    ["an absolute address", get("http://elsewhere.example/../secret.txt"), 404],
    ["a scheme-relative path", get("//elsewhere.example/secret.txt"), 404],
    ["a query", get("/?seed=3#run=x"), 200, "<!doctype html>"],
    ["HEAD", get("/", "HEAD"), 200, ""],
    ["no HTTP at all", "BLAH\r\n\r\n", 400],
    ["a header past the limit", `GET / HTTP/1.1\r\nHost: x\r\nX: ${"a".repeat(70000)}\r\n\r\n`, 431],
  ];
  for (const [what, request, status, holds] of cases) {
    const [gotStatus, headers, body] = await raw(port, request);
    check(`${what}: its status`, gotStatus === status, `${gotStatus}, expected ${status}`);
    if (holds !== undefined) check(`${what}: its body`, body.startsWith(holds), JSON.stringify(body.slice(0, 80)));
    check(`${what}: nothing from outside`, !body.includes("outside\n"), JSON.stringify(body.slice(0, 80)));
    if (status < 431 && !what.startsWith("no HTTP")) {
      check(`${what}: nosniff`, headers["x-content-type-options"] === "nosniff", JSON.stringify(headers));
      check(`${what}: the page's policy`, policy && headers["content-security-policy"] === policy[1],
        headers["content-security-policy"]);
    }
    if (status === 405) check(`${what}: what is allowed`, headers.allow === "GET, HEAD", JSON.stringify(headers));
    const [after] = await raw(port, get("/"));
    check(`${what}: the page is served after it`, after === 200, `status ${after}`);
  }
  const [, headers] = await raw(port, get("/"));
  for (const [name, value] of [["content-type", "text/html; charset=utf-8"], ["cross-origin-opener-policy", "same-origin"],
    ["cross-origin-embedder-policy", "require-corp"], ["cache-control", "no-cache"]]) {
    check(`the page's ${name}`, headers[name] === value, `${headers[name]}, expected ${value}`);
  }
  server.server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}

(async () => {
  // [what, arguments, exit status or "serves", what stderr says, or says not]
  const cases = [
    ["no folder", [], 2, /usage: serve\.js DIR/],
    ["a port that is no number", [site, "eighty"], 2, /"eighty" is not a port/],
    ["a folder without the page", [__dirname, "0"], 1, /no index\.html in .*make web/],
    ["the machine alone", [site, "0"], "serves", /^(?![\s\S]*beyond)/],
    ["every network", [site, "0", "0.0.0.0"], "serves", /listening on 0\.0\.0\.0, beyond this machine/],
  ];
  for (const [what, args, status, says] of cases) {
    const result = await run(args);
    if (result.server) {
      check(`${what}: it serves`, status === "serves", `it served, where exit status ${status} was expected`);
      check(`${what}: what it says`, says.test(result.err), JSON.stringify(result.err));
      if (what === "the machine alone") {
        const address = result.out.trim();
        for (const [file, want] of [["", [200, "text/html; charset=utf-8"]], ["manifest.webmanifest", [200, "application/manifest+json"]],
          ["icon-192.png", [200, "image/png"]], ["%2e%2e%2fanything-outside", [403, "text/plain; charset=utf-8"]], ["nothing.js", [404, "text/plain; charset=utf-8"]]]) {
          const got = await get(address, file);
          check(`GET /${file}`, JSON.stringify(got) === JSON.stringify(want), `${JSON.stringify(got)}, expected ${JSON.stringify(want)}`);
        }
      }
      result.server.kill();
    } else {
      check(`${what}: exit status`, result.status === status, `${result.status}, expected ${status}; it said ${JSON.stringify(result.err)}`);
      check(`${what}: what it says`, says.test(result.err), JSON.stringify(result.err));
    }
  }
  await hostileRequests();
  console.log(failures ? `${failures} failed` : "ok: the page's local server");
  process.exit(failures ? 1 : 0);
})();
