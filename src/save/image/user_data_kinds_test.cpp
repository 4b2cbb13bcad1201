// The kind lists and whole images: block order and padding of written images, reading in any
// order past unknown blocks, the header gate and kinds that fail or leave blocks open.
#include "save/image/user_data_kinds.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "testing/engine_heaps.h"

namespace {

// Tests write lists of save kinds into a ByteBuffer image and check the result both byte by byte
// and through the readers. kindsTestWalk parses the block chain on its own, so the layout is
// checked without relying on the reading code. KindsTestCounter is a small kind whose switches
// make its read fail or leave a block open. The fixture supplies the engine heaps and one image
// that the writing, rebuilding and reading steps of a test share, so a read sees whatever the last
// step left there.
const char* const kKindsTestUserKeys[] = {"PlayGo",
                                          "event",
                                          "knowledge",
                                          "money",
                                          "party",
                                          "fieldmap",
                                          "friend",
                                          "library",
                                          "item",
                                          "time",
                                          "fieldmap_effect",
                                          "event_check",
                                          "date",
                                          "global",
                                          "mix_lv",
                                          "explore_equip",
                                          "worldmap",
                                          "bonus",
                                          "system",
                                          "dlcbgm",
                                          "shop",
                                          "quest",
                                          "mix_recipe",
                                          "achievement",
                                          "grow",
                                          "RecipeIdea",
                                          "rumor",
                                          "dollmake",
                                          "event_management",
                                          "Info"};

struct KindsTestBlock {
    std::string key;
    // Counts the whole block: these 4 size bytes, the key with its terminator and the content. It
    // is therefore also the distance to the next block.
    std::uint32_t size;
};

// The top-level blocks from offset 32 up to the first size of 0; 'end' is where the walk ended.
std::vector<KindsTestBlock> kindsTestWalk(const ByteBuffer& image, std::uint32_t& end) {
    std::vector<KindsTestBlock> blocks;
    std::uint32_t at = 32;
    const std::uint8_t* data = image.getData();
    // An image filled to its last byte has no closing 0, so the length also ends the walk, before
    // a size could be read past the end.
    while (at + 4 <= image.getLength()) {
        std::uint32_t size = 0;
        // The size is little-endian: bytes 14, 0, 0, 0 give 14.
        for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
        if (size == 0) break;
        blocks.push_back({reinterpret_cast<const char*>(data + at + 4), size});
        at += size;
    }
    end = at;
    return blocks;
}

// A kind with content: a named array of two words; records its reads.
class KindsTestCounter : public UserDataBase {
public:
    const char* keyName() const override { return "counter"; }
    // sizeof values is 8, both words. read() passes the same name, size and 4, so the two calls
    // must change together.
    void write() override { writeNamedArray("words", values, sizeof values, 4); }
    bool read() override {
        ++reads;
        if (leaveOpen) {
            findBlock("words");  // and never left
            return true;
        }
        // The array is read before succeed is looked at, so a read made to fail has still filled
        // values.
        return readNamedArray("words", values, sizeof values, 4) && succeed;
    }
    std::uint32_t values[2] = {0, 0};
    int reads = 0;
    bool succeed = true;
    bool leaveOpen = false;
};

class UserDataKindsTest : public ::testing::Test {
protected:
    // Declared before image, so the heaps are set up first and torn down last.
    z64test::ScopedEngineHeaps heaps{4u << 20};
    ByteBuffer image;
};

TEST_F(UserDataKindsTest, TheListsHoldEveryKindInOrder) {
    const UserDataKindList user = createUserKindList();
    // Must be an ASSERT: the loop indexes the 30-entry key table, and user[4] and user[29] are
    // used below.
    ASSERT_EQ(user.size(), 30u);
    for (std::size_t i = 0; i < user.size(); ++i)
        EXPECT_STREQ(user[i]->keyName(), kKindsTestUserKeys[i]) << i;
    // A matching key does not prove the class, so two entries are also checked by type.
    EXPECT_NE(dynamic_cast<UserDataParty*>(user[4].get()), nullptr);
    EXPECT_NE(dynamic_cast<UserDataInfo*>(user[29].get()), nullptr);

    const UserDataKindList system = createSystemKindList();
    ASSERT_EQ(system.size(), 2u);
    EXPECT_STREQ(system[0]->keyName(), "system_data");
    EXPECT_STREQ(system[1]->keyName(), "option");
    EXPECT_NE(dynamic_cast<SystemDataOption*>(system[1].get()), nullptr);
    // A new kind is unbound.
    EXPECT_EQ(system[0]->buffer(), nullptr);
    EXPECT_EQ(system[0]->position(), 0u);
}

TEST_F(UserDataKindsTest, WrittenImagesHaveTheirSizeAndOneBlockPerKindThenZeros) {
    struct Case {
        UserDataKindList kinds;
        std::uint32_t size;
    };
    Case cases[] = {{createUserKindList(), kUserImageSize},
                    {createSystemKindList(), kSystemImageSize}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(writeSaveImage(c.kinds, image, c.size));
        // The second case writes into the buffer the first one used, so the length must be exactly
        // the new size.
        ASSERT_EQ(image.getLength(), c.size);
        const std::uint8_t header[4] = {0x01, 0x33, 0x79, 0xC9};
        EXPECT_EQ(std::memcmp(image.getData(), header, 4), 0);
        for (std::uint32_t i = 4; i < 32; ++i) ASSERT_EQ(image.getData()[i], 0) << i;

        std::uint32_t end = 0;
        const std::vector<KindsTestBlock> blocks = kindsTestWalk(image, end);
        // Stops here on a mismatch, because the loop below uses the same index for blocks and
        // kinds.
        ASSERT_EQ(blocks.size(), c.kinds.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].key, c.kinds[i]->keyName());
            // Size field, key and terminator are the least a block takes: "Info" needs 4 + 4 + 1 =
            // 9 bytes, so its size must be above 9.
            EXPECT_GT(blocks[i].size, 4 + blocks[i].key.size() + 1);  // every kind has content
        }
        for (std::uint32_t i = end; i < c.size; ++i) ASSERT_EQ(image.getData()[i], 0) << i;
        EXPECT_EQ(readSaveImage(c.kinds, image), 0);
    }
    // The user keys in the table's order.
    std::uint32_t end = 0;
    UserDataKindList user = createUserKindList();
    ASSERT_TRUE(writeSaveImage(user, image, kUserImageSize));
    const std::vector<KindsTestBlock> blocks = kindsTestWalk(image, end);
    ASSERT_EQ(blocks.size(), 30u);
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(blocks[i].key, kKindsTestUserKeys[i]);
}

