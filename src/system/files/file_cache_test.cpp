// The open-file cache: keys, failed opens, bounded reads, ids and concurrent callers.
#include "system/files/file_cache.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "system/files/engine_files.h"
#include "system/files/files_test_support.h"

namespace vantor::files_test {
namespace {

using FileCache = EngineFilesTest;

// The length comes from size(), so zero bytes inside the data count in the comparison and no
// terminator is needed.
std::string contents(const VNFileObject& object) {
    return std::string(reinterpret_cast<const char*>(object.data()), object.size());
}

TEST_F(FileCache, SameNameInTwoFoldersIsTwoFilesAndAPathWithoutAliasIsUnderRoot) {
    writeHost("a/same.bin", bytesOf("first"));
    writeHost("b/same.bin", bytesOf("second file"));

    VNFileObject* a = openFile("ROOT:a/same.bin");
    VNFileObject* b = openFile("ROOT:b\\same.bin");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(contents(*a), "first");
    EXPECT_EQ(contents(*b), "second file");
    EXPECT_EQ(a->fileName(), "same.bin");
    EXPECT_EQ(b->fileName(), "same.bin");
    EXPECT_EQ(a->state(), 1);
    EXPECT_EQ(a->bytesRead(), a->size());

    VNFileObject* again = openFile("a/same.bin");  // no alias: taken under "ROOT:"
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->references(), 2);
    EXPECT_EQ(a->path(), "ROOT:a/same.bin");
    // A lookup takes no reference: b was opened once, so its single release at the end of the test
    // answers 0 despite this call.
    EXPECT_EQ(findFileObject("ROOT:b\\same.bin"), b);
    EXPECT_EQ(findFileObject("ROOT:c/same.bin"), nullptr);

    updateFiles();
    EXPECT_EQ(a->state(), 1);
    // release answers the references left. Two opens gave a two of them, so the count runs 1, 0,
    // and at 0 the cache forgets the file while b stays held.
    EXPECT_EQ(a->release(), 1);
    EXPECT_EQ(a->release(), 0);
    EXPECT_EQ(findFileObject("ROOT:a/same.bin"), nullptr);
    EXPECT_EQ(b->release(), 0);
}

// Counts platform reads; when armed, holds the next one until the test releases it.
struct CacheReadLatch {
    std::mutex mutex;
    std::condition_variable changed;
    int reads = 0;
    bool armed = false;
    bool holding = false;
    bool released = false;

