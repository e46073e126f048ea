// serve_test.js SITE: the local server of make run-web: its arguments, what
// it says when it listens beyond the machine, and what it serves.
"use strict";
const http = require("http");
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
          ["icon-192.png", [200, "image/png"]], ["%2e%2e%2fanything-outside", [403, undefined]], ["nothing.js", [404, "text/plain"]]]) {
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
  console.log(failures ? `${failures} failed` : "ok: the page's local server");
  process.exit(failures ? 1 : 0);
})();