TEST_F(UserDataKindsTest, BlocksInAnotherOrderAndUnknownBlocksStillRead) {
    // Written as: counter, then the user kinds; read back reversed, with a stranger in between.
    UserDataKindList written = createUserKindList();
    auto counter = makeUserDataKind<KindsTestCounter>();
    static_cast<KindsTestCounter&>(*counter).values[0] = 0x11223344;
    static_cast<KindsTestCounter&>(*counter).values[1] = 5;
    // Index 3 puts the counter between "knowledge" and "money". Its values are set beforehand,
    // while the test still holds it.
    written.insert(written.begin() + 3, std::move(counter));
    ASSERT_TRUE(writeSaveImage(written, image, kUserImageSize));

    // Rebuild the image from its blocks in reverse order with an unknown block after the first.
    std::uint32_t end = 0;
    std::vector<KindsTestBlock> blocks = kindsTestWalk(image, end);
    ASSERT_EQ(blocks.size(), 31u);
    // The 32 header bytes are kept as written, so only the block order differs from an accepted
    // image.
    std::vector<std::uint8_t> rebuilt(image.getData(), image.getData() + 32);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;  // offset, size
    // spans.size() is the index of the block being added, and the step then uses the size just
    // stored. A first block of 40 bytes gives (32, 40), and the next starts at 72.
    for (std::uint32_t at = 32; at < end; at += spans.back().second)
        spans.emplace_back(at, blocks[spans.size()].size);
    // The 14 bytes are 4 of size, 3 for "zz" with its terminator and 7 of content. The first byte
    // must match that total, or a reader stepping over the block lands in the wrong place.
    const std::vector<std::uint8_t> stranger = {14, 0, 0, 0, 'z', 'z', 0, 0, 0, 0, 4, 9, 9, 9};
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        rebuilt.insert(rebuilt.end(), image.getData() + it->first,
                       image.getData() + it->first + it->second);
        if (it == spans.rbegin()) rebuilt.insert(rebuilt.end(), stranger.begin(), stranger.end());
    }
    // The blocks were copied out of image, so rebuilt must be complete before this empties it.
    image.setLength(0, 0);
    // No zero padding follows here: the last block, "PlayGo", ends exactly at the end of the
    // image.
    ASSERT_TRUE(image.setLength(static_cast<std::uint32_t>(rebuilt.size()), 0));
    std::memcpy(image.getData(), rebuilt.data(), rebuilt.size());

    UserDataKindList readers = createUserKindList();
    for (const UserDataKindPtr& kind : readers)
        EXPECT_EQ(readKindBlock(*kind, image), KindReadResult::read) << kind->keyName();
    // A fresh object starts with both values 0, so what it holds afterwards came from the image.
    KindsTestCounter reader;
    EXPECT_EQ(readKindBlock(reader, image), KindReadResult::read);
    EXPECT_EQ(reader.values[0], 0x11223344u);
    EXPECT_EQ(reader.values[1], 5u);
    EXPECT_TRUE(reader.openBlocks().empty());
}

