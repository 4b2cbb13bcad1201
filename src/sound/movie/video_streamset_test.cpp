// The video stream set: the three creators over writer-made headers, one block per set, and the
// headers it refuses.
#include "sound/movie/video_streamset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "testing/video_streamset_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using z64test::VideoStreamsetDesc;

// The tag under which the heap accounts for a set's block. The file-set test expects its used size
// to be above zero after one creation.
constexpr std::int32_t kStreamsetTag = 19;

// One heap and one stream serve each test: the stream feeds writer-made bytes to a creator and the
// heap supplies the set's block. A test must release each set it gets, since the heap has to be
// empty at teardown.
class VideoStreamsetTest : public ::testing::Test {
protected:
    void SetUp() override { heap.init(block.data(), block.size(), 4, 4, 16); }
    void TearDown() override { EXPECT_EQ(heap.getBlockCount(), 0) << "a set was not freed"; }

    // A stream over the bytes, which must outlive the creation.
    mgfx::CByteArrayInputStream& streamOf(const Bytes& bytes) {
        // Hands the shared stream its bytes anew, so the next creator reads from the first header
        // byte again. The refusal test relies on this when it runs three creators over one file.
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return stream;
    }

    // The valid starting point that the tests then alter. With a 24-byte header it comes to 24 + 2
    // * 8 + 9 = 49 bytes. The four entry words all differ, so a swapped word or index shows.
    static VideoStreamsetDesc twoEntries() {
        VideoStreamsetDesc set;
        set.entries = {{4096, 7}, {8192, 9}};
        set.data = {'Z', '6', '4', 'M', 1, 2, 3, 4, 5};
        return set;
    }

    // Declared before the heap, so it is destroyed after it: the heap's memory outlives the heap.
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(1u << 20);
    mgfx::CMemoryAllocator heap;
    mgfx::CByteArrayInputStream stream;
};

TEST_F(VideoStreamsetTest, AFileSetHoldsItsNameAsUtf16InOneBlock) {
    VideoStreamsetDesc desc = twoEntries();
    // The name is the only data of a file set, so the stream may end right after the entries.
    desc.data.clear();
    const Bytes file = z64test::videoStreamsetFile(desc);
    // "Z:\m\" + two katakana in the ANSI code page (932) + ".wmv".
    const char path[] = "Z:\\m\\\x83\x80\x81\x5B.wmv";
    mgfx::CVideoStreamset* set = mgfx::createVideoStreamsetForFile(&streamOf(file), path, &heap);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getRefCount(), 1);
    EXPECT_EQ(heap.getBlockCount(), 1);
    EXPECT_GT(heap.getTagUsedSize(kStreamsetTag), 0u);
    EXPECT_FALSE(set->isInMemory());
    // The size comes from the byte length of the path, not from the converted text. The path has 5
    // + 4 + 4 = 13 bytes, which gives 28, while the name takes 11 UTF-16 units and a terminator,
    // 24 bytes. The two-byte characters leave the rest spare.
    EXPECT_EQ(set->getDataSize(), 2 * std::strlen(path) + 2);
    ASSERT_NE(set->getFileName(), nullptr);
    EXPECT_EQ(std::u16string(set->getFileName()), u"Z:\\m\\\u30E0\u30FC.wmv");
    EXPECT_EQ(static_cast<const void*>(set->getFileName()), set->getData());

    ASSERT_EQ(set->getEntryCount(), 2u);
    std::uint32_t base = 0, second = 0;
    EXPECT_TRUE(set->getEntry(1, &base, &second));
    EXPECT_EQ(base, 8192u);
    EXPECT_EQ(second, 9u);
    // Two entries make 1 the last valid index, so the count itself is refused.
    EXPECT_FALSE(set->getEntry(2, &base, &second));
    EXPECT_EQ(set->release(), 0);
}

TEST_F(VideoStreamsetTest, AnInMemorySetReadsTheDataAfterTheEntries) {
    // A header wider than 24 bytes: the entries start at its size.
    VideoStreamsetDesc desc = twoEntries();
    // Entries now start at byte 36 and data at 36 + 16 = 52. A reader that assumed 24 would take
    // the extra 12 header bytes for an entry.
    desc.headerSize = 36;
    const Bytes file = z64test::videoStreamsetFile(desc);
    mgfx::CVideoStreamset* set = mgfx::createVideoStreamsetInMemory(&streamOf(file), &heap);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(heap.getBlockCount(), 1);
    EXPECT_TRUE(set->isInMemory());
    EXPECT_EQ(set->getFileName(), nullptr);
    ASSERT_EQ(set->getDataSize(), desc.data.size());
    EXPECT_EQ(std::memcmp(set->getData(), desc.data.data(), desc.data.size()), 0);
    std::uint32_t base = 0, second = 0;
    EXPECT_TRUE(set->getEntry(0, &base, &second));
    EXPECT_EQ(base, 4096u);
    EXPECT_EQ(second, 7u);
    EXPECT_EQ(set->release(), 0);
}

