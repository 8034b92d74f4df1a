// The ".zr" decoder on arbitrary bytes. libFuzzer hands over a heap block of
// exactly the input's size, so the address sanitizer sees any read past the
// end. Beyond that, what a settings file must guarantee:
//  - only an empty input is Empty;
//  - a decoded file re-encodes to a file that decodes to the same values,
//    and in the usual short-header form it is the input's first 196 bytes;
//  - bytes after the last value change nothing: a decision (Ok or
//    HeaderMismatch) stays the same whatever follows;
//  - the values go into the camera's store and come out unchanged.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "CameraParams.h"
#include "FuzzCheck.h"
#include "ZrFile.h"

namespace {

bool SameResult(const zr::ZrParseResult& a, const zr::ZrParseResult& b) {
    return a.status == b.status && a.values == b.values;
}

void CheckDecoded(std::span<const uint8_t> input, const zr::ZrParseResult& r) {
    std::vector<uint8_t> encoded = zr::EncodeZr(r.values);
    FUZZ_CHECK(encoded.size() == zr::kZrFileSize, "a file is 196 bytes");
    zr::ZrParseResult again = zr::DecodeZr(encoded);
    FUZZ_CHECK(SameResult(again, r), "encode(decode(x)) decodes to the same values");

    if (input[0] == zr::kZrHeader.size())
        FUZZ_CHECK(std::memcmp(encoded.data(), input.data(), encoded.size()) == 0,
                   "a short-header file re-encodes to its own first 196 bytes");

    CCameraParams params;
    zr::ApplyZrValues(params, r.values);
    FUZZ_CHECK(zr::CollectZrValues(params) == r.values, "values pass the camera's store unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> input(data, size);
    zr::ZrParseResult r = zr::DecodeZr(input);
    FUZZ_CHECK((r.status == zr::ZrParseStatus::Empty) == (size == 0), "only no bytes is empty");
    if (r.status != zr::ZrParseStatus::Ok)
        FUZZ_CHECK(r.values == zr::ZrValues{}, "a refused file yields no values");

    if (r.status == zr::ZrParseStatus::Ok || r.status == zr::ZrParseStatus::HeaderMismatch) {
        // The input followed by more bytes: a long-form length marker and a
        // copy of the input, so trailing bytes look like more header or values.
        std::vector<uint8_t> longer(input.begin(), input.end());
        longer.insert(longer.end(), {0xFF, 0xFF, 0xFF});
        longer.insert(longer.end(), input.begin(), input.end());
        FUZZ_CHECK(SameResult(zr::DecodeZr(longer), r), "bytes after the file change nothing");
    }
    if (r.status == zr::ZrParseStatus::Ok)
        CheckDecoded(input, r);
    return 0;
}
