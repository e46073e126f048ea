// "share this run": a link to this page whose fragment holds the whole run
// (the fragment never reaches the server), put on the clipboard, or shown in
// a field to copy from where the browser refuses the clipboard.
"use strict";

// `hold()` has the module hold the record of the run to share; `done()`
// hands the keyboard back once the link is on the clipboard.
function createShare({ core, hold, done }) {
  const button = document.getElementById("share");
  const status = document.getElementById("share-status");
  const field = document.getElementById("share-field");

  const tell = (text, problem) => {
    status.textContent = text;
    status.className = problem ? "problem" : "";
  };

  button.addEventListener("click", async () => {
    field.hidden = true;
    let link;
    try {
      hold();
      link = core.recordLink(`${location.origin}${location.pathname}`);
    } catch (error) {
      tell(`This run cannot be shared: ${error.message}`, true);
      return;
    }
    field.value = link;
    try {
      if (!navigator.clipboard) throw new Error("this page has no clipboard");
      await navigator.clipboard.writeText(link);
      tell(`The link to this run (${link.length} characters) is on the clipboard.`, false);
      done();
    } catch (error) {
      tell("The browser did not let the page use the clipboard: copy the link from the field below.", true);
      field.hidden = false;
      field.focus();
      field.select();
    }
  });
}
