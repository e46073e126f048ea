// The labels, drawn on a transparent canvas of their own that lies over the
// picture at the device's resolution: the picture's pixels are scaled, the
// text is drawn sharp at the same scale.
"use strict";

const LabelFace = '"Hekira Label Gothic", sans-serif';
// The face's ascent (hhea ascender over units per em). The baseline comes
// from it in every engine, as on the desktop: measureText's
// fontBoundingBoxAscent is missing in some engines and rounded in others
// (Chromium gives 21 px at 24 px, where FreeType's is 22).
const LabelFaceAscent = 1802 / 2048;

const labelColour = (c) => `rgb(${c & 255}, ${(c >> 8) & 255}, ${(c >> 16) & 255})`;

class LabelLayer {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    this.scale = 1;
    this.area = null; // [left, top, right, bottom] in device pixels of the picture
    this.drawn = [];
    this.key = "";
  }

  // Device pixels per picture pixel; the layer is drawn anew at it.
  resize(scale) {
    this.scale = scale;
    this.area = null;
    this.drawn = [];
    this.key = "";
  }

  // The layer covers only the boxes of the labels shown (in the stage, the
  // top rows), in whole device pixels: each time a label changes, the
  // browser blends that much over the picture and no more. (PictureWidth and
  // PictureHeight: layout.js.)
  place(shown) {
    const s = this.scale;
    let left = PictureWidth, top = PictureHeight, right = 0, bottom = 0;
    // One pixel more on each side, where an anti-aliased edge may fall.
    for (const label of shown) {
      left = Math.min(left, label.left - 1);
      top = Math.min(top, label.top - 1);
      right = Math.max(right, label.left + label.width + 1);
      bottom = Math.max(bottom, label.top + label.height + 1);
    }
    left = Math.max(0, left);
    top = Math.max(0, top);
    right = Math.min(PictureWidth, right);
    bottom = Math.min(PictureHeight, bottom);
    if (right <= left || bottom <= top) [left, top, right, bottom] = [0, 0, 1, 1];
    const area = [Math.floor(left * s), Math.floor(top * s), Math.ceil(right * s), Math.ceil(bottom * s)];
    if (this.area && area.every((v, i) => v === this.area[i])) return;
    this.area = area;
    // A new size clears the layer.
    this.canvas.width = area[2] - area[0];
    this.canvas.height = area[3] - area[1];
    const style = this.canvas.style;
    style.left = `${area[0] / s}px`;
    style.top = `${area[1] / s}px`;
    style.width = `${(area[2] - area[0]) / s}px`;
    style.height = `${(area[3] - area[1]) / s}px`;
    this.drawn = [];
  }

  // The visible labels in painting order; nothing is done when they are the
  // ones already shown.
  draw(labels) {
    const shown = labels.filter((label) => label.visible && label.caption);
    const key = JSON.stringify(shown);
    if (key === this.key) return;
    this.key = key;
    this.place(shown);
    const context = this.context;
    // Picture pixels from here on, wherever the layer lies.
    context.setTransform(this.scale, 0, 0, this.scale, -this.area[0], -this.area[1]);
    // One pixel more on each side, so that no anti-aliased edge is left.
    for (const [left, top, width, height] of this.drawn) context.clearRect(left - 1, top - 1, width + 2, height + 2);
    this.drawn = shown.map((label) => [label.left, label.top, label.width, label.height]);
    for (const label of shown) this.drawLabel(label);
  }

  // Clipped to its box and aligned in it, its text's top at the box's top as
  // on the desktop.
  drawLabel(label) {
    const context = this.context;
    context.save();
    context.beginPath();
    context.rect(label.left, label.top, label.width, label.height);
    context.clip();
    // The face has no bold or italic of its own: the browser emboldens it,
    // and italic is the desktop's slant, made here by shearing.
    const px = (label.points * 96) / 72;
    context.font = `${label.bold ? "bold " : ""}${px}px ${LabelFace}`;
    context.fillStyle = labelColour(label.color);
    // The desktop's bold thickens large text more than the browser's does:
    // an outline makes up the difference, none at 24 px and 3 px at 96 px,
    // as measured against the desktop's own rendering of the title.
    const thicken = label.bold ? Math.max(0, (px - 24) / 24) : 0;
    context.textAlign = label.alignRight ? "right" : "left";
    context.textBaseline = "alphabetic";
    // The baseline a whole pixel below the top, as FreeType rounds the ascent up.
    const ascent = Math.ceil(px * LabelFaceAscent);
    context.translate(label.alignRight ? label.left + label.width : label.left, label.top + ascent);
    if (label.italic) context.transform(1, 0, -0.207, 1, 0, 0);
    context.fillText(label.caption, 0, 0);
    if (thicken) {
      context.strokeStyle = context.fillStyle;
      context.lineWidth = thicken;
      context.lineJoin = "round";
      context.strokeText(label.caption, 0, 0);
    }
    context.restore();
  }
}

if (typeof module === "object") module.exports = { LabelLayer, LabelFace, LabelFaceAscent };
