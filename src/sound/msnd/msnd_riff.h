// The RIFF chunk walk of the wave and xWMA stream readers.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/win32/win32.h"
#include "sound/msnd/msnd_str_file.h"

namespace msnd::riff {

constexpr std::uint32_t kHeaderBytes = 12;  // "RIFF", size, form
constexpr std::uint32_t kChunkHeaderBytes = 8;

inline std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

inline bool idIs(const std::uint8_t* bytes, const char* id) {
    return std::memcmp(bytes, id, 4) == 0;
}

// A chunk met by the walk; its data position is relative to the RIFF header.
struct SChunk {
    std::uint8_t id[4];
    std::uint32_t size;
    std::uint64_t position;
};

// Walks the chunks of the RIFF file whose header lies at 'offset': from byte 12 while a chunk
// starts below riffSize + 8, each chunk's data padded to an even size. 'visit' answers S_OK to go
// on, S_FALSE to end the walk there, or a failure that ends it with that result. E_FAIL for a
// RIFF size without room for one chunk or a chunk header that cannot be read. Every step moves
// on by at least 8 bytes below a 33-bit end, and reads fail past the file, so the walk ends.
template <typename Visit>
win32::HRESULT walkChunks(CMsndStrFile* file, std::uint64_t offset, std::uint32_t riffSize,
                          Visit&& visit) {
    const std::uint64_t end = std::uint64_t{riffSize} + 8;
    if (end < kHeaderBytes + kChunkHeaderBytes) return win32::E_FAIL;
    std::uint64_t position = kHeaderBytes;
    while (position < end) {
        std::uint8_t header[kChunkHeaderBytes];
        if (file->read(header, kChunkHeaderBytes, offset + position, nullptr) != MSND_STRFILE_OK)
            return win32::E_FAIL;
        SChunk chunk;
        std::memcpy(chunk.id, header, 4);
        chunk.size = readLe32(header + 4);
        chunk.position = position + kChunkHeaderBytes;
        const win32::HRESULT result = visit(chunk);
        if (result != win32::S_OK) return result;
        position = chunk.position + chunk.size + (chunk.size & 1u);
    }
    return win32::S_OK;
}

}  // namespace msnd::riff
