#include "platform/gdi_text.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The face the game was made with first (ＭＳ Ｐゴシック, which Windows also
// finds by its English name), then the Japanese Gothic faces that Windows versions
// ship, then those a Linux font set offers Wine.
constexpr std::array<const wchar_t*, 9> Faces = {
    L"MS PGothic", L"MS UI Gothic", L"Yu Gothic UI", L"Meiryo UI", L"Yu Gothic",
    L"Meiryo",     L"MS Gothic",    L"IPAPGothic",   L"IPAGothic",
};

// Kana, half-width kana, kanji and the full-width signs of the captions: a face
// without them would draw boxes, so it does not count.
constexpr wchar_t JapaneseSample[] = L"\u30AD\u30B8\u3084\uFF8D\u7D19\uFF1A\u3000";

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
    return narrow;
}

HFONT MakeFont(const std::wstring& face, const GdiTextStyle& style) {
    // A negative height asks for the em height, as a label's point size does.
    return CreateFontW(-style.PixelHeight, 0, 0, 0, style.Bold ? FW_BOLD : FW_NORMAL,
                       style.Italic ? TRUE : FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

int CALLBACK Found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

// True when the system has the face, with the Japanese character set and every
// sample glyph (the font mapper would otherwise give any face at all).
bool Usable(HDC dc, const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = SHIFTJIS_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, Found, reinterpret_cast<LPARAM>(&found), 0);
    if (!found) {
        return false;
    }
    HFONT font = MakeFont(face, {24, false, false});
    if (!font) {
        return false;
    }
    HGDIOBJ old = SelectObject(dc, font);
    constexpr int SampleLength = static_cast<int>(std::size(JapaneseSample)) - 1;
    std::array<WORD, SampleLength> glyphs{};
    const bool covered =
        GetGlyphIndicesW(dc, JapaneseSample, SampleLength, glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == static_cast<DWORD>(SampleLength) &&
        std::find(glyphs.begin(), glyphs.end(), 0xFFFF) == glyphs.end();
    SelectObject(dc, old);
    DeleteObject(font);
    return covered;
}

}  // namespace

struct GdiText::Fonts {
    struct Open {
        GdiTextStyle Style;
        HFONT Font;
    };
    HDC Dc = nullptr;
    std::wstring Face;
    std::string FaceName;
    std::vector<Open> Opened;

    ~Fonts() {
        for (const Open& open : Opened) {
            DeleteObject(open.Font);
        }
        if (Dc) {
            DeleteDC(Dc);
        }
    }

    HFONT For(const GdiTextStyle& style) {
        for (const Open& open : Opened) {
            if (open.Style.PixelHeight == style.PixelHeight && open.Style.Bold == style.Bold &&
                open.Style.Italic == style.Italic) {
                return open.Font;
            }
        }
        HFONT font = MakeFont(Face, style);
        if (font) {
            Opened.push_back({style, font});
        }
        return font;
    }
};

GdiText::GdiText(std::unique_ptr<Fonts> fonts) : fonts_(std::move(fonts)) {}

GdiText::~GdiText() = default;

std::unique_ptr<GdiText> GdiText::Open(std::string& error) {
    auto fonts = std::make_unique<Fonts>();
    fonts->Dc = CreateCompatibleDC(nullptr);
    if (!fonts->Dc) {
        error = "cannot create a GDI device context for the label text";
        return nullptr;
    }
    for (const wchar_t* face : Faces) {
        if (Usable(fonts->Dc, face)) {
            fonts->Face = face;
            fonts->FaceName = Narrow(face);
            return std::unique_ptr<GdiText>(new GdiText(std::move(fonts)));
        }
    }
    error = "no Japanese Gothic font found (MS PGothic, or another Japanese Gothic face)";
    return nullptr;
}

const std::string& GdiText::Face() const {
    return fonts_->FaceName;
}

void GdiText::Render(const std::string& text, const GdiTextStyle& style, uint32_t color, int& width,
                     int& height, std::vector<uint32_t>& pixels) {
    width = 0;
    height = 0;
    pixels.clear();
    const std::wstring wide = Wide(text);
    HFONT font = wide.empty() ? nullptr : fonts_->For(style);
    if (!font) {
        return;
    }
    HDC dc = fonts_->Dc;
    HGDIOBJ oldFont = SelectObject(dc, font);
    const int length = static_cast<int>(wide.size());
    SIZE extent{};
    TEXTMETRICW metrics{};
    GetTextExtentPoint32W(dc, wide.c_str(), length, &extent);
    GetTextMetricsW(dc, &metrics);
    // The extent is the advance; a slanted or emboldened last glyph may reach
    // beyond it.
    int reach = static_cast<int>(metrics.tmOverhang);
    ABC last{};
    if (GetCharABCWidthsW(dc, wide.back(), wide.back(), &last) && last.abcC < 0) {
        reach = std::max(reach, -last.abcC);
    }
    const int w = extent.cx + reach;
    const int h = metrics.tmHeight;
    if (w <= 0 || h <= 0) {
        SelectObject(dc, oldFont);
        return;
    }

    // White text on black in a top-down 32-bit DIB: any channel is the coverage.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        SelectObject(dc, oldFont);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    TextOutW(dc, 0, 0, wide.c_str(), length);
    GdiFlush();

    width = w;
    height = h;
    pixels.resize(static_cast<size_t>(w) * h);
    const auto* source = static_cast<const uint32_t*>(bits);
    const uint32_t rgb = color & 0x00FFFFFF;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = source[i];
        // Grey anti-aliasing gives equal channels; take the strongest anyway.
        const uint32_t coverage = std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF});
        pixels[i] = coverage == 0 ? 0 : coverage << 24 | rgb;
    }
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    SelectObject(dc, oldFont);
}
