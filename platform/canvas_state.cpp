// The canvas in a snapshot: its pixels, its colours and fill, its count of
// changes, a clear still pending, and what the last one-pass course left, on
// which the next course pass builds. The damage is not kept: a restored
// canvas is to be shown again whole, whatever was shown before.
#include "platform/canvas.h"
#include "platform/state_archive.h"

void Canvas::Archive(StateArchive& archive) {
    archive.Pixels(pixels_.data(), pixels_.size());
    archive.Value(backColor_);
    archive.Value(fillColor_);
    archive.Choice(fillStyle_, 2);
    archive.Value(changes_);
    if (archive.Loads()) {
        damage_.MarkAll();
    }
    archive.Flag(clearPending_);
    archive.Flag(courseKnown_);
    archive.Value(courseBack_);
    archive.Value(courseColor_);
    archive.Values(courseOpen_);
    archive.Values(courseShut_);
    archive.Values(drawnLines_);
    // The kept outlines and the course's traced walls are left out: they hold
    // what any outline of theirs, or walls of the same points, give, whatever
    // the state, so the next ticks draw the same without them.
}
