// The file block cache: windows of file bytes in blocks carved from one budget, in LRU order.
#include "system/fs/block_cache.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace mgfx {

// Serves file reads out of memory by splitting a byte range at multiples of the block size and
// keeping one contiguous valid range per record. The budget is split once into records and data;
// from then on a record sits either on the doubly linked used list or on the singly linked free
// list. Storing extends or merges records of one window, takes a free record, or evicts one near
// the tail; lookups move what they hit to the head. Both lists, the links and the use counts are
// shared state guarded by one critical section, held for the whole of each list operation.
struct CFileBlockCache::Block {
    // Indexed by position within the window, not from validOffset. With 64-byte blocks and
    // validOffset 100 the window starts at 64, so file byte 100 is data[36], and a range can grow
    // at either end without moving bytes.
    unsigned char* data;
    std::uint32_t validLength;
    std::uint64_t validOffset;  // file offset of the first valid byte
    // Raised by hits and merging stores, lowered by eviction scans; it can drop below zero.
    std::int32_t useCount;
    char key[1024];
    std::uint32_t hash;
    Block* towardHead;
    // Also the link of the free list, where towardHead stays null.
    Block* towardTail;
};

namespace {

constexpr std::size_t kBlockAlignment = 64;
constexpr int kMaxScanLength = 128;
constexpr std::size_t kKeyBytes = 1024;

std::uintptr_t alignUp(std::uintptr_t value) {
    return (value + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
}

// Clamps at the limits, because signed overflow would be undefined and a wrapped count would turn
// the most used block into the first one evicted.
std::int32_t saturatingAdd(std::int32_t count, std::int32_t delta) {
    if (delta > 0 && count > INT32_MAX - delta) return INT32_MAX;
    if (delta < 0 && count < INT32_MIN - delta) return INT32_MIN;
    return count + delta;
}

// Keys that do not fit a record are never cached: a cut key could name another file.
bool keyFits(const char* key) { return key != nullptr && std::strlen(key) < kKeyBytes; }

class Lock {
public:
    explicit Lock(win32::CRITICAL_SECTION* section) : m_section(section) {
        win32::EnterCriticalSection(m_section);
    }
    ~Lock() { win32::LeaveCriticalSection(m_section); }
    // A copy would leave the critical section twice for one enter.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    win32::CRITICAL_SECTION* m_section;
};

}  // namespace

std::size_t CFileBlockCache::recordBytes() {
    static_assert(sizeof(Block::key) == kKeyBytes);
    return sizeof(Block);
}

// XORs the key in four-byte words without mixing in their position, so "ABCDEFGH" and "EFGHABCD"
// collide. An equal hash is therefore only a filter, and sameKey still compares the strings.
std::uint32_t CFileBlockCache::hashKey(const char* key) {
    if (key == nullptr) return 0;
    std::uint32_t hash = 0;
    const std::size_t length = std::strlen(key);
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t b = 0; b < 4 && i + b < length; ++b) {
            // Sign extension makes a byte of 0x80 or above set all higher bits of its word:
            // "A\x80" gives 0x41 | 0xFFFF8000 = 0xFFFF8041. Dropping it would change the hash of
            // non-ASCII keys.
            const auto extended = static_cast<std::uint32_t>(
                static_cast<std::int32_t>(static_cast<signed char>(key[i + b])));
            word |= extended << (8 * b);
        }
        hash ^= word;
    }
    return hash;
}

