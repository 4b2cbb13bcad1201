// The open-file cache: keys, failed opens, bounded reads, ids and concurrent callers.
#include <string>
#include <thread>

#include "system/files/engine_files.h"
#include "system/files/files_test_support.h"

namespace vantor::files_test {
namespace {

using FileCache = EngineFilesTest;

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
    EXPECT_EQ(findFileObject("ROOT:b\\same.bin"), b);
    EXPECT_EQ(findFileObject("ROOT:c/same.bin"), nullptr);

    updateFiles();
    EXPECT_EQ(a->state(), 1);
    EXPECT_EQ(a->release(), 1);
    EXPECT_EQ(a->release(), 0);
    EXPECT_EQ(findFileObject("ROOT:a/same.bin"), nullptr);
    EXPECT_EQ(b->release(), 0);
}

TEST_F(FileCache, AFailedOpenAnswersNullAndCachesNothing) {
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
    writeHost("ten.bin", bytesOf(std::string("abc\0efghij", 10)));
    VNFileObject* object = openFile("ROOT:ten.bin");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->size(), 10u);

    std::string text;
    ASSERT_TRUE(object->readString(text, 5));
    EXPECT_EQ(text, "abc");  // cut at the zero byte, the cursor moves by the length
    EXPECT_EQ(object->cursor(), 5u);

    char out[8] = {'*', '*', '*', '*', '*', '*', '*', '*'};
    EXPECT_FALSE(object->read(out, 6));
    EXPECT_FALSE(object->readString(text, 6));
    EXPECT_FALSE(object->skip(6));
    EXPECT_FALSE(object->skip(0xFFFFFFFFu));  // no wrap of cursor + length
    EXPECT_EQ(object->cursor(), 5u);
    EXPECT_EQ(out[0], '*');
    EXPECT_EQ(text, "abc");

    ASSERT_TRUE(object->skip(1));
    ASSERT_TRUE(object->read(out, 4));  // exactly the rest
    EXPECT_EQ(std::string(out, 4), "ghij");
    EXPECT_FALSE(object->read(out, 1));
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
    EXPECT_EQ(heaps->main().getUsedSize(), before);

    writeHost("f.bin", bytesOf("newer"));
    VNFileObject* second = openFile("ROOT:f.bin");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->id(), firstId);
    EXPECT_EQ(contents(*second), "newer");

    eraseFileObject(second);
    EXPECT_EQ(findFileObject("ROOT:f.bin"), nullptr);
    writeHost("g.bin", bytesOf("g"));
    ASSERT_NE(openFile("ROOT:g.bin"), nullptr);
    ASSERT_NE(openFile("ROOT:f.bin"), nullptr);
    clearFileObjects();
    EXPECT_EQ(findFileObject("ROOT:g.bin"), nullptr);
    EXPECT_EQ(findFileObject("ROOT:f.bin"), nullptr);
}

TEST_F(FileCache, IdsCountFromOneAndWrapTo10001SkippingHeldIds) {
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
        writeHost("t/file" + std::to_string(i) + ".bin", bytesOf(std::string(64 + i, 'a' + i)));
    }
    const std::string dlc = resolvePathAlias("DLC:");
    std::atomic<int> failures{0};
    auto loader = [&](int first) {
        for (int round = 0; round < 150; ++round) {
            const int index = (first + round) % 4;
            const std::string path = "ROOT:t/file" + std::to_string(index) + ".bin";
            VNFileObject* object = openFile(path.c_str());
            if (object == nullptr || object->size() != 64u + index ||
                object->data()[object->size() - 1] != 'a' + index) {
                ++failures;
            }
            if (resolvePathAlias("ROOT:") != root || resolvePathAlias("DLC:") != dlc) ++failures;
            if (first == 0) remountPathAlias(dlc.c_str(), "DLC:");
            if (first == 1 && findAliasForDirectory(dlc.c_str()) != "DLC:") ++failures;
            if (object != nullptr) object->release();
        }
    };
    std::thread one(loader, 0);
    std::thread two(loader, 1);
    one.join();
    two.join();
    EXPECT_EQ(failures.load(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(findFileObject(("ROOT:t/file" + std::to_string(i) + ".bin").c_str()), nullptr);
    }
}

}  // namespace
}  // namespace vantor::files_test
