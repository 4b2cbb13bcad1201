// Fuzz target of the data codec: the bytes go to every decoding entry point, raw and sealed in
// an envelope (so that they reach the stages behind its check words), and small inputs make a
// round trip through the writer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/data/codec.h"
#include "testing/codec_writer.h"
#include "testing/fuzz_support.h"
#include "testing/platform_hooks.h"

namespace z64fuzz_codec {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::size_t kMaxRoundTrip = 1024;  // the writer scans its whole window per byte

using z64test::fuzzCheck;

// The input at the start of a buffer of 'capacity' bytes.
Bytes load(const std::uint8_t* data, std::uint32_t size, std::uint32_t capacity) {
    Bytes buffer(data, data + size);
    buffer.resize(std::max(size, capacity));
    return buffer;
}

bool allZero(const Bytes& b) {
    return std::all_of(b.begin(), b.end(), [](std::uint8_t v) { return v == 0; });
}

void decodeFile(Bytes buffer, std::uint32_t codedSize) {
    const auto capacity = static_cast<std::uint32_t>(buffer.size());
    std::uint32_t decoded = 0;
    if (vantor::decodeCodedData(buffer.data(), codedSize, capacity, &decoded))
        fuzzCheck(decoded <= capacity);
    else
        fuzzCheck(allZero(buffer));
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(codec)(const std::uint8_t* data, std::size_t size) {
    static z64test::ScopedDefaultHeap heap(16u << 20);
    static z64test::ManualClock clock;  // the system data's seed stays fixed: runs repeat
    if (size > kMaxInput) return 0;
    const auto n = static_cast<std::uint32_t>(size);
    const std::uint32_t roomy = 8 * n + 1024;

    Bytes buffer = load(data, n, roomy);
    fuzzCheck(vantor::lzDecode(buffer.data(), n, roomy) <= static_cast<std::int32_t>(roomy));
    for (std::uint8_t base : {0, 1}) {
        buffer = load(data, n, roomy);
        fuzzCheck(vantor::gammaDecode(buffer.data(), n, roomy, base) <=
                  static_cast<std::int32_t>(roomy));
    }
    buffer = load(data, n, n);
    fuzzCheck(vantor::rankDecode(buffer.data(), n) <= static_cast<std::int32_t>(n));
    vantor::readCodedVersion(data, n);
    decodeFile(load(data, n, roomy), n);
    buffer = load(data, n, n);
    if (!vantor::codeSystemData(buffer.data(), n, 0)) fuzzCheck(allZero(buffer));

    // Sealed: the input is the payload of a valid envelope, so the LZ, gamma and rank stages
    // see it through the whole decoders.
    const std::uint32_t body = ((n + 15) & ~15u) + 16;
    for (bool headered : {false, true}) {
        buffer = load(data, n, body);
        fuzzCheck(vantor::sealEnvelope(buffer.data(), n, body, n, headered));
        if (headered) {
            buffer.resize(body + 16);
            fuzzCheck(vantor::writeCodedHeader(buffer.data(), body, body + 16, 0));
        }
        const auto coded = static_cast<std::uint32_t>(buffer.size());
        buffer.resize(coded + roomy);
        decodeFile(buffer, coded);
    }
    buffer = load(data, n, body);
    vantor::sealEnvelope(buffer.data(), n, body, 7, false);
    if (!vantor::codeSystemData(buffer.data(), body, 0)) fuzzCheck(allZero(buffer));

    // Round trips of what the writer makes.
    if (size <= kMaxRoundTrip) {
        const Bytes input(data, data + size);
        const Bytes file = z64test::codedFile(input, z64test::CodedHeader::Version2, n);
        buffer = load(file.data(), static_cast<std::uint32_t>(file.size()), n + 64);
        std::uint32_t decoded = 0;
        fuzzCheck(vantor::decodeCodedData(buffer.data(), static_cast<std::uint32_t>(file.size()),
                                          static_cast<std::uint32_t>(buffer.size()), &decoded));
        fuzzCheck(decoded == n && std::equal(input.begin(), input.end(), buffer.begin()));
        // A system image with room for the worst case round-trips; a tight one may be refused,
        // untouched.
        for (std::uint32_t length : {n + 32, 2 * n + 560}) {
            const Bytes image = load(data, n, length);
            buffer = image;
            if (vantor::codeSystemData(buffer.data(), length, 1))
                fuzzCheck(vantor::codeSystemData(buffer.data(), length, 0) && buffer == image);
            else
                fuzzCheck(length == n + 32 && buffer == image);
        }
    }
    return 0;
}

// A coded data file, else a system data image (headerless, its whole size).
bool decodeForReplay(const std::uint8_t* data, std::size_t size, Bytes& out) {
    // The default heap is the one the fuzz entry point registered (it runs first).
    if (size > kMaxInput) return false;
    const auto n = static_cast<std::uint32_t>(size);
    out = load(data, n, 8 * n + 1024);
    std::uint32_t decoded = 0;
    if (vantor::decodeCodedData(out.data(), n, static_cast<std::uint32_t>(out.size()), &decoded)) {
        out.resize(decoded);
        return true;
    }
    out = load(data, n, n);
    return vantor::codeSystemData(out.data(), n, 0);
}

}  // namespace z64fuzz_codec
