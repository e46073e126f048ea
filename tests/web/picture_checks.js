// What the page tests look at in a screenshot, the same in every engine: the
// picture against the core's canvas, the labels' ink against the desktop's.
// Screenshots are decoded here (png.js), never by the engine, whose own
// decoding may colour-manage them.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { readPng, readPngBuffer } = require("./png.js");

const W = 640;
const H = 480;

// The page as the core sees it now, and where its picture lies (CSS pixels).
function readView(evaluate) {
  return evaluate(() => {
    const base64 = (bytes) => {
      let text = "";
      for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      return btoa(text);
    };
    const r = document.getElementById("game").getBoundingClientRect();
    return {
      tick: hekiraPage.ticks,
      hash: hekiraPage.canvasHash(),
      record: hekiraPage.record,
      rect: { left: r.left, top: r.top, width: r.width, height: r.height },
      labels: hekiraPage.labels().filter((l) => l.visible && l.caption),
      core: base64(hekiraPage.canvasRgba()),
    };
  }).then((view) => ({ ...view, core: Buffer.from(view.core, "base64") }));
}

const inBox = (x, y, [l, t, w, h], margin = 0) => x >= l - margin && x < l + w + margin && y >= t - margin && y < t + h + margin;
const boxOf = (label) => [label.left, label.top, label.width, label.height];
const rgb = (bytes, i) => `rgb(${bytes[i]}, ${bytes[i + 1]}, ${bytes[i + 2]})`;

// The picture's box in device pixels, its edges snapped to whole ones as the
// engines draw it.
function deviceBox(rect, scale) {
  const [left, top] = [Math.round(rect.left * scale), Math.round(rect.top * scale)];
  return { left, top, right: Math.round((rect.left + rect.width) * scale), bottom: Math.round((rect.top + rect.height) * scale) };
}

// The screenshot's pixel at the centre of each canvas pixel's cell: a
// picture whose top sits at a fractional CSS pixel is sampled where each
// cell is whole, not at its edges.
function cellsAtCentres(png, rect, scale) {
  const box = deviceBox(rect, scale);
  const cells = Buffer.alloc(W * H * 4);
  for (let y = 0; y < H; ++y) {
    const sy = Math.floor(box.top + ((y + 0.5) * (box.bottom - box.top)) / H);
    for (let x = 0; x < W; ++x) {
      const sx = Math.floor(box.left + ((x + 0.5) * (box.right - box.left)) / W);
      if (sx < 0 || sy < 0 || sx >= png.width || sy >= png.height) {
        throw new Error(`canvas pixel (${x}, ${y}) lies outside the screenshot (${png.width} x ${png.height})`);
      }
      const from = (sy * png.width + sx) * 4;
      cells.set(png.rgba.subarray(from, from + 4), (y * W + x) * 4);
    }
  }
  return cells;
}

// Equal to the reference in RGB everywhere outside the labels' boxes. At a
// scale that is not whole, an engine's nearest neighbour may round a cell
// whose edge falls on a device pixel's centre the other way: such a cell
// may show a neighbour's colour, a few of them (2 %) at most.
function sameOutsideLabels(what, shown, reference, labels, whole = true) {
  const boxes = labels.map(boxOf);
  const same = (i, j) => shown[i] === reference[j] && shown[i + 1] === reference[j + 1] && shown[i + 2] === reference[j + 2];
  let differing = 0;
  let neighbours = 0;
  let first = "";
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) {
      const i = (y * W + x) * 4;
      if (boxes.some((b) => inBox(x, y, b)) || same(i, i)) continue;
      const near = [[x - 1, y], [x + 1, y], [x, y - 1], [x, y + 1]]
        .some(([nx, ny]) => nx >= 0 && ny >= 0 && nx < W && ny < H && same(i, (ny * W + nx) * 4));
      if (near && !whole) {
        neighbours++;
        continue;
      }
      if (!differing++) first = `(${x}, ${y}): page ${rgb(shown, i)}, ${what} ${rgb(reference, i)}`;
    }
  }
  if (differing) throw new Error(`${differing} pixels outside the labels differ from ${what}; first at ${first}`);
  if (neighbours > W * H * 0.02) throw new Error(`${neighbours} pixels outside the labels show a neighbour's colour in ${what}`);
}

// Every device pixel of the picture, away from its border and the labels,
// has one of the colours of the core's canvas: a smoothed picture mixes
// them at every edge.
function onlyGameColours(png, view, scale) {
  const colours = new Set();
  for (let i = 0; i < view.core.length; i += 4) colours.add((view.core[i] << 16) | (view.core[i + 1] << 8) | view.core[i + 2]);
  const boxes = view.labels.map(boxOf);
  const box = deviceBox(view.rect, scale);
  let foreign = 0;
  let first = "";
  for (let sy = box.top + 1; sy < box.bottom - 1; ++sy) {
    const cy = Math.floor(((sy + 0.5 - box.top) * H) / (box.bottom - box.top));
    for (let sx = box.left + 1; sx < box.right - 1; ++sx) {
      const cx = Math.floor(((sx + 0.5 - box.left) * W) / (box.right - box.left));
      if (boxes.some((b) => inBox(cx, cy, b, 1))) continue;
      const i = (sy * png.width + sx) * 4;
      if (colours.has((png.rgba[i] << 16) | (png.rgba[i + 1] << 8) | png.rgba[i + 2])) continue;
      if (!foreign++) first = `device pixel (${sx}, ${sy}), in canvas pixel (${cx}, ${cy}): ${rgb(png.rgba, i)}`;
    }
  }
  if (foreign) throw new Error(`${foreign} device pixels of the picture have colours the game never drew (smoothed?); first ${first}`);
}

