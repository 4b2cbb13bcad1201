// The effect-base table's load (header only so far).
#include "camera/effect_base_table.h"

#include <string>

#include "app/framework/active_object_registry.h"
#include "system/files/buffered_stream.h"

namespace {

// Opens the table's file below ROOT:, checks its header words while the bytes are in memory and
// closes the stream again. A storage that already holds rows answers true before the file is
// touched, and since no rows are stored here, a call with an empty storage reads the file anew.
constexpr std::uint32_t kEffectBaseHeaderBytes = 20;
constexpr std::uint32_t kEffectBaseMinRowBytes = 34;
constexpr std::uint32_t kEffectBaseMinKeyBytes = 16;
constexpr int kEffectBasePriority = 2;

// Builds the word byte by byte, so neither alignment nor host byte order matters: 33 50 42 45
// (hex) gives 0x45425033. The caller guarantees four readable bytes from at.
std::uint32_t effectBaseWord(const std::uint8_t* bytes, std::uint32_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The header's rows must start right after it and end inside the file.
bool effectBaseHeaderSound(const std::uint8_t* bytes, std::uint32_t size) {
    // Must come first, as the reads below reach byte 19.
    if (bytes == nullptr || size < kEffectBaseHeaderBytes) return false;
    if (effectBaseWord(bytes, 0) != kEffectBaseTag) return false;
    const std::uint32_t first = effectBaseWord(bytes, 4);
    const std::uint32_t rowBytes = effectBaseWord(bytes, 8);
    const std::uint32_t end = effectBaseWord(bytes, 12);
    const std::uint32_t keyBytes = effectBaseWord(bytes, 16);
    if (first != kEffectBaseHeaderBytes || rowBytes < kEffectBaseMinRowBytes ||
        keyBytes < kEffectBaseMinKeyBytes)
        return false;
    // An end equal to first passes: a table without rows.
    return end >= first && end <= size;
}

}  // namespace

bool loadEffectBaseTable() {
    if (!activeObjectRegistry().effectBaseStorage().empty()) return true;
    const std::string path = std::string("ROOT:") + kEffectBaseFile;
    vantor::VNBufferedFileInputStreamMemory stream;
    if (!stream.open(path.c_str(), 0, kEffectBasePriority, 0)) return false;
    const bool sound = effectBaseHeaderSound(stream.getData(), stream.getSize());
    stream.close();
    return sound;
}
