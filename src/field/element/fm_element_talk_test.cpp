// The people's talk pages: message chains as pages with their heard reports, the quest lines,
// the chain's end, a system message said by a person and today's entry of a person.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/tables/system_messages.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_people_data_test_support.h"
#include "field/world/field_trace.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/state/game_clock.h"

namespace fm_element_talk_test {
namespace {

using Data = fm_people_data_test::ScopedPeopleData;
using Lines = std::vector<std::string>;

// Checks the talk page building against a small people table that the test owns. The fixture hooks
// the field trace and suppresses achievements, so heard reports can be counted without running
// one. A test builds messages through the helper, whose ids fix the other numbers (character 100 +
// id, name 200 + id, voices 300 + id and 400 + id), applies them to the manager, and then compares
// pages, event count and trace lines.
Lines& traceLines() {
    static Lines lines;
    return lines;
}
void keepTrace(const std::string& line) { traceLines().push_back(line); }

// Fixture that gives a test an empty trace, cleared events and records, and its own people data,
// and puts the hook and the suppression flag back afterwards.
class FieldTalkPages : public ::testing::Test {
protected:
    void SetUp() override {
        traceLines().clear();
        // The hook is given a plain function, which has no access to the fixture; that is why the
        // lines live in a static list and are cleared at the start of a test.
        setFieldTraceHook(&keepTrace);
        AchievementManager& achievements = AchievementManager::instance();
        // Kept before it is overwritten, because the manager is a shared instance and TearDown has
        // to put back whatever was set.
        wasSuppressed = achievements.suppressed;
        achievements.suppressed = true;  // counted and kept, no achievement runs
        achievements.clearEvents();
        clearAchievementRecords();
    }
    void TearDown() override {
        AchievementManager::instance().suppressed = wasSuppressed;
        AchievementManager::instance().clearEvents();
        setFieldTraceHook(nullptr);
    }

    // The messages of a chain in the map's table; the first of them is the entry's too.
    FieldNpcData chain(std::int32_t personId, const std::vector<FieldNpcMessage>& messages) {
        // Messages must be in the store before apply(), which is when the manager takes the map.
        // The list must not be empty, since front() becomes the entry's message.
        for (const FieldNpcMessage& m : messages) data.addMessage(m);
        data.apply();
        return Data::person(personId, messages.front());
    }

