// Tests of the file block cache: setup, windows and ranges, merging, dropping, eviction, a model.
#include "system/fs/block_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace mgfx {
namespace {

// Exercises the cache through its public calls, over budgets sized to give an exact number of
// blocks. Small cases check one rule at a time: carving the budget, hashing, crossing windows,
// merging read and written ranges, dropping and evicting. They observe the result through copied
// bytes and the lengths of the used and free lists. A final random run compares each answered
// lookup with a plain copy of the files.
constexpr std::size_t kWindow = 0x8000;

std::size_t align64(std::size_t value) { return (value + 63) / 64 * 64; }

// Budget memory starting at a 64-byte boundary, with a cache set up over it when asked.
class Arena {
public:
    // The 64 spare bytes cover the shift to the boundary, which is at most 63, so the full budget
    // still lies inside the storage.
    explicit Arena(std::size_t budget)
        : m_storage(new unsigned char[budget + 64]), m_budget(budget) {
        const auto raw = reinterpret_cast<std::uintptr_t>(m_storage.get());
        m_memory = reinterpret_cast<void*>((raw + 63) / 64 * 64);
    }
    // Shut down while the storage still exists; the members are destroyed only after this body.
    ~Arena() { cache.shutdown(); }
    bool setup(std::size_t blockSize) { return cache.setup(m_memory, m_budget, blockSize); }
    void* memory() const { return m_memory; }

    CFileBlockCache cache;

private:
    std::unique_ptr<unsigned char[]> m_storage;
    void* m_memory = nullptr;
    std::size_t m_budget;
};

// The exact minimum for this many blocks when the memory starts on a 64-byte boundary and
// blockSize is already a multiple of 64. The padding after the records is under 64 bytes, too
// little for one more block, so tests can rely on the count.
std::size_t budgetFor(int blocks, std::size_t blockSize) {
    return align64(blocks * CFileBlockCache::recordBytes()) + blocks * blockSize;
}

// Steps of 7 modulo 256 make any 256 neighbouring bytes distinct, so a copy shifted by a few bytes
// shows up as a mismatch.
std::vector<unsigned char> pattern(std::size_t length, unsigned seed) {
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + seed);
    return bytes;
}

TEST(BlockCacheTest, SetupCarvesBlocksFromTheBudget) {
    {
        Arena exact(budgetFor(1, kWindow));
        EXPECT_TRUE(exact.setup(kWindow));
        EXPECT_TRUE(exact.cache.isActive());
        EXPECT_EQ(exact.cache.freeBlockCount(), 1);
        EXPECT_EQ(exact.cache.scanLength(), 1);
        EXPECT_FALSE(exact.setup(kWindow));  // only while inactive
        EXPECT_EQ(exact.cache.shutdown(), exact.memory());
        EXPECT_FALSE(exact.cache.isActive());
        // After shutdown the same memory can be carved again.
        EXPECT_TRUE(exact.setup(kWindow));
    }
    // One byte short of a single block, so the count falls to 0 and setup refuses.
    Arena tooSmall(budgetFor(1, kWindow) - 1);
    EXPECT_FALSE(tooSmall.setup(kWindow));
    EXPECT_FALSE(tooSmall.cache.isActive());
    EXPECT_EQ(tooSmall.cache.shutdown(), nullptr);
    // An inactive cache answers 0 before it looks at the buffer or touches the lock.
    EXPECT_EQ(tooSmall.cache.lookup("k", 0, nullptr, 0), 0u);

    Arena zero(budgetFor(4, 64));
    EXPECT_FALSE(zero.setup(0));

    Arena raised(budgetFor(3, 128));
    // 100 is raised to 128, so a budget for three blocks of 128 yields exactly three.
    ASSERT_TRUE(raised.setup(100));
    EXPECT_EQ(raised.cache.blockSize(), 128u);
    EXPECT_EQ(raised.cache.freeBlockCount(), 3);

    // Records and data share the budget: the first count guess is lowered until both fit.
    Arena lowered(budgetFor(10, 64) - 1);
    ASSERT_TRUE(lowered.setup(64));
    EXPECT_EQ(lowered.cache.freeBlockCount(), 9);
}

