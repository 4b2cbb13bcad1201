// Friendship: the six tables read from coded files (fixed sizes, unconverted friend tags, groups
// of five), the reaction grades and messages, present values, caps and the return gift rules.
#include "data/party/friendship.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_data.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/tag_tables.h"
#include "platform/win32/win32.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

using vantor::FriendshipData;
using vantor::FriendshipManager;
using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedPartyServices;
using z64test::XmlRow;

// The tag of value n of a list (empty when it has none).
std::string friendTestTag(vantor::TagList list, std::int32_t n) {
    // A list may be spread over several tables, each covering the values from its base up to base
    // + count, so the value is searched table by table.
    const vantor::TagEnumeration& e = vantor::tagEnumeration(list);
    for (std::int32_t t = 0; t < e.tableCount; ++t) {
        const vantor::TagTable& table = e.tables[t];
        // The range is tested before the row is read, and a null row counts as a value without a
        // tag.
        if (n >= table.base && n < table.base + table.count && table.rows[n - table.base])
            return table.rows[n - table.base];
    }
    return std::string();
}

// Builds the friend tags from the real tag list, so the tests do not spell them out.
std::string friendTag(std::int32_t f) { return friendTestTag(vantor::TagList::Friend, f); }

// Ids are taken from both sides of each boundary, such as 12, 13 and 14 or 282, 283 and 284.
TEST(FriendshipMapsTest, CharacterIdsToFriends) {
    struct Case {
        std::int32_t chara, friendIndex, friendIndex8;
    };
    const Case cases[] = {{-1, -1, -1},  {0, -1, -1},   {1, 0, 0},    {8, 7, 7},
                          {9, 8, -1},    {12, 11, -1},  {13, 13, -1}, {14, -1, -1},
                          {282, -1, -1}, {283, 12, -1}, {284, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(vantor::charaToFriendIndex(c.chara), c.friendIndex) << c.chara;
        EXPECT_EQ(vantor::charaToFriendIndex8(c.chara), c.friendIndex8) << c.chara;
    }
}

// Runs the readers on real coded files below a root folder. The table object is global, so it is
// thrown away around each test.
class FriendshipLoadTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        // Tables left by an earlier test would hide a reader that stores nothing.
        FriendshipData::destroy();
        z64test::RootFolderTest::SetUp();
    }
    void TearDown() override {
        FriendshipData::destroy();
        z64test::RootFolderTest::TearDown();
    }
    // Writes one table as a coded file at the path the readers use; an existing file of that name
    // can be replaced this way in the middle of a test.
    void write(const char* name, const std::vector<XmlRow>& rows) {
        std::string path = "Saves/Friend/";
        path += name;
        z64test::writeCodedFile(folder, path, z64test::xmlTableText(rows));
    }
    // Six files that load: friend 2 and an unknown friend in every map.
    void writeAll() {
        // Kept as named strings because the row below uses events 3 and 4 with the event indices
        // 30 and 40.
        const std::string event3 = friendTestTag(vantor::TagList::Event, 30);
        const std::string event4 = friendTestTag(vantor::TagList::Event, 40);
        // Three special cases sit in the first row: pass event 2 is left out, event 5 has an
        // unknown tag, and the default limit is negative.
        write("point.xml", {{{"friend_tag", friendTag(2)},
                             {"chara_tag", friendTestTag(vantor::TagList::Chara, 3)},
                             {"default_pts", "10"},
                             {"limit_default", "-1"},
                             {"pass_ev1", friendTestTag(vantor::TagList::Event, 10)},
                             {"limit_pts1", "100"},
                             {"pass_ev3", event3},
                             {"limit_pts3", "300"},
                             {"pass_ev4", event4},
                             {"limit_pts4", "400"},
                             {"pass_ev5", "EVENT_NOT_THERE"},
                             {"limit_pts5", "500"}},
                            {{"friend_tag", "FRIEND_NOBODY"}, {"default_pts", "7"}}});
        // Most values equal the kind they should land on, so mix is 1 and weapon is 10. Material
        // is 0.5 because kind 0 could not be told from an unfilled 0, and the 99 of machine would
        // stand out anywhere.
        write("present_base.xml", {{{"friend_tag", friendTag(2)},
                                    {"attack", "2"},
                                    {"heal", "3"},
                                    {"support", "4"},
                                    {"field", "5"},
                                    {"mix", "1"},
                                    {"machine", "99"},
                                    {"weapon", "10"},
                                    {"armor", "11"},
                                    {"accessory", "12"},
                                    {"material", "0.5"}},
                                   {{"friend_tag", "FRIEND_NOBODY"}, {"attack", "9"}}});
        const std::string item5 = friendTestTag(vantor::TagList::Item, 5);
        // The same item comes twice, with 7 and then 8, to show that duplicates are kept in file
        // order. The last row has a valid friend but no valid item.
        write("present_ex.xml", {{{"friend_tag", friendTag(2)}, {"item_tag", item5}, {"pts", "7"}},
                                 {{"friend_tag", friendTag(2)}, {"item_tag", item5}, {"pts", "8"}},
                                 {{"friend_tag", "FRIEND_NOBODY"}, {"item_tag", item5}},
                                 {{"friend_tag", friendTag(13)}, {"item_tag", "ITEM_NONE"}}});
        std::vector<XmlRow> returns;
        // Friend 2's group (the later rows' tags do not matter), the unknown friend's group,
        // then four rows that make no group.
        for (std::int32_t i = 0; i < 14; ++i) {
            // Rows 1 to 4 name friend 6 inside friend 2's block, which would show up as a wrong
            // key if a reader looked at any tag but the first.
            const std::string f = i < 5 ? (i == 0 ? friendTag(2) : friendTag(6))
                                        : (i < 10 ? std::string("FRIEND_NOBODY") : friendTag(4));
            // Each number derives from the row index, so an entry shows which row it came from:
            // row 3 has points 30 and percent 3.
            returns.push_back({{"friend_tag", f},
                               {"collect_tag", friendTestTag(vantor::TagList::CollectGroup, i)},
                               {"friend_pts", std::to_string(i * 10)},
                               {"percent", std::to_string(i)}});
        }
        write("return.xml", returns);
        std::vector<XmlRow> ranges;
        // Twelve unit ranges, one more than the table holds. Range i covers values above i up to i
        // + 1.
        for (std::int32_t i = 0; i < 12; ++i)
            ranges.push_back(
                {{"lower_limit", std::to_string(i)}, {"upper_limit", std::to_string(i + 1)}});
        write("fluctuate.xml", ranges);
        // Listed in grade order, since the position g is used below to pick the message id.
        static const char* const kColumns[] = {"mess_mostgood",  "mess_verygood",   "mess_good",
                                               "mess_sogood",    "mess_littlegood", "mess_normal",
                                               "mess_littlebad", "mess_sobad",      "mess_bad",
                                               "mess_verybad",   "mess_mostbad"};
        std::vector<XmlRow> messages;
        // Fifteen rows, one too many. The id r * 20 + g differs for each cell, so a swapped row or
        // column cannot pass unseen.
        for (std::int32_t r = 0; r < 15; ++r) {
            XmlRow row;
            for (std::int32_t g = 0; g < 11; ++g)
                row.emplace_back(kColumns[g],
                                 friendTestTag(vantor::TagList::SystemMessage, r * 20 + g));
            messages.push_back(row);
        }
        write("mess.xml", messages);
    }
};

