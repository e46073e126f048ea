// The named steps of a page test: each step runs whatever the ones before it
// did; one that fails is told with its name and leaves a screenshot of the
// page as it was in OUT-DIR, and the test's status says whether any failed.
"use strict";
const fs = require("fs");
const path = require("path");

// `name` makes the screenshots' names (web-NAME-test-STEP.png); `shown()`
// gives the page to take, or null; `engine` starts each failure line.
function namedSteps(outDir, name, shown, engine = "") {
  const prefix = `web-${name}-test-`;
  // Screenshots of an earlier run's failures would mislead.
  for (const old of fs.existsSync(outDir) ? fs.readdirSync(outDir) : []) {
    if (old.startsWith(prefix) && old.endsWith(".png")) fs.rmSync(path.join(outDir, old));
  }
  let failed = 0;
  return {
    async step(stepName, body) {
      try {
        await body();
        console.log(`ok ${stepName}`);
      } catch (error) {
        failed++;
        const shot = path.join(outDir, `${prefix}${stepName.replace(/[^a-z0-9]+/gi, "-")}.png`);
        let kept = "";
        try {
          const page = shown();
          if (page) {
            await page.screenshot({ path: shot });
            kept = `; the page as it was: ${shot}`;
          }
        } catch (_) {}
        console.log(`FAIL ${engine}${stepName}: ${error.message}${kept}`);
      }
    },
    // Says how the steps went and ends the test with its status.
    finish() {
      console.log(failed ? `${failed} step(s) failed` : "ok: every step");
      process.exit(failed ? 1 : 0);
    },
  };
}

function expect(what, actual, expected) {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    throw new Error(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}

// Checks of a rules test that go on past a failure: each one that fails is
// told with what it got; finish(ok) ends the test, non-zero if any failed.
function tally() {
  let failures = 0;
  return {
    check(what, actual, expected) {
      if (JSON.stringify(actual) !== JSON.stringify(expected)) {
        console.log(`FAIL ${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
        failures++;
      }
    },
    finish(ok) {
      console.log(failures ? `${failures} failed` : ok);
      process.exit(failures ? 1 : 0);
    },
  };
}

module.exports = { namedSteps, expect, tally };