// Covers both clamps: 4 / 5 is 0 and is raised to 1, 640 / 5 is exactly 128, and 1000 / 5 is 200
// and is cut to 128.
TEST(BlockCacheTest, ScanLengthIsAFifthOfTheBlocksWithinBounds) {
    const struct {
        int blocks;
        int scan;
    } cases[] = {{1, 1}, {4, 1}, {5, 1}, {14, 2}, {640, 128}, {1000, 128}};
    for (const auto& c : cases) {
        Arena arena(budgetFor(c.blocks, 64));
        ASSERT_TRUE(arena.setup(64));
        EXPECT_EQ(arena.cache.freeBlockCount(), c.blocks);
        EXPECT_EQ(arena.cache.scanLength(), c.scan) << c.blocks << " blocks";
    }
}

TEST(BlockCacheTest, KeyHashXorsSignExtendedLittleEndianWords) {
    EXPECT_EQ(CFileBlockCache::hashKey(""), 0u);
    EXPECT_EQ(CFileBlockCache::hashKey("A"), 0x41u);
    EXPECT_EQ(CFileBlockCache::hashKey("ABCD"), 0x44434241u);
    // The last word holds only E and F, and its missing bytes count as zero.
    EXPECT_EQ(CFileBlockCache::hashKey("ABCDEF"), 0x44434241u ^ 0x4645u);
    // A byte with its top bit set fills every higher bit of its word before the OR.
    EXPECT_EQ(CFileBlockCache::hashKey("\x80"), 0xFFFFFF80u);
    EXPECT_EQ(CFileBlockCache::hashKey("A\x80"), 0xFFFF8041u);
    // The literal is split because a hex escape would otherwise swallow the following A to D as
    // further digits.
    EXPECT_EQ(CFileBlockCache::hashKey("ABC\xFF"
                                       "ABCD"),
              0xFF434241u ^ 0x44434241u);
}

TEST(BlockCacheTest, ReadAcrossTwoWindowsIsServedWhole) {
    Arena arena(budgetFor(4, kWindow));
    ASSERT_TRUE(arena.setup(kWindow));
    const auto data = pattern(2 * kWindow, 3);
    std::vector<unsigned char> out(data.size());
    EXPECT_EQ(arena.cache.lookup("C:/a.bin", 0, out.data(), out.size()), 0u);
    arena.cache.store("C:/a.bin", 0, data.data(), data.size(), false);
    // Each window takes a block of its own, though the data came in one call.
    EXPECT_EQ(arena.cache.usedBlockCount(), 2);
    EXPECT_EQ(arena.cache.lookup("C:/a.bin", 0, out.data(), out.size()), out.size());
    EXPECT_EQ(out, data);
    // Any part, across the window boundary too; keys are exact.
    unsigned char part[100];
    // Takes 50 bytes from the end of the first block and 50 from the start of the second.
    EXPECT_EQ(arena.cache.lookup("C:/a.bin", kWindow - 50, part, 100), 100u);
    EXPECT_EQ(std::memcmp(part, data.data() + kWindow - 50, 100), 0);
    // Neither a different case nor a shorter key may match.
    EXPECT_EQ(arena.cache.lookup("C:/A.bin", 0, part, 100), 0u);
    EXPECT_EQ(arena.cache.lookup("C:/a.bi", 0, part, 100), 0u);
}

TEST(BlockCacheTest, RangeMissingItsLastByteAnswersZero) {
    Arena arena(budgetFor(4, kWindow));
    ASSERT_TRUE(arena.setup(kWindow));
    const auto data = pattern(1000, 5);
    // Holds 500..1498, so the first lookup below lacks just byte 1499 and the second starts one
    // byte too early. Both must give 0 rather than a partial count.
    arena.cache.store("k", 500, data.data(), 999, false);
    std::vector<unsigned char> out(1000);
    EXPECT_EQ(arena.cache.lookup("k", 500, out.data(), 1000), 0u);
    EXPECT_EQ(arena.cache.lookup("k", 499, out.data(), 10), 0u);
    EXPECT_EQ(arena.cache.lookup("k", 500, out.data(), 999), 999u);
    EXPECT_EQ(std::memcmp(out.data(), data.data(), 999), 0);
}

