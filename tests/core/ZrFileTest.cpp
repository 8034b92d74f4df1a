// The ".zr" file format as the core provides it: encoding, decoding
// with all header forms, refusals, and the round trip through a file.
#include <gtest/gtest.h>

#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#else
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "CameraParams.h"
#include "ZrFile.h"
#include "ZrLoadSave.h"

// ---------------------------------------------------------------------------
// Allocation probe: the largest single allocation this thread made while a
// probe was active. Replaces the global operator new for this test program.

namespace {
// thread_local limits the record to the thread that made the probe, so allocations on other
// threads do not count.
thread_local bool t_probing = false;
thread_local std::size_t t_largest = 0;

// Constructing resets the largest size seen and starts recording on this thread; destruction stops
// it. A probe therefore covers exactly its own scope.
struct AllocationProbe {
    AllocationProbe() {
        t_largest = 0;
        t_probing = true;
    }
    ~AllocationProbe() { t_probing = false; }
    std::size_t Largest() const { return t_largest; }
};

// Every replaced new comes here. It records n while probing and asks malloc for at least one byte,
// since a zero-size request may come back null. It throws bad_alloc, as operator new must, when no
// memory is left.
void* Allocate(std::size_t n) {
    if (t_probing && n > t_largest)
        t_largest = n;
    if (void* p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Replacing the global forms sends every allocation of the test program through Allocate, library
// containers included.
void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
// The memory comes from malloc, so each delete form hands it back with free; the sized forms
// ignore the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Bytes = std::vector<uint8_t>;
// 23 characters; in the plain form their length, 0x17, is written as one byte ahead of them.
const std::string kHeader = "ZR-Q40 Data Version1.00";

// Little-endian, low byte first; the casts keep only the low 16 bits of v.
void PutU16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half, then high half, so 0x11223344 is written as 44 33 22 11.
void PutU32(Bytes& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}
void PutText(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

// Each index holds a value of its own, i * 1000 - 7 (index 0 is -7, index 3 is 2993), so a shifted
// row shows. Indexes 5, 41 and 42 are set apart, 42 to a negative value.
zr::ZrValues SampleValues() {
    zr::ZrValues v{};
    for (int i = 0; i < PARAM_COUNT; ++i)
        v[i] = i * 1000 - 7;
    v[5] = 2044;
    v[41] = 0x3B71;
    v[42] = -1;
    return v;
}

// The values part of a file: 43 little-endian values.
Bytes ValueBytes(const zr::ZrValues& values) {
    // 43 values of 4 bytes each make 172 bytes, the part that follows the header.
    Bytes b;
    for (int32_t v : values)
        PutU32(b, static_cast<uint32_t>(v));
    return b;
}

TEST(ZrFile, EncodedFileIs196Bytes) {
    Bytes file = zr::EncodeZr(SampleValues());
    // 1 length byte + 23 header characters + 172 value bytes = 196.
    ASSERT_EQ(file.size(), 196u);
    EXPECT_EQ(zr::kZrFileSize, 196u);
    EXPECT_EQ(file[0], 0x17);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 24), kHeader);
    EXPECT_EQ(Bytes(file.begin() + 24, file.end()), ValueBytes(SampleValues()));
    // Index 5 = 2044 = 0x07FC at offset 24 + 20.
    EXPECT_EQ(file[44], 0xFC);
    EXPECT_EQ(file[45], 0x07);
    EXPECT_EQ(file[46], 0x00);
    EXPECT_EQ(file[47], 0x00);
}

// A file that an earlier build's zrctl edit wrote: every row holds a value of
// its own, so a shifted or dropped row shows. Read as the program reads
// files, and written back byte for byte.
TEST(ZrFile, LoadsAFileWrittenByAnEarlierBuild) {
    const std::string path = ZR_TEST_DATA_DIR "/settings-1.00.zr";
    Bytes bytes;
    std::string why;
    // On failure ReadZrFileBytes leaves a reason in why, and the message shows it.
    ASSERT_EQ(zr::ReadZrFileBytes(path, bytes, why), zr::ZrFileError::None) << path << ": " << why;
    ASSERT_EQ(bytes.size(), 196u);
    zr::ZrParseResult r = zr::DecodeZr(bytes);
    ASSERT_EQ(r.status, zr::ZrParseStatus::Ok);
    // Rows 20 to 39 step by 1001 (1002, 2003, ...), so no row equals its neighbour.
    const zr::ZrValues expected = {
        2,     255,   5,     200,   1,     40000, 2,     0,     77,    33,    3,
        100,   600,   300,   900,   1,     1,     2,     3,     1,     1002,  2003,
        3004,  4005,  5006,  6007,  7008,  8009,  9010,  10011, 11012, 12013, 13014,
        14015, 15016, 16017, 17018, 18019, 19020, 20021, 65535, 15217, 0,
    };
    EXPECT_EQ(r.values, expected);
    CCameraParams loaded;
    zr::ApplyZrValues(loaded, r.values);
    EXPECT_EQ(loaded.GetValue(PI_BLACK_LEVEL, false), 77);
    EXPECT_EQ(loaded.GetValue(PI_INFO_ENABLE, false), 15217);
    // Encoding the loaded values gives back the file byte for byte. The values survive applying
    // and collecting, and the header is written in the same plain form it was read in.
    EXPECT_EQ(zr::EncodeZr(zr::CollectZrValues(loaded)), bytes);
}

TEST(ZrFile, NegativeValueIsTwosComplement) {
    zr::ZrValues v{};
    v[0] = -1;
    v[42] = -2;
    Bytes file = zr::EncodeZr(v);
    // -1 is stored as FF FF FF FF at offset 24, the first value.
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 28), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // The last value, -2, fills the final four bytes, 192 to 195, as FE FF FF FF.
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    zr::ZrParseResult r = zr::DecodeZr(file);
    ASSERT_EQ(r.status, zr::ZrParseStatus::Ok);
    EXPECT_EQ(r.values[0], -1);
    EXPECT_EQ(r.values[42], -2);
}

TEST(ZrFile, DecodeOfEncodeGivesTheValues) {
    zr::ZrParseResult r = zr::DecodeZr(zr::EncodeZr(SampleValues()));
    ASSERT_EQ(r.status, zr::ZrParseStatus::Ok);
    EXPECT_EQ(r.values, SampleValues());
}

TEST(ZrFile, RoundTripThroughAFileAndTheCameraValues) {
    CCameraParams saved;
    for (int i = 0; i < PARAM_COUNT; ++i)
        saved.SetValue(i, SampleValues()[i], true);

    // The process id keeps parallel runs of the test out of each other's folder.
    auto dir =
        std::filesystem::temp_directory_path() / ("zr_core_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "settings.zr").string();
    std::string why;
    ASSERT_EQ(zr::WriteFileAtomically(path, zr::EncodeZr(zr::CollectZrValues(saved)), why),
              zr::ZrFileError::None)
        << why;
    EXPECT_EQ(std::filesystem::file_size(path), 196u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left

    Bytes bytes;
    ASSERT_EQ(zr::ReadWholeFile(path, bytes, why), zr::ZrFileError::None) << why;
    zr::ZrParseResult r = zr::DecodeZr(bytes);
    ASSERT_EQ(r.status, zr::ZrParseStatus::Ok);
    CCameraParams loaded;
    zr::ApplyZrValues(loaded, r.values);
    for (int i = 0; i < PARAM_COUNT; ++i)
        EXPECT_EQ(loaded.GetValue(i, false), saved.GetValue(i, false)) << i;

    // Saving again over the file replaces it.
    saved.SetValue(8, 77, false);
    // This save targets an existing file and must replace it; row 8 reading 77 afterwards shows
    // the new contents are there.
    ASSERT_EQ(zr::WriteFileAtomically(path, zr::EncodeZr(zr::CollectZrValues(saved)), why),
              zr::ZrFileError::None);
    ASSERT_EQ(zr::ReadWholeFile(path, bytes, why), zr::ZrFileError::None);
    EXPECT_EQ(zr::DecodeZr(bytes).values[8], 77);

    std::filesystem::remove_all(dir);
}

TEST(ZrFile, ReadingAMissingFileFails) {
    Bytes bytes;
    std::string why;
    EXPECT_EQ(zr::ReadWholeFile("/nonexistent-dir/none.zr", bytes, why),
              zr::ZrFileError::CannotRead);
    // A failure also leaves a reason in why.
    EXPECT_FALSE(why.empty());
}

TEST(ZrFile, WritingIntoAMissingDirectoryFails) {
    std::string why;
    Bytes file = zr::EncodeZr(SampleValues());
    EXPECT_EQ(zr::WriteFileAtomically("/nonexistent-dir/x.zr", file, why),
              zr::ZrFileError::CannotWrite);
    EXPECT_FALSE(why.empty());
}

// Only the first 196 bytes are used; the two extra bytes change neither the status nor the values.
TEST(ZrFile, BytesAfterTheLastValueAreIgnored) {
    Bytes file = zr::EncodeZr(SampleValues());
    file.push_back(0x55);
    file.push_back(0xAA);
    zr::ZrParseResult r = zr::DecodeZr(file);
    ASSERT_EQ(r.status, zr::ZrParseStatus::Ok);
    EXPECT_EQ(r.values, SampleValues());
}

TEST(ZrFile, EmptyFileIsNotAnError) {
    // No bytes at all gives Empty, a status kept apart from Truncated, which marks a file that
    // stops part-way.
    EXPECT_EQ(zr::DecodeZr(Bytes{}).status, zr::ZrParseStatus::Empty);
}

// The header's length in each of its forms: a byte; 0xFF and a 16-bit
// length; 0xFF, 0xFFFF and a 32-bit length; and 16-bit characters (0xFF,
// 0xFFFE) with their count as a byte or as 0xFF and a 16-bit count.
// The header's length in each of its forms: a byte; 0xFF and a 16-bit
// length; 0xFF, 0xFFFF and a 32-bit length; and 16-bit characters (0xFF,
// 0xFFFE) counted by a byte or by 0xFF and a 16-bit count.
TEST(ZrFile, EveryLengthFormOfTheHeaderIsRead) {
    auto text = [](Bytes& b) { PutText(b, kHeader); };
    // Each character becomes a 16-bit little-endian unit whose high byte is zero.
    auto sixteenBitText = [](Bytes& b) {
        for (char c : kHeader)
            PutU16(b, static_cast<uint8_t>(c));
    };
    const struct {
        const char* name;
        std::function<void(Bytes&)> lengthAndText;
    } cases[] = {
        {"byte",
         [&](Bytes& b) {
             b.push_back(23);
             text(b);
         }},
        {"16-bit",
         [&](Bytes& b) {
             b.push_back(0xFF);
             PutU16(b, 23);
             text(b);
         }},
        {"32-bit",
         [&](Bytes& b) {
             // 0xFF, then 0xFFFF in the 16-bit slot, announces the 32-bit length that follows.
             b.push_back(0xFF);
             PutU16(b, 0xFFFF);
             PutU32(b, 23);
             text(b);
         }},
        {"16-bit characters, byte count",
         [&](Bytes& b) {
             // 0xFFFE in the 16-bit slot marks 16-bit characters. Their count comes next, either
             // as a byte or as 0xFF and a 16-bit count.
             b.push_back(0xFF);
             PutU16(b, 0xFFFE);
             b.push_back(23);
             sixteenBitText(b);
         }},
        {"16-bit characters, 16-bit count",
         [&](Bytes& b) {
             b.push_back(0xFF);
             PutU16(b, 0xFFFE);
             b.push_back(0xFF);
             PutU16(b, 23);
             sixteenBitText(b);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        c.lengthAndText(file);
        // Every prefix is followed by the same 172 value bytes, so only the header's form differs
        // between cases.
        const Bytes values = ValueBytes(SampleValues());
        file.insert(file.end(), values.begin(), values.end());
        zr::ZrParseResult r = zr::DecodeZr(file);
        ASSERT_EQ(r.status, zr::ZrParseStatus::Ok);
        EXPECT_EQ(r.values, SampleValues());
    }
}

// The first character's high byte of 1 puts it outside the 8-bit range, so the header no longer
// matches. The refused file yields all-zero values.
TEST(ZrFile, SixteenBitHeaderWithACharacterOutsideTheCodePageIsRefused) {
    Bytes file{0xFF};
    PutU16(file, 0xFFFE);
    file.push_back(23);
    for (std::size_t i = 0; i < kHeader.size(); ++i)
        PutU16(file, i == 0 ? 0x015A : static_cast<uint8_t>(kHeader[i])); // 'Z' + 0x100
    Bytes values = ValueBytes(SampleValues());
    file.insert(file.end(), values.begin(), values.end());
    zr::ZrParseResult r = zr::DecodeZr(file);
    EXPECT_EQ(r.status, zr::ZrParseStatus::HeaderMismatch);
    EXPECT_EQ(r.values, zr::ZrValues{});
}

// Case counts in the header. One letter changed in case refuses the file, whether at the start or
// in the middle; file[8] is the D of Data.
TEST(ZrFile, HeaderDifferingOnlyInLetterCaseIsRefused) {
    Bytes file = zr::EncodeZr(SampleValues());
    file[1] = 'z'; // "zR-Q40 ..."
    zr::ZrParseResult r = zr::DecodeZr(file);
    EXPECT_EQ(r.status, zr::ZrParseStatus::HeaderMismatch);
    EXPECT_EQ(r.values, zr::ZrValues{});

    file = zr::EncodeZr(SampleValues());
    file[8] = 'd'; // "ZR-Q40 data ..."
    EXPECT_EQ(zr::DecodeZr(file).status, zr::ZrParseStatus::HeaderMismatch);
}

TEST(ZrFile, OtherHeadersAreRefused) {
    // A valid length, 22, with the first 22 header characters is a complete but different header.
    // It gives HeaderMismatch, not Truncated.
    Bytes shorter{22};
    PutText(shorter, kHeader.substr(0, 22));
    Bytes values = ValueBytes(SampleValues());
    shorter.insert(shorter.end(), values.begin(), values.end());
    EXPECT_EQ(zr::DecodeZr(shorter).status, zr::ZrParseStatus::HeaderMismatch);

    // A short header with another text, followed by full values, is refused the same way.
    Bytes other{4, 'A', 'B', 'C', 'D'};
    other.insert(other.end(), values.begin(), values.end());
    EXPECT_EQ(zr::DecodeZr(other).status, zr::ZrParseStatus::HeaderMismatch);
}

TEST(ZrFile, TruncatedFileGivesNoValues) {
    Bytes full = zr::EncodeZr(SampleValues());
    // 1 leaves only the length byte, 10 stops inside the header and 24 ends right after it. 25,
    // 100 and 195 stop inside the values; 195 is one byte short.
    for (std::size_t n : {1u, 10u, 24u, 25u, 100u, 195u}) {
        SCOPED_TRACE(n);
        zr::ZrParseResult r = zr::DecodeZr(std::span<const uint8_t>(full.data(), n));
        EXPECT_EQ(r.status, zr::ZrParseStatus::Truncated);
        EXPECT_EQ(r.values, zr::ZrValues{});
    }
}

TEST(ZrFile, TruncatedFileAppliesNothing) {
    // The caller applies only a complete parse; a truncated one leaves every
    // kept value as it was.
    CCameraParams params;
    params.SetValue(8, 99, false);
    Bytes full = zr::EncodeZr(SampleValues());
    // 150 bytes reach into the values but stop before their end.
    zr::ZrParseResult r = zr::DecodeZr(std::span<const uint8_t>(full.data(), 150));
    ASSERT_NE(r.status, zr::ZrParseStatus::Ok);
    // This stands for the caller's rule: with a Truncated status the apply is skipped, and params
    // keeps 99 in row 8.
    if (r.status == zr::ZrParseStatus::Ok)
        zr::ApplyZrValues(params, r.values);
    EXPECT_EQ(params.GetValue(8, false), 99);
    EXPECT_EQ(params.GetValue(5, false), 2044);
}

// Each prefix claims far more text than follows. The probe shows that no allocation near the
// claimed size is made, and the status is Truncated.
TEST(ZrFile, HugeLengthPrefixIsRefusedWithoutAllocating) {
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases;
    {
        Bytes b{0xFF};
        PutU16(b, 0xFFFF);
        PutU32(b, 0xFFFFFFFF);
        PutText(b, kHeader);
        cases.push_back({"u32 4 GiB", b});
    }
    {
        Bytes b{0xFF};
        PutU16(b, 0xFFFF);
        // 2 GiB claimed, with no text at all.
        PutU32(b, 0x7FFFFFF0);
        cases.push_back({"u32 2 GiB", b});
    }
    {
        Bytes b{0xFF};
        PutU16(b, 0xFFFE);
        b.push_back(0xFF);
        PutU16(b, 0xFFFF);
        PutU32(b, 0xFFFFFFFF); // 8 GiB of 16-bit characters
        cases.push_back({"wide 8 GiB", b});
    }
    {
        Bytes b{0xFF};
        // 60000 characters claimed, with only 23 present.
        PutU16(b, 60000);
        PutText(b, kHeader);
        cases.push_back({"u16 beyond the end", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe is made per case, so each case's largest allocation is counted from 0.
        AllocationProbe probe;
        zr::ZrParseResult r = zr::DecodeZr(c.file);
        std::size_t largest = probe.Largest();
        EXPECT_EQ(r.status, zr::ZrParseStatus::Truncated);
        // 4096 bytes is far below every claimed size, so only small allocations pass.
        EXPECT_LT(largest, 4096u) << "an allocation of " << largest << " bytes";
    }
}

TEST(ZrFile, LengthFormsEndingEarlyAreTruncated) {
    // 0xFF with no 16-bit length after it.
    EXPECT_EQ(zr::DecodeZr(Bytes{0xFF}).status, zr::ZrParseStatus::Truncated);
    // Only one byte of the 16-bit length.
    EXPECT_EQ(zr::DecodeZr(Bytes{0xFF, 0x17}).status, zr::ZrParseStatus::Truncated);
    // The 32-bit form with two of its four length bytes.
    EXPECT_EQ(zr::DecodeZr(Bytes{0xFF, 0xFF, 0xFF, 0x17, 0x00}).status,
              zr::ZrParseStatus::Truncated);
    // 0xFE 0xFF reads as 0xFFFE, the wide marker, and the count after it is missing.
    EXPECT_EQ(zr::DecodeZr(Bytes{0xFF, 0xFE, 0xFF}).status, zr::ZrParseStatus::Truncated);
    // A second wide marker is no valid form.
    Bytes b{0xFF};
    PutU16(b, 0xFFFE);
    b.push_back(0xFF);
    PutU16(b, 0xFFFE);
    b.push_back(23);
    // Any status but Ok passes; the test does not fix which refusal comes.
    EXPECT_NE(zr::DecodeZr(b).status, zr::ZrParseStatus::Ok);
}

// ---------------------------------------------------------------------------
// Files on the disk: what is read, what a save replaces, what it leaves.

namespace fs = std::filesystem;

#ifndef _WIN32
// Each test gets a fresh folder from mkdtemp and removes it afterwards, so Names() sees only what
// the test and the code under test made.
class ZrDisk : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zr-disk-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Reads the whole file as bytes; a missing file gives an empty string.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Sorted, so the comparisons do not depend on directory order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    static mode_t ModeOf(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    fs::path m_dir;
};

TEST_F(ZrDisk, OnlyRegularFilesAreRead) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0); // no writer: opening it would block
    // /dev/zero and /dev/urandom give bytes without end. They are refused as not regular, as are
    // the folder and the FIFO, while a missing file gives CannotRead.
    struct Case {
        std::string path;
        zr::ZrFileError expected;
    } cases[] = {
        {m_dir.string(), zr::ZrFileError::NotRegularFile},
        {"/dev/zero", zr::ZrFileError::NotRegularFile},
        {"/dev/urandom", zr::ZrFileError::NotRegularFile},
        {Path("fifo"), zr::ZrFileError::NotRegularFile},
        {Path("missing.zr"), zr::ZrFileError::CannotRead},
    };
    for (const Case& c : cases) {
        // Starts non-empty, so the test sees that a refusal also clears the output.
        Bytes bytes{1, 2, 3};
        std::string why;
        EXPECT_EQ(zr::ReadZrFileBytes(c.path, bytes, why), c.expected) << c.path;
        EXPECT_FALSE(why.empty()) << c.path;
        EXPECT_TRUE(bytes.empty()) << c.path;
    }
}

// A huge file is read only as far as the format goes, and still decodes.
TEST_F(ZrDisk, ReadingStopsWhereTheFormatEnds) {
    Bytes file = zr::EncodeZr(SampleValues());
    std::string contents(file.begin(), file.end());
    // 4 MiB of x after a complete file.
    contents += std::string(4 << 20, 'x');
    Put(Path("big.zr"), contents);
    Bytes bytes;
    std::string why;
    ASSERT_EQ(zr::ReadWholeFile(Path("big.zr"), bytes, why), zr::ZrFileError::None) << why;
    // Reading stops at kZrReadLimit bytes, not at the 196 bytes + 4 MiB on disk.
    EXPECT_EQ(bytes.size(), zr::kZrReadLimit);
    // DecodeZr ignores everything past byte 196, so the values come out whole.
    EXPECT_EQ(zr::DecodeZr(bytes).values, SampleValues());
}

TEST_F(ZrDisk, SaveKeepsTheFilesPermissionsAndANewFileFollowsTheUmask) {
    Bytes file = zr::EncodeZr(SampleValues());
    std::string why;
    Put(Path("old.zr"), "old");
    ASSERT_EQ(::chmod(Path("old.zr").c_str(), 0604), 0);
    ASSERT_EQ(zr::WriteFileAtomically(Path("old.zr"), file, why), zr::ZrFileError::None) << why;
    // The replacement keeps the old file's 0604 mode.
    EXPECT_EQ(ModeOf(Path("old.zr")), 0604u);
    EXPECT_EQ(Contents(Path("old.zr")).size(), 196u);

    // With umask 027 the new file comes out 0640: no group write and no access for others. The old
    // umask comes back before any assertion can end the test early.
    mode_t previous = ::umask(027);
    zr::ZrFileError e = zr::WriteFileAtomically(Path("new.zr"), file, why);
    ::umask(previous);
    ASSERT_EQ(e, zr::ZrFileError::None) << why;
    EXPECT_EQ(ModeOf(Path("new.zr")), 0640u);
    // No temporary is left beside either file.
    EXPECT_EQ(Names(), (std::vector<std::string>{"new.zr", "old.zr"}));
}

// The link stays a link, relative or absolute, and the file it names is
// replaced.
TEST_F(ZrDisk, SaveThroughASymbolicLinkReplacesTheFileItPointsTo) {
    fs::create_directory(m_dir / "real");
    Put(Path("real/settings.zr"), "old");
    // relative.zr names its target relative to the folder. chain.zr names relative.zr by an
    // absolute path, so it is a link to a link.
    fs::create_symlink("real/settings.zr", m_dir / "relative.zr");
    fs::create_symlink(m_dir / "relative.zr", m_dir / "chain.zr");
    Bytes file = zr::EncodeZr(SampleValues());
    std::string why;
    for (const char* link : {"relative.zr", "chain.zr"}) {
        // Reset before each save, so the 196-byte size shows that this save went through.
        Put(Path("real/settings.zr"), "old");
        ASSERT_EQ(zr::WriteFileAtomically(Path(link), file, why), zr::ZrFileError::None)
            << link << why;
        EXPECT_TRUE(fs::is_symlink(Path(link))) << link;
        EXPECT_EQ(Contents(Path("real/settings.zr")).size(), 196u) << link;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"chain.zr", "real", "relative.zr"}));
    // real holds only settings.zr, so no temporary was left beside the replaced file.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "real"), fs::directory_iterator()), 1);
}

// The device is a null device made in the test's own folder: a save that
// wrongly replaced it harms nothing outside the folder.
TEST_F(ZrDisk, SaveRefusesTargetsThatAreNoRegularFiles) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(m_dir / "folder");
    std::vector<std::string> names{"fifo", "folder"};
    // mknod needs privilege; if it fails, only the FIFO and the folder are checked.
    if (::mknod(Path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        fs::create_symlink("device", m_dir / "device-link");
        names.insert(names.end(), {"device", "device-link"});
    }
    Bytes file = zr::EncodeZr(SampleValues());
    for (const std::string& name : names) {
        std::string why;
        // The check alone and the save both refuse each target, a link to the device included.
        EXPECT_EQ(zr::CheckSaveTarget(Path(name), why), zr::ZrFileError::NotRegularFile) << name;
        EXPECT_EQ(zr::WriteFileAtomically(Path(name), file, why), zr::ZrFileError::NotRegularFile)
            << name;
        EXPECT_FALSE(why.empty());
    }
    EXPECT_TRUE(fs::is_fifo(Path("fifo")));
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    if (names.size() > 2) {
        EXPECT_TRUE(fs::is_character_file(Path("device")));
        EXPECT_TRUE(fs::is_symlink(Path("device-link")));
    }
    std::sort(names.begin(), names.end());
    // Nothing was created or replaced: the folder holds just the names made above.
    EXPECT_EQ(Names(), names);
}

TEST_F(ZrDisk, SaveTargetsThatCannotWork) {
    Put(Path("plain"), "x");
    // An empty path, a missing folder, and a folder part that is a plain file all give
    // CannotWrite. x.zr, which does not exist yet, is accepted.
    struct Case {
        std::string path;
        zr::ZrFileError expected;
    } cases[] = {
        {"", zr::ZrFileError::CannotWrite},
        {Path("missing/x.zr"), zr::ZrFileError::CannotWrite},
        {Path("plain/x.zr"), zr::ZrFileError::CannotWrite},
        {Path("x.zr"), zr::ZrFileError::None},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(zr::CheckSaveTarget(c.path, why), c.expected) << c.path;
        // why is filled exactly when the check refuses.
        EXPECT_EQ(why.empty(), c.expected == zr::ZrFileError::None) << c.path << why;
    }
    // CheckSaveTarget creates nothing, not even x.zr.
    EXPECT_EQ(Names(), (std::vector<std::string>{"plain"}));
}

// Read-only is the file's write bits, whoever saves: these tests run as root,
// who could replace any of them.
TEST_F(ZrDisk, ReadOnlyFilesAreNeverReplaced) {
    const Bytes file = zr::EncodeZr(SampleValues());
    // Read-only means no write bit for anyone. 0444, 0400 and 0555 are refused, while 0200 (owner
    // write only) and 0002 (others write only) are replaced.
    struct Case {
        mode_t mode;
        bool readOnly;
    } cases[] = {{0444, true}, {0400, true}, {0555, true}, {0200, false}, {0002, false}};
    for (const Case& c : cases) {
        const std::string path = Path("settings.zr");
        Put(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        // A fresh link each round checks that going through the link gives the same result as the
        // file it names.
        fs::create_symlink("settings.zr", m_dir / "link.zr");
        for (const std::string& target : {path, Path("link.zr")}) {
            std::string why;
            const zr::ZrFileError expected =
                c.readOnly ? zr::ZrFileError::ReadOnly : zr::ZrFileError::None;
            EXPECT_EQ(zr::CheckSaveTarget(target, why), expected) << std::oct << c.mode << target;
            EXPECT_EQ(zr::WriteFileAtomically(target, file, why), expected)
                << std::oct << c.mode << target;
            // A refused file still holds the 3 bytes of old; a replaced one holds the 196 new
            // bytes.
            EXPECT_EQ(Contents(path).size(), c.readOnly ? 3u : 196u) << std::oct << c.mode;
            // Either way the mode stays as set, also after a replacement.
            EXPECT_EQ(ModeOf(path), c.mode);
        }
        EXPECT_EQ(Names(), (std::vector<std::string>{"link.zr", "settings.zr"}));
        fs::remove(m_dir / "link.zr");
        fs::remove(path);
    }
    // The one message every front end shows.
    Put(Path("golden.zr"), "old");
    ASSERT_EQ(::chmod(Path("golden.zr").c_str(), 0444), 0);
    // ZrSaveTargetProblem and SaveZrFile report the same text for a read-only file.
    EXPECT_EQ(zr::ZrSaveTargetProblem(Path("golden.zr")), Path("golden.zr") + " is read-only");
    EXPECT_EQ(zr::SaveZrFile(Path("golden.zr"), SampleValues()),
              Path("golden.zr") + " is read-only");
}

// What a save killed part-way leaves: a complete temporary beside the target.
// The next save removes those that are its own kind and that no one holds.
TEST_F(ZrDisk, SaveRemovesTheTemporariesThatKilledSavesLeft) {
    // A leftover is named with a dot, the target's name, a dot and six letters or digits.
    const std::vector<std::string> left{".settings.zr.Ab12Cd", ".settings.zr.zzzzzz"};
    const std::vector<std::string> others{
        ".settings.zr.abc",     // too short for a temporary
        ".settings.zr.abcdefg", // too long
        ".settings.zr.ab-c.d",  // not made by the save
        ".other.zr.abcdef",     // another target's
        "settings.zr.abcdef",   // not hidden
        ".settings.zr.heldXX",  // held by a save still running
    };
    for (const std::string& name : left)
        Put(Path(name), "complete");
    for (const std::string& name : others)
        Put(Path(name), "complete");
    // An exclusive flock marks this file as held, and the sweep leaves it.
    const int held = ::open(Path(".settings.zr.heldXX").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::vector<std::string> expected = others;
    if (::geteuid() == 0) { // another user's leftover stays
        Put(Path(".settings.zr.other1"), "complete");
        // Owned by user 1, not the user saving; this part runs only as root, since chown to
        // another user needs it.
        ASSERT_EQ(::chown(Path(".settings.zr.other1").c_str(), 1, 1), 0);
        expected.push_back(".settings.zr.other1");
    }
    // A folder with a leftover's name is no file, and it stays.
    fs::create_directory(m_dir / ".settings.zr.folder");
    expected.push_back(".settings.zr.folder");

    std::string why;
    ASSERT_EQ(zr::WriteFileAtomically(Path("settings.zr"), zr::EncodeZr(SampleValues()), why),
              zr::ZrFileError::None)
        << why;
    ::close(held);
    expected.push_back("settings.zr");
    std::sort(expected.begin(), expected.end());
    // The two names in left are gone. Everything else and the new settings.zr remain.
    EXPECT_EQ(Names(), expected);
}

// Saves of the same target at the same time: each holds its temporary, so
// the other's sweep never removes it from under it, and every save succeeds.
TEST_F(ZrDisk, ConcurrentSavesNeverRemoveEachOthersTemporary) {
    const Bytes file = zr::EncodeZr(SampleValues());
    std::atomic<int> failures{0};
    // Two threads, 300 saves each, all to the same target.
    auto saveRepeatedly = [&] {
        for (int i = 0; i < 300; ++i) {
            std::string why;
            if (zr::WriteFileAtomically(Path("settings.zr"), file, why) != zr::ZrFileError::None) {
                ++failures;
                ADD_FAILURE() << why;
            }
        }
    };
    std::thread first(saveRepeatedly), second(saveRepeatedly);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    // No temporary from either thread is left.
    EXPECT_EQ(Names(), (std::vector<std::string>{"settings.zr"}));
}

// A write that fails part-way (the file size limit stops it) leaves the old
// file and no temporary file.
TEST_F(ZrDisk, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    Put(Path("settings.zr"), "old contents");
    Bytes file = zr::EncodeZr(SampleValues());
    struct sigaction ignore {
    }, previousAction{};
    // With SIGXFSZ ignored, going past the size limit makes the write fail with an error instead
    // of ending the process.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previousLimit{};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit small = previousLimit;
    // A 100-byte limit is under the 196 bytes the save needs, so the write fails part-way.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string why;
    zr::ZrFileError e = zr::WriteFileAtomically(Path("settings.zr"), file, why);
    // The limit and the handler are restored before the checks, so later tests run with the old
    // settings.
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(e, zr::ZrFileError::CannotWrite);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(Contents(Path("settings.zr")), "old contents");
    EXPECT_EQ(Names(), (std::vector<std::string>{"settings.zr"}));
}

#else // _WIN32

// The Windows branch: a directory and a device name are refused, a save
// makes a new file and replaces an existing one, nothing else is left.
TEST(ZrDiskWindows, ReadsRegularFilesOnlyAndReplacesInOneStep) {
    // The process id keeps separate runs apart.
    fs::path dir = fs::temp_directory_path() / ("zr-disk-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Bytes bytes;
    std::string why;
    EXPECT_EQ(zr::ReadZrFileBytes(dir.string(), bytes, why), zr::ZrFileError::NotRegularFile);
    EXPECT_EQ(zr::ReadZrFileBytes((dir / "missing.zr").string(), bytes, why),
              zr::ZrFileError::CannotRead);
    EXPECT_EQ(zr::CheckSaveTarget(dir.string(), why), zr::ZrFileError::NotRegularFile);
    std::string path = (dir / "settings.zr").string();
    // The first save creates the file and the second replaces it; row 8 reads back as each value
    // in turn.
    for (int value : {1, 2}) {
        zr::ZrValues values = SampleValues();
        values[8] = value;
        ASSERT_EQ(zr::WriteFileAtomically(path, zr::EncodeZr(values), why), zr::ZrFileError::None)
            << why;
        ASSERT_EQ(zr::ReadZrFileBytes(path, bytes, why), zr::ZrFileError::None) << why;
        EXPECT_EQ(zr::DecodeZr(bytes).values[8], value);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

// A read-only file stays as it is; a leftover temporary of a killed save goes
// with the next save, one that a running save holds open stays.
TEST(ZrDiskWindows, ReadOnlyFilesStayAndOnlyUnheldTemporariesGo) {
    fs::path dir = fs::temp_directory_path() / ("zr-disk-ro-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path golden = dir / "golden.zr";
    std::ofstream(golden, std::ios::binary) << "old";
    // On Windows the read-only attribute, not permission bits, marks the file.
    ASSERT_TRUE(SetFileAttributesW(golden.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string why;
    EXPECT_EQ(zr::CheckSaveTarget(golden.string(), why), zr::ZrFileError::ReadOnly);
    EXPECT_EQ(zr::WriteFileAtomically(golden.string(), zr::EncodeZr(SampleValues()), why),
              zr::ZrFileError::ReadOnly);
    EXPECT_EQ(fs::file_size(golden), 3u);
    // Cleared so remove_all can delete the file at the end.
    SetFileAttributesW(golden.c_str(), FILE_ATTRIBUTE_NORMAL);

    for (const char* name : {".settings.zr.Ab12Cd", ".settings.zr.heldXX", ".settings.zr.abc"})
        std::ofstream(dir / name, std::ios::binary) << "complete";
    // Opened without FILE_SHARE_DELETE, so the file cannot be deleted while this handle is open,
    // and the save's sweep leaves it.
    HANDLE held = CreateFileW((dir / ".settings.zr.heldXX").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_EQ(
        zr::WriteFileAtomically((dir / "settings.zr").string(), zr::EncodeZr(SampleValues()), why),
        zr::ZrFileError::None)
        << why;
    CloseHandle(held);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Ab12Cd is gone; the held file and the too-short abc stay.
    EXPECT_EQ(names, (std::vector<std::string>{".settings.zr.abc", ".settings.zr.heldXX",
                                               "golden.zr", "settings.zr"}));
    fs::remove_all(dir);
}

#endif

} // namespace