// Checks each table after one full load, including what was cut off and what was stored under -1.
TEST_F(FriendshipLoadTest, ReadsTheSixTablesWithinTheirSizes) {
    writeAll();
    ASSERT_TRUE(vantor::loadFriendshipTables());
    FriendshipData& data = FriendshipData::instance();

    const vantor::FriendPointRow& point = *data.friendPointRow(2);
    EXPECT_EQ(point.charaId, 3);
    EXPECT_EQ(point.defaultPoints, 10);
    EXPECT_EQ(point.defaultLimit, -1);
    // An absent tag and an unknown one both come out as -1, at positions 1 and 4. The limit 500
    // beside the unknown tag is kept, and the absent limit is 0.
    EXPECT_EQ(point.passEvents, (std::array<std::int32_t, 5>{10, -1, 30, 40, -1}));
    EXPECT_EQ(point.limitPoints, (std::array<std::int32_t, 5>{100, 0, 300, 400, 500}));
    // Counted with the map itself, because the accessor refuses -1.
    ASSERT_EQ(data.pointRows.count(-1), 1u);
    EXPECT_EQ(data.pointRows.at(-1).defaultPoints, 7);

    // Kinds by column; machine is read but kind 13 stays 0.
    EXPECT_EQ(*data.friendPresentBaseRow(2),
              (vantor::FriendPresentBaseRow{0.5f, 1, 2, 3, 4, 5, 0, 0, 0, 0, 10, 11, 12, 0}));
    // The attack column lands on kind 2.
    EXPECT_EQ(data.presentBaseRows.at(-1)[2], 9.0f);

    // Exceptions in file order; an unknown friend's row goes nowhere.
    const auto& exceptions = data.presentExceptions(2);
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_EQ(exceptions[0].item, 5);
    EXPECT_EQ(exceptions[1].value, 8.0f);
    ASSERT_EQ(data.presentExceptions(13).size(), 1u);
    // The row of friend 13 is kept although its item tag did not convert.
    EXPECT_EQ(data.presentExceptions(13)[0].item, -1);
    std::size_t listed = 0;
    for (const auto& list : data.presentExceptionLists) listed += list.size();
    // Four rows were written and one had an unknown friend, which leaves 2 for friend 2 and 1 for
    // friend 13.
    EXPECT_EQ(listed, 3u);

    // Groups of five named by their first row; the four rows left make no group.
    EXPECT_EQ(data.returnRows.size(), 2u);
    const vantor::FriendReturnRow& ret = *data.friendReturnRow(2);
    for (std::int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ret[i].collectId, i);
        EXPECT_EQ(ret[i].friendPoints, static_cast<std::uint32_t>(i * 10));
        EXPECT_EQ(ret[i].percent, i);
    }
    // The second block starts at row 5, so its first collect id is 5.
    EXPECT_EQ(data.returnRows.at(-1)[0].collectId, 5);
    // Friend 6 appears only inside the first block and friend 4 only in the leftover rows, so
    // neither may become a key.
    EXPECT_EQ(data.returnRows.count(6), 0u);
    EXPECT_EQ(data.returnRows.count(4), 0u);

    // Eleven ranges of twelve rows; fourteen message rows of fifteen.
    EXPECT_EQ(data.fluctuateRange(10)->upper, 11.0f);
    EXPECT_EQ(data.fluctuateRange(11), nullptr);
    // 5.5 lies above 5 and not above 6, which is range 5.
    EXPECT_EQ(FriendshipManager().gradeOf(5.5f), 5);
    // The last friend and the last grade, id 270, prove that the far corner of the table is
    // filled.
    EXPECT_EQ(FriendshipManager().reactionMessage(13, 10), 13 * 20 + 10);
    EXPECT_EQ(FriendshipManager().reactionMessage(0, 0), 0);
    // Word 11 lies behind the eleven grades and keeps its initial 0.
    EXPECT_EQ((*data.messageRow(13))[11], 0);
    EXPECT_EQ(data.messageRow(14), nullptr);
}