// Held bytes are 0..249 by the time of the last store, so only 250..399 is taken from it. Taking
// the whole read would bring back 'r' at 150..249.
TEST(BlockCacheTest, WrittenBytesReplaceAndSurviveLaterReads) {
    Arena arena(budgetFor(4, kWindow));
    ASSERT_TRUE(arena.setup(kWindow));
    const std::vector<unsigned char> disk(400, 'r');
    const std::vector<unsigned char> written(100, 'W');
    arena.cache.store("k", 0, disk.data(), 200, false);
    arena.cache.store("k", 150, written.data(), 100, true);  // replaces 150..199, extends to 250
    EXPECT_EQ(arena.cache.usedBlockCount(), 1);
    // A late read (from before the write) over the whole range keeps the written bytes.
    arena.cache.store("k", 0, disk.data(), 400, false);
    std::vector<unsigned char> out(400);
    ASSERT_EQ(arena.cache.lookup("k", 0, out.data(), 400), 400u);
    for (std::size_t i = 0; i < 400; ++i) {
        ASSERT_EQ(out[i], i >= 150 && i < 250 ? 'W' : 'r') << i;
    }
}

TEST(BlockCacheTest, FillingTheGapMergesRangesOfOneWindow) {
    Arena arena(budgetFor(4, kWindow));
    ASSERT_TRUE(arena.setup(kWindow));
    const auto data = pattern(kWindow, 9);
    arena.cache.store("k", 100, data.data() + 100, 100, false);
    arena.cache.store("k", 300, data.data() + 300, 100, false);
    // Same offsets as the gap in the other file, so a merge that ignored the key would be noticed.
    arena.cache.store("j", 200, data.data() + 200, 100, false);  // another file's window
    EXPECT_EQ(arena.cache.usedBlockCount(), 3);
    std::vector<unsigned char> out(300);
    EXPECT_EQ(arena.cache.lookup("k", 100, out.data(), 300), 0u);
    // Meets 100..199 and 300..399 exactly at their edges without overlapping either. All three
    // become 100..399 in one block, the spare record returns to the free list, and the block of
    // "j" stays apart.
    arena.cache.store("k", 200, data.data() + 200, 100, false);
    EXPECT_EQ(arena.cache.usedBlockCount(), 2);
    EXPECT_EQ(arena.cache.freeBlockCount(), 2);
    ASSERT_EQ(arena.cache.lookup("k", 100, out.data(), 300), 300u);
    EXPECT_EQ(std::memcmp(out.data(), data.data() + 100, 300), 0);
}

// The piece may reach into a block that is not the first one found; that block's written bytes
// must still win over read data, whichever order the used list is in.
TEST(BlockCacheTest, ReadDataBridgingTwoRangesKeepsWrittenBytesOfEither) {
    // The block stored last is at the head and is found first. When that is the read block, the
    // new piece is first copied over 200..249 and the merge must put the written bytes back; in
    // the other order those bytes are never overwritten.
    for (const bool writtenFirst : {false, true}) {
        Arena arena(budgetFor(4, kWindow));
        ASSERT_TRUE(arena.setup(kWindow));
        const std::vector<unsigned char> read(400, 'r');
        const std::vector<unsigned char> written(100, 'W');
        if (writtenFirst) {
            arena.cache.store("k", 200, written.data(), 100, true);
            arena.cache.store("k", 0, read.data(), 100, false);
        } else {
            arena.cache.store("k", 0, read.data(), 100, false);
            arena.cache.store("k", 200, written.data(), 100, true);
        }
        arena.cache.store("k", 50, read.data(), 200, false);  // touches both blocks
        EXPECT_EQ(arena.cache.usedBlockCount(), 1);
        std::vector<unsigned char> out(300);
        ASSERT_EQ(arena.cache.lookup("k", 0, out.data(), 300), 300u);
        for (std::size_t i = 0; i < 300; ++i) {
            ASSERT_EQ(out[i], i >= 200 ? 'W' : 'r') << i << " writtenFirst " << writtenFirst;
        }
    }
}

TEST(BlockCacheTest, WrittenDataBridgingTwoRangesWins) {
    Arena arena(budgetFor(4, kWindow));
    ASSERT_TRUE(arena.setup(kWindow));
    const std::vector<unsigned char> read(400, 'r');
    const std::vector<unsigned char> written(200, 'W');
    arena.cache.store("k", 200, read.data(), 100, false);
    arena.cache.store("k", 0, read.data(), 100, false);
    // Written data wins in both blocks: 50..99 is replaced in the first one, and the second
    // contributes only 250..299, the part beyond the piece.
    arena.cache.store("k", 50, written.data(), 200, true);
    EXPECT_EQ(arena.cache.usedBlockCount(), 1);
    std::vector<unsigned char> out(300);
    ASSERT_EQ(arena.cache.lookup("k", 0, out.data(), 300), 300u);
    for (std::size_t i = 0; i < 300; ++i) {
        ASSERT_EQ(out[i], i >= 50 && i < 250 ? 'W' : 'r') << i;
    }
}

