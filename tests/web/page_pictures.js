// page_pictures.js SITE DIR: the page's pictures in docs/: DIR/web.png, the
// title in a 720 x 560 window; DIR/phone.png, the page on a phone held
// upright (390 x 844 CSS pixels at 2 device pixels each, touch), its controls
// out, in the stage of seed 10 with Climb held.
"use strict";
const { launchChromium, servePage, chromiumDriver } = require("./browser.js");
const { pageFacts } = require("./page_checks.js");

const path = require("path");

const [site, dir] = process.argv.slice(2);
if (!dir) {
  console.error("usage: page_pictures.js SITE DIR");
  process.exit(2);
}

(async () => {
  const server = await servePage(site);
  const browser = await launchChromium();
  const driver = chromiumDriver(browser, server.address);
  await driver.open("?seed=10&clock=test", { width: 720, height: 560, dpr: 1, touch: false });
  await driver.page().screenshot({ path: path.join(dir, "web.png") });

  await driver.open("?seed=10&clock=test", { width: 390, height: 844, dpr: 2, touch: true });
  await driver.touchDown(1, 195, 100);
  await driver.touchUp(1);
  const centre = (box) => [box.left + box.width / 2, box.top + box.height / 2];
  const { controls } = await driver.evaluate(pageFacts);
  await driver.touchDown(2, ...centre(controls.jump));
  await driver.evaluate(() => hekiraPage.step(1));
  await driver.touchUp(2);
  // Climb while the plane is below the middle, as a player keeps it there;
  // the picture is taken with Climb held.
  const planeTop = () => driver.evaluate(() => {
    const rgba = hekiraPage.canvasRgba();
    for (let i = 0; i < rgba.length; i += 4) {
      const x = (i / 4) % 640;
      if (x >= 200 && x < 227 && rgba[i] === 255 && rgba[i + 1] === 255 && rgba[i + 2] === 255) return Math.floor(i / 4 / 640);
    }
    return 480;
  });
  let holding = false;
  for (let tick = 0; tick < 60 || !holding; ++tick) {
    const low = (await planeTop()) > 215;
    if (low && !holding) await driver.touchDown(3, ...centre(controls.climb));
    if (!low && holding) await driver.touchUp(3);
    holding = low;
    await driver.evaluate(() => hekiraPage.step(1));
  }
  await driver.page().screenshot({ path: path.join(dir, "phone.png") });
  await browser.close();
  server.stop();
})().catch((error) => {
  console.error(`page_pictures: ${error.stack || error}`);
  process.exit(1);
});
