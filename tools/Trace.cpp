#include "tools/Trace.h"

#include <bit>
#include <cstdio>

#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TIWNTIWN.h"
#include "shell/Common.h"
#include "shell/MainForm.h"
#include "tools/Xxh3.h"

namespace {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

const char* Bool(bool b) {
    return b ? "true" : "false";
}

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
    Fields& Add(const char* key, int64_t value) { return Add(key, std::to_string(value)); }
    Fields& Add(const char* key, bool value) { return Add(key, std::string(Bool(value))); }
    std::string Close() { return text_ + "}"; }

private:
    std::string text_;
};

std::string ShownLabels() {
    std::string out = "[";
    for (const Label& label : MainForm::Labels) {
        if (label.Visible) {
            out += (out.size() > 1 ? "," : "") + JsonString(label.Name);
        }
    }
    return out + "]";
}

std::string ChangedBubbles(const BubbleSnapshot* before) {
    std::string out = "[";
    for (int k = 0; before && k < CourseSlots; ++k) {
        const Bubble& was = (*before)[k];
        const Bubble& now = Common::Bubbles[k];
        if (was.Color != now.Color || was.Alive != now.Alive) {
            out += (out.size() > 1 ? "," : "") + std::string("[") + std::to_string(k) + "," +
                   std::to_string(now.Color) + "," + Bool(now.Alive) + "]";
        }
    }
    return out + "]";
}

template <typename Item, typename Format>
std::string JsonArray(const std::array<Item, CourseSlots>& items, Format format) {
    std::string out = "[";
    for (const Item& item : items) {
        out += (out.size() > 1 ? "," : "") + format(item);
    }
    return out + "]";
}

}  // namespace

BubbleSnapshot TakeBubbles() {
    return Common::Bubbles;
}

std::string CanvasHash() {
    // The pixels are little-endian 32-bit values in memory on every host we build for.
    static_assert(std::endian::native == std::endian::little);
    const uint64_t hash =
        Xxh3(MainForm::canvas.Pixels(), sizeof(COLORREF) * CanvasWidth * CanvasHeight);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string TraceLine(const TickRecord& record) {
    const auto& stage = SCENE_STAGE::State();
    const auto& blast = SCENE_TIWNTIWN::State();
    return Fields()
        .Add("tick", record.Tick)
        .Add("scene", int64_t{Common::Scene})
        .Add("distance", int64_t{Common::Distance})
        .Add("collected", int64_t{Common::Collected})
        .Add("planeX", int64_t{Common::PlaneX})
        .Add("planeY", int64_t{Common::PlaneY})
        .Add("planeSpeed", int64_t{stage.PlaneSpeed})
        .Add("jumpOffset", int64_t{Common::JumpOffset})
        .Add("jumping", stage.Jumping)
        .Add("jumpSpeed", int64_t{stage.JumpSpeed})
        .Add("blastRadius", int64_t{blast.BlastRadius})
        .Add("blastColor", int64_t{blast.BlastColor})
        .Add("upKey", Common::UpKey)
        .Add("spaceKey", Common::SpaceKey)
        .Add("escKey", Common::EscKey)
        .Add("score", JsonString(MainForm::Labels[MainForm::lblScore].Caption))
        .Add("position", JsonString(MainForm::Labels[MainForm::lblPosition].Caption))
        .Add("shown", ShownLabels())
        .Add("repaints", int64_t{record.Repaints})
        .Add("ended", record.Ended)
        .Add("bubbles", ChangedBubbles(record.Before))
        .Add("canvas", JsonString(CanvasHash()))
        .Close();
}

std::string CourseJson() {
    auto bubble = [](const Bubble& b) {
        return "[" + std::to_string(b.X) + "," + std::to_string(b.Y) + "," +
               std::to_string(b.Color) + "," + Bool(b.Alive) + "]";
    };
    auto point = [](const WallPoint& p) {
        return "[" + std::to_string(p.X) + "," + std::to_string(p.Y) + "]";
    };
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
