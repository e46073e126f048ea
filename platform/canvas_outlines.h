// Circle and arc outlines: the pixels the canvas draws for a radius and a span
// of angles, as runs along rows relative to the centre pixel. The runs of the
// few radii the game draws are worked out once and kept, so that drawing one of
// them again is a copy of runs; every other outline is worked out as it is drawn.
#pragma once

#include <array>
#include <cstdint>

namespace Outlines {

// One outline's rule (see Canvas::Circle): the centre rounded to the nearest
// pixel; every pixel whose centre lies at a distance d with r - 1/2 <= d < r + 1/2,
// and for an arc only those whose direction lies within its angles.
struct Geometry {
    bool Full = true;
    bool Narrow = true;                     // the arc spans at most half a turn
    double Sx = 1, Sy = 0, Ex = 1, Ey = 0;  // unit vectors of the end angles, y up
    double In2 = 0, Out2 = 0;               // squared inner and outer bounds of d
    // offsets from the centre that the outline's pixels can take (y down);
    // for an arc a box around its angles, wider than its pixels
    int64_t Left = 0, Right = 0, Top = 0, Bottom = 0;

    // Does the direction (px, py), y up, lie within the arc's angles?
    bool InArc(double px, double py) const {
        if (Narrow)
            return Sx * py - Sy * px >= 0.0 && px * Ey - py * Ex >= 0.0;
        // wider than half a turn: not strictly inside the complement, end to start
        return !(Ex * py - Ey * px > 0.0 && px * Sy - py * Sx > 0.0);
    }

    // The offsets b..a (0 <= b <= a) of the circle's pixels right of the
    // centre in the row dy below it (the left ones are -a..-b); false when
    // the row has none.
    bool Row(int64_t dy, int64_t& b, int64_t& a) const;
};

// The geometry of an outline; false when it draws nothing (a negative radius, a
// NaN, or a centre or radius beyond 2^24).
bool Prepare(float x, float y, float radius, bool whole, float start, float end, Geometry& g);

// A run of pixels in row Dy below the centre, from column offset From to To.
struct Run {
    int16_t Dy, From, To;
};

// The runs kept for the outlines drawn so far whose radius is one the game
// draws; fixed storage, so that keeping one allocates nothing.
class Kept {
public:
    struct Shape {
        uint32_t Radius = 0, Start = 0, End = 0;  // the float arguments' bits
        bool Whole = false;
        uint16_t First = 0, Count = 0;                     // its runs
        int16_t Left = 0, Right = 0, Top = 0, Bottom = 0;  // the runs' bounds
    };

    // The runs kept for this outline, or null.
    const Shape* Find(float radius, bool whole, float start, float end) const;
    // Works out and keeps the runs of this outline (of geometry g) if its
    // radius is one the game draws and there is room; null when not.
    const Shape* Keep(float radius, bool whole, float start, float end, const Geometry& g);
    const Run* Runs(const Shape& shape) const { return runs_.data() + shape.First; }

private:
    std::array<Shape, 16> shapes_{};
    std::array<Run, 2048> runs_{};
    int shapeCount_ = 0;
    int runCount_ = 0;
};

}  // namespace Outlines
