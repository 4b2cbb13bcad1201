// The pak archive: open in either mode, the checked directory, the name index and entry reads.
#include "system/files/pak_archive.h"

#include <cstring>
#include <new>

#include "app/memory/memory_allocator.h"
#include "system/files/engine_files.h"
#include "system/files/pak_lookup_key.h"
#include "system/files/pak_lookup_text.h"
#include "system/fs/file_system.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

constexpr mgfx::S_ALLOCATION_INFO kArchiveBlockInfo{mgfx::ALLOC_TAG_NEW, 0};
constexpr std::size_t kNativeNameBytes = 256;
// Byte positions inside a 160-byte directory entry. The name fills 0 to 127 and the 20-byte key
// 132 to 151, which leaves 156 to 159 for the state word.
constexpr std::uint32_t kSizeField = 128;
constexpr std::uint32_t kKeyField = 132;
constexpr std::uint32_t kOffsetField = 152;
constexpr std::uint32_t kStateField = 156;

// Builds the number byte by byte, so p needs no alignment and the host's byte order does not
// matter. Each byte is widened before its shift: 0x80 or more shifted by 24 as an int would reach
// the sign bit.
std::uint32_t word(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

void putWord(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Both directions of the key combining.
void combine(std::uint8_t* block, std::size_t size, const std::uint8_t* key) {
    // XOR with the same key undoes itself, so a second pass over restored bytes would garble them
    // again. Callers have to make sure that stored bytes get one pass.
    for (std::size_t i = 0; i < size; ++i) block[i] ^= key[i % VNPakArchive::kKeyBytes];
}

// Reads exactly size bytes at offset of an open stream's file.
bool readExact(const mgfx::CSimpleFileInputStream& file, std::uint64_t offset, void* buffer,
               std::uint64_t size) {
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (fs == nullptr || file.getHandle() == 0) return false;
    if (size == 0) return true;
    std::uint64_t count = 0;
    return fs->readAt(file.getHandle(), offset, buffer, size, &count, false) == 0 && count == size;
}

}  // namespace

VNPakArchive::~VNPakArchive() { close(); }

std::string VNPakArchive::keyOf(const char* name) {
    if (name == nullptr) return {};
    char native[kNativeNameBytes];
    std::string key = toNativePath(name, native, sizeof native) ? native : name;
    const std::string root = resolvePathAlias("ROOT:");
    // An empty root would be found at the same position again and again and erased without effect,
    // so the loop would not end. The search resumes where it erased, because the following text
    // has moved there. With the root "C:\game", "C:\game\Data\a.bin" becomes "\Data\a.bin",
    // leading backslash kept.
    if (!root.empty()) {
        for (std::size_t at = key.find(root); at != std::string::npos; at = key.find(root, at)) {
            key.erase(at, root.size());
        }
    }
    return key;
}

std::size_t VNPakArchive::bucketOf(std::string_view key) {
    if (key.empty()) return 0;
    const auto code = [&](std::size_t i) { return int{static_cast<signed char>(key[i])}; };
    const int sum = code(key.size() - 1) + code((key.size() - 1) / 2) + code(0);
    // The remainder keeps the sign of the sum in C++: three 0xFF bytes give -3, and -3 + 128 =
    // 125. The outer remainder brings sums that were not negative back below 128.
    return static_cast<std::size_t>(((sum % 128) + 128) % 128);
}

bool VNPakArchive::open(int mode, const char* path, mgfx::IMemoryAllocator* blockHeap) {
    close();
    mgfx::CSimpleFileInputStream file;
    if (path == nullptr || !file.open(path, mgfx::FS_OPEN_READ, 2, false)) {
        m_mode = mode;
        return false;
    }
    m_path = path;
    const std::uint64_t fileSize = file.getSize();

    // Memory mode is a preference: no heap, a file too large for it, or a refused allocation below
    // lead on to the streamed path. A file that cannot be read or is malformed fails here instead.
    if (mode == 0 && blockHeap != nullptr && fileSize <= UINT32_MAX &&
        fileSize <= blockHeap->getLargestFreeSize()) {
        if (fileSize == 0) return false;
        auto* block = static_cast<std::uint8_t*>(blockHeap->allocate(fileSize, &kArchiveBlockInfo));
        if (block != nullptr) {
            if (!readExact(file, 0, block, fileSize)) {
                blockHeap->free(block);
                return false;
            }
            // openBlock starts with close, which clears m_path, hence the copy. It also takes over
            // the block and frees it when it fails, so this path must not free it again.
            const String kept = m_path;
            if (!openBlock(block, static_cast<std::uint32_t>(fileSize), blockHeap)) return false;
            m_path = kept;
            return true;
        }
    }

    // Streamed: the header and the directory, checked against the file's size first.
    if (fileSize < kHeaderBytes || !readExact(file, 0, m_header, kHeaderBytes)) return false;
    const std::uint64_t count = word(m_header + 4);
    // Counted in 64 bits, where even 0xFFFFFFFF entries of 160 bytes do not wrap. The check that
    // follows also limits the directory allocation to the size of the file.
    const std::uint64_t directoryEnd = kHeaderBytes + count * kEntryBytes;
    if (directoryEnd > fileSize) return false;
    try {
        m_ownedDirectory.assign(count * kEntryBytes, 0);
    } catch (const std::bad_alloc&) {
        close();
        return false;
    }
    if (!readExact(file, kHeaderBytes, m_ownedDirectory.data(), count * kEntryBytes)) {
        close();
        return false;
    }
    m_count = static_cast<std::uint32_t>(count);
    m_directory = m_ownedDirectory.data();
    m_dataOffset = directoryEnd;
    if (!buildIndex(fileSize - directoryEnd)) {
        close();
        return false;
    }
    // Set once the directory is loaded, whatever mode was asked for, because read() chooses its
    // path by it.
    m_mode = 1;
    return true;
}

bool VNPakArchive::openBlock(std::uint8_t* block, std::uint32_t size,
                             mgfx::IMemoryAllocator* owner) {
    close();
    // Ownership is recorded before the checks, so that close() frees the block on each failure
    // below. With a null owner, close() leaves the block alone.
    m_fileBlock = block;
    m_blockHeap = owner;
    if (block == nullptr || size < kHeaderBytes) {
        close();
        return false;
    }
    std::memcpy(m_header, block, kHeaderBytes);
    const std::uint64_t count = word(block + 4);
    const std::uint64_t directoryEnd = kHeaderBytes + count * kEntryBytes;
    if (directoryEnd > size) {
        close();
        return false;
    }
    m_count = static_cast<std::uint32_t>(count);
    m_directory = block + kHeaderBytes;
    m_dataArea = block + directoryEnd;
    m_dataOffset = directoryEnd;
    if (!buildIndex(size - directoryEnd)) {
        close();
        return false;
    }
    m_mode = 0;
    return true;
}

bool VNPakArchive::buildIndex(std::uint64_t dataBytes) {
    try {
        indexEntries(dataBytes);
    } catch (const std::bad_alloc&) {
        // Swapping with an empty vector gives the storage back at once, where clear() would keep
        // it. m_indexed is still false, so look-ups find nothing.
        Vector<Slot>().swap(m_slots);
        Vector<std::uint8_t>().swap(m_names);
        Vector<std::uint8_t>().swap(m_accepted);
        return false;
    }
    m_indexed = true;
    return true;
}

void VNPakArchive::indexEntries(std::uint64_t dataBytes) {
    // The names restored and checked first, so that the pool is taken at its size once.
    m_accepted.assign(m_count, 0);
    std::uint64_t poolBytes = 0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        std::uint8_t* entry = entryAt(i);
        putWord(entry + kStateField, 0);  // the restore mark is ours, whatever the file holds
        // The name has to be restored before the search for its terminator, since the stored bytes
        // are combined. The entry's data stays as stored until read() asks for it.
        combine(entry, kNameBytes, entry + kKeyField);
        const void* terminator = std::memchr(entry, 0, kNameBytes);
        // Added in 64 bits: offset 0xFFFFFFF0 with size 21 ends at 0x100000005 and is refused,
        // where a 32-bit sum would wrap to 5 and pass.
        const std::uint64_t end =
            std::uint64_t{word(entry + kOffsetField)} + word(entry + kSizeField);
        if (terminator == nullptr || end > dataBytes)
            continue;  // refused: neither indexed nor listed
        m_accepted[i] = 1;
        poolBytes += kRecordHead + static_cast<std::uint64_t>(
                                       static_cast<const std::uint8_t*>(terminator) - entry);
    }
    // Slots keep pool offsets in 32 bits and UINT32_MAX marks a free slot, so a pool that large is
    // reported as the failure buildIndex already handles.
    if (poolBytes >= kNoRecord) throw std::bad_alloc();
    // Two slots or more per entry guarantee a free one, which is what ends the probe loops here
    // and in find(). Three entries need 6 slots and get 8; an empty directory gets 2.
    std::size_t capacity = 2;
    while (capacity < std::size_t{m_count} * 2) capacity *= 2;
    m_slots.assign(capacity, Slot{0, kNoRecord});
    m_names.clear();
    m_names.reserve(static_cast<std::size_t>(poolBytes));

    const std::size_t mask = capacity - 1;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_accepted[i] == 0) continue;
        const std::uint8_t* name = entryAt(i);
        const auto length =
            static_cast<std::uint8_t>(std::strlen(reinterpret_cast<const char*>(name)));
        const std::uint64_t hash = pak_text::hashKey(reinterpret_cast<const char*>(name), length);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        // The low bits of the hash pick the first slot and the high half is the tag, so names that
        // collide on a slot can usually be told apart without reading the pool.
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.record == kNoRecord) {
                slot = Slot{tag, static_cast<std::uint32_t>(m_names.size())};
                std::uint8_t head[kRecordHead];
                putWord(head, i);
                head[4] = length;
                m_names.insert(m_names.end(), head, head + kRecordHead);
                m_names.insert(m_names.end(), name, name + length);
                break;
            }
            std::uint8_t* record = m_names.data() + slot.record;
            if (slot.tag == tag && record[4] == length &&
                std::memcmp(record + kRecordHead, name, length) == 0) {
                putWord(record, i);  // the later of equal names wins
                break;
            }
        }
    }
}