    // The hook is a plain function without a context argument, so it finds the latch here. One
    // latch can be in use at a time.
    static inline CacheReadLatch* current = nullptr;
    static win32::DWORD hook(bool write, win32::HANDLE, win32::DWORD, win32::DWORD*) {
        // Writes pass uncounted, so the host files a test writes do not change the read count.
        if (write || current == nullptr) return 0;
        CacheReadLatch& latch = *current;
        std::unique_lock<std::mutex> hold(latch.mutex);
        ++latch.reads;
        if (latch.armed) {
            // Disarmed before waiting, so exactly one read is held; reads that come meanwhile are
            // counted and pass.
            latch.armed = false;
            latch.holding = true;
            latch.changed.notify_all();
            // The wait gives up the mutex, so other reads, readCount and release can go on while
            // this read is held. With released already set it returns at once.
            latch.changed.wait(hold, [&] { return latch.released; });
        }
        return 0;
    }
    void release() {
        std::lock_guard<std::mutex> hold(mutex);
        released = true;
        changed.notify_all();
    }
    int readCount() {
        std::lock_guard<std::mutex> hold(mutex);
        return reads;
    }
};

// Installs the latch for one test and never leaves a read held or the hook behind.
class CacheLatchScope {
public:
    explicit CacheLatchScope(CacheReadLatch& latch) : m_latch(latch) {
        CacheReadLatch::current = &latch;
        win32::setFileFaultHook(&CacheReadLatch::hook);
    }
    // The order matters. A held read must be let go before its thread can be joined, and the
    // threads must end before the hook and current are taken away, since a thread inside the hook
    // still uses the latch. This also runs when an ASSERT leaves the test early.
    ~CacheLatchScope() {
        m_latch.release();
        for (std::thread& t : threads) {
            // A test may have joined its threads itself; joining one twice would throw.
            if (t.joinable()) t.join();
        }
        win32::setFileFaultHook(nullptr);
        CacheReadLatch::current = nullptr;
    }
    std::vector<std::thread> threads;

private:
    CacheReadLatch& m_latch;
};

TEST_F(FileCache, EverySpellingOfOneFileIsOneObjectReadOnce) {
    writeHost("Data/Win32/Dir/File.bin", bytesOf("one file"));
    CacheReadLatch latch;
    CacheLatchScope scope(latch);
    VNFileObject* first = openFile("ROOT:Data/Win32/Dir/File.bin");
    ASSERT_NE(first, nullptr);
    // The spellings vary letter case, separators, a left-out alias, another alias for the same
    // folder, and "." and ".." steps through a folder "sub" that the test never creates.
    for (const char* spelling : {"root:data\\win32\\dir\\FILE.BIN", "Data/Win32/DIR/file.bin",
                                 "RES:Dir/File.bin", "res:dir\\sub\\..\\.\\file.bin"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(findFileObject(spelling), first);
        EXPECT_EQ(openFile(spelling), first);
    }
    // One reference from the first open and one from each of the four spellings; the lookups
    // between them add none.
    EXPECT_EQ(first->references(), 5);
    EXPECT_EQ(latch.readCount(), 1);  // one open, one read
    EXPECT_EQ(contents(*first), "one file");
    EXPECT_EQ(first->path(), "ROOT:Data/Win32/Dir/File.bin");  // the first spelling is opened
    // One letter short of the real name: a key must match whole, not as a prefix.
    EXPECT_EQ(findFileObject("RES:Dir/File.bi"), nullptr);
    for (int i = 4; i >= 0; --i) EXPECT_EQ(first->release(), i);
    EXPECT_EQ(findFileObject("res:dir/file.bin"), nullptr);
}

// While one caller's read of a file is held, the frame update and another file's load go on; a
// second caller of the held file waits and then shares the object without reading again.
TEST_F(FileCache, AHeldReadStallsNeitherTheFrameNorOtherFiles) {
    writeHost("slow/big.bin", Bytes(20000, 's'));
    writeHost("other.bin", bytesOf("other"));
    // The slow file is on a drive of its own (a remote device), so that its held read keeps
    // only that device's worker.
    win32::setDrive('R', (folder / "slow").c_str(), win32::DRIVE_REMOTE);
    mountPathAlias("R:\\", "SLOW:");
    CacheReadLatch latch;
    // Declared outside the scope block because the threads write them by reference; the scope
    // joins the threads before these go away.
    VNFileObject* first = nullptr;
    VNFileObject* second = nullptr;
    {
        CacheLatchScope scope(latch);
        {
            std::lock_guard<std::mutex> hold(latch.mutex);
            latch.armed = true;
        }
        scope.threads.emplace_back([&] { first = openFile("SLOW:big.bin"); });
        {
            // Without this wait the checks below could run before the first thread reaches its
            // read, and would then show nothing about a held one.
            std::unique_lock<std::mutex> hold(latch.mutex);
            latch.changed.wait(hold, [&] { return latch.holding; });
        }

        updateFiles();  // the frame goes on
        VNFileObject* other = openFile("ROOT:other.bin");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(contents(*other), "other");
        EXPECT_EQ(other->release(), 0);
        EXPECT_EQ(findFileObject("SLOW:big.bin"), nullptr);  // not published yet

        scope.threads.emplace_back([&] { second = openFile("slow:BIG.BIN"); });
        while (fileLoadWaitersForTest() != 1) std::this_thread::yield();
        // Taken once the second caller is known to wait. The held read is already in this count,
        // because the hook counts before it holds.
        const int readsBefore = latch.readCount();
        latch.release();
        // Joined before the count is compared, so that it is final. An equal count also means the
        // first load needed no further platform read for its 20000 bytes.
        for (std::thread& t : scope.threads) t.join();
        EXPECT_EQ(latch.readCount(), readsBefore);  // the waiting caller read nothing
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->references(), 2);
    EXPECT_EQ(first->bytesRead(), 20000u);
    EXPECT_EQ(first->state(), 1);
    EXPECT_EQ(first->data()[19999], 's');
    EXPECT_EQ(fileLoadWaitersForTest(), 0);
    EXPECT_EQ(first->release(), 1);
    EXPECT_EQ(first->release(), 0);
    fs->unmount("SLOW:");
    win32::setDrive('R', nullptr, win32::DRIVE_UNKNOWN);
}

TEST_F(FileCache, AFailedOpenAnswersNullAndCachesNothing) {
    // The failed opens below must not use up an id: the file that opens at last gets exactly this
    // one.
    const std::uint32_t next = peekNextFileId();
    EXPECT_EQ(openFile("ROOT:missing.bin"), nullptr);
    EXPECT_EQ(openFile("NOALIAS:x.bin"), nullptr);
    EXPECT_EQ(findFileObject("ROOT:missing.bin"), nullptr);
    EXPECT_EQ(peekNextFileId(), next);

    // The file appears later: the next open reads it.
    writeHost("missing.bin", bytesOf("here"));
    VNFileObject* object = openFile("ROOT:missing.bin");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->references(), 1);
    EXPECT_EQ(contents(*object), "here");
    EXPECT_EQ(object->id(), next);
}

TEST_F(FileCache, ReadsStopAtTheLoadedSize) {
    // The explicit length 10 keeps the zero byte; built from the literal alone, the string would
    // end after "abc".
    writeHost("ten.bin", bytesOf(std::string("abc\0efghij", 10)));
    VNFileObject* object = openFile("ROOT:ten.bin");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->size(), 10u);

