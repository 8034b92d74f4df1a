// The resources of the files the installer ships, read back from the built
// files as Windows reads them: the version of each (what Explorer shows and
// deployment tools compare) and the program's icon at the sizes the shell
// asks for.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZrVersion.h"

namespace {

// Widens each char to one wchar_t with no code-page conversion; it feeds Win32 "W" calls the file
// names from the build.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(const wchar_t* text) {
    // The first call only sizes the buffer: with length -1 the count includes the terminating NUL,
    // and it is 0 when conversion fails.
    std::string out(static_cast<std::size_t>(
                        WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr)),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), static_cast<int>(out.size()), nullptr,
                        nullptr);
    // Drops the NUL the second call wrote. For L"ab" the buffer is 3 bytes and is cut to 2; a
    // failed sizing leaves it empty and it stays empty.
    out.resize(out.empty() ? 0 : out.size() - 1);
    return out;
}

// The files' names, as built in bin/ where the tests run, between spaces.
std::vector<std::string> ShippedFiles() {
    std::vector<std::string> files;
    std::string list = ZR_SHIPPED_FILES;
    // Splits on single spaces. For "a.exe b.dll", the space at 5 gives "a.exe", then start 6 finds
    // none and takes "b.dll". A trailing space ends the loop with no empty entry; an empty list
    // gives no files.
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(' ', start);
        if (end == std::string::npos)
            end = list.size();
        files.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return files;
}

// Holds a file's whole version resource as one byte block; Fixed() and String() query into that
// copy, so the pointer Fixed() returns is valid only while the object lives.
class VersionInfo {
public:
    explicit VersionInfo(const std::string& file) {
        const std::wstring path = Wide(file);
        DWORD ignored = 0;
        // A size of 0 means the file has no version resource or could not be read; GetLastError
        // then holds the reason the test prints.
        m_data.resize(GetFileVersionInfoSizeW(path.c_str(), &ignored));
        // Any failure leaves m_data empty, so Present() is false and nothing queries a half-filled
        // block.
        if (m_data.empty() ||
            !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(m_data.size()), m_data.data()))
            m_data.clear();
    }

    bool Present() const { return !m_data.empty(); }

    const VS_FIXEDFILEINFO* Fixed() const {
        void* value = nullptr;
        UINT size = 0;
        // The root path "\\" names the fixed block; a reply shorter than VS_FIXEDFILEINFO is
        // treated as absent, so callers never read past it.
        if (!VerQueryValueW(m_data.data(), L"\\", &value, &size) || size < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // A string of the first language the file declares.
    std::string String(const char* name) const {
        // One entry of the Translation array: a language and a code page, which together name a
        // string table.
        struct Translation {
            WORD language, codePage;
        };
        void* value = nullptr;
        UINT size = 0;
        // The fallback texts can never equal an expected value, so a missing table or string fails
        // the test and shows why.
        if (!VerQueryValueW(m_data.data(), L"\\VarFileInfo\\Translation", &value, &size) ||
            size < sizeof(Translation))
            return "<no translation>";
        const auto* translation = static_cast<const Translation*>(value);
        wchar_t query[128];
        // Only the first pair is used. Each WORD is written as 4 lowercase hex digits, so language
        // 0x0409 and code page 0x04B0 give \StringFileInfo\040904b0\<name>; %hs takes the narrow
        // name.
        swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%hs", translation->language,
                 translation->codePage, name);
        if (!VerQueryValueW(m_data.data(), query, &value, &size))
            return "<missing>";
        // Copies the string out as UTF-8, so it outlives the block.
        return Narrow(static_cast<const wchar_t*>(value));
    }

private:
    std::vector<unsigned char> m_data;
};

