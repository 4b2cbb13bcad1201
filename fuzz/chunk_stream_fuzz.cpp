// Fuzz target of the zlib chunk stream: the bytes after a control byte are read as a chunk
// stream in pieces and skips the control byte chooses, and small inputs make a round trip
// through stored-block chunks (deflate per input would cost more than the reading).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/zlib_chunk_stream.h"
#include "system/mgfx/system.h"
#include "testing/chunk_stream_writer.h"
#include "testing/fuzz_support.h"
#include "testing/stored_zlib.h"

namespace z64fuzz_chunk_stream {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::size_t kMaxRoundTrip = 8192;
constexpr std::uint32_t kChunkSizes[] = {16, 200, 1024, 4096};

using z64test::fuzzCheck;

// A graphics system for the worker threads, and one stream per worker count.
struct Setup {
    z64test::BareSystem system;  // first in, last out
    Setup() { fuzzCheck(streams[0].open(4096, 1, nullptr) && streams[1].open(4096, 3, nullptr)); }
    mgfx::CZlibDecompressInputStream streams[2];
};

Bytes readAll(mgfx::CZlibDecompressInputStream& stream) {
    Bytes out;
    std::uint8_t buffer[4096];
    while (const std::uint32_t n = stream.read(buffer, 0, sizeof buffer))
        out.insert(out.end(), buffer, buffer + n);
    return out;
}

Setup& sharedSetup() {
    static Setup setup;
    return setup;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(chunk_stream)(const std::uint8_t* data, std::size_t size) {
    Setup& setup = sharedSetup();
    if (size < 1 || size > kMaxInput) return 0;
    const std::uint8_t control = data[0];
    const std::uint32_t chunkSize = kChunkSizes[control & 3];
    mgfx::CZlibDecompressInputStream& stream = setup.streams[(control >> 2) & 1];
    const std::uint32_t piece = 1 + (control >> 3) * 97;
    const auto length = static_cast<std::uint32_t>(size - 1);

    mgfx::CByteArrayInputStream source;
    source.setBuffer(data + 1, 0, length);
    if (stream.attach(&source, chunkSize)) {
        // Every chunk takes at least 5 bytes of the source (its length word and some data).
        const std::uint64_t bound = static_cast<std::uint64_t>(length / 5 + 1) * chunkSize;
        std::uint64_t total = 0;
        Bytes buffer(piece);
        for (int step = 0;; ++step) {
            std::uint32_t n = 0;
            if (step % 3 == 2) {
                n = stream.skip(piece * 3);
                fuzzCheck(n <= piece * 3);
            } else {
                n = stream.read(buffer.data(), 0, piece);
                fuzzCheck(n <= piece);
            }
            total += n;
            fuzzCheck(total <= bound);
            if (n == 0) break;
        }
        std::uint8_t byte = 0;
        fuzzCheck(stream.readByte(byte) == 0);
        stream.close();
    }

    if (size <= kMaxRoundTrip) {
        const Bytes input(data, data + size);
        // At most a few chunks: each one is a hand-over to a worker thread.
        std::uint32_t tripChunk = chunkSize;
        while (size / tripChunk > 8 && tripChunk < kChunkSizes[3])
            tripChunk = std::min(tripChunk * 4, kChunkSizes[3]);
        const Bytes file = z64test::storedChunkStream(input, tripChunk);
        source.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
        fuzzCheck(stream.attach(&source, tripChunk));
        fuzzCheck(readAll(stream) == input && !stream.failed());
        stream.close();
    }
    return 0;
}

// The stream behind the control byte, inflated with the chunk size and workers it chooses.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, Bytes& out) {
    Setup& setup = sharedSetup();
    if (size < 1 || size > kMaxInput) return false;
    const std::uint32_t chunkSize = kChunkSizes[data[0] & 3];
    mgfx::CZlibDecompressInputStream& stream = setup.streams[(data[0] >> 2) & 1];
    mgfx::CByteArrayInputStream source;
    source.setBuffer(data + 1, 0, static_cast<std::uint32_t>(size - 1));
    if (!stream.attach(&source, chunkSize)) return false;
    out = readAll(stream);
    const bool ok = !stream.failed();
    stream.close();
    return ok;
}

}  // namespace z64fuzz_chunk_stream
