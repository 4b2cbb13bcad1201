// An input stream over a whole file held in memory: taken from a pack slot or read from the disk.
//
// open takes the file from the first loaded pack slot that holds it, else reads it from the disk
// in one piece into the main engine heap (tag 44); every read afterwards copies out of that
// block and is all or nothing. The position never wraps: skip and seek saturate at the ends of
// the 32-bit range, and reads from a position past the end answer 0.
// seek with origin 2 sets the position to size - 1 (0 for an empty block) and ignores the
// offset. A stream belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace vantor {

class VNBufferedFileInputStreamMemory : public mgfx::IInputStream {
public:
    VNBufferedFileInputStreamMemory() = default;
    ~VNBufferedFileInputStreamMemory() override;

    // True when a block of data is held. The extra word is not used: the file opens waiting.
    bool open(const char* path, std::uint32_t flags, int priority, std::uint32_t extra);
    // Frees a block made for this stream; data null, position and size 0.
    void close() override;
    // Moves the position by count (saturating); answers the distance moved.
    std::uint32_t skip(std::uint32_t count) override;
    std::uint32_t readByte(std::uint8_t& out) override;
    // size bytes to buffer + offset, or 0 and nothing when they pass the end.
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override;

    void setPosition(std::uint32_t position) { m_position = position; }
    // origin 0: from the start (a negative offset is 0); 1: from the position (saturating);
    // 2: size - 1. Others change nothing. Answers 0.
    int seek(std::int32_t offset, int origin);

    std::uint32_t getSize() const { return m_size; }
    std::uint32_t getPosition() const { return m_position; }
    const std::uint8_t* getData() const { return m_data; }
    bool isLoaded() const { return m_loaded; }
    // 1: the block was made for this stream (freed by close); 0: it belongs to a pack.
    int getOrigin() const { return m_origin; }

private:
    mgfx::CSimpleFileInputStream m_file;  // used only while opening
    std::uint32_t m_size = 0;
    std::uint32_t m_position = 0;
    std::uint8_t* m_data = nullptr;
    bool m_loaded = false;
    int m_origin = 0;
    mgfx::IMemoryAllocator* m_heap = nullptr;  // the heap a block of origin 1 goes back to
};

}  // namespace vantor
