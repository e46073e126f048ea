/*
 * Formats the game's state as JSON, straight from Common, the two scenes and MainForm, so a line
 * tells what holds at the moment of the call. TraceLine uses the reused Line buffer, while
 * CourseJson builds fresh strings through Fields. For a tick's bubble changes the caller takes
 * TakeBubbles before the tick and hands it to TraceLine after it. The trace line and CanvasHash
 * share one hash of the canvas.
 */
#include "tools/Trace.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TIWNTIWN.h"
#include "shell/Common.h"
#include "shell/MainForm.h"
#include "tools/Xxh3.h"

namespace {

const char* Bool(bool b) {
    return b ? "true" : "false";
}

// Builds one JSON object by appending. Values must already be JSON text and keys are not escaped,
// which suits the fixed names and the numbers, booleans and arrays used here. The opening brace
// comes with the first Add, so Close needs at least one before it.
class Fields {
public:
    Fields& Add(const char* key, const std::string& value) {
        text_ += text_.empty() ? "{" : ",";
        text_ += '"';
        text_ += key;
        text_ += "\":";
        text_ += value;
        return *this;
    }
    // Callers write int64_t{...} because a plain int converts equally well to int64_t and to bool,
    // and the call would be ambiguous.
    Fields& Add(const char* key, int64_t value) { return Add(key, std::to_string(value)); }
    // The std::string is needed: a bare const char* would convert to bool before it converts to a
    // string, and this method would call itself without end.
    Fields& Add(const char* key, bool value) { return Add(key, std::string(Bool(value))); }
    std::string Close() { return text_ + "}"; }

private:
    std::string text_;
};

template <typename Item, typename Format>
std::string JsonArray(const std::array<Item, CourseSlots>& items, Format format) {
    std::string out = "[";
    for (const Item& item : items) {
        // A size above 1 means an item already follows the bracket, so a comma is due. Each slot
        // of the array is written, whatever the counts in Common say.
        out += (out.size() > 1 ? "," : "") + format(item);
    }
    return out + "]";
}

}  // namespace

// Returned by value, so the copy stays as it was while the tick changes the bubbles.
BubbleSnapshot TakeBubbles() {
    return Common::Bubbles;
}

namespace {

// The trace line's text, kept from tick to tick: once it has grown to the
// longest line, writing one allocates nothing.
class Line {
public:
    std::string_view Text() const { return text_; }
    void Start() { text_.clear(); }
    void Raw(std::string_view s) { text_.append(s); }
    // An empty text gets the opening brace, so Start must come before the first key of each line.
    // The closing brace is not written by this class; TraceLine adds it with the hash.
    void Key(const char* key) {
        text_ += text_.empty() ? '{' : ',';
        text_ += '"';
        text_ += key;
        text_ += "\":";
    }
    void Number(int64_t value) {
        // The longest value, the lowest int64_t, takes 20 characters with its sign, so the
        // conversion cannot run out of room.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text_.append(digits, end);
    }
    void Boolean(bool value) { text_ += Bool(value); }
    void String(std::string_view value) {
        text_ += '"';
        // Read as unsigned, since where char is signed the bytes of UTF-8 text above 127 would be
        // negative and be taken for control characters.
        for (unsigned char c : value) {
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += static_cast<char>(c);
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                text_ += escaped;
            } else {
                text_ += static_cast<char>(c);
            }
        }
        text_ += '"';
    }
    // As in Fields, an int must be widened by the caller to choose between this overload and the
    // one for bool.
    void Field(const char* key, int64_t value) {
        Key(key);
        Number(value);
    }
    void Field(const char* key, bool value) {
        Key(key);
        Boolean(value);
    }

private:
    std::string text_;
};

uint64_t HashOfCanvas() {
    // The pixels are little-endian 32-bit values in memory on every host we build for.
    static_assert(std::endian::native == std::endian::little);
    return Xxh3(MainForm::canvas.Pixels(), sizeof(COLORREF) * CanvasWidth * CanvasHeight);
}

}  // namespace

