#include "GlyphFallback.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace zr::win32 {

namespace {

// The faces Windows itself draws Japanese interface text in, by preference.
constexpr const wchar_t* kPreferredFaces[] = {L"MS UI Gothic", L"Yu Gothic UI", L"Meiryo UI"};

bool IsDrawn(wchar_t c) {
    return c != L'\r' && c != L'\n' && c != L'\t';
}

bool FontHasEveryGlyph(HDC dc, HFONT font, std::wstring_view text) {
    std::wstring drawn;
    for (wchar_t c : text)
        if (IsDrawn(c))
            drawn += c;
    if (drawn.empty())
        return true;
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(drawn.size());
    const DWORD done = GetGlyphIndicesW(dc, drawn.c_str(), static_cast<int>(drawn.size()),
                                        glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    if (done == GDI_ERROR)
        return false;
    for (WORD glyph : glyphs)
        if (glyph == 0xFFFF)
            return false;
    return true;
}

struct FaceSearch {
    std::vector<std::wstring> faces;
};

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto* search = reinterpret_cast<FaceSearch*>(param);
    // Vertical ("@...") faces turn their text on its side.
    // A face comes once for each of its character sets.
    if (font->lfFaceName[0] != L'@' &&
        (search->faces.empty() || search->faces.back() != font->lfFaceName))
        search->faces.emplace_back(font->lfFaceName);
    return 1;
}

std::vector<std::wstring> InstalledFaces(HDC dc) {
    LOGFONTW any{};
    any.lfCharSet = DEFAULT_CHARSET;
    FaceSearch search;
    EnumFontFamiliesExW(dc, &any, CollectFace, reinterpret_cast<LPARAM>(&search), 0);
    return search.faces;
}

// `base` in `face`, when that face is installed under that name (the font
// mapper would otherwise give another face) and has every glyph of `text`.
HFONT TryFace(HDC dc, const LOGFONTW& base, const std::wstring& face, std::wstring_view text) {
    LOGFONTW wanted = base;
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    wanted.lfFaceName[LF_FACESIZE - 1] = L'\0';
    HFONT font = CreateFontIndirectW(&wanted);
    if (!font)
        return nullptr;
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t got[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, got);
    SelectObject(dc, old);
    if (_wcsicmp(got, wanted.lfFaceName) == 0 && FontHasEveryGlyph(dc, font, text))
        return font;
    DeleteObject(font);
    return nullptr;
}

} // namespace

bool HasEveryGlyph(HFONT font, std::wstring_view text) {
    HDC dc = GetDC(nullptr);
    const bool has =
        FontHasEveryGlyph(dc, font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), text);
    ReleaseDC(nullptr, dc);
    return has;
}

HFONT CreateFallbackFont(HFONT base, std::wstring_view text) {
    // Every face a dialog is set in has the ASCII letters: most texts are
    // passed without a look at the font.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; }))
        return nullptr;
    if (!base)
        base = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    LOGFONTW like{};
    if (!GetObjectW(base, sizeof like, &like))
        return nullptr;
    // The face found by going through all of them last time, tried before
    // going through them again.
    static std::wstring s_lastFound;
    HDC dc = GetDC(nullptr);
    HFONT found = nullptr;
    if (!FontHasEveryGlyph(dc, base, text)) {
        for (const wchar_t* face : kPreferredFaces)
            if ((found = TryFace(dc, like, face, text)))
                break;
        if (!found && !s_lastFound.empty())
            found = TryFace(dc, like, s_lastFound, text);
        if (!found)
            for (const std::wstring& face : InstalledFaces(dc))
                if ((found = TryFace(dc, like, face, text))) {
                    s_lastFound = face;
                    break;
                }
    }
    ReleaseDC(nullptr, dc);
    return found;
}

} // namespace zr::win32
