/*
 * Puts the game behind plain C calls: keys and ticks go in to MainForm, and pixels, labels and
 * counters come out. HekiraStart resets, seeds, hooks up the repaint counter and loads, in that
 * order. Snapshots use one walk, ArchiveState, in four modes, so that counting, saving, checking
 * and loading agree on the layout.
 */
#include "shell/GameCore.h"

#include "platform/random.h"
#include "platform/state_archive.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace {
uint32_t Repaints;
void (*RepaintCall)(void*);
void* RepaintContext;

// "HKST" and the layout's number: a snapshot of an older layout is refused.
constexpr uint32_t StateMark = 0x54534B48;
constexpr uint32_t StateLayout = 1;

void ArchiveState(StateArchive& archive) {
    // Local copies, because a reading archive puts the numbers it finds into them. A buffer with
    // layout 2, say, is refused before the walk reaches the game's variables.
    uint32_t mark = StateMark, layout = StateLayout;
    archive.Own(mark);
    archive.Own(layout);
    if (mark != StateMark || layout != StateLayout) {
        archive.Refuse();
        return;
    }
    Common::Archive(archive);
    archive.Value(Repaints);
}

}  // namespace

extern "C" {

void HekiraStart(uint32_t seed) {
    Common::ResetRun();
    // Comes after ResetRun, which takes away a fixed seed, and before Load, which makes the
    // course.
    Random::FixSeed(seed);
    Repaints = 0;
    MainForm::RepaintHandler = [] {
        ++Repaints;
        // Looked up at each repaint, so the handler may be set before or after HekiraStart.
        if (RepaintCall) {
            RepaintCall(RepaintContext);
        }
    };
    MainForm::Load();
}

void HekiraKeyDown(int32_t keyCode, int32_t shift) {
    MainForm::KeyDown(static_cast<int16_t>(keyCode), static_cast<int16_t>(shift));
}

void HekiraKeyUp(int32_t keyCode, int32_t shift) {
    MainForm::KeyUp(static_cast<int16_t>(keyCode), static_cast<int16_t>(shift));
}

void HekiraTick(void) {
    MainForm::Tick();
}

int32_t HekiraTickInterval(void) {
    return MainForm::TickInterval;
}

const uint32_t* HekiraCanvas(void) {
    return MainForm::canvas.Pixels();
}

uint32_t HekiraChanges(void) {
    return static_cast<uint32_t>(MainForm::Changes());
}

uint32_t HekiraRepaints(void) {
    return Repaints;
}

uint32_t HekiraTimeSeed(void) {
    return Random::SeedOf(Random::SecondsSinceMidnight());
}

void HekiraOnRepaint(void (*handler)(void* context), void* context) {
    RepaintCall = handler;
    RepaintContext = context;
}

int32_t HekiraLabelCount(void) {
    return MainForm::LabelCount;
}

int32_t HekiraGetLabel(int32_t index, HekiraLabel* label) {
    if (index < 0 || index >= MainForm::LabelCount || !label) {
        return 0;
    }
    // The Caption handed out points into this label's own string, so a later change of the caption
    // can invalidate it.
    const Label& l = MainForm::Labels[static_cast<size_t>(index)];
    *label = {l.Name,
              l.Box.Left,
              l.Box.Top,
              l.Box.Width,
              l.Box.Height,
              l.Font.Points,
              l.Font.Bold,
              l.Font.Italic,
              l.ForeColor,
              l.Align == Alignment::Right,
              l.Caption.c_str(),
              l.Visible};
    return 1;
}

const char* HekiraCaption(void) {
    return MainForm::Caption.c_str();
}

int32_t HekiraEnded(void) {
    return MainForm::Ended;
}

uint32_t HekiraStateSize(void) {
    // Captions and the canvas's colour runs vary in length, so the size has to be asked for anew
    // before each save.
    StateArchive count(StateArchive::Mode::Count);
    ArchiveState(count);
    return static_cast<uint32_t>(count.Size());
}

void HekiraSaveState(void* buffer) {
    StateArchive save(StateArchive::Mode::Save, static_cast<uint8_t*>(buffer));
    ArchiveState(save);
}

int32_t HekiraRestoreState(const void* buffer, uint32_t size) {
    if (!buffer) {
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // A full trial walk comes first: a buffer that is cut short or has bytes left over returns 0
    // before the load walk starts.
    StateArchive check(StateArchive::Mode::Check, bytes, size);
    ArchiveState(check);
    if (!check.Good() || !check.AtEnd()) {
        return 0;
    }
    StateArchive load(StateArchive::Mode::Load, bytes, size);
    ArchiveState(load);
    return 1;
}

}  // extern "C"
