// The footer's downloads: the game to take home, where the site holds a
// release (downloads.json, written by `make release`, lists the files in
// downloads/ with their sizes and SHA-256). A page built by `make web` has an
// empty list and shows nothing.
"use strict";

(function showDownloads() {
  const section = document.getElementById("downloads");
  if (!section) return;
  // The list is read like any file from the network: a few entries, plain
  // names, whole numbers, hex digests, or nothing is shown.
  const valid = (list) => list && typeof list.version === "string" && /^[0-9.]{1,16}$/.test(list.version) &&
    Array.isArray(list.files) && list.files.length <= 8 && list.files.every((file) => file &&
      typeof file.name === "string" && /^[A-Za-z0-9._+-]{1,100}$/.test(file.name) &&
      typeof file.what === "string" && file.what.length <= 60 &&
      Number.isSafeInteger(file.size) && file.size >= 0 &&
      typeof file.sha256 === "string" && /^[0-9a-f]{64}$/.test(file.sha256));
  const megabytes = (size) => `${(size / 1e6).toFixed(1)} MB`;
  const element = (tag, text, props = {}) => {
    const node = Object.assign(document.createElement(tag), props);
    if (text !== undefined) node.textContent = text;
    return node;
  };

  fetch("downloads.json", { cache: "no-cache" })
    .then((response) => (response.ok ? response.json() : null))
    .then((list) => {
      if (!valid(list) || list.files.length === 0) return;
      const line = element("p");
      line.append(`Take HekiraPlane ${list.version} home: `);
      list.files.forEach((file, i) => {
        if (i > 0) line.append(" \u00b7 ");
        const link = element("a", file.name, { href: `downloads/${file.name}` });
        link.setAttribute("download", "");
        link.dataset.size = String(file.size);
        line.append(link, ` (${file.what}, ${megabytes(file.size)})`);
      });
      const sums = element("details");
      sums.append(element("summary", "SHA-256"));
      sums.append(element("pre", list.files.map((file) => `${file.sha256}  ${file.name}`).join("\n"),
        { title: "sha256sum -c checks a download against these" }));
      sums.style.display = "inline-block";
      sums.lastChild.style.cssText = "text-align: left; font-size: 11px; user-select: text; -webkit-user-select: text;";
      line.append(" \u00b7 ", sums);
      section.replaceChildren(line);
      section.style.display = "block";
      section.hidden = false;
    })
    .catch(() => {}); // no list (or none readable): nothing to offer, nothing to say
})();