    std::string text;
    ASSERT_TRUE(object->readString(text, 5));
    EXPECT_EQ(text, "abc");  // cut at the zero byte, the cursor moves by the length
    EXPECT_EQ(object->cursor(), 5u);

    char out[8] = {'*', '*', '*', '*', '*', '*', '*', '*'};
    // The cursor is at 5 of 10, so 6 bytes are one too many. A refused call moves neither the
    // cursor nor the output, rather than handing out the 5 bytes left.
    EXPECT_FALSE(object->read(out, 6));
    EXPECT_FALSE(object->readString(text, 6));
    EXPECT_FALSE(object->skip(6));
    // In 32 bits 5 + 0xFFFFFFFF is 4, which would pass a plain check of the sum against the size.
    EXPECT_FALSE(object->skip(0xFFFFFFFFu));  // no wrap of cursor + length
    EXPECT_EQ(object->cursor(), 5u);
    EXPECT_EQ(out[0], '*');
    EXPECT_EQ(text, "abc");

    // Steps over 'f' to cursor 6, which leaves "ghij".
    ASSERT_TRUE(object->skip(1));
    ASSERT_TRUE(object->read(out, 4));  // exactly the rest
    EXPECT_EQ(std::string(out, 4), "ghij");
    EXPECT_FALSE(object->read(out, 1));
    // At the end a length of 0 still succeeds, while a single byte fails.
    EXPECT_TRUE(object->read(out, 0));
    EXPECT_EQ(object->cursor(), 10u);
}

TEST_F(FileCache, ReleaseToZeroForgetsTheFileAndTheNextOpenReadsItAgain) {
    writeHost("f.bin", Bytes(100000, 'o'));
    const std::size_t before = heaps->main().getUsedSize();
    VNFileObject* first = openFile("ROOT:f.bin");
    ASSERT_NE(first, nullptr);
    const std::uint32_t firstId = first->id();
    EXPECT_GE(heaps->main().getUsedSize(), before + 90000);  // the data is in the file heap
    EXPECT_EQ(first->release(), 0);
    // Exact equality: the last release gives back all that the open took from this heap, not just
    // the data.
    EXPECT_EQ(heaps->main().getUsedSize(), before);

    writeHost("f.bin", bytesOf("newer"));
    VNFileObject* second = openFile("ROOT:f.bin");
    ASSERT_NE(second, nullptr);
    // The id belongs to the loaded object, not to the path, so a file opened again after its last
    // release gets a new one.
    EXPECT_NE(second->id(), firstId);
    EXPECT_EQ(contents(*second), "newer");

    eraseFileObject(second);
    EXPECT_EQ(findFileObject("ROOT:f.bin"), nullptr);
    writeHost("g.bin", bytesOf("g"));
    ASSERT_NE(openFile("ROOT:g.bin"), nullptr);
    ASSERT_NE(openFile("ROOT:f.bin"), nullptr);
    // Both files still hold the reference from their open; clearing forgets them regardless of the
    // count.
    clearFileObjects();
    EXPECT_EQ(findFileObject("ROOT:g.bin"), nullptr);
    EXPECT_EQ(findFileObject("ROOT:f.bin"), nullptr);
}