std::string_view TraceLine(const TickRecord& record) {
    static Line line;
    const auto& stage = SCENE_STAGE::State();
    const auto& blast = SCENE_TIWNTIWN::State();
    line.Start();
    line.Field("tick", record.Tick);
    line.Field("scene", int64_t{Common::Scene});
    line.Field("distance", int64_t{Common::Distance});
    line.Field("collected", int64_t{Common::Collected});
    line.Field("planeX", int64_t{Common::PlaneX});
    line.Field("planeY", int64_t{Common::PlaneY});
    line.Field("planeSpeed", int64_t{stage.PlaneSpeed});
    line.Field("jumpOffset", int64_t{Common::JumpOffset});
    line.Field("jumping", stage.Jumping);
    line.Field("jumpSpeed", int64_t{stage.JumpSpeed});
    line.Field("blastRadius", int64_t{blast.BlastRadius});
    line.Field("blastColor", int64_t{blast.BlastColor});
    line.Field("upKey", Common::UpKey);
    line.Field("spaceKey", Common::SpaceKey);
    line.Field("escKey", Common::EscKey);
    line.Key("score");
    line.String(MainForm::Labels[MainForm::lblScore].Caption);
    line.Key("position");
    line.String(MainForm::Labels[MainForm::lblPosition].Caption);
    line.Key("shown");
    line.Raw("[");
    bool first = true;
    for (const Label& label : MainForm::Labels) {
        if (label.Visible) {
            line.Raw(first ? "" : ",");
            line.String(label.Name);
            first = false;
        }
    }
    line.Raw("]");
    line.Field("repaints", int64_t{record.Repaints});
    line.Field("ended", record.Ended);
    line.Key("bubbles");
    line.Raw("[");
    first = true;
    // Without a snapshot, as on the load step, the list stays empty. Otherwise each changed slot
    // gives its index, new colour and new alive flag: slot 5 now dead with colour 255 is
    // [5,255,false]. A change of position alone is not reported.
    for (int k = 0; record.Before && k < CourseSlots; ++k) {
        const Bubble& was = (*record.Before)[k];
        const Bubble& now = Common::Bubbles[k];
        if (was.Color != now.Color || was.Alive != now.Alive) {
            line.Raw(first ? "[" : ",[");
            line.Number(k);
            line.Raw(",");
            line.Number(now.Color);
            line.Raw(",");
            line.Boolean(now.Alive);
            line.Raw("]");
            first = false;
        }
    }
    line.Raw("]");
    line.Key("canvas");
    char hex[24];
    // Written as a string, because many JSON readers keep numbers as doubles, which are exact only
    // up to 2^53. This piece also closes the object and ends the line, so it must come last. Its
    // 20 characters and the terminating null fit in 24 bytes.
    std::snprintf(hex, sizeof hex, "\"%016llx\"}\n",
                  static_cast<unsigned long long>(HashOfCanvas()));
    line.Raw(hex);
    return line.Text();
}

std::string CanvasHash() {
    const uint64_t hash = HashOfCanvas();
    char hex[17];
    // Padded with zeros to 16 digits, the same text the trace line has between its quotes.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string CourseJson() {
    // A bubble becomes [X,Y,Color,Alive] and a wall point [X,Y], by position and without keys.
    auto bubble = [](const Bubble& b) {
        return "[" + std::to_string(b.X) + "," + std::to_string(b.Y) + "," +
               std::to_string(b.Color) + "," + Bool(b.Alive) + "]";
    };
    auto point = [](const WallPoint& p) {
        return "[" + std::to_string(p.X) + "," + std::to_string(p.Y) + "]";
    };
    // The three counts go beside the arrays because those are written at their full length, unused
    // slots included.
    return Fields()
               .Add("BubbleNum", int64_t{Common::BubbleNum})
               .Add("UpperWallNum", int64_t{Common::UpperWallNum})
               .Add("LowerWallNum", int64_t{Common::LowerWallNum})
               .Add("Bubbles", JsonArray(Common::Bubbles, bubble))
               .Add("UpperWall", JsonArray(Common::UpperWall, point))
               .Add("LowerWall", JsonArray(Common::LowerWall, point))
               .Close() +
           "\n";
}
