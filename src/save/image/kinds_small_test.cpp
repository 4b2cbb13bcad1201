// The doll-making, summary, play-go and recipe-idea kinds: round trips, the summary's date text
// and its texts ended within their fields, the play-go byte taken from event 21 at saving, the
// recipe-idea copy taken from synthesis before writing and given back after reading; and these
// groups through a whole user image and a new game.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "data/items/item_data.h"
#include "data/items/item_services_test_support.h"
#include "save/image/kinds_test_support.h"
#include "save/image/save_image.h"
#include "save/image/user_data_kinds.h"
#include "save/state/event_state.h"
#include "save/state/new_game_reset.h"
#include "save/state/play_go_flag.h"
#include "save/state/recipe_idea_copy.h"
#include "save/state/save_summary.h"
#include "save/state/user_data_dollmake.h"
#include "save/state/user_data_event_management.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_party.h"
#include "save/state/user_data_rumor.h"
#include "save/state/user_data_services_test_support.h"
#include "testing/engine_heaps.h"

namespace {

using SmallKindBytes = std::vector<std::uint8_t>;

// The kinds read and write global records, so state left by one test would leak into the next.
// resetAll therefore runs both before and after each test, and in both cases the scripted services
// are still installed.
class SmallKindsTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        resetDollmake();
        clearInfo();
        setPlayGoFlag(0);
        resetEventProgress();
        userDataRecipeIdea() = RecipeIdeaCopy{};
    }

    void writeImage(UserDataBase& kind) {
        ASSERT_TRUE(kinds_test::writeKindsImage(image, {&kind}));
    }
    // An image whose only block has the key and the items.
    void loadBlock(const char* key, const SmallKindBytes& items) {
        // beginSaveImage leaves just the header in the image, so the length taken further down as
        // the block's offset is also where firstBlockItems starts to read.
        ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
        SmallKindBytes block;
        // The size word counts itself, the key, the key's terminator and the items. An empty
        // "PlayGo" block is thus 4 + 6 + 1 = 11 bytes. The word is stored low byte first, unlike
        // the big-endian values inside the blocks.
        const auto size = static_cast<std::uint32_t>(4 + std::strlen(key) + 1 + items.size());
        for (int i = 0; i < 4; ++i) block.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        block.insert(block.end(), key, key + std::strlen(key) + 1);
        block.insert(block.end(), items.begin(), items.end());
        const std::uint32_t at = image.getLength();
        ASSERT_TRUE(image.setLength(at + static_cast<std::uint32_t>(block.size()), 0));
        std::memcpy(image.getData() + at, block.data(), block.size());
    }
    // Gives the bytes after the key of the block directly behind the header. The stored key is not
    // compared: only the length of the key passed in is used, so it must be the one the block was
    // written with.
    SmallKindBytes firstBlockItems(const char* key) const {
        const std::uint8_t* data = image.getData() + kSaveImageHeaderSize;
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(data[i]) << (8 * i);
        // The size counts from the block's own first byte, so data + size is the end of the items
        // and not four bytes past it.
        return SmallKindBytes(data + 4 + std::strlen(key) + 1, data + size);
    }

    // The declaration order matters: the image comes after the heaps and the scope after the
    // services it refers to, so destruction in reverse order ends each user before the thing it
    // uses.
    z64test::ScopedEngineHeaps heaps{4u << 20};
    ByteBuffer image;
    ScriptedUserDataServices services;
    ScopedUserDataServices scope{services};
};

TEST_F(SmallKindsTest, DollMakingValuesComeBackIntoTheirOneStore) {
    setDollParameter(0, -3);
    setDollParameter(3, 70000);
    setDollForm(11);
    setDollFormFlag(11, 1);
    setDollmakeMode(2);
    setDollmakeSelection(0, 4);
    setDollmakeSelection(6, 9);
    // Mark 50 is the last of the 51 one-byte marks, and selection 6 the last of the seven
    // selections, so a list cut short by one entry would show.
    setDollTutorialDone(50, 1);
    UserDataDollmake kind;
    writeImage(kind);
    const SmallKindBytes items = firstBlockItems("dollmake");
    // parameters, form, flags, mode, selections, then the tutorial marks.
    EXPECT_EQ(items.size(), (4 + 16) + (4 + 4) + (4 + 20) + (4 + 4) + (4 + 28) + (4 + 18 + 4 + 51));
    // Parameter 3 starts behind the 4-byte length and three 4-byte parameters, at byte 16. Byte 17
    // is therefore the second highest byte of 70000 in big-endian order.
    EXPECT_EQ(items[4 + 3 * 4 + 1], 0x01);  // 70000 = 00 01 11 70

    resetDollmake();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(dollParameter(0), -3);
    EXPECT_EQ(dollParameter(3), 70000);
    EXPECT_EQ(dollForm(), 11);
    EXPECT_EQ(countDollFormFlags(), 2);
    EXPECT_EQ(dollmakeMode(), 2);
    EXPECT_EQ(getDollmakeSelection(0), 4);
    // Selection 6 was set through setDollmakeSelection but is read here from the party values,
    // which shows that both reach the same storage.
    EXPECT_EQ(userDataPartyValues().dollmake[6], 9);
    EXPECT_TRUE(isDollTutorialDone(50));
}

