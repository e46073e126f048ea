// The canvas in a snapshot: its pixels, its colours and fill, its count of
// changes, the rows not yet shown, a clear still pending, and what the last
// one-pass course left, on which the next course pass builds.
#include "platform/canvas.h"
#include "platform/state_archive.h"

void Canvas::Archive(StateArchive& archive) {
    archive.Pixels(pixels_.data(), pixels_.size());
    archive.Value(backColor_);
    archive.Value(fillColor_);
    archive.Choice(fillStyle_, 2);
    archive.Value(changes_);
    archive.Bits(damage_);
    archive.Flag(clearPending_);
    archive.Flag(courseKnown_);
    archive.Value(courseBack_);
    archive.Value(courseColor_);
    archive.Values(courseOpen_);
    archive.Values(courseShut_);
    archive.Values(drawnLines_);
    // The kept outlines are left out: they hold what any outline of theirs
    // draws, whatever the state, so the next ticks draw the same without them.
}
