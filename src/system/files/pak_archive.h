// The pak archive: a directory of named, key-combined entries followed by their data.
//
// Layout (little-endian): a 16-byte header (entry count at 4, flags at 12: bit 0 = data is
// key-combined), count directory entries of 160 bytes (name 128, size 4, key 20, data offset 4
// relative to the data area, state 4), then the data area. Names, and the data when flagged,
// are XORed with the entry's 20-byte key; names are restored at open.
// Memory mode holds the whole file (from the block heap given to open); streamed mode holds the
// directory and reads each entry from the file when asked. The count, every entry's data range
// and name terminator are checked against the file's size before use: a directory that passes
// the end fails open, an entry that does not fit is left out of the index. The index (a table
// of the whole names' hashes, open-addressed, over a pool of the names) and the streamed
// directory live in the standard-container heap; when it cannot hold them, open fails.
// After open the archive may be read from several threads; open and close take one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/memory/std_allocator.h"
#include "system/mgfx/allocator.h"

namespace vantor {

class VNPakArchive {
public:
    static constexpr std::uint32_t kHeaderBytes = 16;
    static constexpr std::uint32_t kEntryBytes = 160;
    static constexpr std::uint32_t kNameBytes = 128;
    static constexpr std::uint32_t kKeyBytes = 20;
    static constexpr std::size_t kBuckets = 128;

    VNPakArchive() = default;
    ~VNPakArchive();
    VNPakArchive(const VNPakArchive&) = delete;
    VNPakArchive& operator=(const VNPakArchive&) = delete;

    // mode 0: the whole file from blockHeap (tag 44) when its largest free block holds it, else
    // streamed; mode 1: streamed. True when the directory is loaded.
    bool open(int mode, const char* path, mgfx::IMemoryAllocator* blockHeap = nullptr);
    // Memory mode over a block of 'size' bytes taken from 'owner', which close frees it into
    // (also when the open fails). The entry point behind open's memory mode.
    bool openBlock(std::uint8_t* block, std::uint32_t size, mgfx::IMemoryAllocator* owner);
    // The entry's data, or null when absent (size untouched). Memory mode: inside the archive,
    // restored once; streamed mode: a block of the main engine heap that the caller frees
    // (null when it cannot be read).
    void* read(const char* name, std::uint32_t* size);
    std::uint32_t getSize(const char* name);
    bool contains(const char* name) const { return find(name) != nullptr; }
    // Appends the names of the indexed entries that contain the fragment, in directory order.
    void findMatching(const char* fragment, std::vector<std::string>& list);
    bool isOpen() const { return m_indexed; }
    void close();

    // 0 memory, 1 streamed: the mode actually used.
    int mode() const { return m_mode; }
    std::uint32_t entryCount() const { return m_count; }
    // The key of the index for a name: made native, the "ROOT:" directory removed. Look-ups
    // make the same key by a faster path for plain names (PakLookupKey).
    static std::string keyOf(const char* name);
    // The bucket of a key: (last + middle + first byte as signed) mod 128, made non-negative.
    // Names alike crowd a few buckets, so the index hashes the whole key instead.
    static std::size_t bucketOf(std::string_view key);

private:
    static constexpr std::uint32_t kNoRecord = UINT32_MAX;
    static constexpr std::uint32_t kRecordHead = 5;  // entry number (4 bytes), name length
    // A slot of the name index: the high half of the name's hash and the offset of its record
    // in the name pool (head, then the name's bytes), kNoRecord when free.
    struct Slot {
        std::uint32_t tag;
        std::uint32_t record;
    };
    std::uint8_t* entryAt(std::uint32_t index) const { return m_directory + index * kEntryBytes; }
    // Validates the directory against the data area and indexes the entries that fit; false
    // (nothing indexed) when the index cannot be held.
    bool buildIndex(std::uint64_t dataBytes);
    void indexEntries(std::uint64_t dataBytes);  // throws std::bad_alloc
    const std::uint8_t* find(const char* name) const;
    bool flagged() const;

    Vector<Slot> m_slots;          // a power of two long, at most half full
    Vector<std::uint8_t> m_names;  // the name pool: the index's names side by side
    bool m_indexed = false;
    std::uint8_t* m_fileBlock = nullptr;
    mgfx::IMemoryAllocator* m_blockHeap = nullptr;
    std::uint8_t m_header[kHeaderBytes] = {};
    std::uint8_t* m_directory = nullptr;  // in the block, or owned (streamed)
    Vector<std::uint8_t> m_ownedDirectory;
    Vector<std::uint8_t> m_accepted;     // per entry: 1 when it fits and is indexed
    std::uint8_t* m_dataArea = nullptr;  // memory mode
    std::uint64_t m_dataOffset = 0;      // of the data area in the file
    std::uint32_t m_count = 0;
    String m_path;
    int m_mode = 1;
    std::mutex m_restoreLock;  // memory mode: restoring data in place
};

}  // namespace vantor
