#include "tests/robustness/Player.h"

#include <algorithm>

#include "course/Course.h"
#include "scenes/SCENE_STAGE.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace {

constexpr int16_t VK_SHIFT = 16;

// Canvas y of a wall at world x: its polyline, level past its last point.
double WallY(const std::array<WallPoint, CourseSlots>& wall, int16_t count, int32_t x) {
    for (int i = 0; i + 1 < count; ++i) {
        const WallPoint& a = wall[i];
        const WallPoint& b = wall[i + 1];
        if (a.X <= x && x < b.X) {
            return a.Y + double(b.Y - a.Y) * (x - a.X) / (b.X - a.X);
        }
    }
    return count > 0 ? wall[count - 1].Y : 0;
}

// The lowest ceiling and the highest floor over the next `ahead` pixels.
struct Corridor {
    double Ceiling = 0;
    double Floor = CanvasHeight;
};

Corridor Ahead(int ahead) {
    Corridor c;
    const int32_t x = Common::PlaneX + Common::Distance;
    for (int dx = 0; dx <= ahead; dx += 16) {
        c.Ceiling = std::max(c.Ceiling, WallY(Common::UpperWall, Common::UpperWallNum, x + dx));
        c.Floor = std::min(c.Floor, WallY(Common::LowerWall, Common::LowerWallNum, x + dx));
    }
    return c;
}

}  // namespace

Player::Player(uint64_t seed) : random_(seed) {
    const int64_t way = Between(0, 99);
    style_ = way < 45 ? Style::Pilot : way < 70 ? Style::Holder : Style::Masher;
    switch (style_) {
        case Style::Pilot:  // long enough for several games
            closeTick_ = Between(2000, 40000);
            escRate_ = 1.0 / 20000;
            noiseRate_ = 0.02;
            break;
        case Style::Holder:
            closeTick_ = Between(1, 20000);
            escRate_ = 1.0 / 2000;
            noiseRate_ = 0.05;
            break;
        case Style::Masher:
            closeTick_ = Between(1, 4000);
            escRate_ = 1.0 / 100;
            noiseRate_ = 0.5;
            break;
    }
    if (Chance(0.05)) {
        closeTick_ = Between(1, 50);  // closed almost at once
    }
}

const char* Player::WayName() const {
    switch (style_) {
        case Style::Pilot:
            return "pilot";
        case Style::Holder:
            return "holder";
        case Style::Masher:
            return "masher";
    }
    return "";
}

bool Player::Chance(double p) {
    return std::uniform_real_distribution<double>(0, 1)(random_) < p;
}

int64_t Player::Between(int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random_);
}

void Player::Press(int16_t key, std::vector<PlayerEvent>& events) {
    events.push_back({PlayerEvent::Down, key, held_[VK_SHIFT]});
    held_[key] = true;
}

void Player::Release(int16_t key, std::vector<PlayerEvent>& events) {
    events.push_back({PlayerEvent::Up, key, held_[VK_SHIFT]});
    held_[key] = false;
}

// Brings a key to the wanted level; a key kept down repeats now and then, as
// the keyboard's auto-repeat does.
void Player::Hold(int16_t key, bool down, std::vector<PlayerEvent>& events) {
    if (down && (!held_[key] || Chance(0.3))) {
        Press(key, events);
    } else if (!down && held_[key]) {
        Release(key, events);
    }
}

void Player::Next(int64_t tick, std::vector<PlayerEvent>& events) {
    if (Chance(noiseRate_)) {
        Noise(events);
    }
    if (tick >= closeTick_) {
        events.push_back({PlayerEvent::Close, 0, 0});
        return;
    }
    const int16_t esc = MainForm::VK_ESCAPE;
    if (held_[esc]) {
        Hold(esc, !Chance(0.3), events);
    } else if (Chance(escRate_)) {
        Press(esc, events);
        if (Chance(0.3)) {
            Release(esc, events);  // a tap shorter than a tick
        }
    }
    switch (style_) {
        case Style::Pilot:
            Pilot(tick, events);
            break;
        case Style::Holder:
            Holder(tick, events);
            break;
        case Style::Masher:
            break;
    }
}

// Any key but Esc: down, a repeat of a held key, up, a stray up, or a tap
// that begins and ends before the tick.
void Player::Noise(std::vector<PlayerEvent>& events) {
    for (int64_t n = Between(1, 3); n > 0; --n) {
        const int64_t pick = Between(0, 99);
        int16_t key = pick < 25   ? MainForm::VK_UP
                      : pick < 50 ? MainForm::VK_SPACE
                      : pick < 65 ? VK_SHIFT
                                  : static_cast<int16_t>(Between(0, 255));
        if (key == MainForm::VK_ESCAPE) {
            key = static_cast<int16_t>(key + 1);
        }
        const int64_t what = Between(0, 99);
        if (held_[key]) {
            what < 50 ? Press(key, events) : Release(key, events);
        } else if (what < 60) {
            Press(key, events);
        } else if (what < 85) {
            Press(key, events);
            Release(key, events);
        } else {
            Release(key, events);
        }
    }
}

// Starts games from the title; in the stage it keeps the plane in the middle
// of the corridor ahead and jumps when there is room above the rider.
void Player::Pilot(int64_t tick, std::vector<PlayerEvent>& events) {
    const int16_t space = MainForm::VK_SPACE;
    if (held_[space] && tick >= spaceRelease_) {
        Release(space, events);
    }
    switch (Common::Scene) {
        case 0:
            if (!held_[space] && Chance(0.2)) {
                Press(space, events);
                spaceRelease_ = tick + Between(1, 20);
            }
            break;
        case 1: {
            // The plane's centre 35 pixels below the corridor's middle, the
            // seated rider no lower than the floor.
            const Corridor near = Ahead(64);
            const double target = std::min((near.Ceiling + near.Floor) / 2 + 35, near.Floor + 4);
            const int16_t speed = SCENE_STAGE::State().PlaneSpeed;
            Hold(MainForm::VK_UP, Common::PlaneY + 4 * speed > target, events);
            // A jump lifts the rider 60 pixels for 11 ticks, 88 pixels ahead.
            const Corridor jump = Ahead(96);
            const bool room = Common::RiderY() - 60 > jump.Ceiling + 8;
            if (!held_[space] && room && Chance(0.15)) {
                Press(space, events);
                spaceRelease_ = tick + Between(0, 3);
            }
            break;
        }
        default:
            Hold(MainForm::VK_UP, false, events);
            break;
    }
}

// The up arrow and the space bar each held and released for long stretches.
void Player::Holder(int64_t tick, std::vector<PlayerEvent>& events) {
    if (tick >= upUntil_) {
        Hold(MainForm::VK_UP, !held_[MainForm::VK_UP], events);
        upUntil_ = tick + Between(1, 200);
    } else if (held_[MainForm::VK_UP]) {
        Hold(MainForm::VK_UP, true, events);
    }
    if (tick >= spaceUntil_) {
        Hold(MainForm::VK_SPACE, !held_[MainForm::VK_SPACE], events);
        spaceUntil_ = tick + Between(1, 300);
    } else if (held_[MainForm::VK_SPACE]) {
        Hold(MainForm::VK_SPACE, true, events);
    }
}
