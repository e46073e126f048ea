// release-site.js SITE VERSION SITE_URL FILE...: makes a built page the
// released one. With SITE_URL, the page names its published address (its
// canonical link, which share links are made from, and the manifest's start
// URL). The FILEs (the downloads) are copied into SITE/downloads/ and listed
// with their sizes and SHA-256 in SITE/downloads.json, which the page's
// footer shows.
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const [site, version, siteUrl, ...files] = process.argv.slice(2);
if (!site || !version || siteUrl === undefined) {
  console.error("usage: release-site.js SITE VERSION SITE_URL FILE...");
  process.exit(2);
}
const fail = (message) => {
  console.error(`release-site.js: ${message}`);
  process.exit(1);
};
const read = (name) => {
  try {
    return fs.readFileSync(path.join(site, name), "utf8");
  } catch (error) {
    return fail(`cannot read ${path.join(site, name)}: ${error.message}`);
  }
};
const write = (name, text) => {
  try {
    fs.writeFileSync(path.join(site, name), text);
  } catch (error) {
    fail(`cannot write ${path.join(site, name)}: ${error.message}`);
  }
};

if (siteUrl) {
  // scripts/release allows only an address's plain characters: nothing here
  // needs quoting in HTML or JSON.
  if (!/^https?:\/\/[A-Za-z0-9.:~%+\/_-]+\/$/.test(siteUrl)) fail(`"${siteUrl}" is not a plain address`);
  const page = read("index.html");
  const head = page.indexOf("</title>");
  if (head < 0 || page.includes('rel="canonical"')) fail("index.html has no <title> to put the canonical link after, or has one already");
  const at = head + "</title>".length;
  write("index.html", `${page.slice(0, at)}\n<link rel="canonical" href="${siteUrl}">${page.slice(at)}`);
  const manifest = JSON.parse(read("manifest.webmanifest"));
  manifest.start_url = siteUrl;
  write("manifest.webmanifest", `${JSON.stringify(manifest, null, 2)}\n`);
}

// What each download is, in the order the footer lists them.
const kinds = [
  [/_amd64\.deb$/, "Debian 12"],
  [/-windows-x86_64\.zip$/, "Windows, unpack and play"],
  [/\.msi$/, "Windows installer"],
];
const downloads = [];
fs.mkdirSync(path.join(site, "downloads"), { recursive: true });
for (const file of files) {
  const name = path.basename(file);
  const kind = kinds.find(([pattern]) => pattern.test(name));
  if (!kind) fail(`${name} is none of the downloads the page knows`);
  let bytes;
  try {
    bytes = fs.readFileSync(file);
    fs.writeFileSync(path.join(site, "downloads", name), bytes);
  } catch (error) {
    fail(`cannot copy ${file} into ${site}/downloads: ${error.message}`);
  }
  downloads.push({
    name, what: kind[1], size: bytes.length, sha256: crypto.createHash("sha256").update(bytes).digest("hex"),
  });
}
write("downloads.json", `${JSON.stringify({ version, files: downloads }, null, 2)}\n`);
