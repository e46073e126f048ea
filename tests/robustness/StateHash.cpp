/*
 * Folds the canvas pixels, the bubbles and the loose fields of the shell and the scenes into one
 * 64-bit number. The pixels' hash starts a chain in which each later value is hashed with the
 * number so far as its seed. Order therefore counts as much as content, and moving, adding or
 * dropping a step changes every result.
 */
#include "tests/robustness/StateHash.h"

#include <xxhash.h>

#include <array>

#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TIWNTIWN.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace {

// Field by field, never whole records: padding bytes are no part of the state.
template <typename Value>
void Mix(uint64_t& hash, const Value& value) {
    hash = XXH3_64bits_withSeed(&value, sizeof value, hash);
}

uint64_t BubblesHash() {
    static std::array<uint32_t, 3 * CourseSlots> fields;
    for (int k = 0; k < CourseSlots; ++k) {
        const Bubble& b = Common::Bubbles[k];
        // The unsigned casts keep a negative X from spilling sign bits into Y's half: X = -1, Y =
        // 2 gives 0x0002FFFF.
        fields[3 * k] = static_cast<uint16_t>(b.X) | uint32_t{static_cast<uint16_t>(b.Y)} << 16;
        fields[3 * k + 1] = b.Color;
        fields[3 * k + 2] = b.Alive;
    }
    return XXH3_64bits(fields.data(), sizeof fields);
}

}  // namespace

uint64_t StateHash() {
    uint64_t hash =
        XXH3_64bits(MainForm::canvas.Pixels(), sizeof(COLORREF) * CanvasWidth * CanvasHeight);
    Mix(hash, BubblesHash());
    Mix(hash, Common::Scene);
    Mix(hash, Common::UpKey);
    Mix(hash, Common::SpaceKey);
    Mix(hash, Common::EscKey);
    Mix(hash, Common::Distance);
    Mix(hash, Common::Collected);
    Mix(hash, Common::PlaneX);
    Mix(hash, Common::PlaneY);
    Mix(hash, Common::JumpOffset);
    const auto& stage = SCENE_STAGE::State();
    Mix(hash, stage.Jumping);
    Mix(hash, stage.JumpSpeed);
    Mix(hash, stage.PlaneSpeed);
    const auto& blast = SCENE_TIWNTIWN::State();
    Mix(hash, blast.BlastRadius);
    Mix(hash, blast.BlastColor);
    Mix(hash, MainForm::canvas.BackColor());
    Mix(hash, MainForm::canvas.FillColor());
    Mix(hash, MainForm::canvas.GetFillStyle());
    for (const Label& label : MainForm::Labels) {
        // The characters, since the caption object itself holds a pointer that may differ between
        // equal runs.
        hash = XXH3_64bits_withSeed(label.Caption.data(), label.Caption.size(), hash);
        Mix(hash, label.Visible);
    }
    Mix(hash, MainForm::Ended);
    return hash;
}