std::string FourParts(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

TEST(WinResources, EveryShippedFileCarriesTheProjectsVersion) {
    const std::vector<std::string> files = ShippedFiles();
    // Guards against an empty list passing the loop without checking anything.
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const VersionInfo info(file);
        ASSERT_TRUE(info.Present()) << "no version resource (error " << GetLastError() << ")";
        const VS_FIXEDFILEINFO* fixed = info.Fixed();
        ASSERT_NE(fixed, nullptr);
        // This signature confirms the block really is a VS_FIXEDFILEINFO before its fields are
        // trusted.
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // The numbers are what the installer compares; the strings what people read.
        EXPECT_EQ(FourParts(fixed->dwFileVersionMS, fixed->dwFileVersionLS), ZR_FILE_VERSION);
        EXPECT_EQ(FourParts(fixed->dwProductVersionMS, fixed->dwProductVersionLS), ZR_FILE_VERSION);
        // The type is chosen by the name: files ending in ".dll" must be VFT_DLL, any other name
        // VFT_APP.
        EXPECT_EQ(fixed->dwFileType, file.ends_with(".dll") ? DWORD{VFT_DLL} : DWORD{VFT_APP});
        EXPECT_EQ(info.String("FileVersion"), ZR_FILE_VERSION);
        EXPECT_EQ(info.String("ProductVersion"), ZR_VERSION);
        EXPECT_EQ(info.String("CompanyName"), "Morvale Ltd.");
        EXPECT_EQ(info.String("LegalCopyright"), "Copyright \u00A9 2026 Morvale Ltd.");
        EXPECT_EQ(info.String("ProductName"), "ZR-VT300DLC");
        // Must match the built name exactly, extension included.
        EXPECT_EQ(info.String("OriginalFilename"), file);
        const std::string description = info.String("FileDescription");
        EXPECT_TRUE(description.starts_with("ZR-VT300DLC ")) << description;
    }
}

