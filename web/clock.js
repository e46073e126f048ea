// When the next tick is due. Ticks keep to a fixed grid so that small delays
// do not drift the rhythm; a tick that comes much too late is not made up: it
// runs once, and the grid starts again from it. Times in milliseconds.
"use strict";

class TickClock {
  constructor(start, period) {
    this.period = period;
    this.deadline = start + period;
  }

  // Time left until the next tick; zero once it is due.
  remaining(now) {
    return Math.max(0, this.deadline - now);
  }

  // Call as a due tick starts, with the time it was found due. Up to half a
  // period late counts as jitter and keeps the grid; later than that, the
  // ticks in between are dropped, so that no two ticks run back to back.
  ticked(now) {
    this.deadline = now - this.deadline < this.period / 2 ? this.deadline + this.period : now + this.period;
  }

  // Back from a pause (a hidden page): one tick at once, the grid from it.
  resumed(now) {
    this.deadline = now;
  }
}

if (typeof module === "object") module.exports = { TickClock };