TEST_F(SmallKindsTest, TheSummaryIsStoredInReversedFourByteGroupsAndReadBack) {
    SaveTime time;
    time.year = 2015;
    time.month = 7;
    time.weekday = 3;
    time.day = 29;
    time.hour = 9;
    time.minute = 5;
    time.second = 3;
    time.milliseconds = 250;
    setInfoSaveTime(time);
    EXPECT_STREQ(infoSaveDateText(), "2015/07/29/ 09:05:03");
    setInfoPlace("ABCDE");
    setInfoPlayTime("Play Time: 001:02:03");
    UserDataInfo kind;
    writeImage(kind);
    const SmallKindBytes items = firstBlockItems("Info");
    // Three texts of 1024 bytes and a 16-byte time give 3 * 1024 + 16 = 3088, with no length word
    // in front. The time therefore starts at byte 3072.
    ASSERT_EQ(items.size(), 3088u);
    EXPECT_EQ(SmallKindBytes(items.begin(), items.begin() + 8),
              (SmallKindBytes{'D', 'C', 'B', 'A', 0, 0, 0, 'E'}));
    // year 2015 (07 DF) and month 7 as one reversed group: 00 07 07 DF.
    EXPECT_EQ(SmallKindBytes(items.begin() + 3072, items.begin() + 3076),
              (SmallKindBytes{0x00, 0x07, 0x07, 0xDF}));

    clearInfo();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_STREQ(infoPlace(), "ABCDE");
    EXPECT_STREQ(infoPlayTime(), "Play Time: 001:02:03");
    EXPECT_STREQ(infoSaveDateText(), "2015/07/29/ 09:05:03");
    // Milliseconds and weekday do not appear in the date text, so they need checks of their own.
    EXPECT_EQ(infoSaveTime().milliseconds, 250);
    EXPECT_EQ(infoSaveTime().weekday, 3);
}

TEST_F(SmallKindsTest, SummaryTextsEndWithinTheirFieldsAndAShortBlockLeavesZeros) {
    UserDataInfo kind;
    // A crafted slot without a single terminator.
    loadBlock("Info", SmallKindBytes(3088, 'x'));
    // No stored byte is zero, so the terminator has to come from the read: it takes the last byte
    // of each 1024-byte field and leaves 1023 characters.
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(std::strlen(infoPlace()), 1023u);
    EXPECT_EQ(std::strlen(infoPlayTime()), 1023u);
    EXPECT_EQ(std::strlen(infoSaveDateText()), 1023u);

    // 8 bytes: the first two groups of the place text, the rest zero.
    setInfoPlayTime("old");
    loadBlock("Info", SmallKindBytes{'D', 'C', 'B', 'A', 0, 0, 'F', 'E'});
    // A short block is reported as failed, yet the bytes it did hold are in the record: the groups
    // DCBA and 0 0 F E turn back into "ABCDEF" and two zeros.
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::failed);
    EXPECT_STREQ(infoPlace(), "ABCDEF");
    EXPECT_STREQ(infoPlayTime(), "");
    EXPECT_EQ(infoSaveTime().year, 0);

    // No block: the record stays.
    setInfoPlace("kept");
    loadBlock("other", SmallKindBytes{1, 2, 3});
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::absent);
    EXPECT_STREQ(infoPlace(), "kept");
}

TEST_F(SmallKindsTest, ThePlayGoByteFollowsEventTwentyOneAtSaving) {
    UserDataPlayGo kind;
    // The flag is 1 while the event has not been executed. Writing must take the event's state, so
    // both the stored byte and the flag in memory become 0.
    setPlayGoFlag(1);
    writeImage(kind);
    EXPECT_EQ(firstBlockItems("PlayGo"), SmallKindBytes{0});
    EXPECT_EQ(playGoFlag(), 0);

    setEventExecuted(kPlayGoEvent, true);
    writeImage(kind);
    EXPECT_EQ(firstBlockItems("PlayGo"), SmallKindBytes{1});
    // Cleared again so that the 1 expected after the read can come only from the image.
    setPlayGoFlag(0);
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(playGoFlag(), 1);

    // An empty block fails the read (the load ends there) and keeps the flag.
    loadBlock("PlayGo", {});
    setPlayGoFlag(0);
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::failed);
    EXPECT_EQ(playGoFlag(), 0);
}

