// Today's course: the same cave for everyone on a UTC day, its seed made from
// the date by the module (host/Today.h), the very function of the desktop
// game and the board, so that it needs no network. ?date=YYYY-MM-DD stands for
// today (the tests, or yesterday's course); ?today starts the page on it.
"use strict";

// The UTC date of `ms` (Unix time in milliseconds) as { year, month, day }.
function utcDate(ms) {
  const d = new Date(ms);
  return { year: d.getUTCFullYear(), month: d.getUTCMonth() + 1, day: d.getUTCDate() };
}

// "YYYY-MM-DD" as { year, month, day }, or null when not in that form.
function parseDate(text) {
  const parts = /^([0-9]{4})-([0-9]{2})-([0-9]{2})$/.exec(text || "");
  return parts ? { year: Number(parts[1]), month: Number(parts[2]), day: Number(parts[3]) } : null;
}

const formatDate = ({ year, month, day }) =>
  `${String(year).padStart(4, "0")}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;

// `play(seed)` starts a game on a seed; `say(text)` tells the player what is
// wrong with the address; `seed()` is the course being played, and
// on("newGame", fn) hears each new game. Returns { date, seed, asked }.
function createToday({ core, params, play, say, seed, on }) {
  const button = document.getElementById("today");
  const shown = document.getElementById("today-shown");
  let date = utcDate(Date.now());
  let fixed = false;
  if (params.has("date")) {
    const asked = parseDate(params.get("date"));
    if (asked && core.todaySeed(asked.year, asked.month, asked.day) !== null) {
      date = asked;
      fixed = true;
    } else {
      say(`"${params.get("date").slice(0, 40)}" is not a date YYYY-MM-DD: today's course is today's.`);
    }
  }
  // The day moves on at UTC midnight while the page stays open.
  const today = () => (fixed ? date : utcDate(Date.now()));
  const seedOf = (d) => core.todaySeed(d.year, d.month, d.day);

  button.hidden = false;
  button.addEventListener("click", () => play(seedOf(today())));
  // The course being played is named today's when it is.
  on("newGame", () => {
    shown.textContent = seed() === seedOf(today()) ? `\u00b7 today's course, ${formatDate(today())}` : "";
  });

  return {
    get date() { return formatDate(today()); },
    get seed() { return seedOf(today()); },
    asked: params.has("today"),
  };
}

if (typeof module === "object") module.exports = { utcDate, parseDate, formatDate };