// Loads everything once, then damages the third file so that the state on each side of the failure
// can be compared.
TEST_F(FriendshipLoadTest, StopsAtTheFirstReaderThatFails) {
    writeAll();
    ASSERT_TRUE(vantor::loadFriendshipTables());
    FriendshipData& data = FriendshipData::instance();
    // The file would set this to 1, so -5 serves as a mark that lasts until the ranges are read
    // again.
    data.fluctuateRanges[0].upper = -5.0f;

    // A damaged exception file: points and present base are read again, the exceptions stay,
    // the later tables are not read.
    z64test::writeCodedFile(folder, "Saves/Friend/present_ex.xml", std::string("<T><R "));
    // The new point file names friend 5 only, so the exchange of friend 2 for friend 5 proves that
    // the map was replaced.
    write("point.xml", {{{"friend_tag", friendTag(5)}}});
    EXPECT_FALSE(vantor::loadFriendshipTables());
    // Asked through count(), because friendPointRow(2) would itself create the row.
    EXPECT_EQ(data.pointRows.count(2), 0u);
    EXPECT_EQ(data.pointRows.count(5), 1u);
    // The reader returned before it emptied the lists, so both entries are still there.
    EXPECT_EQ(data.presentExceptions(2).size(), 2u);
    EXPECT_EQ(data.fluctuateRanges[0].upper, -5.0f);

    // A missing file fails its reader alone.
    std::filesystem::remove(folder / "Saves/Friend/mess.xml.e");
    // The coded file carries an extra ending on disk. With it removed, this reader fails when
    // called directly.
    EXPECT_FALSE(data.readMessages());
    EXPECT_TRUE(data.readFluctuate());
    // Reading the ranges again replaces the mark with the 1 of the file.
    EXPECT_EQ(data.fluctuateRanges[0].upper, 1.0f);
}

class FriendshipRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FriendshipData::destroy();
        vantor::ItemData::destroy();
        // Item data has to exist because presentValue() asks it for an item's kind.
        vantor::ItemData::create();
    }
    void TearDown() override {
        FriendshipData::destroy();
        vantor::ItemData::destroy();
    }
    // Return entries of friend f with rising thresholds 0, 10, 20, 30, 40 and collect ids
    // 100..104, all taken at percent 100.
    static vantor::FriendReturnRow& returnRow(std::int32_t f) {
        // The accessor creates the row on first use. Calling this again for the same friend resets
        // its entries to the values above.
        vantor::FriendReturnRow& row = *FriendshipData::instance().friendReturnRow(f);
        for (std::uint32_t i = 0; i < 5; ++i)
            row[i] = {static_cast<std::int32_t>(100 + i), i * 10, 100, 0};
        return row;
    }
    // Friend f presented 10 days ago with the points.
    void readyToReturn(std::int32_t f, float points) {
        // Ten days is well past the wait of five. The gift day is derived from party.day, so a
        // test has to set the day before it calls this.
        party.friendPresented[f] = true;
        party.friendPoints[f] = points;
        party.friendDays[f] = party.day - 10;
    }

    RecordingPartyServices party;
    // Built from party and declared after it, so it is destroyed first; the order of the two
    // members matters.
    ScopedPartyServices scope{party};
    FriendshipManager manager;
};

// Uses ranges that touch and overlap, so that both the choice of end points and the order of the
// search show.
TEST_F(FriendshipRulesTest, GradeOfFindsTheFirstRangeElseTen) {
    FriendshipData& data = FriendshipData::instance();
    // Ranges 3 to 10 stay at 0 and 0, which no value can match, so whatever misses these three
    // gets grade 10.
    data.fluctuateRanges[0] = {-100.0f, -10.0f, {0, 0}};
    data.fluctuateRanges[1] = {-10.0f, 0.0f, {0, 0}};
    data.fluctuateRanges[2] = {-1.0f, 10.0f, {0, 0}};  // overlaps range 1
    struct Case {
        float x;
        std::int32_t grade;
    };
    // -10 is the upper end of range 0 and belongs there. 0 lies in ranges 1 and 2 and goes to the
    // first. -100 is an excluded lower end, so nothing matches.
    const Case cases[] = {{-50.0f, 0}, {-10.0f, 0}, {-9.5f, 1},  {0.0f, 1},
                          {0.5f, 2},   {10.0f, 2},  {10.5f, 10}, {-100.0f, 10}};
    for (const Case& c : cases) EXPECT_EQ(manager.gradeOf(c.x), c.grade) << c.x;
}

TEST_F(FriendshipRulesTest, ReactionMessagesWithinFriendsAndGrades) {
    FriendshipData::instance().messageRows[3][7] = 42;
    EXPECT_EQ(manager.reactionMessage(3, 7), 42);
    // Each pair breaks just one of the two limits.
    for (const auto& [f, g] : {std::pair{-1, 0}, {14, 0}, {3, -1}, {3, 11}})
        EXPECT_EQ(manager.reactionMessage(f, g), -1) << f << " " << g;
}

// Each item stands for one path through presentValue(), and the reaction is checked on the same
// cases.
TEST_F(FriendshipRulesTest, PresentValueByExceptionThenKind) {
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    // Items 0 to 3 get the kinds 8, 10, 3 and 13, two of them neutral.
    items.resize(4);
    items[0].base = 8;
    items[1].base = 10;
    items[2].base = 3;
    items[3].base = 13;
    FriendshipData& data = FriendshipData::instance();
    vantor::FriendPresentBaseRow& base = *data.friendPresentBaseRow(4);
    // Neutral kinds get a 6 as well, so a result of 0 for them comes from the rule and not from an
    // empty row.
    base.fill(6.0f);
    base[3] = -2.0f;
    // Item 1 has two exceptions with opposite signs, so the wrong choice would also change the
    // reaction. The entry for item -1 must not answer for an invalid item.
    data.presentExceptionLists[4] = {
        {1, -3.0f, {0, 0}}, {1, 9.0f, {0, 0}}, {0, 5.0f, {0, 0}}, {-1, 7.0f, {0, 0}}};

    struct Case {
        std::int32_t f, item;
        float value;
        std::int32_t reaction;
    };
    const Case cases[] = {
        {4, 0, 5.0f, 0},    // an exception wins over kind 8
        {4, 1, -3.0f, 2},   // the first exception of the item
        {4, 2, -2.0f, 2},   // the kind's base value
        {4, 3, 0.0f, 1},    // kind 13
        {4, -1, 0.0f, 1},   // no item, whatever an unconverted exception holds
        {4, 947, 0.0f, 1},  // no item
        {5, 2, 0.0f, 1},    // no row
        {-1, 0, 0.0f, 1},  {14, 0, 0.0f, 1},
    };
    // Friend 5 has no row before this loop; the lookup adds a zeroed one and the value is 0.
    for (const Case& c : cases) {
        EXPECT_EQ(manager.presentValue(c.f, c.item), c.value) << c.f << " " << c.item;
        EXPECT_EQ(manager.presentReaction(c.f, c.item), c.reaction) << c.f << " " << c.item;
    }
    // Kind 8 without an exception.
    data.presentExceptionLists[4].clear();
    // With the exception gone, kind 8 gives 0 although the row holds 6 for it.
    EXPECT_EQ(manager.presentValue(4, 0), 0.0f);
    EXPECT_EQ(manager.presentReaction(4, 0), 1);
}