TEST_F(UserDataKindsTest, ReadingPassesOverFailuresAndStopsAtARejectedHeader) {
    UserDataKindList kinds;
    kinds.push_back(makeUserDataKind<KindsTestCounter>());
    kinds.push_back(makeUserDataKind<UserDataMoney>());
    // The list keeps ownership; the reference lets the test change the kind between reads.
    auto& counter = static_cast<KindsTestCounter&>(*kinds[0]);
    counter.values[0] = 42;
    ASSERT_TRUE(writeSaveImage(kinds, image, kSystemImageSize));

    // A failed read is reported and the block is still left; absent blocks are not read.
    counter.values[0] = 0;
    counter.succeed = false;
    EXPECT_EQ(readKindBlock(counter, image), KindReadResult::failed);
    // 42 can only come from the image, since the value was set to 0 after writing.
    EXPECT_EQ(counter.values[0], 42u);
    EXPECT_TRUE(counter.openBlocks().empty());
    // This kind was not in the written list, so the image has no block for it.
    UserDataGrow grow;
    EXPECT_EQ(readKindBlock(grow, image), KindReadResult::absent);

    // A kind that leaves a sub-block open: its own block is still the one closed.
    counter.leaveOpen = true;
    // succeed is still false, but read() returns true on the leaveOpen path before it looks at
    // succeed, hence the result read.
    EXPECT_EQ(readKindBlock(counter, image), KindReadResult::read);
    EXPECT_TRUE(counter.openBlocks().empty());
    counter.leaveOpen = false;
    // Both switches are back at their defaults, so the whole-image read below takes the counter's
    // normal path.
    counter.succeed = true;

    // The whole image: failures passed over; a rejected or empty header reads nothing.
    counter.reads = 0;
    EXPECT_EQ(readSaveImage(kinds, image), 0);
    EXPECT_EQ(counter.reads, 1);
    // Changes the first header byte from 0x01 to 0, which is enough for the image to be rejected.
    image.getData()[0] = 0;
    EXPECT_EQ(readSaveImage(kinds, image), -3);
    image.setLength(0, 0);
    EXPECT_EQ(readSaveImage(kinds, image), 100);
    // Still the one read from the accepted image: neither the rejected nor the empty image reached
    // the kind.
    EXPECT_EQ(counter.reads, 1);
}

TEST_F(UserDataKindsTest, AnImageThatCannotHoldItsBlocksIsReportedIncomplete) {
    class KindsTestBulky : public UserDataBase {
    public:
        const char* keyName() const override { return "bulky"; }
        void write() override {
            // The content alone is as large as the whole image, so with the 32-byte header and the
            // block's own size and key it cannot fit.
            const std::vector<std::uint8_t> data(kSystemImageSize, 1);
            writeArray(data.data(), kSystemImageSize, 1);
        }
        bool read() override { return true; }
    };
    UserDataKindList kinds;
    kinds.push_back(makeUserDataKind<KindsTestBulky>());
    // Must come after the bulky kind, to show that a block written after the overflow can still be
    // found.
    kinds.push_back(makeUserDataKind<SystemDataOption>());
    EXPECT_FALSE(writeSaveImage(kinds, image, kSystemImageSize));
    // The image keeps its full length even when the write reports failure.
    EXPECT_EQ(image.getLength(), kSystemImageSize);
    // What was written is still well framed: the small kind after the bulky one fits and reads.
    EXPECT_EQ(readKindBlock(*kinds[1], image), KindReadResult::read);
}

}  // namespace