    // Declared before elements, so it is destroyed after it: the people data outlives the object
    // that reads it.
    Data data;
    FMElementCore elements;
    bool wasSuppressed = false;
};

TEST_F(FieldTalkPages, AChainWithoutAQuestGroupGivesAPagePerMessageEachReportedHeard) {
    const FieldNpcData entry =
        chain(5, {Data::message(601, 602, "first"), Data::message(602, 603, "second"),
                  Data::message(603, -1, "third")});
    // Starts with four blank pages, so a size of 3 afterwards also proves that the old ones were
    // cleared.
    std::vector<BalloonMessage> pages(4);
    ASSERT_TRUE(elements.buildTalkPages(&entry, 5, pages, -1, false));
    ASSERT_EQ(pages.size(), 3u);
    const char* texts[] = {"first", "second", "third"};
    for (std::int32_t i = 0; i < 3; ++i) {
        const BalloonMessage& page = pages[static_cast<std::size_t>(i)];
        // The ids run on from 601, so page 1 is message 602 with character 702, name 802 and voice
        // 902.
        const std::int32_t id = 601 + i;
        EXPECT_EQ(page.kind, 0) << i;
        EXPECT_EQ(page.windowKind, 0) << i;
        EXPECT_EQ(page.characterId, 100 + id) << i;
        EXPECT_EQ(page.reserved, 0) << i;
        EXPECT_EQ(page.speakerNameId, 200 + id) << i;
        EXPECT_EQ(page.talkMotion, -1) << i;
        EXPECT_EQ(page.talkExpression, -1) << i;
        EXPECT_EQ(page.voice, 300 + id) << i << ": voice 1";
        EXPECT_EQ(page.text, texts[i]) << i << ": line 1";
        EXPECT_EQ(page.pageIndex, 0) << i;
    }
    // Key -1: the person's id; every page reports the first message.
    const AchievementManager& achievements = AchievementManager::instance();
    // One event per page, three in total, although they name the same message.
    EXPECT_EQ(achievements.dispatchedCount(), 3);
    EXPECT_EQ(achievements.lastEvent().kind, AchievementEvent::kNpcMessage);
    EXPECT_EQ(achievements.lastEvent().i1(), 5);
    EXPECT_EQ(achievements.lastEvent().i2(), 601);
    EXPECT_EQ(traceLines(), Lines(3, "field achievement 23 key 5 message 601"));
    // The record follows the reported id, so 601 is marked as shown while 602, which was also on a
    // page, is not.
    EXPECT_TRUE(isAchievementMessageShown(601));
    EXPECT_FALSE(isAchievementMessageShown(602));
}

TEST_F(FieldTalkPages, TheFollowFlagGivesKindOneAndAGivenKeyIsReported) {
    const FieldNpcData entry =
        chain(5, {Data::message(11, 12, "first"), Data::message(12, -1, "second")});
    std::vector<BalloonMessage> pages;
    // The key 77 replaces the person's id 5 in the report; the message stays the first one, 11, on
    // both pages.
    ASSERT_TRUE(elements.buildTalkPages(&entry, 5, pages, 77, true));
    ASSERT_EQ(pages.size(), 2u);
    for (const BalloonMessage& page : pages) {
        EXPECT_EQ(page.kind, 1);
        EXPECT_EQ(page.windowKind, 1);
    }
    EXPECT_EQ(traceLines(), Lines(2, "field achievement 23 key 77 message 11"));
}

TEST_F(FieldTalkPages, TheFirstMessageDecidesBetweenTheTwoLinesForTheWholeChain) {
    // The first message has a quest group, the later one none: line 2 of both, kind 0 even
    // when following, nothing reported.
    const FieldNpcData quest =
        chain(5, {Data::message(21, 22, "first", 4), Data::message(22, -1, "second")});
    std::vector<BalloonMessage> pages;
    ASSERT_TRUE(elements.buildTalkPages(&quest, 5, pages, -1, true));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].text, "first (quest)");
    EXPECT_EQ(pages[1].text, "second (quest)");
    // Second voices are 400 + id, so 421 and 422 show that the quest voice is used along with the
    // quest line.
    EXPECT_EQ(pages[0].voice, 421);
    EXPECT_EQ(pages[1].voice, 422);
    EXPECT_EQ(pages[1].characterId, 122);
    for (const BalloonMessage& page : pages) {
        EXPECT_EQ(page.kind, 0);
        EXPECT_EQ(page.windowKind, 0);
    }
    // Quest lines skip the report entirely, so neither an event nor a trace line appears.
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 0);
    EXPECT_TRUE(traceLines().empty());

    // The other way round: the later message's quest group does not switch to line 2.
    const FieldNpcData plain =
        chain(6, {Data::message(31, 32, "first"), Data::message(32, -1, "second", 4)});
    ASSERT_TRUE(elements.buildTalkPages(&plain, 6, pages, -1, false));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].text, "second");
    // The quest chain above reported nothing, so both events come from this plain chain.
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 2);
}

TEST_F(FieldTalkPages, TheChainEndsAtAnUnknownIdOrOneAlreadyOnIt) {
    struct Case {
        const char* what;
        std::vector<FieldNpcMessage> messages;
        // The number of pages expected, which is also the number of heard reports.
        std::size_t pages;
    };
    const Case cases[] = {
        {"back to the first", {Data::message(41, 42, "a"), Data::message(42, 41, "b")}, 2},
        {"to itself", {Data::message(43, 43, "a")}, 1},
        {"back to the middle",
         {Data::message(44, 45, "a"), Data::message(45, 46, "b"), Data::message(46, 45, "c")},
         3},
        {"an unknown id", {Data::message(47, 48, "a"), Data::message(48, 99, "b")}, 2},
        {"no next id", {Data::message(49, -1, "a")}, 1},
    };
    for (const Case& c : cases) {
        // Resets the count, so that the expectation below covers the current case alone.
        AchievementManager::instance().clearEvents();
        // Messages of earlier cases stay in the store; the ids differ between cases and 99 is
        // never added, so it stays unknown.
        const FieldNpcData entry = chain(5, c.messages);
        std::vector<BalloonMessage> pages;
        ASSERT_TRUE(elements.buildTalkPages(&entry, 5, pages, -1, false)) << c.what;
        ASSERT_EQ(pages.size(), c.pages) << c.what;
        // The last page must hold the last message reached before the stop: for 44, 45, 46 and
        // back to 45 that is "c", not a second "b".
        EXPECT_EQ(pages.back().text, c.messages[c.pages - 1].firstMessage) << c.what;
        EXPECT_EQ(AchievementManager::instance().dispatchedCount(),
                  static_cast<std::int32_t>(c.pages))
            << c.what;
    }
}