// zrctl.exe runs with the user's own rights, as itself on every Windows it
// names, and with UTF-8 as its ANSI code page where Windows has that.
TEST(WinResources, ZrctlsManifestAsksForTheUsersRightsAndUtf8) {
    // These flags map the file for its resources only; none of its code runs and no imports are
    // resolved.
    HMODULE module = LoadLibraryExW(L"zrctl.exe", nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    // Resource type 24 is RT_MANIFEST, name 1.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    // The bytes are copied out of the mapping here because the pointer from LockResource is
    // invalid after FreeLibrary below.
    const std::string manifest =
        found ? std::string(static_cast<const char*>(LockResource(LoadResource(module, found))),
                            SizeofResource(module, found))
              : std::string();
    FreeLibrary(module);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    // Each part is searched for on its own, so attribute order and whitespace around other parts
    // do not matter. The version part is one literal joined at compile time, so ZR_FILE_VERSION
    // must be a string literal.
    for (const char* part :
         {"level=\"asInvoker\"", "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
          ">UTF-8</activeCodePage>", "version=\"" ZR_FILE_VERSION "\""})
        EXPECT_NE(manifest.find(part), std::string::npos) << part << " in\n" << manifest;
}

// The program's file as data: its resources without running it.
class ProgramResources : public testing::Test {
protected:
    void SetUp() override {
        // A build without the desktop program leaves the name empty; skipping in SetUp keeps every
        // test of this fixture from running.
        if (std::string(ZR_PROGRAM_FILE).empty())
            GTEST_SKIP() << "the desktop program is not built";
        m_module = LoadLibraryExW(Wide(ZR_PROGRAM_FILE).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << ZR_PROGRAM_FILE << ": error " << GetLastError();
    }
    // The module is null when SetUp skipped or its load failed, so only a loaded module is freed.
    void TearDown() override {
        if (m_module)
            FreeLibrary(m_module);
    }

    // type: the number of RT_MANIFEST (24), RT_GROUP_ICON (14), RT_ICON (3).
    std::string Resource(int type, int name) const {
        // Returns an empty string when the resource is missing, which callers turn into a failed
        // assertion; the data is copied so it outlives the mapping.
        HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(name), MAKEINTRESOURCEW(type));
        if (!found)
            return {};
        const void* data = LockResource(LoadResource(m_module, found));
        return std::string(static_cast<const char*>(data), SizeofResource(m_module, found));
    }

    HMODULE m_module = nullptr;
};

TEST_F(ProgramResources, TheManifestNamesTheProgramWithTheProjectsVersion) {
    const std::string manifest = Resource(24, 1);
    ASSERT_FALSE(manifest.empty());
    // The identity is found by its name first, then bounded: end is the first "/>" after the name
    // and start is the last "<assemblyIdentity" before it, so a version attribute on any other
    // element cannot satisfy the check.
    const std::size_t identity = manifest.find("name=\"MorvaleLtd.ZR-VT300DLC\"");
    ASSERT_NE(identity, std::string::npos) << manifest;
    const std::size_t end = manifest.find("/>", identity);
    const std::size_t start = manifest.rfind("<assemblyIdentity", identity);
    ASSERT_NE(start, std::string::npos);
    EXPECT_NE(manifest.substr(start, end - start).find("version=\"" ZR_FILE_VERSION "\""),
              std::string::npos)
        << manifest.substr(start, end - start);
}

// For each size the shell asks for, the icon has an image of its own (not one
// stretched from another size), Windows loads it, and it keeps its alpha.
TEST_F(ProgramResources, TheIconLoadsAtEachSizeTheShellUses) {
    const std::string group = Resource(14, 128);
    ASSERT_FALSE(group.empty()) << "no icon 128";
    // LookupIconIdFromDirectoryEx takes a writable byte pointer, hence the copy of the group
    // resource.
    std::vector<BYTE> directory(group.begin(), group.end());
    for (int size : {16, 32, 48, 256}) {
        SCOPED_TRACE("size " + std::to_string(size));
        // Windows picks the RT_ICON id that fits size×size best from the group's directory; 0
        // means no entry fits.
        const int id = LookupIconIdFromDirectoryEx(directory.data(), TRUE, size, size, 0);
        ASSERT_NE(id, 0);
        const std::string image = Resource(3, id);
        // 40 bytes is the size of a BITMAPINFOHEADER; it also covers the PNG header fields read
        // below.
        ASSERT_GE(image.size(), 40u);
        LONG width = 0;
        // A PNG image begins with this signature; its IHDR chunk stores the width big-endian in
        // bytes 16 to 19 and the bit depth in byte 24.
        if (image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
            width = static_cast<unsigned char>(image[16]) << 24 |
                    static_cast<unsigned char>(image[17]) << 16 |
                    static_cast<unsigned char>(image[18]) << 8 |
                    static_cast<unsigned char>(image[19]);
            EXPECT_EQ(image[24], 8) << "bits per channel";
        } else {
            // Otherwise the image is a DIB. Only the width is compared, because an icon DIB's
            // height covers both its colour and mask halves.
            BITMAPINFOHEADER header;
            std::memcpy(&header, image.data(), sizeof header);
            width = header.biWidth;
            EXPECT_EQ(header.biBitCount, 32);
        }
        // Equal width means the directory holds an image made for this size, not one Windows would
        // scale.
        EXPECT_EQ(width, size) << "the image chosen for this size";

        // Loads the icon at exactly size×size, as the shell would.
        HICON icon = static_cast<HICON>(
            LoadImageW(m_module, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << "error " << GetLastError();
        // GetIconInfo makes new colour and mask bitmaps that the caller must delete, which the end
        // of the loop does.
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        ASSERT_NE(info.hbmColor, nullptr);
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        EXPECT_EQ(bitmap.bmHeight, size);
        // Some pixels are see-through (the corners), some are not.
        std::vector<DWORD> pixels(static_cast<std::size_t>(size) * size);
        // A negative height asks for top-down rows and 32 bits gives one DWORD per pixel with
        // alpha in the top byte; the zeroed compression field means BI_RGB.
        BITMAPINFO request{};
        request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        request.bmiHeader.biWidth = size;
        request.bmiHeader.biHeight = -size;
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        HDC dc = GetDC(nullptr);
        // The call returns the number of scan lines copied, so anything other than size means the
        // pixels were not all read.
        ASSERT_EQ(GetDIBits(dc, info.hbmColor, 0, size, pixels.data(), &request, DIB_RGB_COLORS),
                  size);
        ReleaseDC(nullptr, dc);
        // Alpha 0 counts as clear and 0xFF as solid; partly transparent edge pixels count as
        // neither. At size 16 all 256 pixels are checked.
        int clear = 0, solid = 0;
        for (DWORD pixel : pixels) {
            clear += (pixel >> 24) == 0;
            solid += (pixel >> 24) == 0xFF;
        }
        EXPECT_GT(clear, 0);
        EXPECT_GT(solid, 0);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

} // namespace
