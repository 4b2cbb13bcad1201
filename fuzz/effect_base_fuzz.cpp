// Fuzz target of the effect-base table: the input is "Saves/effectBase/effectBaseData.bin". A
// refused file leaves the table empty; a read one keeps rows whose keys all come from the file.
// Every row is then played (delays 0 and 3 frames, looping every other row) over a few updates
// and every channel evaluated; an index past the table leaves a player without a row that
// answers zero. The payload of a read table is its rows and keys as the writer prints them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "camera/effect/effect_base.h"
#include "fuzz_decode.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_effect_base {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::int32_t kMaxPlayedRows = 256;

using z64test::fuzzCheck;

void effectBaseFuzzPlay(std::int32_t count) {
    for (std::int32_t r = 0; r < count && r < kMaxPlayedRows; ++r) {
        EffectBase player(r, (r % 2) * 3);
        fuzzCheck(player.hasRow() && player.isPlaying() && player.rowIndex() == r);
        player.setLoop(r % 2 == 1);
        for (int step = 0; step < 6; ++step) {
            for (std::int32_t channel = -1; channel <= 4; ++channel) {
                float out[4];
                player.evaluate(out, channel);
            }
            player.update(step == 3 ? 0.5f : 1.0f / 30.0f);
        }
        player.jumpToEnd();
        player.update(1.0f / 60.0f);
    }
    EffectBase none(count, 0);
    fuzzCheck(!none.hasRow() && !none.isPlaying() && !none.update(0.1f));
    float out[4] = {1, 1, 1, 1};
    none.evaluate(out, 0);
    fuzzCheck(out[0] == 0.0f && out[1] == 0.0f && out[2] == 0.0f && out[3] == 0.0f);
}

void effectBaseFuzzLine(std::string& out, const std::string& line) { out += line + "\n"; }

bool effectBaseFuzzLoad(const std::uint8_t* data, std::size_t size, std::string* out) {
    activeObjectRegistry().effectBaseStorage().clear();
    z64test::writeHostFile(z64test::fuzzDataRoot(), kEffectBaseFile,
                           std::span<const std::uint8_t>(data, size));
    const bool read = loadEffectBaseTable();
    const std::int32_t count = effectBaseRowCount();
    fuzzCheck(count >= 0);
    fuzzCheck(read || count == 0);
    // Rows of at least 34 bytes after a 20-byte header, keys of at least 16 after them.
    fuzzCheck(count == 0 || static_cast<std::uint64_t>(count) * 34 + 20 <= size);
    std::uint64_t keys = 0;
    if (out != nullptr) *out = "rows " + std::to_string(count) + "\n";
    std::string keyLines;
    for (std::int32_t r = 0; r < count; ++r) {
        EffectBaseRow row;
        fuzzCheck(getEffectBaseRow(r, row));
        fuzzCheck(row.keys.size() ==
                  (row.keyCount > 0 ? static_cast<std::size_t>(row.keyCount) : std::size_t{0}));
        keys += row.keys.size();
        for (int v = 0; v < 3; ++v) fuzzCheck(row.base[v][3] == 0);
        if (out == nullptr) continue;
        std::string line = "row " + std::to_string(r) + " keys " + std::to_string(row.keyCount) +
                           " reserved " + std::to_string(row.reserved[0]) + " " +
                           std::to_string(row.reserved[1]) + " frames " +
                           std::to_string(row.frameCount) + " base";
        for (const auto& vector : row.base)
            for (std::int16_t value : vector) line += " " + std::to_string(value);
        effectBaseFuzzLine(*out, line);
        for (const EffectBaseKey& k : row.keys) {
            std::string key = "key";
            for (std::int16_t t : k.targets) key += " " + std::to_string(t);
            key += " " + std::to_string(k.channel) + " " + std::to_string(k.ease) + " " +
                   std::to_string(k.startFrame) + " " + std::to_string(k.endFrame) + " " +
                   std::to_string(k.reserved);
            effectBaseFuzzLine(keyLines, key);
        }
    }
    fuzzCheck(count == 0 || keys * 16 + static_cast<std::uint64_t>(count) * 34 + 20 <= size);
    if (out != nullptr) *out += keyLines;
    effectBaseFuzzPlay(count);
    activeObjectRegistry().effectBaseStorage().clear();
    return read;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(effect_base)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    effectBaseFuzzLoad(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    std::string text;
    if (!effectBaseFuzzLoad(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_effect_base
