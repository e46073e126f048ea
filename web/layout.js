// Where the picture and the touch controls go in the visible viewport. The
// picture keeps its 4:3 shape in whole device pixels (4k by 3k), as large as
// fits beside the line of help and the controls, its corner on a device
// pixel; at a whole multiple of 640 x 480 that is an exact pixel scale.
// Sizes in CSS pixels unless named otherwise.
"use strict";

const PictureWidth = 640;
const PictureHeight = 480;
// Room kept around the picture on a desktop screen.
const Margin = 8;

// The largest 4:3 box of whole device pixels inside width x height at
// (left, top), centred in it (or only across it, at its top).
function fitPicture(left, top, width, height, dpr, atTop = false) {
  const k = Math.max(1, Math.floor(Math.min((width * dpr) / 4, (height * dpr) / 3)));
  const snap = (css) => Math.round(css * dpr) / dpr;
  return {
    left: snap(left + (width - (4 * k) / dpr) / 2),
    top: snap(top + (atTop ? 0 : Math.max(0, height - (3 * k) / dpr) / 2)),
    width: (4 * k) / dpr,
    height: (3 * k) / dpr,
    scale: (4 * k) / PictureWidth, // device pixels per picture pixel
  };
}

// view: { width, height, dpr, help (the help line's height), touch (controls
// shown), watching (a run: the game's controls stay away) }. Returns the picture's box, the help line's top and, with touch,
// the boxes of the three controls.
function planLayout(view) {
  const { width, height, dpr, help } = view;
  if (!view.touch || view.watching) {
    const picture = fitPicture(Margin, Margin, width - 2 * Margin, height - help - 2 * Margin, dpr);
    // Watching on a touch screen held upright: the playback's controls low,
    // within a thumb's reach.
    const low = view.touch && height > width ? height - help - Margin : 0;
    return { picture, helpTop: Math.max(picture.top + picture.height, low), controls: null };
  }
  // A finger's width at the least, a quarter of the short side at most.
  const button = Math.max(64, Math.min(160, Math.min(width, height) * 0.25));
  if (height > width) {
    // Portrait: the picture across the top, the controls under it.
    const picture = fitPicture(0, 0, width, height - help - button - 2 * Margin, dpr, true);
    // Near the bottom, within thumb reach; the help line under them.
    const rows = Math.max(button, 112, Math.min(button * 2.5, height - help - 2 * Margin - picture.top - picture.height));
    const top = height - help - Margin - rows;
    const back = Math.max(44, Math.min(56, rows / 3));
    return {
      picture,
      helpTop: height - help,
      controls: {
        climb: { left: Margin, top, width: width * 0.55 - Margin, height: rows },
        jump: { left: width * 0.55 + Margin, top: top + back + Margin, width: width * 0.45 - 2 * Margin, height: rows - back - Margin },
        back: { left: width * 0.55 + Margin, top, width: width * 0.45 - 2 * Margin, height: back },
      },
    };
  }
  // Landscape: the picture as large as fits; the controls beside it where
  // there is room, else over its lower corners and the middle of its top
  // edge, clear of the distance and the score in the top corners.
  const picture = fitPicture(0, 0, width, height - help, dpr);
  const side = picture.left;
  const bottom = picture.top + picture.height - Margin;
  const small = Math.max(44, Math.min(56, button / 2));
  if (side >= button + 2 * Margin) {
    const size = Math.min(side - 2 * Margin, picture.height * 0.45);
    return {
      picture,
      helpTop: picture.top + picture.height,
      controls: {
        climb: { left: (side - size) / 2, top: bottom - size * 1.5, width: size, height: size * 1.5 },
        jump: { left: width - side + (side - size) / 2, top: bottom - size, width: size, height: size },
        back: { left: width - side + (side - size) / 2, top: picture.top + Margin, width: size, height: small },
      },
    };
  }
  return {
    picture,
    helpTop: picture.top + picture.height,
    controls: {
      climb: { left: picture.left + Margin, top: bottom - button * 1.5, width: button, height: button * 1.5 },
      jump: { left: picture.left + picture.width - Margin - button, top: bottom - button, width: button, height: button },
      back: { left: width / 2 - button / 2, top: picture.top + Margin, width: button, height: small },
    },
  };
}

// The page's side: lays out the frame (picture and label layer, 640 x 480
// CSS pixels, scaled), the line
// of help and the controls again whenever the visible viewport or the
// device pixel ratio changes; resized(scale) hears each new picture scale.
function installLayout(page, resized) {
  const { frame, under, controls } = page;
  let touch = false;
  let watching = false;
  let scale = 0;
  const place = (element, box) => {
    element.style.left = `${box.left}px`;
    element.style.top = `${box.top}px`;
    element.style.width = `${box.width}px`;
    element.style.height = `${box.height}px`;
  };
  function apply() {
    const viewport = window.visualViewport;
    const width = viewport ? viewport.width : window.innerWidth;
    const height = viewport ? viewport.height : window.innerHeight;
    const dpr = window.devicePixelRatio || 1;
    lastHelp = under.offsetHeight;
    const plan = planLayout({ width, height, dpr, help: lastHelp, touch, watching });
    // A transform, not a box: a box's edges are kept in 1/64 CSS pixels,
    // which puts a picture at a third of a pixel off the device's grid.
    const { left, top, width: shown } = plan.picture;
    frame.style.transform = `translate(${left}px, ${top}px) scale(${shown / PictureWidth})`;
    under.style.top = `${plan.helpTop}px`;
    if (plan.controls) {
      for (const name of ["climb", "jump", "back"]) place(controls[name], plan.controls[name]);
    }
    if (plan.picture.scale !== scale) {
      scale = plan.picture.scale;
      resized(scale);
    }
  }
  window.addEventListener("resize", apply);
  // The help line grows and shrinks with its text (the seed, a notice).
  let lastHelp = -1;
  if (window.ResizeObserver) {
    new ResizeObserver(() => {
      if (under.offsetHeight !== lastHelp) apply();
    }).observe(under);
  }
  if (window.visualViewport) window.visualViewport.addEventListener("resize", apply);
  // A change of the device pixel ratio alone (the window moved to another
  // screen) fires no resize in every engine.
  (function watchRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener("change", () => {
      apply();
      watchRatio();
    }, { once: true });
  })();
  apply();
  return {
    apply,
    touched() {
      touch = true;
      apply();
    },
    watching(on) {
      watching = on;
      apply();
    },
  };
}

if (typeof module === "object") module.exports = { planLayout, fitPicture, PictureWidth, PictureHeight };
