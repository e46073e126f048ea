// The game's one window: its canvas, its labels, its pictures, its load step,
// its tick and its key events. The hosts drive it; the scenes draw through it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/label.h"

class StateArchive;

namespace MainForm {

// The labels in painting order, bottom first.
enum LabelId : int {
    lblTitleShade,
    lblScore,
    lblTitle,
    lblCursorKey,
    lblJumpKey,
    lblPosition,
    lblHekira,
    lblCancel,
    LabelCount
};

constexpr int ClientWidth = CanvasWidth;
constexpr int ClientHeight = CanvasHeight;
constexpr int TickInterval = 60;  // ms, tmrTick

// The walls' lines and the window's fill colour, with which the flood fill
// paints beyond them: one colour, so that line and fill form one green region.
constexpr COLORREF WallGreen = 0x0000FF00;

// Windows virtual-key codes of the three keys the game reads.
constexpr int16_t VK_ESCAPE = 27;
constexpr int16_t VK_SPACE = 32;
constexpr int16_t VK_UP = 38;

// The window as designed until the load step and the scenes change it.
extern std::string Caption;
extern Canvas canvas;
extern std::array<Label, LabelCount> Labels;
extern bool Ended;  // the program has been ended; nothing more runs

// Set by the host: show the canvas and the visible labels at once.
inline std::function<void()> RepaintHandler;

// Grows with every change to the canvas and to a label's caption or
// visibility: the host shows the window again only when this has moved.
uint64_t Changes();

// Events.
void Load();
void Tick();
void KeyDown(int16_t keyCode, int16_t shift);
void KeyUp(int16_t keyCode, int16_t shift);

// Window operations for the scenes.
void SetBackColor(COLORREF color);  // and clears the canvas to it
void Cls();
void SetVisible(LabelId label, bool visible);
void SetCaption(LabelId label, std::string_view caption);
void Refresh();     // repaint the window now
void EndProgram();  // close the window; the host ends the program

// Drawing methods, defined in render/: centre positions on the canvas.
void DrawPlane(int16_t x, int16_t y, int16_t v);  // v: vertical speed, picks the attitude
void DrawHekira(int16_t x, int16_t y);
void DrawWalls();    // the ceiling and the floor at Distance, solid green beyond them
void DrawBubbles();  // the alive bubbles whose centre is on the canvas
void DrawBubble(int16_t x, int16_t y, COLORREF color);

// The window as it is before the load step: design-time labels, blank canvas.
void Reset();

// The window into or from a snapshot: its caption, the labels' captions and
// visibility, the canvas, the end, the count of changes.
void Archive(StateArchive& archive);

}  // namespace MainForm
