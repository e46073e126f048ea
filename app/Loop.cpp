#include "app/Loop.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Events.h"
#include "app/GameWindow.h"
#include "app/Pads.h"
#include "app/Signals.h"
#include "app/Video.h"
#include "app/WindowFit.h"
#include "host/KeyRecord.h"
#include "host/Playback.h"
#include "host/TickClock.h"
#include "platform/canvas_size.h"
#include "platform/paint.h"
#include "platform/random.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "hekiraplane: %s\n", message.c_str());
    return 1;
}

// The shown window, frame and all, within `usable` at the largest scale up
// to `wanted` that fits; a scale asked for (`asked`) and lowered is said.
void KeepOnScreen(GameWindow& window, const SDL_Rect& usable, int wanted, int asked) {
    const FrameExtents frame = window.Frame();
    const WindowFit fit = FitWindow(wanted, usable, frame);
    if (asked > 0 && fit.Scale < asked) {
        std::fprintf(stderr,
                     "hekiraplane: --scale %d: a %d x %d window does not fit the %d x %d work "
                     "area; opened at --scale %d\n",
                     asked, CanvasWidth * asked + frame.Left + frame.Right,
                     CanvasHeight * asked + frame.Top + frame.Bottom, usable.w, usable.h,
                     fit.Scale);
    }
    // Where the frame already lies within the screen at that scale, the
    // window stays where it opened.
    int x = 0, y = 0, width = 0, height = 0;
    window.Placed(x, y, width, height);
    const bool inside = x - frame.Left >= usable.x && y - frame.Top >= usable.y &&
                        x + width + frame.Right <= usable.x + usable.w &&
                        y + height + frame.Bottom <= usable.y + usable.h;
    if (width != fit.Client.w || height != fit.Client.h || !inside) {
        window.MoveTo(fit.Client, frame);
    }
}

}  // namespace

