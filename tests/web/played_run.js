// A run as a player flies one, written as a record: seed 7, Space tapped
// every 30 ticks, Up held 15 ticks of every 50, ended at tick `end`.
"use strict";

function playedRun(end) {
  const lines = ["# replay: --seed 7"];
  for (let t = 1; t < end; ++t) {
    if (t % 30 === 1) lines.push(`${t} down space`);
    if (t % 30 === 4) lines.push(`${t} up space`);
    if (t % 50 === 10) lines.push(`${t} down up`);
    if (t % 50 === 25) lines.push(`${t} up up`);
  }
  lines.push(`${end} end`);
  return lines.join("\n") + "\n";
}

module.exports = { playedRun };
