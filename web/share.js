// "share this run": a link to this page whose fragment holds the whole run
// (the fragment never reaches the server), put on the clipboard, or shown in
// a field to copy from where the browser refuses the clipboard. The link is
// made by the module's record writer, the one every host has.
"use strict";

// The site a shared link names: the page's canonical address where it has
// one (a published build names it), else where the page is, without its
// query or fragment.
function shareSite() {
  const canonical = document.querySelector('link[rel="canonical"][href]');
  if (canonical) {
    const address = new URL(canonical.href, location.href);
    address.hash = "";
    return address.href;
  }
  return `${location.origin}${location.pathname}`;
}

// `link(site)` makes the link of the run to share (throwing an Error that
// says why it cannot), `text()` the same run as a record's text; `done()`
// hands the keyboard back once the link is on the clipboard.
function createShare({ link, text, name, done }) {
  const button = document.getElementById("share");
  const status = document.getElementById("share-status");
  const field = document.getElementById("share-field");
  let recordUrl = null;

  const tell = (message, problem) => {
    status.textContent = message;
    status.className = problem ? "problem" : "";
  };

  // Where no link can be made (one longer than a browser opens, say): the
  // record itself, to send as a file.
  function offerRecord(why) {
    tell(`This run cannot be shared as a link: ${why}. `, true);
    if (recordUrl) URL.revokeObjectURL(recordUrl);
    recordUrl = URL.createObjectURL(new Blob([text()], { type: "text/plain" }));
    const offer = document.createElement("a");
    offer.id = "share-record";
    offer.href = recordUrl;
    offer.download = name();
    offer.textContent = "Download its record to send instead";
    status.append(offer, ".");
  }

  button.addEventListener("click", async () => {
    field.hidden = true;
    let made;
    try {
      made = link(shareSite());
    } catch (error) {
      offerRecord(error.message);
      return;
    }
    field.value = made;
    try {
      if (!navigator.clipboard) throw new Error("this page has no clipboard");
      await navigator.clipboard.writeText(made);
      tell(`The link to this run (${made.length} characters) is on the clipboard.`, false);
      done();
    } catch (error) {
      tell("The browser did not let the page use the clipboard: copy the link from the field below.", true);
      field.hidden = false;
      field.focus();
      field.select();
    }
  });
}

if (typeof module === "object") module.exports = { shareSite };