TEST_F(FieldTalkPages, AnEntryOfAnotherPersonGivesNoPage) {
    const FieldNpcData entry = chain(5, {Data::message(51, -1, "first")});
    std::vector<BalloonMessage> pages(2);
    // The entry belongs to person 5 and person 6 is asked for: the two old pages go and nothing is
    // reported.
    EXPECT_FALSE(elements.buildTalkPages(&entry, 6, pages, -1, false));
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 0);
}

TEST_F(FieldTalkPages, APersonSaysASystemMessageOnOnePage) {
    std::vector<vantor::SystemMessage>& table = vantor::SystemMessageTables::instance()->messages;
    // The system message table is shared, so its content is copied here and put back at the end.
    const std::vector<vantor::SystemMessage> saved = table;
    vantor::SystemMessage said;
    // Character, name and balloon mode are set to values that must not show up on the page; only
    // voice and text may.
    said.chara = 9;
    said.name = 8;
    said.balloonMode = 3;
    said.voiceNo = 1234;
    said.text = "thank you";
    // Three rows, so 2 is the last valid index and 3 the first one past the end.
    table.assign(3, vantor::SystemMessage{});
    table[2] = said;
    FieldNpcMessage first = Data::message(61, -1, "first");
    const FieldNpcData entry = Data::person(5, first);

    std::vector<BalloonMessage> pages(2);
    ASSERT_TRUE(elements.buildSystemMessagePage(&entry, 2, pages));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].kind, 0);
    EXPECT_EQ(pages[0].windowKind, 0) << "not the message's balloon mode";
    // The entry's message has id 61, which gives character 161 and name 261 instead of the 9 and 8
    // of the system message.
    EXPECT_EQ(pages[0].characterId, 161) << "the person's first message speaks";
    EXPECT_EQ(pages[0].speakerNameId, 261);
    EXPECT_EQ(pages[0].voice, 1234);
    EXPECT_EQ(pages[0].text, "thank you");
    EXPECT_EQ(pages[0].talkMotion, -1);

    for (const std::int32_t unknown : {3, -1, 100000}) {
        // Puts a page back before the call, so that the empty list afterwards is the call's doing
        // and not left from the previous index.
        pages.resize(1);
        EXPECT_FALSE(elements.buildSystemMessagePage(&entry, unknown, pages)) << unknown;
        EXPECT_TRUE(pages.empty()) << unknown;
    }
    table = saved;
}

TEST_F(FieldTalkPages, TodaysEntryIsTheFirstOfThePersonInTheCurrentTimeZone) {
    const std::int32_t now = getTimeZone();
    FieldNpcData earlier = Data::person(5, Data::message(71, -1, "earlier"));
    // A zone other than the current one, wrapped at four: 2 gives 3, and 3 gives 0.
    earlier.timeZone = (now + 1) % 4;
    data.addPerson(earlier);
    // This entry and the next both fit the current zone; the order in which they are added decides
    // that 72 is found and not 73.
    data.addPerson(Data::person(5, Data::message(72, -1, "today")));
    data.addPerson(Data::person(5, Data::message(73, -1, "second today")));
    FieldNpcData other = Data::person(6);
    other.timeZone = (now + 1) % 4;
    data.addPerson(other);

    // The entries are only in the store so far, and the fixture's data emptied the manager when it
    // was built.
    EXPECT_EQ(elements.findTodayPerson(5), nullptr) << "the manager has not taken the map yet";
    data.apply();
    const FieldNpcData* found = elements.findTodayPerson(5);
    ASSERT_NE(found, nullptr);
    // 71 was added first but belongs to another zone, so it is passed over.
    EXPECT_EQ(found->message.mesTag, 72);
    EXPECT_EQ(elements.findTodayPerson(6), nullptr) << "not in this time zone";
    EXPECT_EQ(elements.findTodayPerson(7), nullptr);
}

}  // namespace
}  // namespace fm_element_talk_test