TEST_F(SmallKindsTest, TheRecipeIdeaCopyIsTakenBeforeWritingAndGivenBackAfterReading) {
    RecipeIdeaCopy& copy = userDataRecipeIdea();
    // The indices include the ends of the lists: 556 idea states and 505 bonus states of two bytes
    // each give the 1112 and 1010 bytes counted below.
    copy.groupStates[1] = 1;
    copy.ideaStates[0] = 5;
    copy.ideaStates[555] = 3;
    copy.bonusStates[504] = -2;
    copy.bonusParam[0] = 7;
    copy.progress[4] = 1;
    UserDataRecipeIdea kind;
    writeImage(kind);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"store"}));
    const SmallKindBytes items = firstBlockItems("RecipeIdea");
    // Each bracket is one sub-block: size word, key with terminator, array length, data. Together
    // they make 1132 + 1029 + 21 + 27 = 2209 bytes.
    EXPECT_EQ(items.size(),
              (4 + 12 + 4 + 1112) + (4 + 11 + 4 + 1010) + (4 + 11 + 4 + 2) + (4 + 9 + 4 + 10));

    const RecipeIdeaCopy written = copy;
    copy = RecipeIdeaCopy{};
    copy.groupStates[1] = 4;  // group states are not saved
    // Forgets the "store" call, so the list after the read shows what the read alone asked of the
    // services.
    services.calls.clear();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"load"}));
    EXPECT_EQ(std::memcmp(copy.ideaStates, written.ideaStates, sizeof copy.ideaStates), 0);
    EXPECT_EQ(std::memcmp(copy.bonusStates, written.bonusStates, sizeof copy.bonusStates), 0);
    EXPECT_EQ(savedRecipeIdeaBonusParam(0), 7);
    EXPECT_EQ(copy.progress[4], 1);
    EXPECT_EQ(savedRecipeIdeaGroupState(1), 4);
}

TEST_F(SmallKindsTest, TheseGroupsComeBackThroughAWholeImageAfterANewGame) {
    vantor::ItemData::destroy();
    vantor::ItemData::create();
    vantor::itemData().items.resize(947);
    vantor::testing_support::RecordingItemServices items;
    vantor::testing_support::ScopedItemServices itemScope{items};
    services.rumors[40] = RumorTableRow{2, 5, 3, false, true};
    clearAllUserData(true);

    userDataFriend().points[6][1] = 12.0f;
    setItemPresented(6, 77, true);
    ASSERT_TRUE(addActiveRumor(40));
    setRumorStatus(40, 1);
    setEventManagementState(50, 2);
    setDollForm(9);
    setDollmakeSelection(3, 2);
    // The event is set instead of the flag, because saving overwrites the flag from the event. The
    // 1 expected after loading depends on this line.
    setEventExecuted(kPlayGoEvent, true);
    setSavedRecipeIdeaState(20, 6);
    setInfoPlace("Workshop");
    const UserDataKindList kinds = createUserKindList();
    ASSERT_TRUE(writeSaveImage(kinds, image, kUserImageSize));

    clearAllUserData(true);
    // The summary is cleared by its own call, so "Workshop" cannot be a leftover when the place is
    // checked after the read.
    clearInfo();
    ASSERT_EQ(readSaveImage(kinds, image), kImageHeaderAccepted);
    EXPECT_EQ(userDataFriend().points[6][1], 12.0f);
    EXPECT_TRUE(isItemPresented(6, 77));
    // Rumor 40 is the only one added after the reset, so it holds slot 0.
    EXPECT_EQ(activeRumorSlotOf(40), 0);
    EXPECT_EQ(rumorStatus(40), 1);
    EXPECT_EQ(eventManagementState(50), 2);
    EXPECT_EQ(dollForm(), 9);
    EXPECT_EQ(getDollmakeSelection(3), 2);
    EXPECT_EQ(playGoFlag(), 1);
    EXPECT_EQ(savedRecipeIdeaState(20), 6);
    EXPECT_STREQ(infoPlace(), "Workshop");

    // This test also fills groups and item data that the fixture's resetAll does not name, so it
    // puts them back itself.
    clearAllUserData(true);
    vantor::ItemData::destroy();
}

}  // namespace
