// The friendship, rumor and event-management kinds: round trips through an image, their exact
// layout, and hand-written blocks of older and damaged saves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "data/party/friendship.h"
#include "save/image/kinds_test_support.h"
#include "save/image/save_image.h"
#include "save/image/user_data_kinds.h"
#include "save/state/user_data_event_management.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_rumor.h"
#include "testing/engine_heaps.h"

namespace {

using LogicKindBytes = std::vector<std::uint8_t>;

// Builds one block by hand: a little-endian size word, the key with its terminator, then the
// items. The size counts itself and the key, so "version" with 6 bytes of items gives 4 + 8 + 6 =
// 18, stored as 12 00 00 00 in hex.
LogicKindBytes logicKindBlock(const char* key, const LogicKindBytes& items) {
    LogicKindBytes out;
    const auto size = static_cast<std::uint32_t>(4 + std::strlen(key) + 1 + items.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    for (const char* c = key; *c; ++c) out.push_back(static_cast<std::uint8_t>(*c));
    out.push_back(0);
    out.insert(out.end(), items.begin(), items.end());
    return out;
}

// The shift is a signed int so that the loop can end at -8. The value 2072 (0x818) comes out as 00
// 00 08 18.
void logicKindAppendBe32(LogicKindBytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A named array of 4-byte elements, each stored big-endian.
LogicKindBytes logicKindNamedWords(const char* key, const std::vector<std::uint32_t>& words) {
    // The array opens with its length in bytes, not elements: 14 words store 56.
    LogicKindBytes items;
    logicKindAppendBe32(items, static_cast<std::uint32_t>(words.size() * 4));
    for (const std::uint32_t w : words) logicKindAppendBe32(items, w);
    return logicKindBlock(key, items);
}

// The bytes go in unchanged, so a caller with wider elements must pass them already big-endian, as
// {0x00, 0x01} for a 16-bit 1.
LogicKindBytes logicKindNamedBytes(const char* key, const LogicKindBytes& bytes) {
    LogicKindBytes items;
    logicKindAppendBe32(items, static_cast<std::uint32_t>(bytes.size()));
    items.insert(items.end(), bytes.begin(), bytes.end());
    return logicKindBlock(key, items);
}

// Keeps the given order; wrapping the result in logicKindBlock nests the parts inside one outer
// block.
LogicKindBytes logicKindJoin(std::initializer_list<LogicKindBytes> parts) {
    LogicKindBytes out;
    for (const LogicKindBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Copies the representation rather than converting the value, so 35.0f becomes 0x420C0000 and can
// be stored as a word.
std::uint32_t logicKindFloatBits(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Gives each test clean global records and one image to work on. Round-trip tests fill a record,
// call writeImage, reset the record and read it back; tests of older or damaged data pass
// hand-built blocks to loadImage instead. firstBlockItems exposes the stored bytes, so the layout
// is checked separately from the reader.
class LogicKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The friendship table is shared between tests, so it is dropped before the rows are
        // filled.
        vantor::FriendshipData::destroy();
        for (std::int32_t f = 0; f < kFriends; ++f) {
            // The limit lies well above the largest total used here, 88.5.
            vantor::FriendshipData::instance().friendPointRow(f)->defaultLimit = 200;
        }
        resetFriends();
        resetRumors();
        resetEventManagement();
    }
    void TearDown() override {
        vantor::FriendshipData::destroy();
        resetFriends();
        resetRumors();
        resetEventManagement();
    }

    // An image holding the kind's block.
    void writeImage(UserDataBase& kind) {
        // A fatal assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(kinds_test::writeKindsImage(image, {&kind}));
    }
    // An image of the header and the given top-level blocks.
    void loadImage(const LogicKindBytes& blocks) {
        ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
        // Taken before the image grows, this is the offset just past the header, where the blocks
        // go.
        const std::uint32_t at = image.getLength();
        ASSERT_TRUE(image.setLength(at + static_cast<std::uint32_t>(blocks.size()), 0));
        // getData() is called after setLength, so the pointer refers to the grown buffer.
        std::memcpy(image.getData() + at, blocks.data(), blocks.size());
    }
    // The first top-level block's bytes after its key.
    LogicKindBytes firstBlockItems(const char* key) const {
        // Only the length of the key is used and its text is not compared, so the caller must name
        // the block that was really written. For "friend" the items start 11 bytes into the block,
        // and the size word, which counts itself, marks their end.
        const std::uint8_t* data = image.getData() + kSaveImageHeaderSize;
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(data[i]) << (8 * i);
        const std::size_t skip = 4 + std::strlen(key) + 1;
        return LogicKindBytes(data + skip, data + size);
    }

    // Declared before the image so that the heaps are set up first and outlive it.
    z64test::ScopedEngineHeaps heaps{4u << 20};
    ByteBuffer image;
};

// Uses the edges of the record: the first and last friend, and items 0 and 946, the first and last
// bits of a presented set.
TEST_F(LogicKindsTest, TheFriendRecordComesBackWithItsCacheRefreshed) {
    FriendRecord& record = userDataFriend();
    record.points[0][0] = 12.5f;
    record.points[0][3] = 60.0f;
    record.points[13][2] = 7.0f;
    setItemPresented(2, 0, true);
    setItemPresented(2, 946, true);
    setItemPresented(13, 500, true);
    setFriendLastDate(4, 41, TimeOfDay{17, 45});
    setFriendOldestDate(4, 38);
    setFriendGiftPresented(4, 1);
    setFriendCurrentDate(40);
    record.friendship[0] = 1.0f;  // stale
    UserDataFriend kind;
    writeImage(kind);
    // A copy is needed because record refers to the live data, which the reset below clears.
    const FriendRecord written = record;
    EXPECT_EQ(written.friendship[0], 72.5f);

    resetFriends();
    // Differs from the 40 set before writing, so a current date restored from the image would show
    // up below.
    setFriendCurrentDate(55);
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(std::memcmp(record.points, written.points, sizeof written.points), 0);
    EXPECT_EQ(
        std::memcmp(record.presentedItems, written.presentedItems, sizeof written.presentedItems),
        0);
    EXPECT_EQ(record.friendship[0], 72.5f);
    EXPECT_TRUE(isItemPresented(2, 946));
    EXPECT_TRUE(isItemPresented(13, 500));
    GameDate date;
    TimeOfDay time;
    getFriendLastDate(4, date, time);
    EXPECT_EQ(date.day, 41);
    EXPECT_EQ(date.weekday, 1);
    EXPECT_EQ(time.hour, 17);
    EXPECT_EQ(time.minute, 45);
    EXPECT_EQ(friendOldestDate(4).day, 38);
    EXPECT_EQ(isFriendGiftPresented(4), 1);
    EXPECT_EQ(friendCurrentDate().day, 55);  // not saved

    // The items in their order, bitPresented0..13 with 119 bytes each.
    const LogicKindBytes items = firstBlockItems("friend");
    // An empty array serves only to measure the overhead of the item, 4 + 17 + 4 = 25 bytes; the
    // 14 floats add the 56 bytes below.
    const LogicKindBytes head = logicKindNamedWords("fFriendshipPoint", {});
    ASSERT_GT(items.size(), 200u);
    EXPECT_EQ(std::memcmp(items.data() + 4, "fFriendshipPoint", 17), 0);
    // Skips the totals (81 bytes) and the sets of friends 0 and 1, 141 bytes each: size word,
    // 14-byte key, length word and 119 bits bytes. The result is 363. The fixed key length holds
    // only for one-digit friends.
    const std::size_t presented2 = (head.size() + 56) + 2 * (4 + 14 + 4 + 119);
    EXPECT_EQ(std::memcmp(items.data() + presented2 + 4, "bitPresented2", 14), 0);
    EXPECT_EQ(items[presented2 + 4 + 14 + 4], 0x01);        // item 0
    // Item 946 is byte 118, bit 2, as 118 * 8 + 2 = 946.
    EXPECT_EQ(items[presented2 + 4 + 14 + 4 + 118], 0x04);  // item 946
}

// Loads only totals and two presented sets, then checks the conversion of the totals and how full,
// short and absent sets treat what memory already held.
TEST_F(LogicKindsTest, AFriendBlockWithoutPointDataMovesEachTotalIntoKindThree) {
    std::vector<std::uint32_t> totals(kFriends, 0);
    totals[0] = logicKindFloatBits(35.0f);
    totals[9] = logicKindFloatBits(88.5f);
    LogicKindBytes presented(kFriendPresentBytes, 0);
    presented[0] = 0x02;
    presented[118] = 0xff;  // bits past item 946 are dropped
    LogicKindBytes shortSet = {0x10};
    setItemPresented(5, 700, true);  // cleared by its present, short set
    setItemPresented(6, 700, true);  // kept: no set for friend 6
    // Must be gone after loading, or friend 0 would total 44 instead of 35.
    userDataFriend().points[0][1] = 9.0f;

    loadImage(
        logicKindBlock("friend", logicKindJoin({logicKindNamedWords("fFriendshipPoint", totals),
                                                logicKindNamedBytes("bitPresented3", presented),
                                                logicKindNamedBytes("bitPresented5", shortSet)})));
    UserDataFriend kind;
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    const FriendRecord& record = userDataFriend();
    EXPECT_EQ(record.points[0][3], 35.0f);
    EXPECT_EQ(record.points[0][1], 0.0f);
    EXPECT_EQ(record.points[9][3], 88.5f);
    EXPECT_EQ(record.points[1][3], 0.0f);
    EXPECT_EQ(record.friendship[0], 0.0f);
    // Checked before getFriendshipPoint(9) below, because that call refreshes the cached total.
    EXPECT_EQ(record.friendship[9], 0.0f);
    EXPECT_EQ(getFriendshipPoint(9), 88.5f);
    EXPECT_TRUE(isItemPresented(3, 1));
    EXPECT_TRUE(isItemPresented(3, 946));
    EXPECT_EQ(record.presentedItems[3][118], 0x07);
    // The single stored byte 0x10 is bit 4, hence item 4.
    EXPECT_TRUE(isItemPresented(5, 4));
    EXPECT_FALSE(isItemPresented(5, 700));
    EXPECT_TRUE(isItemPresented(6, 700));
}

// Sets the first and last rumor, 0 and 493, and uses negative values to check that signs survive
// both the 32-bit and the 16-bit arrays.
TEST_F(LogicKindsTest, RumorsAreOneRunOfSlotsAndDelaysThenTheirStatuses) {
    RumorRecord& record = userDataRumor();
    record.slots[0] = ActiveRumorSlot{17, 40, 2, 0};
    record.slots[1] = ActiveRumorSlot{493, -1, 0, 5};
    record.delays[0] = 3;
    record.delays[493] = -1;
    record.status[17] = 2;
    record.status[493] = -7;
    UserDataRumor kind;
    writeImage(kind);
    const RumorRecord written = record;

    const LogicKindBytes items = firstBlockItems("rumor");
    // The run is 6 slots of 16 bytes plus 494 delays of 4, so 96 + 1976 = 2072. The status item
    // has a size word, a 23-byte key, a length word and 494 two-byte values.
    ASSERT_EQ(items.size(), 4u + 2072u + (4 + 23 + 4 + 988));
    EXPECT_EQ(items[0], 0x00);  // length 2072
    EXPECT_EQ(items[2], 0x08);
    EXPECT_EQ(items[3], 0x18);
    EXPECT_EQ(items[7], 17);          // slot 0's id, big-endian
    EXPECT_EQ(items[4 + 96 + 3], 3);  // the first delay
    EXPECT_EQ(std::memcmp(items.data() + 4 + 2072 + 4, "UserDataRumor::mStatus", 23), 0);

    resetRumors();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(std::memcmp(&record, &written, sizeof written), 0);
    // Rumor 493 was put in slot 1, so the lookup must find it there again.
    EXPECT_EQ(activeRumorSlotOf(493), 1);
    EXPECT_EQ(rumorStatus(493), -7);
}

// Covers the first and last state, 0 and 136, then a block that lacks the version and most of the
// states.
TEST_F(LogicKindsTest, EventManagementStatesWithTheirVersion) {
    setEventManagementState(0, 3);
    setEventManagementState(136, 2);
    UserDataEventManagement kind;
    writeImage(kind);
    const LogicKindBytes items = firstBlockItems("event_management");
    const LogicKindBytes version = logicKindNamedBytes("version", {0x00, 0x01});
    ASSERT_GE(items.size(), version.size());
    EXPECT_EQ(LogicKindBytes(items.data(), items.data() + version.size()), version);
    // The version item takes 18 bytes. The states add a size word, a 9-byte key, a length word and
    // 137 * 2 = 274 bytes, 309 in all.
    EXPECT_EQ(items.size(), version.size() + 4 + 9 + 4 + 274);

    resetEventManagement();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(eventManagementState(0), 3);
    EXPECT_EQ(eventManagementState(136), 2);

    // Without a version, and with too few states: the rest read 0.
    loadImage(logicKindBlock("event_management", logicKindNamedBytes("em_state", {0, 1, 0, 2})));
    // Set before the read so that the 0 expected below proves the short array cleared it; the four
    // stored bytes cover only states 0 and 1.
    setEventManagementState(100, 3);
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(eventManagementState(0), 1);
    EXPECT_EQ(eventManagementState(1), 2);
    EXPECT_EQ(eventManagementState(100), 0);
}

}  // namespace
