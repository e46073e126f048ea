// make-sw.js TEMPLATE SITE: writes SITE/sw.js from TEMPLATE with every other
// file of SITE and its SHA-256 filled in, and a version made from them all,
// so that any change to any file makes a new worker and a new cache. An
// unchanged site leaves sw.js as it was.
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const [template, site] = process.argv.slice(2);
if (!site) {
  console.error("usage: make-sw.js TEMPLATE SITE");
  process.exit(2);
}
const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");
const files = {};
for (const name of fs.readdirSync(site).sort()) {
  if (name === "sw.js" || !fs.statSync(path.join(site, name)).isFile()) continue;
  files[name] = sha256(fs.readFileSync(path.join(site, name)));
}
const version = sha256(Object.entries(files).map(([name, hash]) => `${name} ${hash}\n`).join("")).slice(0, 16);
const source = fs.readFileSync(template, "utf8");
const marker = "const Site = null;";
if (!source.includes(marker)) {
  console.error(`make-sw.js: ${template} has no line "${marker}"`);
  process.exit(1);
}
const out = path.join(site, "sw.js");
const worker = source.replace(marker, `const Site = ${JSON.stringify({ version, files })};`);
try {
  if (fs.existsSync(out) && fs.readFileSync(out, "utf8") === worker) process.exit(0);
  fs.writeFileSync(`${out}.new`, worker);
  fs.renameSync(`${out}.new`, out);
} catch (error) {
  console.error(`make-sw.js: cannot write ${out}: ${error.message}`);
  process.exit(1);
}