TEST(BlockCacheTest, DropFreesTheBlocksOfAFileOrMount) {
    Arena arena(budgetFor(8, 64));
    ASSERT_TRUE(arena.setup(64));
    const auto data = pattern(64, 1);
    // Chosen around the prefix "C:/Data": two keys below it, one that only shares its letters, one
    // equal to it, and one on another root.
    const char* keys[] = {"C:/Data/x", "C:/Data/sub/y", "C:/DataX/y", "C:/Data", "D:/Data/x"};
    for (const char* key : keys) arena.cache.store(key, 0, data.data(), 64, false);
    unsigned char out[64];
    // A successful lookup also moves the block to the head, which is harmless here because the
    // eight blocks are never exhausted.
    auto held = [&](const char* key) { return arena.cache.lookup(key, 0, out, 64) == 64; };

    arena.cache.dropFile("C:/Data/x");
    EXPECT_FALSE(held("C:/Data/x"));
    EXPECT_TRUE(held("C:/Data/sub/y"));
    EXPECT_EQ(arena.cache.usedBlockCount(), 4);
    // Put back so that the prefix drop has two blocks to remove, leaving three of the five.
    arena.cache.store("C:/Data/x", 0, data.data(), 64, false);

    arena.cache.dropPrefix("C:/Data");
    EXPECT_FALSE(held("C:/Data/x"));
    EXPECT_FALSE(held("C:/Data/sub/y"));
    EXPECT_TRUE(held("C:/DataX/y"));
    EXPECT_TRUE(held("C:/Data"));
    EXPECT_TRUE(held("D:/Data/x"));
    EXPECT_EQ(arena.cache.usedBlockCount(), 3);
    EXPECT_EQ(arena.cache.freeBlockCount(), 5);

    arena.cache.clear();
    EXPECT_EQ(arena.cache.usedBlockCount(), 0);
    EXPECT_EQ(arena.cache.freeBlockCount(), 8);
    EXPECT_FALSE(held("D:/Data/x"));
}

TEST(BlockCacheTest, KeysTooLongForARecordAreNotCached) {
    Arena arena(budgetFor(2, 64));
    ASSERT_TRUE(arena.setup(64));
    // The two keys differ only in their last character, far beyond the 1024 bytes of a record. Had
    // they been cut to fit, looking up b would return the bytes of a.
    const std::string a(1100, 'a');
    std::string b = a;
    b.back() = 'b';
    const auto data = pattern(64, 2);
    arena.cache.store(a.c_str(), 0, data.data(), 64, false);
    unsigned char out[64];
    EXPECT_EQ(arena.cache.lookup(b.c_str(), 0, out, 64), 0u);
    EXPECT_EQ(arena.cache.lookup(a.c_str(), 0, out, 64), 0u);
    EXPECT_EQ(arena.cache.usedBlockCount(), 0);
}

// Ten 64-byte blocks (scan length 2), windows 0..9 of one file stored in order (9 at the head).
class EvictionCache {
public:
    // Uses EXPECT because the fatal ASSERT macros return from the function and cannot be used in a
    // constructor. Afterwards window 0 is at the tail and each block has a use count of 1.
    EvictionCache() {
        EXPECT_TRUE(m_arena.setup(64));
        EXPECT_EQ(m_arena.cache.scanLength(), 2);
        for (int w = 0; w < 10; ++w) store(w);
    }
    void store(int w) { m_arena.cache.store("f", w * 64u, m_block, 64, false); }
    bool touch(int w) { return m_arena.cache.lookup("f", w * 64u, m_block, 64) == 64; }
    // Probing is itself a use: it reorders the list and raises counts, so call it only once the
    // evictions under test are done.
    std::vector<int> held(int upTo) {
        std::vector<int> windows;
        for (int w = 0; w < upTo; ++w) {
            if (touch(w)) windows.push_back(w);
        }
        return windows;
    }

private:
    Arena m_arena{budgetFor(10, 64)};
    unsigned char m_block[64] = {};
};

