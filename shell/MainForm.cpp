/*
 * Holds the window's state and turns the host's events into scene calls. Load sets up the shared
 * variables and the course and enters the title. Key events only set or clear flags, which the
 * scenes read in a later Tick; Tick runs the current scene's Update and then a Draw. The scenes
 * write back through the small functions below, which count label changes for Changes.
 */
#include "shell/MainForm.h"

#include <cmath>

#include "course/Course.h"
#include "platform/state_archive.h"
#include "shell/Common.h"
#include "shell/Scenes.h"

namespace MainForm {

namespace {

constexpr COLORREF White = 0x00FFFFFF;
constexpr COLORREF LightGrey = 0x00C0C0C0;
constexpr COLORREF Black = 0x00000000;
constexpr COLORREF BtnText = 0x00000000;  // COLOR_BTNTEXT in the standard scheme

// The labels as the window is designed, in painting order.
std::array<Label, LabelCount> DesignLabels() {
    const LabelFont title{72, true, true};
    const LabelFont help{18, true, false};
    const LabelFont plain{18, false, false};
    // LabelId indexes this table, so the rows must stay in the order of the enum. The grey shade
    // comes before the white title, which is painted over it, and sits 4 pixels further right and
    // down: 128, 72 against 124, 68.
    return {{
        {"lblTitleShade", {128, 72, 467, 177}, title, LightGrey, Alignment::Left, "ﾍｷﾗPlane", true},
        {"lblScore", {544, 8, 89, 33}, plain, BtnText, Alignment::Right, "0", true},
        {"lblTitle", {124, 68, 457, 153}, title, White, Alignment::Left, "ﾍｷﾗPlane", true},
        {"lblCursorKey",
         {216, 320, 313, 33},
         help,
         White,
         Alignment::Left,
         "↑キー　：紙飛行機上昇",
         true},
        {"lblJumpKey",
         {216, 352, 313, 33},
         help,
         White,
         Alignment::Left,
         "スペース：ジャンプ",
         true},
        {"lblPosition", {8, 8, 161, 33}, plain, BtnText, Alignment::Right, "0", true},
        {"lblHekira",
         {224, 192, 321, 89},
         {36, true, false},
         Black,
         Alignment::Left,
         "ﾍｷﾗ＼(^o^)／",
         true},
        {"lblCancel", {216, 392, 313, 33}, help, White, Alignment::Left, "ESC：やめる", true},
    }};
}

// Window sizes are divided in floating point and rounded half to even.
int16_t RoundHalfEven(double value) {
    return static_cast<int16_t>(std::nearbyint(value));
}

Canvas DesignCanvas() {
    Canvas blank;
    // The fill colour is part of the blank canvas, so Reset brings it back too.
    blank.SetFillColor(WallGreen);
    return blank;
}

}  // namespace

std::string Caption;
Canvas canvas = DesignCanvas();
std::array<Label, LabelCount> Labels = DesignLabels();
bool Ended;

namespace {

uint64_t labelChanges;

}  // namespace

void Reset() {
    Caption.clear();
    canvas = DesignCanvas();
    Labels = DesignLabels();
    Ended = false;
    labelChanges = 0;
}

void Load() {
    Caption = std::string(HEKIRA_PRODUCT_NAME) + " " + std::to_string(HEKIRA_VERSION_MAJOR) + "." +
              std::to_string(HEKIRA_VERSION_MINOR);
    Common::Scene = 0;
    Common::Distance = 0;
    // On the 640 x 480 canvas, 640 / 3.0 is 213.33 and gives 213; 480 / 2.0 gives 240.
    Common::PlaneX = RoundHalfEven(ClientWidth / 3.0);
    Common::PlaneY = RoundHalfEven(ClientHeight / 2.0);
    Common::JumpOffset = 0;
    Common::Collected = 0;
    Common::MakeBubbles();
    Common::MakeWalls();
    // SCENE_NONE is -1, so no Term runs, only the title's Init.
    Common::ChangeScene(Common::SCENE_NONE, 0);
}

void Tick() {
    RunUpdate(Common::Scene);
    // EndProgram only raises the flag and lets Update finish; the Draw that would follow is
    // skipped here.
    if (Ended) {
        return;
    }
    // Update may have switched scenes: the scene now current draws.
    RunDraw(Common::Scene);
}

namespace {

// One mapping serves both key events; null makes them ignore other keys.
bool* KeyFlag(int16_t keyCode) {
    switch (keyCode) {
        case VK_UP:
            return &Common::UpKey;
        case VK_SPACE:
            return &Common::SpaceKey;
        case VK_ESCAPE:
            return &Common::EscKey;
        default:
            return nullptr;
    }
}

}  // namespace

// The flags are levels: a repeated key-down sets its flag again, and the
// modifier state makes no difference.
void KeyDown(int16_t keyCode, int16_t /*shift*/) {
    if (bool* flag = KeyFlag(keyCode)) {
        *flag = true;
    }
}

void KeyUp(int16_t keyCode, int16_t /*shift*/) {
    if (bool* flag = KeyFlag(keyCode)) {
        *flag = false;
    }
}

void SetBackColor(COLORREF color) {
    canvas.SetBackColor(color);
}

void Cls() {
    canvas.Clear();
}

uint64_t Changes() {
    return canvas.Changes() + labelChanges;
}

void SetVisible(LabelId label, bool visible) {
    // Only a real change counts, so setting the same value again does not make the host show the
    // window anew.
    if (Labels[label].Visible != visible) {
        Labels[label].Visible = visible;
        ++labelChanges;
    }
}

void SetCaption(LabelId label, std::string_view caption) {
    if (Labels[label].Caption != caption) {
        Labels[label].Caption = caption;
        ++labelChanges;
    }
}

void Refresh() {
    // Calling an empty std::function would throw, and there is no handler until a host sets one.
    if (RepaintHandler) {
        RepaintHandler();
    }
}

void EndProgram() {
    Ended = true;
}

void Archive(StateArchive& archive) {
    archive.Text(Caption);
    canvas.Archive(archive);
    // Boxes, fonts and colours are left out, as nothing in this file changes them after
    // DesignLabels. Loading bypasses SetCaption and SetVisible, so the count of changes is carried
    // as a value of its own.
    for (Label& label : Labels) {
        archive.Text(label.Caption);
        archive.Flag(label.Visible);
    }
    archive.Flag(Ended);
    archive.Value(labelChanges);
}

}  // namespace MainForm
