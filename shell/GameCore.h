/* The game as plain C, for hosts that cannot include the core's own headers:
 * the Windows host (whose <windows.h> defines COLORREF, SRCAND and the VK_
 * names too) and the web page's WebAssembly entry. One game per process. */
#ifndef HEKIRA_GAME_CORE_H
#define HEKIRA_GAME_CORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { HekiraCanvasWidth = 640, HekiraCanvasHeight = 480 };

/* One label as the core holds it: a fixed box in canvas pixels, its font at
 * 96 DPI (18 pt is 24 px), its colour as 0x00BBGGRR, its caption in UTF-8. */
typedef struct HekiraLabel {
    const char* Name;
    int32_t Left, Top, Width, Height;
    int32_t Points;
    int32_t Bold, Italic;
    uint32_t Color;
    int32_t AlignRight;  /* 0: aligned left */
    const char* Caption; /* valid until the next call into the core */
    int32_t Visible;
} HekiraLabel;

/* A fresh run on the course of `seed`, through the load step. */
void HekiraStart(uint32_t seed);

/* Key events with Windows virtual-key codes and the Windows shift mask
 * (1 Shift, 2 Ctrl, 4 Alt). A repeated down of a held key is an auto-repeat. */
void HekiraKeyDown(int32_t keyCode, int32_t shift);
void HekiraKeyUp(int32_t keyCode, int32_t shift);

/* One 60 ms tick. */
void HekiraTick(void);
int32_t HekiraTickInterval(void); /* ms */

/* 640 x 480 pixels, 0x00BBGGRR, row by row from the top-left. */
const uint32_t* HekiraCanvas(void);

/* Moves with every change to the canvas or to a label: show the window again
 * only when it has moved. Wraps around; compare for equality only. */
uint32_t HekiraChanges(void);

/* Calls of "repaint now" since the start, so that a host can tell a tick
 * that asked to be shown at once. */
uint32_t HekiraRepaints(void);

/* The seed a run without one takes: from the time of day, as on the desktop. */
uint32_t HekiraTimeSeed(void);

/* Called at every "repaint now", in the middle of a tick, so that the host can
 * show the window at once; null for none. Kept across HekiraStart. */
void HekiraOnRepaint(void (*handler)(void* context), void* context);

int32_t HekiraLabelCount(void);
/* Label `index` in painting order, bottom first; false outside the table. */
int32_t HekiraGetLabel(int32_t index, HekiraLabel* label);

/* The window's caption, "HekiraPlane 1.0" after the load step. */
const char* HekiraCaption(void);

/* True once the program has ended (Esc on the title): nothing more runs. */
int32_t HekiraEnded(void);

/* Snapshots of the whole game between two ticks: every module's variables,
 * the course, the labels, the window's caption, the canvas (its pixels as
 * runs of one colour, a few tens of KB in play), the random source and the
 * count of repaints. Restoring one and ticking on gives
 * exactly the ticks that followed it. A snapshot is for the build that made
 * it; the repaint handler is the host's and stays as it is. */
uint32_t HekiraStateSize(void); /* bytes HekiraSaveState writes now */
void HekiraSaveState(void* buffer);
/* Returns 1; or 0, changing nothing, when the `size` bytes at `buffer` are
 * not one whole snapshot of this build. After a restore the damage covers
 * every pixel, and the host shows the whole window again: HekiraChanges()
 * may read as it did before. */
int32_t HekiraRestoreState(const void* buffer, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
