// board-url.js IN OUT: writes the page IN to OUT with the board the page is
// built for, BOARD_URL from the environment (empty: none; the page then
// finds a board only on its own origin). The address goes into the page's
// <meta name="hekira-board">, and its origin, and nothing more, into the
// connect-src of the page's Content-Security-Policy where it has one.
"use strict";
const fs = require("fs");

// The board's address as the page uses it, ending in "/"; or exits naming
// what is wrong with it.
function boardAddress(text) {
  const fail = (why) => {
    console.error(`web: BOARD_URL "${text}": ${why}`);
    process.exit(2);
  };
  let url;
  try {
    url = new URL(text);
  } catch (error) {
    fail("not an address (http://HOST[:PORT]/ or https://...)");
  }
  if (url.protocol !== "https:" && url.protocol !== "http:") fail("the board is reached over http or https");
  if (url.username || url.password) fail("an address with a user or password would be in every copy of the page");
  if (url.search || url.hash) fail("the board's address takes no query or fragment");
  if (!url.pathname.endsWith("/")) url.pathname += "/";
  return url;
}

// The page with the board's address and origin in it.
function withBoard(page, url) {
  const meta = /<meta name="hekira-board" content="">/;
  if (!meta.test(page)) throw new Error('the page has no <meta name="hekira-board" content="">');
  const attribute = url.href.replace(/[&"<>]/g, (c) => ({ "&": "&amp;", '"': "&quot;", "<": "&lt;", ">": "&gt;" })[c]);
  page = page.replace(meta, `<meta name="hekira-board" content="${attribute}">`);
  // connect-src 'self' ... gains the board's origin; a policy without a
  // connect-src falls back on default-src, which then gains it.
  return page.replace(/(<meta http-equiv="Content-Security-Policy" content=")([^"]*)(")/i, (all, open, policy, close) => {
    const parts = policy.split(";").map((part) => part.trim()).filter(Boolean);
    const at = parts.findIndex((part) => /^connect-src\s/i.test(part) || part === "connect-src");
    if (at >= 0) {
      parts[at] = `${parts[at]} ${url.origin}`;
    } else {
      const fallback = parts.find((part) => /^default-src\s/i.test(part));
      parts.push(`connect-src ${fallback ? fallback.replace(/^default-src\s*/i, "") : "'self'"} ${url.origin}`);
    }
    return `${open}${parts.join("; ")}${close}`;
  });
}

// The board's origin that a built page names, or null: for a server that
// sends the page's Content-Security-Policy in a header (web/serve.js), whose
// connect-src must then name it too.
function boardOrigin(page) {
  const meta = /<meta name="hekira-board" content="([^"]+)">/.exec(page);
  if (!meta) return null;
  try {
    return new URL(meta[1].replace(/&amp;/g, "&")).origin;
  } catch (error) {
    return null;
  }
}

if (require.main === module) {
  if (process.argv.length !== 4) {
    console.error("usage: board-url.js IN OUT (BOARD_URL in the environment)");
    process.exit(2);
  }
  const given = (process.env.BOARD_URL || "").trim();
  let page = fs.readFileSync(process.argv[2], "utf8");
  if (given) page = withBoard(page, boardAddress(given));
  fs.writeFileSync(process.argv[3], page);
}

module.exports = { boardAddress, withBoard, boardOrigin };