TEST_F(VideoStreamsetTest, ASetOverCallerDataKeepsTheCallersPointer) {
    VideoStreamsetDesc desc = twoEntries();
    desc.data.clear();
    // The header declares 1040 bytes but the stream holds only 40. Creation still succeeds, so
    // this creator must not try to read the data from the stream.
    desc.totalSize = 24 + 16 + 1000;  // data the caller holds
    const Bytes file = z64test::videoStreamsetFile(desc);
    const std::uint8_t callerData[8] = {};
    mgfx::CVideoStreamset* set = mgfx::createVideoStreamsetOver(&streamOf(file), callerData, &heap);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isInMemory());
    // The pointer is kept and not copied, so the caller's bytes must outlive the set.
    EXPECT_EQ(set->getData(), callerData);
    EXPECT_EQ(set->getDataSize(), 0u);
    EXPECT_EQ(set->getEntryCount(), 2u);
    EXPECT_EQ(set->release(), 0);
}

// Every creator refuses these headers and keeps nothing allocated.
TEST_F(VideoStreamsetTest, RefusedHeadersGiveNoSet) {
    struct Case {
        const char* name;
        std::function<void(VideoStreamsetDesc&)> change;
        std::size_t cut = 0;  // bytes cut from the end of the file
    };
    // Each case departs from the valid set in one respect. The cuts leave 23 of 24 header bytes,
    // and 37 of the 40 that header and entries need. Five entries would need 24 + 40 = 64 bytes.
    // The largest count guards the arithmetic: in 32 bits, 0xFFFFFFFF * 8 + 24 wraps to 16, which
    // would seem to fit. A total of 32 covers the header but only one of the two entries.
    const std::vector<Case> cases = {
        {"tag", [](VideoStreamsetDesc& d) { d.tag = "SV9W"; }},
        {"version", [](VideoStreamsetDesc& d) { d.version = "0001"; }},
        {"short fixed header", [](VideoStreamsetDesc& d) { d.entries.clear(), d.data.clear(); }, 1},
        {"short entries", [](VideoStreamsetDesc& d) { d.data.clear(); }, 3},
        {"header size below 24", [](VideoStreamsetDesc& d) { d.headerSize = 20; }},
        {"entries past the total size", [](VideoStreamsetDesc& d) { d.count = 5; }},
        {"count past any size", [](VideoStreamsetDesc& d) { d.count = 0xFFFFFFFFu; }},
        {"total size below the header size", [](VideoStreamsetDesc& d) { d.totalSize = 20; }},
        {"total size between header and entries",
         [](VideoStreamsetDesc& d) { d.totalSize = 24 + 8; }},
    };
    const std::uint8_t callerData[4] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoStreamsetDesc desc = twoEntries();
        c.change(desc);
        Bytes file = z64test::videoStreamsetFile(desc);
        file.resize(file.size() - c.cut);
        EXPECT_EQ(mgfx::createVideoStreamsetForFile(&streamOf(file), "a.wmv", &heap), nullptr);
        EXPECT_EQ(mgfx::createVideoStreamsetOver(&streamOf(file), callerData, &heap), nullptr);
        EXPECT_EQ(mgfx::createVideoStreamsetInMemory(&streamOf(file), &heap), nullptr);
        // Checked inside the loop, so a leaked block is reported under the name of the case that
        // caused it.
        EXPECT_EQ(heap.getBlockCount(), 0);
    }
}

TEST_F(VideoStreamsetTest, AnInMemorySetWithShortDataIsReleased) {
    VideoStreamsetDesc desc = twoEntries();
    Bytes file = z64test::videoStreamsetFile(desc);
    // Eight of the nine data bytes remain while header and entries are whole, so only the creator
    // that reads the data can fail.
    file.pop_back();
    EXPECT_EQ(mgfx::createVideoStreamsetInMemory(&streamOf(file), &heap), nullptr);
    EXPECT_EQ(heap.getBlockCount(), 0);
    // The header and entries alone are enough for the other two.
    const std::uint8_t callerData[4] = {};
    mgfx::CVideoStreamset* over =
        mgfx::createVideoStreamsetOver(&streamOf(file), callerData, &heap);
    ASSERT_NE(over, nullptr);
    over->release();
}

}  // namespace