int RunLoop(const LoopOptions& options) {
    Common::ResetRun();
    if (options.Seed) {
        Random::FixSeed(*options.Seed);
    }
    if (options.Record) {
        Random::FixSeed(options.Record->Seed());
    }
    if (options.Watch) {
        Random::FixSeed(options.Watch->Seed());
    }
    // The load step builds the title screen before there is a window to show it.
    MainForm::Load();
    // Finding the font and rendering the title's labels take about as long as
    // connecting to the display: both go at once, on a thread of its own if
    // one can be had.
    auto opened = std::async(std::launch::async | std::launch::deferred, [] {
        std::string why;
        std::unique_ptr<Painter> painter = Painter::Open(why);
        if (painter) {
            painter->Prepare(MainForm::Labels);
        }
        return std::pair(std::move(painter), why);
    });
    std::string error;
    const auto video = Video::Open(error);
    if (!video) {
        return Fail(error);
    }
    const auto [painter, fontError] = opened.get();
    if (!painter) {
        // what font is missing and how to get it
        return Fail("cannot draw the game's text: " + fontError);
    }
    // The window manager's frame is known only once the window is shown: it
    // opens at what fits without one, and is made smaller after if the frame
    // takes it out of the screen.
    const int wanted = video->WantedScale(options.Scale);
    const std::optional<SDL_Rect> usable = video->UsableArea();
    const auto window = GameWindow::Create(
        MainForm::Caption, usable ? FitWindow(wanted, *usable, {}).Scale : wanted, error);
    if (!window) {
        return Fail(error);
    }
    // Watching, the title bar says where the playback is; the picture stays the game's.
    const auto showState = [&] {
        if (options.Watch) {
            window->SetCaption(MainForm::Caption + " - " + options.Watch->Status());
        }
    };
    // What the window shows, as MainForm::Changes() counted it, and whether
    // showing it failed.
    uint64_t shown = 0;
    bool failed = false;
    const auto repaint = [&] {
        shown = MainForm::Changes();
        failed = failed || !window->Present(*painter, MainForm::canvas, MainForm::Labels, error);
    };
    // "Repaint now" in a scene's Update is left to the present after the
    // tick: both fall within the same millisecond and the later one shows
    // everything the first would have, so the window is shown once a tick,
    // with the canvas and the labels as the tick left them.
    MainForm::RepaintHandler = nullptr;
    window->Show();
    if (usable) {
        KeepOnScreen(*window, *usable, wanted, options.Scale);
    }
    showState();
    if (options.OnShow) {
        options.OnShow();
    }
    repaint();

    using Clock = TickClock::Clock;
    const auto period = [&] {
        return options.Watch ? std::chrono::duration_cast<Clock::duration>(options.Watch->Period())
                             : Clock::duration(std::chrono::milliseconds(MainForm::TickInterval));
    };
    TickClock clock(Clock::now(), period());

    // Ticks run so far: the events in between belong to the next one.
    int64_t ticks = 0;
    // Controllers end in the keyboard's keys.
    Pads pads;
    const Pad::Use padUse = options.Watch ? Pad::Use::Watch : Pad::Use::Play;
    // A viewer's key-down (`repeat`: a held key's auto-repeat): false when
    // the viewer is done.
    const auto steer = [&](int16_t code, bool repeat) {
        switch (options.Watch->Press(code, repeat)) {
            case Playback::Control::Quit:
                return false;
            case Playback::Control::Speed:
            case Playback::Control::Paused:  // going on: the next tick a period from now
            case Playback::Control::Seeking:
                clock = TickClock(Clock::now(), period());
                [[fallthrough]];
            case Playback::Control::Stepped:
                if (MainForm::Changes() != shown) {
                    repaint();
                }
                break;
            case Playback::Control::None:
                break;
        }
        showState();
        return true;
    };
    // Watching: the keys steer the playback, and the game never sees them.
    const auto watch = [&](const SDL_Event& event) {
        if (window->Notice(event)) {
            repaint();
        }
        if (Deliver(event, false) == EventOutcome::Closed) {
            return false;
        }
        for (const Gamepads::Event& pad : pads.Take(event, padUse)) {
            if (pad.Down && !steer(pad.Code, false)) {
                return false;
            }
        }
        const auto key = FormKeyOf(event);
        return !key || !key->Down || steer(key->Code, event.key.repeat != 0);
    };
    // However the run ends from here on, its record ends with the ticks it ran.
    struct EndOfRecord {
        KeyRecord* Record;
        const int64_t& Ticks;
        ~EndOfRecord() {
            if (Record) {
                Record->End(Ticks);
            }
        }
    } endOfRecord{options.Record, ticks};
    // False when the program ends with this event.
    const auto handle = [&](const SDL_Event& event) {
        if (options.Watch) {
            return watch(event);
        }
        // An expose, a new size, a switch of full screen: shown again at once,
        // even at the idle title, where no tick would show it.
        if (window->Notice(event)) {
            repaint();
        }
        // A key still held on a controller stays down when the keyboard lets go.
        const auto key = FormKeyOf(event);
        const bool toForm = !key || pads.Keyboard(key->Code, key->Down);
        const EventOutcome outcome = Deliver(event, toForm);
        if (options.Record) {
            if (key && toForm) {
                options.Record->Key(ticks + 1, key->Down, key->Code);
            } else if (outcome == EventOutcome::Closed) {
                options.Record->Close(ticks + 1);
            }
        }
        for (const Gamepads::Event& pad : pads.Take(event, padUse)) {
            if (options.Record) {
                options.Record->Key(ticks + 1, pad.Down, pad.Code);
            }
            if (pad.Down) {
                MainForm::KeyDown(pad.Code, 0);
            } else {
                MainForm::KeyUp(pad.Code, 0);
            }
            if (MainForm::Ended) {
                break;
            }
        }
        switch (outcome) {
            case EventOutcome::Closed:
                return false;
            case EventOutcome::Exposed:  // the window has taken it
            case EventOutcome::Handled:
                break;
        }
        return !MainForm::Ended;
    };

    SDL_Event event;
    for (;;) {
        // A signal is seen here at the latest when the wait below ends, by the next tick.
        if (const int signal = Signals::Caught()) {
            if (options.Record) {
                options.Record->Interrupted(ticks, Signals::NameOf(signal));
            }
            return 128 + signal;
        }
        if (failed) {
            return Fail(error);  // showing the window again after an event
        }
        // All waiting events before the tick: a tap that is over by then is never seen.
        while (SDL_PollEvent(&event)) {
            if (!handle(event)) {
                return 0;
            }
        }
        if (options.Watch && options.Watch->Seeking()) {
            // A slice of the seek, then the events again: a key can stop it.
            if (options.Watch->Continue(Playback::Slice)) {
                clock = TickClock(Clock::now(), period());
            }
            if (MainForm::Changes() != shown) {
                repaint();
            }
            showState();
            continue;
        }
        if (options.Watch && !options.Watch->Playing()) {
            // Paused or played out: no tick to wait for, only the viewer's
            // keys (and a signal, seen within the wait).
            if (SDL_WaitEventTimeout(&event, 100) && !handle(event)) {
                return 0;
            }
            continue;
        }
        const auto now = Clock::now();
        if (clock.Due(now)) {
            clock.Ticked(now);
            if (options.OnTick) {
                options.OnTick();
            }
            if (!options.Watch) {
                MainForm::Tick();
            } else if (options.Watch->Playing()) {
                options.Watch->Next();
                showState();
            }
            ++ticks;
            // A record played out stays on its last frame until the viewer is done.
            if (MainForm::Ended && !options.Watch) {
                return 0;
            }
            // A tick that changed nothing shows nothing: the idle title costs
            // no copy at all.
            if (MainForm::Changes() != shown) {
                repaint();
            }
            if (failed) {
                return Fail(error);
            }
            if (options.TickLimit > 0 && ticks >= options.TickLimit) {
                return 0;
            }
            continue;
        }
        // SDL waits in whole milliseconds: round up, so as not to wake early.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(clock.Remaining(now));
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count())) && !handle(event)) {
            return 0;
        }
    }
}
