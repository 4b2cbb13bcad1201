// Fuzz target of the key-log reader: any bytes played back through a locked stream give pad
// states whose record packs back to the same buttons and sticks.

#include <cstdint>
#include <cstring>

#include "system/input/standard_devices.h"
#include "fuzz_decode.h"
#include "system/mgfx/streams.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_key_log {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

struct Setup {
    Setup() { fuzzCheck(player.createLock()); }
    z64test::BareSystem* system = new z64test::BareSystem();
    mgfx::S_LOCKED_STREAM player;
};

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(key_log)(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size > kMaxInput) return 0;
    mgfx::CByteArrayInputStream source;
    fuzzCheck(source.setBuffer(data, 0, static_cast<std::uint32_t>(size)));
    setup.player.attach(&source);
    std::uint8_t record[mgfx::kPadRecordBytes];
    std::size_t records = 0;
    while (setup.player.readRecord(record)) {
        ++records;
        mgfx::S_DX9_PAD_STATE state{};
        mgfx::CDX9StandardPad::unpackRecord(record, &state);
        // Bands that zero only the centre values: the record packs back unchanged, except the
        // word's upper half, which carries nothing.
        std::uint8_t again[mgfx::kPadRecordBytes];
        mgfx::CDX9StandardPad::packRecord(state, 0, 1, 0, 1, again);
        fuzzCheck(std::memcmp(again, record, 10) == 0);
        fuzzCheck(again[10] == 0 && again[11] == 0);
    }
    fuzzCheck(records == size / 16);
    setup.player.attach(nullptr);
    return 0;
}

// Its corpus keeps no valid/ folder: a key log has no payload of its own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_key_log
