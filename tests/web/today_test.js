// today_test.js SITE GAME OUT-DIR: today's course is the same on the desktop
// and in the page for the same date: the seed the desktop game's --today
// names (HEKIRA_DATE for the date) is the one the page's "today's course"
// plays (?date= for the date) and writes into its record, in Debian's
// headless Chromium. A failing step is named and leaves a screenshot.
"use strict";
const { spawnSync } = require("child_process");
const { namedSteps, expect } = require("./steps.js");
const { launchChromium, servePage } = require("./browser.js");

const [site, game, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: today_test.js SITE GAME OUT-DIR");
  process.exit(2);
}
let page = null;
const { step, finish } = namedSteps(outDir, "today", () => page);

// The desktop game's today: it tells the date and the seed before it looks
// for a display, which it is given none of.
function desktopToday(date) {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  if (date) env.HEKIRA_DATE = date;
  else delete env.HEKIRA_DATE;
  const run = spawnSync(game, ["--today"], { env, encoding: "utf8", timeout: 30000 });
  const told = /^hekiraplane: today's course, ([0-9-]+): seed ([0-9]+)$/m.exec(run.stderr);
  if (!told) throw new Error(`hekiraplane --today told no course (status ${run.status}): ${run.stderr}`);
  return { date: told[1], seed: Number(told[2]) };
}

// The page's: "today's course" pressed, then what it plays and records.
async function pageToday(address, query) {
  await page.goto(`${address}${query}`);
  await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0 && hekiraPage.today);
  await page.click("#today");
  return page.evaluate(() => ({
    seed: hekiraPage.seed, date: hekiraPage.today.date, record: hekiraPage.record.split("\n")[0],
    shown: document.getElementById("today-shown").textContent, notice: document.getElementById("notice").textContent,
  }));
}

(async () => {
  const server = await servePage(site);
  const browser = await launchChromium();
  page = await (await browser.newContext()).newPage();

  await step("the desktop and the page play the same course on the same day", async () => {
    // Days around the ends of months, years, leap days and 2^31 seconds.
    for (const date of ["2027-01-04", "2028-02-29", "1999-12-31", "2000-01-01", "2100-03-01", "2038-01-19", "1970-01-01"]) {
      const desktop = desktopToday(date);
      expect(`${date}: the desktop's date`, desktop.date, date);
      const shown = await pageToday(server.address, `?clock=test&date=${date}`);
      expect(`${date}: the page's seed against hekiraplane --today's`, shown.seed, desktop.seed);
      expect(`${date}: the page's record`, shown.record, `# replay: --seed ${desktop.seed}`);
      expect(`${date}: what the page says of the course`, shown.shown, `\u00b7 today's course, ${date}`);
    }
    expect("2027-01-04's seed, as the desktop game pins it", desktopToday("2027-01-04").seed, 4057124516);
  });

  await step("without a date given, both take today's UTC date", async () => {
    // UTC midnight may pass between the two: then once more.
    let shown = await pageToday(server.address, "?clock=test");
    let desktop = desktopToday(null);
    if (shown.date !== desktop.date) {
      shown = await pageToday(server.address, "?clock=test");
      desktop = desktopToday(null);
    }
    expect("the page's date and seed against hekiraplane --today's", [shown.date, shown.seed], [desktop.date, desktop.seed]);
  });

  await step("?today starts the page on today's course; a bad ?date is told and today's is played", async () => {
    await page.goto(`${server.address}?clock=test&date=2028-02-29&today`);
    await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0);
    expect("the first game's seed", await page.evaluate(() => hekiraPage.seed), desktopToday("2028-02-29").seed);
    const shown = await pageToday(server.address, "?clock=test&date=2027-02-29");
    if (!shown.notice.includes('"2027-02-29" is not a date')) throw new Error(`the notice: ${JSON.stringify(shown.notice)}`);
    expect("the seed played", shown.seed, desktopToday(shown.date).seed);
  });

  await browser.close();
  server.stop();
  finish();
})().catch((error) => {
  console.log(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