TEST(BlockCacheEvictionTest, EqualCountsEvictTheLeastRecentlyUsed) {
    EvictionCache cache;
    ASSERT_TRUE(cache.touch(0));  // window 0 leaves the tail
    cache.store(10);              // visits 1 and 2 (both now 0): 1 is nearer the tail
    cache.store(11);              // visits 2 (-1) and 3 (0)
    // Windows 1 and 2 are gone, while window 0 survives through its single extra use.
    EXPECT_EQ(cache.held(12), (std::vector<int>{0, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// Window 0 is used six times, then falls to the tail behind windows used twice. Each eviction
// decays it by one and takes its neighbour (count 1 after decay) until the two tie at the fifth.
TEST(BlockCacheEvictionTest, UseCountsProtectBlocksUntilTheyDecay) {
    for (const int evictions : {4, 5}) {
        EvictionCache cache;
        // Brings window 0 to a count of 6; the next loop gives the others 2 each and leaves 0 at
        // the tail again.
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(cache.touch(0));
        for (int w = 1; w < 10; ++w) ASSERT_TRUE(cache.touch(w));
        for (int i = 0; i < evictions; ++i) cache.store(10 + i);
        std::vector<int> expected;
        // The count of window 0 runs 5, 4, 3, 2 while windows 1 to 4 are evicted at 1. On the
        // fifth eviction it reaches 1 together with window 5, and the tie goes to the block nearer
        // the tail, which is window 0.
        if (evictions == 4) expected.push_back(0);
        for (int w = 5; w < 10 + evictions; ++w) expected.push_back(w);
        EXPECT_EQ(cache.held(10 + evictions), expected) << evictions << " evictions";
    }
}

// Random reads and writes over a few files against the plain bytes: a lookup that answers must
// answer the whole length with the file's current bytes.
TEST(BlockCacheTest, RandomWorkloadNeverServesWrongBytes) {
    constexpr std::size_t kBlock = 256;
    constexpr std::size_t kFileSize = 10 * kBlock;
    // Three files of ten windows make 30 windows for 24 blocks, so the run has to evict.
    Arena arena(budgetFor(24, kBlock));
    ASSERT_TRUE(arena.setup(kBlock));
    const int total = arena.cache.freeBlockCount();
    // A fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(20240611);
    std::map<std::string, std::vector<unsigned char>> files;
    const std::string keys[] = {"A:/one", "A:/two", "B:/one"};
    for (const auto& key : keys) files[key] = pattern(kFileSize, static_cast<unsigned>(key.size()));

    int served = 0;
    int mostUsed = 0;
    std::vector<unsigned char> buffer(3 * kBlock);
    for (int step = 0; step < 20000; ++step) {
        const std::string& key = keys[random() % 3];
        std::vector<unsigned char>& file = files[key];
        const std::size_t length = 1 + random() % (2 * kBlock);
        // The range ends before the end of the file, and with up to 512 bytes it can span three
        // windows.
        const std::size_t offset = random() % (kFileSize - length);
        const unsigned action = random() % 20;
        // Of 20 equally likely actions, 12 look up, 7 write and 1 drops a file.
        if (action < 12) {
            const std::size_t got = arena.cache.lookup(key.c_str(), offset, buffer.data(), length);
            if (got != 0) {
                ASSERT_EQ(got, length) << "step " << step;
                ASSERT_EQ(std::memcmp(buffer.data(), file.data() + offset, length), 0)
                    << "step " << step;
                ++served;
            } else {
                // A miss is filled as read data, the way a caller would after reading the file.
                arena.cache.store(key.c_str(), offset, file.data() + offset, length, false);
            }
        } else if (action < 19) {
            // The reference copy changes first and the cache is given the same bytes, so both
            // agree before the next lookup.
            for (std::size_t i = 0; i < length; ++i)
                file[offset + i] = static_cast<unsigned char>(random());
            arena.cache.store(key.c_str(), offset, file.data() + offset, length, true);
        } else {
            arena.cache.dropFile(key.c_str());
        }
        // Each block must be on exactly one list; a block lost or linked twice by a merge, drop or
        // eviction would change this sum.
        ASSERT_EQ(arena.cache.usedBlockCount() + arena.cache.freeBlockCount(), total);
        mostUsed = std::max(mostUsed, arena.cache.usedBlockCount());
    }
    // Guards against an empty pass, since a cache that always missed would never reach the byte
    // comparison.
    EXPECT_GT(served, 2000);
    EXPECT_EQ(mostUsed, total);  // evictions happened
}

}  // namespace
}  // namespace mgfx