// The highest event that has run counts, not the number of events or the order in which they are
// listed.
TEST_F(FriendshipRulesTest, LimitTakesTheHighestPassedEvent) {
    vantor::FriendPointRow& row = *FriendshipData::instance().friendPointRow(1);
    row.defaultLimit = -2;
    row.defaultPoints = -1;
    row.passEvents = {11, 12, 13, 14, -1};
    row.limitPoints = {100, 200, 300, 400, 500};
    // -2 read as unsigned is 4294967294. A float cannot hold that exactly, but both sides round in
    // the same way, so the comparison is still equal.
    EXPECT_EQ(vantor::friendshipLimit(1), 4294967294.0f);
    EXPECT_EQ(vantor::friendDefaultPoints(1), 4294967295.0f);
    party.events = {11, 13};
    // Events 11 and 13 are the first and the third, and the missing 12 does not hold the limit
    // back.
    EXPECT_EQ(vantor::friendshipLimit(1), 300.0f);
    party.events = {14, 12, 11};
    // Event 14 is the fourth, so its 400 wins though 13 has not run.
    EXPECT_EQ(vantor::friendshipLimit(1), 400.0f);
    EXPECT_EQ(vantor::friendshipLimit(14), 0.0f);
    EXPECT_EQ(vantor::friendDefaultPoints(-1), 0.0f);
}

// One event switches friendship on for friends 0 to 13, and it does not make an invalid index
// valid.
TEST_F(FriendshipRulesTest, FriendshipActiveAfterItsEvent) {
    EXPECT_FALSE(manager.isFriendshipActive(0));
    party.events = {vantor::kFriendshipStartEvent};
    EXPECT_TRUE(manager.isFriendshipActive(0));
    EXPECT_TRUE(manager.isFriendshipActive(13));
    EXPECT_FALSE(manager.isFriendshipActive(-1));
    EXPECT_FALSE(manager.isFriendshipActive(14));
}

// Each refused case breaks one condition, so a failure points at the rule concerned.
TEST_F(FriendshipRulesTest, ReturnGiftNeedsAPresentPointsAndFiveDays) {
    // Raised from 0 to 10, because with a threshold of 0 the points could not decide anything.
    returnRow(3)[0].friendPoints = 10;
    party.day = 50;
    struct Case {
        const char* what;
        bool presented;
        float points;
        std::int32_t giftDay, returnDay;
        bool can;
    };
    // With today at 50, gift day 45 is exactly five days ago and 46 is four. Points of 10.9 count
    // as 10 and are enough, while 9.9 counts as 9 and is not.
    const Case cases[] = {
        {"five days", true, 10.9f, 45, 0, true},
        {"four days", true, 10.0f, 46, 0, false},
        {"not presented", false, 10.0f, 40, 0, false},
        {"points truncated below entry 0", true, 9.9f, 40, 0, false},
        {"a return gift came today", true, 10.0f, 40, 50, false},
        {"a return gift came yesterday", true, 10.0f, 40, 49, true},
    };
    // The fields are all set again for each case, so no case depends on the one before.
    for (const Case& c : cases) {
        party.friendPresented[3] = c.presented;
        party.friendPoints[3] = c.points;
        party.friendDays[3] = c.giftDay;
        party.returnDay = c.returnDay;
        EXPECT_EQ(manager.canReturnGift(3), c.can) << c.what;
    }
    EXPECT_FALSE(manager.canReturnGift(-1));
    EXPECT_FALSE(manager.canReturnGift(14));
}

