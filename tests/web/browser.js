// Debian's Chromium, headless, through playwright-core, and the page served
// on 127.0.0.1: what the page test and the page benchmark share.
"use strict";
const fs = require("fs");
const path = require("path");
const { spawn } = require("child_process");
const { chromium } = require("playwright-core");

// CHROMIUM names another binary; else the one on PATH, else Debian's.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    const file = path.join(dir, "chromium");
    if (dir && fs.existsSync(file)) return file;
  }
  return "/usr/bin/chromium";
}

async function launchChromium() {
  const executablePath = chromiumPath();
  if (!fs.existsSync(executablePath)) throw new Error(`no Chromium at ${executablePath} (install chromium)`);
  return chromium.launch({
    executablePath,
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}

// Starts web/serve.js on a free port; resolves to its address and a stop().
function servePage(site) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(__dirname, "..", "..", "web", "serve.js"), site, "0"],
      { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let said = "";
    server.stderr.on("data", (chunk) => (said += chunk));
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const line = /^(http:\/\/\S+)\n/.exec(out);
      if (line) resolve({ address: line[1], stop: () => server.kill() });
    });
    server.on("exit", (code) => reject(new Error(`the page server stopped (status ${code}): ${said.trim()}`)));
  });
}

module.exports = { launchChromium, servePage };