// The picture in the screenshot against the core's canvas: at the centre of
// every cell, and in every device pixel for the set of colours. With
// `times`, the picture must be exactly that many device pixels a pixel.
function checkPicture(shot, view, scale, times) {
  const png = readPngBuffer(shot, "the screenshot");
  const cells = cellsAtCentres(png, view.rect, scale);
  const box = deviceBox(view.rect, scale);
  const whole = (box.right - box.left) % W === 0 && (box.bottom - box.top) % H === 0;
  if (times && (box.right - box.left !== W * times || box.bottom - box.top !== H * times)) {
    throw new Error(`the picture is ${box.right - box.left} x ${box.bottom - box.top} device pixels, not ${times} times 640 x 480`);
  }
  try {
    sameOutsideLabels(`the core's canvas at tick ${view.tick}`, cells, view.core, view.labels, whole);
    onlyGameColours(png, view, scale);
  } catch (error) {
    const { left, top, width, height } = view.rect;
    error.message += ` (the picture: ${width} x ${height} CSS px at ${left}, ${top}; ${scale} device px a CSS px)`;
    throw error;
  }
  return cells;
}

// The client image the desktop paints after the last tick of this record.
function desktopShot(replay, record, tick, work) {
  const keys = path.join(work, `desktop-${tick}.keys`);
  const shot = path.join(work, `desktop-${tick}.png`);
  fs.writeFileSync(keys, record);
  execFileSync(replay, ["--keys", keys, "--ticks", String(tick), "--shot", `${tick}:${shot}`], { stdio: ["ignore", "pipe", "pipe"] });
  return readPng(shot).rgba;
}

// A label's ink: the pixels of its box that differ from the canvas under it.
function inkOf(image, core, label) {
  const ink = { count: 0, inColour: 0, top: Infinity, left: Infinity, right: -Infinity };
  const c = [label.color & 255, (label.color >> 8) & 255, (label.color >> 16) & 255];
  for (let y = Math.max(0, label.top); y < Math.min(H, label.top + label.height); ++y) {
    for (let x = Math.max(0, label.left); x < Math.min(W, label.left + label.width); ++x) {
      const i = (y * W + x) * 4;
      const off = Math.abs(image[i] - core[i]) + Math.abs(image[i + 1] - core[i + 1]) + Math.abs(image[i + 2] - core[i + 2]);
      if (off < 48) continue;
      ink.count++;
      if ([0, 1, 2].every((k) => Math.abs(image[i + k] - c[k]) <= 24)) ink.inColour++;
      ink.top = Math.min(ink.top, y);
      ink.left = Math.min(ink.left, x);
      ink.right = Math.max(ink.right, x + 1);
    }
  }
  return ink;
}

// Each label's text is there, in its colour, where the desktop puts it: the
// ink's top and its aligned edge within a couple of pixels of the desktop's
// (a pixel more for each 24 px of text above 48: Firefox's bold slant at
// 96 px lands 4 px above SDL_ttf's), its amount within a factor of
// two. Glyph shapes differ between renderers, so positions and coverage are
// compared, not pixels.
function labelsLikeDesktop(cells, desktop, view) {
  const faults = [];
  for (const label of view.labels) {
    const slack = Math.max(2, (label.points * 96) / 72 / 24);
    const page = inkOf(cells, view.core, label);
    const want = inkOf(desktop, view.core, label);
    const edge = label.alignRight ? "right" : "left";
    const name = `${label.name} ("${label.caption}")`;
    if (!want.count) throw new Error(`${name}: the desktop's picture shows no text there (tick ${view.tick})`);
    if (!page.count) {
      faults.push(`${name}: no text drawn`);
      continue;
    }
    if (Math.abs(page.top - want.top) > slack) faults.push(`${name}: ink's top at y ${page.top}, the desktop's at ${want.top}`);
    if (Math.abs(page[edge] - want[edge]) > slack) faults.push(`${name}: ink's ${edge} edge at x ${page[edge]}, the desktop's at ${want[edge]}`);
    if (page.count < want.count / 2 || page.count > want.count * 2) {
      faults.push(`${name}: ${page.count} pixels of ink, the desktop ${want.count}`);
    }
    if (page.inColour < want.inColour / 3) {
      faults.push(`${name}: ${page.inColour} pixels in its colour ${label.color.toString(16).padStart(6, "0")}, the desktop ${want.inColour}`);
    }
  }
  if (faults.length) throw new Error(`the labels at tick ${view.tick} are not the desktop's: ${faults.join("; ")}`);
}

module.exports = { readView, cellsAtCentres, checkPicture, desktopShot, labelsLikeDesktop };