TEST_F(FileCache, IdsCountFromOneAndWrapTo10001SkippingHeldIds) {
    // The value set is the one before the next id: 0 makes the next id 1, and 0xFFFFFFFD makes it
    // 0xFFFFFFFE.
    setNextFileIdForTest(0);
    EXPECT_EQ(peekNextFileId(), 1u);
    writeHost("a.bin", bytesOf("a"));
    writeHost("b.bin", bytesOf("b"));
    writeHost("c.bin", bytesOf("c"));
    writeHost("e.bin", bytesOf(""));  // an empty file is held with size 0

    VNFileObject* a = openFile("ROOT:a.bin");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->id(), 1u);

    setNextFileIdForTest(0xFFFFFFFDu);
    VNFileObject* b = openFile("ROOT:b.bin");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->id(), 0xFFFFFFFEu);
    // 0xFFFFFFFF is never given out: after 0xFFFFFFFE the count goes on at 10001. The objects here
    // stay unreleased so that their ids remain held.
    EXPECT_EQ(peekNextFileId(), 10001u);
    VNFileObject* c = openFile("ROOT:c.bin");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->id(), 10001u);

    setNextFileIdForTest(0xFFFFFFFEu);  // 10001 is held: the next free id follows
    VNFileObject* e = openFile("ROOT:e.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id(), 10002u);
    EXPECT_EQ(e->size(), 0u);
    EXPECT_EQ(e->state(), 1);
}

// Two loader threads open, read and release files (some shared) and resolve and remount
// aliases at the same time.
TEST_F(FileCache, TwoLoaderThreadsShareTheCacheAndTheAliasTable) {
    for (int i = 0; i < 4; ++i) {
        // Each file differs in size and letter, from 64 times 'a' to 67 times 'd', so a mixed-up
        // object shows in either check.
        writeHost("t/file" + std::to_string(i) + ".bin", bytesOf(std::string(64 + i, 'a' + i)));
    }
    const std::string dlc = resolvePathAlias("DLC:");
    // Atomic because both threads add to it; the expectation itself is made on the test's thread
    // after the joins.
    std::atomic<int> failures{0};
    auto loader = [&](int first) {
        for (int round = 0; round < 150; ++round) {
            // The threads start one file apart, so they meet on the same file whenever one falls a
            // round behind or runs ahead, and otherwise load different files.
            const int index = (first + round) % 4;
            const std::string path = "ROOT:t/file" + std::to_string(index) + ".bin";
            VNFileObject* object = openFile(path.c_str());
            if (object == nullptr || object->size() != 64u + index ||
                object->data()[object->size() - 1] != 'a' + index) {
                ++failures;
            }
            if (resolvePathAlias("ROOT:") != root || resolvePathAlias("DLC:") != dlc) ++failures;
            // The alias is mounted again on the directory it already has, so the right answer
            // never changes. A lookup on the other thread that catches it unmounted or half
            // changed counts as a failure.
            if (first == 0) remountPathAlias(dlc.c_str(), "DLC:");
            if (first == 1 && findAliasForDirectory(dlc.c_str()) != "DLC:") ++failures;
            // Released only after the bytes were checked, since the last release drops the object.
            // A file may therefore be dropped and read anew many times in the 150 rounds.
            if (object != nullptr) object->release();
        }
    };
    std::thread one(loader, 0);
    std::thread two(loader, 1);
    one.join();
    two.join();
    EXPECT_EQ(failures.load(), 0);
    // Every successful open was paired with a release, so a file still found here would mean a
    // lost count.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(findFileObject(("ROOT:t/file" + std::to_string(i) + ".bin").c_str()), nullptr);
    }
}

}  // namespace
}  // namespace vantor::files_test
