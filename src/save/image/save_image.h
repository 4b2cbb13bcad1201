// The save image: a 32-byte header, named blocks of items and zero padding, and the cursor that
// writes and reads it.
//
// Block sizes are little-endian; the header word, array lengths, array elements and raw values
// are big-endian (each element reversed at its element size). The cursor never writes beyond the
// buffer's capacity and never reads beyond its length: a block lookup stops at a size smaller
// than its own header, a size that runs past the image or a key without its terminator, and every
// read and skip stops at the end of the innermost open block. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class ByteBuffer;

constexpr std::uint32_t kSaveImageVersion = 20150729;
constexpr std::uint32_t kSaveImageOldestVersion = 20130722;
constexpr std::uint32_t kSaveImageNewestVersion = 21000000;
constexpr std::uint32_t kSaveImageHeaderSize = 32;
constexpr std::uint32_t kUserImageSize = 768000;
constexpr std::uint32_t kSystemImageSize = 51200;
// Stored array lengths from this value up are refused.
constexpr std::uint32_t kSaveArrayLengthLimit = 0x100000;

// Header test results.
constexpr std::int32_t kImageHeaderAccepted = 0;
constexpr std::int32_t kImageHeaderRejected = -3;
constexpr std::int32_t kImageEmpty = 100;

// Allocates the image with 'capacity' bytes, sets its length to 0 and appends the header.
// False when the allocation fails.
bool beginSaveImage(ByteBuffer& image, std::uint32_t capacity);
// Zero-fills the image from its length up to its capacity.
void finishSaveImage(ByteBuffer& image);
// kImageEmpty for an image of length 0; kImageHeaderAccepted when the first word (big-endian) is
// the current version or lies in 20130722..21000000; else kImageHeaderRejected (an image shorter
// than the word, or all zero, is rejected).
std::int32_t testSaveImageHeader(const ByteBuffer& image);

class SaveImageCursor {
public:
    // Binds the buffer for appending at its current length.
    void bindForWrite(ByteBuffer& buffer);
    // Binds the buffer for reading from 'position' (32 for a whole image).
    void bindForRead(ByteBuffer& buffer, std::uint32_t position);

    // Writing. An append that would pass the capacity writes nothing and marks the cursor
    // overflowed; the image is then incomplete.
    void beginBlock(const char* key);
    // Stores the size of the innermost begun block; nothing without one.
    void endBlock();
    void writeRaw(const void* data, std::uint32_t n, std::uint32_t elementSize);
    void writeArray(const void* data, std::uint32_t n, std::uint32_t elementSize);
    void writeNamedRaw(const char* key, const void* data, std::uint32_t n,
                       std::uint32_t elementSize);
    void writeNamedArray(const char* key, const void* data, std::uint32_t n,
                         std::uint32_t elementSize);
    bool overflowed() const { return m_overflowed; }

    // Reading.
    // Walks forward over blocks from the position; when one has the key, enters it (position at
    // its first item) and answers true; otherwise the position is kept.
    bool findBlock(const char* key);
    // The size field of the innermost open block (0 without one).
    std::uint32_t blockSize() const;
    // Copies what is left of n bytes in the innermost open block (the image without one),
    // converts it and advances past it; true when all n bytes were there.
    bool readRaw(void* dest, std::uint32_t n, std::uint32_t elementSize);
    // A length-prefixed array into 'capacity' bytes: the excess is skipped, a shortfall zeroed.
    // False for a length of 0x100000 or more (dest untouched), for a missing length word, or
    // when the data was short.
    bool readArray(void* dest, std::uint32_t capacity, std::uint32_t elementSize,
                   std::uint32_t* lengthOut = nullptr);
    bool readNamedArray(const char* key, void* dest, std::uint32_t capacity,
                        std::uint32_t elementSize, std::uint32_t* lengthOut = nullptr);
    void skipArray();
    // Leaves the innermost open block at its end; true when the position was already there.
    bool leaveBlock();

    std::uint32_t position() const { return m_position; }
    const std::vector<std::uint32_t>& openBlocks() const { return m_openBlocks; }
    ByteBuffer* buffer() const { return m_buffer; }

private:
    bool append(const void* data, std::uint32_t n, std::uint32_t elementSize);
    std::uint32_t imageLength() const;
    // The end of the innermost open block, within the image (the image's end without one).
    std::uint32_t readLimit() const;
    void skip(std::uint64_t n);

    ByteBuffer* m_buffer = nullptr;
    std::uint32_t m_position = 0;
    std::vector<std::uint32_t> m_openBlocks;
    bool m_overflowed = false;
};