// The memory must stay valid until shutdown hands it back, since records and data both live inside
// it. The checks that can fail come before the lock is created, so a refused setup leaves nothing
// to undo.
bool CFileBlockCache::setup(void* memory, std::size_t budget, std::size_t blockSize) {
    if (m_memory != nullptr || memory == nullptr || blockSize == 0) return false;
    // Valid lengths are 32-bit.
    if (blockSize > UINT32_MAX - kBlockAlignment) return false;
    blockSize = (blockSize + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;

    const auto base = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t records = alignUp(base);
    if (budget < records - base) return false;
    const std::size_t usable = budget - (records - base);
    // An upper bound that ignores alignment padding; the loop below lowers it until records,
    // padding and data really fit.
    std::size_t count = budget / (blockSize + sizeof(Block));
    // Records first, then the data of every block at the next 64-byte boundary.
    auto fits = [&](std::size_t n) {
        const std::uintptr_t dataStart = alignUp(records + n * sizeof(Block));
        return dataStart - records <= usable && n * blockSize <= usable - (dataStart - records);
    };
    while (count > 0 && !fits(count)) --count;
    if (count == 0) return false;

    win32::InitializeCriticalSection(&m_lock);
    m_lockReady = true;
    auto* blocks = reinterpret_cast<Block*>(records);
    auto* data = reinterpret_cast<unsigned char*>(alignUp(records + count * sizeof(Block)));
    m_free = nullptr;
    // Pushing from the last index down leaves block 0 on top of the free list, so blocks are
    // handed out in address order.
    for (std::size_t i = count; i-- > 0;) {
        Block* block = new (&blocks[i]) Block{};
        block->data = data + i * blockSize;
        block->towardTail = m_free;
        m_free = block;
    }
    m_usedHead = nullptr;
    m_usedTail = nullptr;
    m_blockSize = blockSize;
    // An eviction looks at a fifth of the blocks, at least 1 and at most 128: 4 blocks give 1, 14
    // give 2, 1000 give 128.
    m_scanLength = static_cast<int>(std::clamp<std::size_t>(count / 5, 1, kMaxScanLength));
    m_memory = memory;
    return true;
}

// No record needs destroying, as they hold plain data inside the caller's memory. Other operations
// must have finished before this call, because the lock is deleted here.
void* CFileBlockCache::shutdown() {
    if (m_memory == nullptr) return nullptr;
    void* memory = m_memory;
    m_memory = nullptr;
    m_usedHead = nullptr;
    m_usedTail = nullptr;
    m_free = nullptr;
    m_blockSize = 0;
    m_scanLength = 0;
    if (m_lockReady) {
        win32::DeleteCriticalSection(&m_lock);
        m_lockReady = false;
    }
    return memory;
}

// ---- list helpers (lock held); templates so that the private record type is named only inside
// the members that use them.

namespace {

template <class B>
struct UsedList {
    // References to the cache's own head and tail members, so list changes take effect there
    // directly.
    B*& head;
    B*& tail;

    // A missing neighbour means the block is at that end, so the head or tail moves instead;
    // removing the sole block leaves both null. The block must really be on the list, or the ends
    // would be overwritten wrongly.
    void unlink(B* block) {
        if (block->towardHead != nullptr) {
            block->towardHead->towardTail = block->towardTail;
        } else {
            head = block->towardTail;
        }
        if (block->towardTail != nullptr) {
            block->towardTail->towardHead = block->towardHead;
        } else {
            tail = block->towardHead;
        }
        block->towardHead = nullptr;
        block->towardTail = nullptr;
    }
    void pushHead(B* block) {
        block->towardHead = nullptr;
        block->towardTail = head;
        if (head != nullptr) head->towardHead = block;
        head = block;
        if (tail == nullptr) tail = block;
    }
    void moveToHead(B* block) {
        if (head == block) return;
        unlink(block);
        pushHead(block);
    }
};

template <class B>
bool sameKey(const B* block, std::uint32_t hash, const char* key) {
    return block->hash == hash && std::strcmp(block->key, key) == 0;
}

template <class B>
std::uint64_t validEnd(const B* block) {
    return block->validOffset + block->validLength;
}

// Empties a record and pushes it on the free list.
template <class B>
void release(B* block, B*& freeList) {
    // The caller must have taken the block off the used list and saved its successor, because
    // towardTail is about to become the free list link.
    block->validLength = 0;
    block->validOffset = 0;
    block->useCount = 0;
    block->key[0] = '\0';
    block->hash = 0;
    block->towardHead = nullptr;
    block->towardTail = freeList;
    freeList = block;
}

}  // namespace

// Walks the range block by block, since one hit can serve only bytes of its own window. With
// 64-byte blocks, 100 bytes from offset 100 come as 28, 64 and 8. On a gap the answer is 0 even
// though earlier pieces are already in the buffer, so the caller must ignore the buffer then.
std::size_t CFileBlockCache::lookup(const char* key, std::uint64_t offset, void* buffer,
                                    std::size_t length) {
    if (m_memory == nullptr || buffer == nullptr || !keyFits(key)) return 0;
    const std::uint32_t hash = hashKey(key);
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t copied = 0;
    Lock lock(&m_lock);
    UsedList<Block> used{m_usedHead, m_usedTail};
    while (length > 0) {
        Block* found = nullptr;
        for (Block* block = m_usedHead; block != nullptr; block = block->towardTail) {
            if (sameKey(block, hash, key) && offset >= block->validOffset &&
                offset < validEnd(block)) {
                found = block;
                break;
            }
        }
        if (found == nullptr) return 0;
        used.moveToHead(found);
        found->useCount = saturatingAdd(found->useCount, 1);
        // Taken in 64 bits before narrowing; it is at least 1 because offset lies below the valid
        // end, so the loop advances.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(validEnd(found) - offset, length));
        const std::uint64_t window = found->validOffset - found->validOffset % m_blockSize;
        // Copied with the lock held, as otherwise a store could evict and refill the block halfway
        // through.
        std::memcpy(out, found->data + (offset - window), n);
        out += n;
        offset += n;
        length -= n;
        copied += n;
    }
    return copied;
}

void CFileBlockCache::store(const char* key, std::uint64_t offset, const void* data,
                            std::size_t length, bool written) {
    if (m_memory == nullptr || data == nullptr || !keyFits(key)) return;
    // Keeps offset + length from wrapping, which the end computations below rely on.
    if (length > UINT64_MAX - offset) length = static_cast<std::size_t>(UINT64_MAX - offset);
    const std::uint32_t hash = hashKey(key);
    const auto* in = static_cast<const unsigned char*>(data);
    Lock lock(&m_lock);
    UsedList<Block> used{m_usedHead, m_usedTail};
    // Modulo rather than a mask, because the block size is a multiple of 64 but need not be a
    // power of two.
    auto windowOf = [this](std::uint64_t position) { return position - position % m_blockSize; };
    while (length > 0) {
        const std::uint64_t window = windowOf(offset);
        const std::uint64_t pieceStart = offset;
        const std::size_t pieceLength = static_cast<std::size_t>(
            std::min<std::uint64_t>(length, m_blockSize - (offset - window)));
        const std::uint64_t pieceEnd = pieceStart + pieceLength;
        auto inWindow = [&](const Block* block) {
            return sameKey(block, hash, key) && windowOf(block->validOffset) == window;
        };
        auto touches = [](const Block* block, std::uint64_t start, std::uint64_t end) {
            // Both bounds are inclusive, so ranges that merely meet are joined: 100..199 and
            // 200..299 become one block. This is what keeps blocks of one window from touching,
            // and lets a lookup cross the seam inside a single block.
            return start <= validEnd(block) && end >= block->validOffset;
        };
        auto copyPiece = [&](Block* block, std::uint64_t from, std::uint64_t to) {
            if (to > from) {
                std::memcpy(block->data + (from - window), in + (from - pieceStart),
                            static_cast<std::size_t>(to - from));
            }
        };

        Block* found = nullptr;
        for (Block* block = m_usedHead; block != nullptr; block = block->towardTail) {
            if (inWindow(block) && touches(block, pieceStart, pieceEnd)) {
                found = block;
                break;
            }
        }

        if (found != nullptr) {
            if (written) {
                copyPiece(found, pieceStart, pieceEnd);
            } else {
                // Read data may be older than what is held, so it fills only the parts outside the
                // valid range. With 150..249 held, a read of 0..399 copies 0..149 and 250..399.
                // The record's range must still be the old one here.
                copyPiece(found, pieceStart, std::min(pieceEnd, found->validOffset));
                copyPiece(found, std::max(pieceStart, validEnd(found)), pieceEnd);
            }
            std::uint64_t start = std::min(found->validOffset, pieceStart);
            std::uint64_t end = std::max(validEnd(found), pieceEnd);
            // Blocks of one window never touch each other, so a block merged here overlaps only
            // the new piece: its held bytes win over read data and give way to written data.
            for (Block* other = found->towardTail; other != nullptr;) {
                Block* next = other->towardTail;
                if (inWindow(other) && touches(other, start, end)) {
                    auto keep = [&](std::uint64_t from, std::uint64_t to) {
                        if (to > from) {
                            std::memcpy(found->data + (from - window),
                                        other->data + (from - window),
                                        static_cast<std::size_t>(to - from));
                        }
                    };
                    if (written) {
                        keep(other->validOffset, std::min(validEnd(other), pieceStart));
                        keep(std::max(other->validOffset, pieceEnd), validEnd(other));
                    } else {
                        // Runs after the piece was copied, so held bytes overwrite the read data
                        // where the two overlap.
                        keep(other->validOffset, validEnd(other));
                    }
                    start = std::min(start, other->validOffset);
                    end = std::max(end, validEnd(other));
                    // The merged block keeps the stronger claim to stay, so joining a seldom used
                    // range does not make it easier to evict.
                    found->useCount = std::max(found->useCount, other->useCount);
                    used.unlink(other);
                    release(other, m_free);
                }
                other = next;
            }
            found->validOffset = start;
            found->validLength = static_cast<std::uint32_t>(end - start);
            used.moveToHead(found);
            found->useCount = saturatingAdd(found->useCount, 1);
        } else {
            Block* block = m_free;
            if (block != nullptr) {
                m_free = block->towardTail;
                block->towardTail = nullptr;
            } else {
                // The least used of the last scan-length blocks; counts decay as they are passed.
                int visited = 0;
                for (Block* b = m_usedTail; b != nullptr && visited < m_scanLength;
                     b = b->towardHead, ++visited) {
                    b->useCount = saturatingAdd(b->useCount, -1);
                    // The strict comparison lets the block nearer the tail win a tie. Since the
                    // scan length is at least 1 and the used list is not empty when no block is
                    // free, a victim is found.
                    if (block == nullptr || b->useCount < block->useCount) block = b;
                }
                used.unlink(block);
            }
            block->validOffset = pieceStart;
            block->validLength = static_cast<std::uint32_t>(pieceLength);
            copyPiece(block, pieceStart, pieceEnd);
            // Fits with its terminator because keyFits was checked on entry.
            std::memcpy(block->key, key, std::strlen(key) + 1);
            block->hash = hash;
            block->useCount = 1;
            used.pushHead(block);
        }
        in += pieceLength;
        offset += pieceLength;
        length -= pieceLength;
    }
}

void CFileBlockCache::dropFile(const char* key) {
    if (m_memory == nullptr || !keyFits(key)) return;
    const std::uint32_t hash = hashKey(key);
    Lock lock(&m_lock);
    UsedList<Block> used{m_usedHead, m_usedTail};
    for (Block* block = m_usedHead; block != nullptr;) {
        // Saved first, as release redirects towardTail into the free list.
        Block* next = block->towardTail;
        if (sameKey(block, hash, key)) {
            used.unlink(block);
            release(block, m_free);
        }
        block = next;
    }
}

void CFileBlockCache::dropPrefix(const char* prefix) {
    if (m_memory == nullptr || prefix == nullptr) return;
    const std::size_t length = std::strlen(prefix);
    Lock lock(&m_lock);
    UsedList<Block> used{m_usedHead, m_usedTail};
    for (Block* block = m_usedHead; block != nullptr;) {
        Block* next = block->towardTail;
        // The separator test makes "C:/Data" drop "C:/Data/x" but neither "C:/DataX/y" nor
        // "C:/Data" itself. Equality over the prefix length means the key is at least that long,
        // so key[length] is at worst its terminator.
        if (std::strncmp(block->key, prefix, length) == 0 && block->key[length] == '/') {
            used.unlink(block);
            release(block, m_free);
        }
        block = next;
    }
}

void CFileBlockCache::clear() {
    if (m_memory == nullptr) return;
    Lock lock(&m_lock);
    while (m_usedHead != nullptr) {
        Block* block = m_usedHead;
        // The head moves on before release overwrites the link; neighbours need no repair since
        // the whole list goes.
        m_usedHead = block->towardTail;
        release(block, m_free);
    }
    m_usedTail = nullptr;
}

int CFileBlockCache::usedBlockCount() {
    if (m_memory == nullptr) return 0;
    Lock lock(&m_lock);
    int count = 0;
    for (Block* block = m_usedHead; block != nullptr; block = block->towardTail) ++count;
    return count;
}

int CFileBlockCache::freeBlockCount() {
    if (m_memory == nullptr) return 0;
    Lock lock(&m_lock);
    int count = 0;
    for (Block* block = m_free; block != nullptr; block = block->towardTail) ++count;
    return count;
}

}  // namespace mgfx
