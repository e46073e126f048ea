// The page's frame read back from its canvas, and a comparison with a
// reference picture outside the labels' boxes, where the page draws its own
// text: what the page tests share.
"use strict";

// RGBA bytes of the page's canvas and of the core's, the tick, and the boxes
// and captions of the labels shown.
async function readFrame(page) {
  const shot = await page.evaluate(() => {
    const base64 = (bytes) => {
      let text = "";
      for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      return btoa(text);
    };
    const labels = hekiraPage.labels().filter((l) => l.visible && l.caption);
    return {
      tick: hekiraPage.ticks,
      page: base64(document.getElementById("game").getContext("2d").getImageData(0, 0, 640, 480).data),
      core: base64(hekiraPage.canvasRgba()),
      boxes: labels.map((l) => [l.left, l.top, l.width, l.height]),
      captions: labels.map((l) => l.caption),
    };
  });
  return { ...shot, page: Buffer.from(shot.page, "base64"), core: Buffer.from(shot.core, "base64") };
}

// Throws, naming the first differing pixel, unless `shown` equals
// `reference` everywhere outside `boxes`.
function sameOutsideLabels(what, shown, reference, boxes) {
  const inLabel = (x, y) => boxes.some(([l, t, w, h]) => x >= l && x < l + w && y >= t && y < t + h);
  let differing = 0;
  let first = "";
  for (let y = 0; y < 480; ++y) {
    for (let x = 0; x < 640; ++x) {
      const i = (y * 640 + x) * 4;
      if (inLabel(x, y) || shown.compare(reference, i, i + 4, i, i + 4) === 0) continue;
      if (!differing++) first = `(${x}, ${y}): page ${[...shown.subarray(i, i + 4)]}, ${what} ${[...reference.subarray(i, i + 4)]}`;
    }
  }
  if (differing) throw new Error(`${differing} pixels outside the labels differ from ${what}; first at ${first}`);
}

module.exports = { readFrame, sameOutsideLabels };
