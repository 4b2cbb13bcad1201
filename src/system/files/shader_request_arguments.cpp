// Packing and checked reading of shader request records.
#include "system/files/shader_request_arguments.h"

#include <cstring>
#include <initializer_list>

namespace vantor {
namespace {

// These shifts must agree with the ones the header's accessors pass to field(). Each field is
// three bits wide, so an index or count can be at most 7.
constexpr unsigned kShiftDevice = 9;
constexpr unsigned kShiftAllocator = 12;
constexpr unsigned kShiftBlockCount = 15;
constexpr unsigned kShiftBlockStart = 18;
constexpr unsigned kShiftMapper = 21;
constexpr unsigned kShiftContext = 24;
// Covers bit 27 up to the top of the pointer-wide word, not just to bit 31.
constexpr ShaderRequestArguments::Word kHighBits = ~ShaderRequestArguments::Word{0} << 27;

}  // namespace

bool ShaderRequestArguments::pack(const void* device, const void* shadowMapper,
                                  std::uint32_t blockCount, const void* const* blocks,
                                  const void* allocator, bool preload, const void* context) {
    *this = ShaderRequestArguments{};
    // The record was cleared above, so a refusal leaves it empty rather than holding older values.
    if (blockCount > kMaxBlocks || (blockCount != 0 && blocks == nullptr)) return false;
    Word head = 0;
    std::uint32_t next = 1;
    // A null value takes no word and its index stays 0. With device and allocator alone, they land
    // in words 1 and 2 and blocks start at 3.
    auto put = [&](const void* value, unsigned shift) {
        if (value == nullptr) return;
        head |= Word{next} << shift;
        words[next++] = reinterpret_cast<Word>(value);
    };
    put(device, kShiftDevice);
    put(shadowMapper, kShiftMapper);
    put(allocator, kShiftAllocator);
    put(context, kShiftContext);
    if (blockCount != 0) {
        head |= Word{next} << kShiftBlockStart;
        head |= Word{blockCount} << kShiftBlockCount;
        // Null blocks still take a word, which keeps block(i) in step with the caller's list. The
        // fullest record has 1 + 4 + 7 = 12 words.
        for (std::uint32_t i = 0; i < blockCount; ++i)
            words[next++] = reinterpret_cast<Word>(blocks[i]);
    }
    head |= Word{4 * next};
    if (preload) head |= Word{1} << 8;
    words[0] = head;
    return true;
}

bool ShaderRequestArguments::read(const void* bytes, std::size_t length) {
    *this = ShaderRequestArguments{};
    if (bytes == nullptr || length < sizeof(Word)) return false;
    Word head = 0;
    // Copied out because the bytes need not be aligned for a Word.
    std::memcpy(&head, bytes, sizeof head);
    const std::uint32_t size = static_cast<std::uint32_t>(head & 0xFF);
    const std::uint32_t count = size / 4;
    // The size field counts four per word, while the length check uses the real word size: a field
    // of 20 means five words, 40 bytes with 8-byte pointers.
    if (size % 4 != 0 || count == 0 || count > kMaxWords || (head & kHighBits) != 0 ||
        std::size_t{count} * sizeof(Word) > length)
        return false;
    ShaderRequestArguments copy;
    std::memcpy(copy.words, bytes, std::size_t{count} * sizeof(Word));
    for (std::uint32_t index :
         {copy.deviceIndex(), copy.allocatorIndex(), copy.shadowMapperIndex(), copy.contextIndex()})
        if (index >= count) return false;
    // Start 0 would name the head word itself. With five words, start 3 and two blocks just fit;
    // three would not.
    if (copy.blockCount() != 0 &&
        (copy.blockStart() == 0 || copy.blockStart() + copy.blockCount() > count))
        return false;
    *this = copy;
    return true;
}

}  // namespace vantor