// The seed is replayed to learn the roll in advance, which lets the test place the percent exactly
// on it and one below.
TEST_F(FriendshipRulesTest, ChooseRollsOnlyTheHighestEntryReached) {
    party.day = 20;
    returnRow(6);
    readyToReturn(6, 25.0f);  // between entry 2 (20) and entry 3 (30)
    for (const unsigned seed : {1u, 77u, 31337u}) {
        win32::srand(seed);
        const std::int32_t roll = vantor::randomIntRange(0, 100);
        // The number after the roll marks how far the sequence should have moved. Drawing among a
        // single candidate must use up no number, or this would not match.
        const std::int32_t after = win32::rand();
        for (const std::int32_t percent : {roll, roll - 1}) {
            returnRow(6)[2].percent = percent;
            win32::srand(seed);
            // Starts at a value that is no friend, so the check shows that the function wrote its
            // output.
            std::int32_t chosen = 99;
            const std::int32_t gift = manager.chooseReturnGift(chosen);
            EXPECT_EQ(chosen, 6);
            // Taken at percent == roll; otherwise nothing, and entries 1 and 0 are not tried.
            EXPECT_EQ(gift, percent == roll ? 102 : -1) << seed;
            // The sequence stands at the same place whether the gift was taken or refused, so a
            // refusal leads to no second roll.
            EXPECT_EQ(win32::rand(), after) << seed;
        }
    }
}

// Covers the draw between two friends, the period without gifts and the case in which nobody
// qualifies.
TEST_F(FriendshipRulesTest, ChooseDrawsAmongCandidatesOutsidePeriodThree) {
    party.day = 20;
    for (const std::int32_t f : {2, 9}) {
        returnRow(f);
        // Points of 0 reach only entry 0, whose percent of 100 accepts each roll, so the gift is
        // 100 for either friend.
        readyToReturn(f, 0.0f);
    }
    // The same seed is used to predict the draw; candidates are gathered in rising order, so 0
    // means friend 2 and 1 means friend 9.
    win32::srand(5);
    const std::int32_t pick = vantor::randomIntRange(0, 1);
    win32::srand(5);
    std::int32_t chosen = -1;
    EXPECT_EQ(manager.chooseReturnGift(chosen), 100);
    EXPECT_EQ(chosen, pick == 0 ? 2 : 9);

    party.period = 3;
    win32::srand(5);
    // The first number after seeding is noted, to show later that nothing was drawn.
    const std::int32_t first = win32::rand();
    win32::srand(5);
    EXPECT_EQ(manager.chooseReturnGift(chosen), -1);
    // The friend chosen earlier was still in the variable, so this also proves that it is reset.
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(win32::rand(), first);

    // A period that allows gifts, so the -1 below comes from the lack of candidates.
    party.period = 2;
    party.friendPresented = {};
    EXPECT_EQ(manager.chooseReturnGift(chosen), -1);
    EXPECT_EQ(chosen, -1);
}

// Contrasts with chooseReturnGift(): here the walk goes on after a success and ends at a refusal.
TEST_F(FriendshipRulesTest, SecondReturnRollWalksDownWhileTaken) {
    vantor::FriendReturnRow& row = returnRow(7);
    // Points 25 reach entries 2, 1, 0: all taken, the lowest wins after three rolls.
    win32::srand(3);
    // Three rolls are drawn and thrown away to find where the sequence stands after them.
    vantor::randomIntRange(0, 100);
    vantor::randomIntRange(0, 100);
    vantor::randomIntRange(0, 100);
    const std::int32_t after = win32::rand();
    win32::srand(3);
    EXPECT_EQ(vantor::friendshipReturnGift(7, 25), 100);
    EXPECT_EQ(win32::rand(), after);

    // Entry 1 refuses: the walk ends with entry 2's id.
    row[1].percent = -1;
    EXPECT_EQ(vantor::friendshipReturnGift(7, 25), 102);
    // Rolls start at 0, so a percent of -1 refuses each of them. Entry 2 is now the first to be
    // rolled, and its refusal leaves no earlier result to return.
    row[2].percent = -1;
    EXPECT_EQ(vantor::friendshipReturnGift(7, 25), -1);
    EXPECT_EQ(vantor::friendshipReturnGift(-1, 25), -1);
}

}  // namespace
