// Fuzz target of DataFileStream's reader: the bytes are loaded as a data file from memory and
// read with operations the data itself chooses (as a cache reader follows its own counts); a
// share of the small inputs make a round trip through the stream's writer and a real file.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/data_file_stream.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_data_file {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::size_t kMaxRoundTrip = 4096;

using z64test::fuzzCheck;

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(data_file)(const std::uint8_t* data, std::size_t size) {
    z64test::fuzzDataRoot();  // "ROOT:" and the engine heaps
    if (size > kMaxInput) return 0;
    DataFileStream in;
    in.loadBytes(data, static_cast<std::uint32_t>(size));
    fuzzCheck(in.loadedSize() == size);
    Bytes buffer;
    while (!in.failed()) {
        const std::uint32_t before = in.readPosition();
        switch (in.readU8() % 5) {
            case 0:
                in.readU8();
                break;
            case 1:
                in.readU32();
                break;
            case 2:
                in.readFloat();
                break;
            case 3:
                fuzzCheck(in.readString().size() <= 2 * DataFileStream::kMaxStringBytes);
                break;
            default: {
                const std::uint32_t n = in.readU32();
                if (n > kMaxInput) break;  // no input holds that many: the next read fails
                buffer.assign(n, 0xEE);
                in.readBytes(buffer.data(), n);
                if (in.failed()) {
                    for (std::uint8_t b : buffer) fuzzCheck(b == 0);
                }
            }
        }
        fuzzCheck(in.readPosition() <= in.loadedSize());
        fuzzCheck(in.failed() || in.readPosition() > before);
    }
    const std::uint32_t stopped = in.readPosition();
    fuzzCheck(in.readU32() == 0 && in.readString().empty() && in.readPosition() == stopped);
    in.finish();

    // The round trip goes through a real file (written and synced): one input size in 64.
    if (size <= kMaxRoundTrip && size % 64 == 0) {
        std::string ascii;
        for (std::size_t i = 0; i < size && i < 200; ++i) {
            ascii += static_cast<char>(0x20 + data[i] % 0x5F);
        }
        DataFileStream out;
        out.openForWrite("round.dat");
        out.writeU32(static_cast<std::uint32_t>(size));
        out.writeBytes(data, size);
        out.writeString(ascii.c_str());
        out.writeU8(size > 0 ? data[0] : 0);
        out.finish();

        DataFileStream back;
        back.loadFile("ROOT:round.dat");
        fuzzCheck(back.readU32() == size);
        Bytes bytes(size);
        back.readBytes(bytes.data(), static_cast<std::uint32_t>(size));
        fuzzCheck(bytes == Bytes(data, data + size));
        fuzzCheck(back.readString() == ascii);
        fuzzCheck(back.readU8() == (size > 0 ? data[0] : 0));
        fuzzCheck(!back.failed() && back.readPosition() == back.loadedSize());
    }
    return 0;
}

// Its corpus keeps no valid/ folder: a data file has no payload of its own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_data_file