const std::uint8_t* VNPakArchive::find(const char* name) const {
    // Without an index m_slots may be empty, and its size minus one would wrap to a huge mask.
    if (!m_indexed) return nullptr;
    PakLookupKey lookup;
    const std::string_view key = lookup.make(name);
    const std::uint64_t hash = pak_text::hashKey(key.data(), key.size());
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot slot = m_slots[at];
        if (slot.record == kNoRecord) return nullptr;
        const std::uint8_t* record = m_names.data() + slot.record;
        if (slot.tag == tag && record[4] == key.size() &&
            std::memcmp(record + kRecordHead, key.data(), key.size()) == 0) {
            return entryAt(word(record));
        }
    }
}

bool VNPakArchive::flagged() const { return (word(m_header + 12) & 1u) != 0; }

void* VNPakArchive::read(const char* name, std::uint32_t* size) {
    const std::uint8_t* found = find(name);
    if (found == nullptr) return nullptr;
    auto* entry = const_cast<std::uint8_t*>(found);
    const std::uint32_t length = word(entry + kSizeField);
    const std::uint32_t offset = word(entry + kOffsetField);
    void* result = nullptr;
    if (m_mode == 0) {
        std::uint8_t* data = m_dataArea + offset;
        if (flagged()) {
            // The test, the XOR and the mark belong under one lock: two threads that both saw the
            // bit clear would XOR twice and bring the combined bytes back.
            std::lock_guard<std::mutex> hold(m_restoreLock);
            const std::uint32_t state = word(entry + kStateField);
            if ((state & 1u) == 0) {
                combine(data, length, entry + kKeyField);
                putWord(entry + kStateField, state | 1u);
            }
        }
        result = data;
    } else {
        mgfx::IMemoryAllocator* heap = heapForType(HEAP_MAIN);
        if (heap == nullptr) return nullptr;
        // An empty entry still gets a one-byte block, so that null keeps meaning absent.
        auto* block =
            static_cast<std::uint8_t*>(heap->allocate(length > 0 ? length : 1, &kArchiveBlockInfo));
        if (block == nullptr) return nullptr;
        // Opened anew on each call, so reading threads share no stream; the file has to stay at
        // m_path while the archive is in use.
        mgfx::CSimpleFileInputStream file;
        if (!file.open(m_path.c_str(), mgfx::FS_OPEN_READ, 2, false) ||
            !readExact(file, m_dataOffset + offset, block, length)) {
            heap->free(block);  // an unreadable entry is absent, never a block of garbage
            return nullptr;
        }
        if (flagged()) combine(block, length, entry + kKeyField);
        result = block;
    }
    if (size != nullptr) *size = length;
    return result;
}

// 0 stands for an absent entry as well as an empty one; contains() tells them apart.
std::uint32_t VNPakArchive::getSize(const char* name) {
    const std::uint8_t* entry = find(name);
    return entry != nullptr ? word(entry + kSizeField) : 0;
}

void VNPakArchive::findMatching(const char* fragment, std::vector<std::string>& list) {
    if (!m_indexed) return;
    // A null fragment gives an empty key, which is found in any name, so the accepted entries are
    // all listed. Entries with equal names are listed separately, although find() reaches just the
    // later one.
    const std::string key = keyOf(fragment);
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_accepted[i] == 0) continue;
        const std::string name(reinterpret_cast<const char*>(entryAt(i)));
        if (name.find(key) != std::string::npos) list.push_back(name);
    }
}

// Runs at the start of each open and from the destructor, so it has to bear repeated calls: the
// block is freed once and its pointer cleared. m_mode keeps its last value.
void VNPakArchive::close() {
    if (m_fileBlock != nullptr && m_blockHeap != nullptr) m_blockHeap->free(m_fileBlock);
    m_fileBlock = nullptr;
    m_blockHeap = nullptr;
    m_ownedDirectory.clear();
    m_ownedDirectory.shrink_to_fit();
    m_directory = nullptr;
    m_dataArea = nullptr;
    m_dataOffset = 0;
    m_count = 0;
    m_accepted.clear();
    std::memset(m_header, 0, sizeof m_header);
    Vector<Slot>().swap(m_slots);
    Vector<std::uint8_t>().swap(m_names);
    m_indexed = false;
    m_path.clear();
}

}  // namespace vantor
