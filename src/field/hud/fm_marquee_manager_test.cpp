// The ticker's inbox: posting through the key's event window, the refused keys, the half-second
// feed to the HUD's marquee, removing a waiting message, the names by kind and the line text.
#include "field/hud/fm_marquee_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/screen/event_management_data.h"
#include "event/services/event_area_services.h"
#include "field/data/marquee_table.h"
#include "field/data/rumor_table.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_marquee.h"
#include "field/world/field_trace.h"
#include "mix/recipeidea/recipe_idea_names.h"
#include "save/state/event_state.h"
#include "testing/engine_heaps.h"

namespace fm_marquee_manager_test {
namespace {

// Shared by the whole file, because the hook is a free function with no fixture to write to; SetUp
// empties it for each test.
std::vector<std::string> g_postTrace;
void keepPostTrace(const std::string& line) {
    // rfind from position 0 can match only at the start, which makes this a prefix test. Other
    // trace lines, such as the line's hold and done, are dropped.
    if (line.rfind("field marquee post ", 0) == 0) g_postTrace.push_back(line);
}

class NamedQuests : public EventQuestServices {
public:
    std::string questName(std::int32_t quest) override {
        // Quest 12 is the only one with a name, so any other number shows what an unnamed quest
        // gives.
        return quest == 12 ? "Wolves at the Gate" : "";
    }
};

class FMMarqueeManagerTest : public ::testing::Test {
protected:
    // Event progress, the trace and the marquee table live outside the fixture, so each test
    // starts them afresh and TearDown puts them back.
    void SetUp() override {
        resetEventProgress();
        g_postTrace.clear();
        setFieldTraceHook(&keepPostTrace);
        table = MarqueeTable::instance();
        ASSERT_NE(table, nullptr);
    }
    // Runs before the fixture's members are destroyed, so the ticker outlives the table. Its
    // destructor only deletes messages and looks up no records.
    void TearDown() override {
        setFieldTraceHook(nullptr);
        MarqueeTable::destroy();
        resetEventProgress();
    }
    // An event of -1 stands for none, so a key set with the defaults has a window that is always
    // open.
    void setKey(std::int32_t key, std::int32_t num, std::int32_t start = -1, std::int32_t end = -1,
                const std::string& message = "m") {
        // The record's order is start, end, message, num, which differs from the order of the
        // parameters.
        table->entryOf(key) = {start, end, message, num};
    }
    // Builds a message without post, so tests can give push keys that post would refuse. Passing
    // it to push hands over ownership.
    static FMMarqueeMessage* message(std::int32_t key, std::int32_t value, std::int32_t kind) {
        return vantor::newObject<FMMarqueeMessage>(FMMarqueeMessage{key, value, kind});
    }
    // Tests give messages telling values, so this list shows both which ones wait and in what
    // order.
    std::vector<std::int32_t> inboxValues() const {
        std::vector<std::int32_t> out;
        for (const FMMarqueeMessage* m : ticker.inbox()) out.push_back(m->value);
        return out;
    }

    // Declared before the ticker and so destroyed after it: the ticker's destructor still has
    // messages to delete and needs the heaps alive.
    z64test::ScopedEngineHeaps heaps{1u << 20};
    MarqueeTable* table = nullptr;
    FMMarqueeManager ticker;
};

TEST_F(FMMarqueeManagerTest, IsTheSingletonWhileItLives) {
    EXPECT_EQ(FMMarqueeManager::instance(), &ticker);
}

TEST_F(FMMarqueeManagerTest, PostsOnlyInsideTheKeysEventWindowInPostingOrder) {
    setKey(0, 1);          // no events: always posted
    setKey(1, 1, 10, 20);  // from event 10 until event 20
    setKey(2, 1, -1, 30);  // until event 30
    EXPECT_TRUE(ticker.post(0, 100, 0));
    // Event 10 has not run yet, so key 1 is still closed; the same key is accepted once it has.
    EXPECT_FALSE(ticker.post(1, 101, 1));
    EXPECT_TRUE(ticker.post(2, 102, 2));
    setEventExecuted(10, true);
    EXPECT_TRUE(ticker.post(1, 103, 1));
    setEventExecuted(20, true);
    setEventExecuted(30, true);
    // Event 10 is still marked as run here; the end event alone closes the window.
    EXPECT_FALSE(ticker.post(1, 104, 1));
    EXPECT_FALSE(ticker.post(2, 105, 2));
    EXPECT_TRUE(ticker.post(0, 106, 0));
    EXPECT_FALSE(ticker.post(3, 107, 3)) << "a key without a record";
    // A refused post must not create the record it looked for.
    EXPECT_EQ(table->find(3), nullptr);
    // 101, 104, 105 and 107 were refused and left no gap or placeholder.
    EXPECT_EQ(inboxValues(), (std::vector<std::int32_t>{100, 102, 103, 106}));
    EXPECT_EQ(g_postTrace, (std::vector<std::string>{
                               "field marquee post 0 100 0", "field marquee post 2 102 2",
                               "field marquee post 1 103 1", "field marquee post 0 106 0"}));
}

TEST_F(FMMarqueeManagerTest, KeyMinusOneIsRefusedAndOtherNegativeKeysAreIgnoredByTheMarquee) {
    setKey(-1, 50);  // rows of an unknown key land on -1
    // The record set above has no events, so the window is open and it is push that refuses the
    // key.
    EXPECT_FALSE(ticker.post(-1, 1, 0));
    EXPECT_FALSE(ticker.push(message(-1, 2, 0), false));
    // No HUD exists yet: the key is refused before the immediate path looks for one.
    EXPECT_FALSE(ticker.push(message(-1, 3, 0), true));
    EXPECT_TRUE(ticker.inbox().empty());
    EXPECT_TRUE(g_postTrace.empty());

    FMAdvertiseCore hud;
    // A null layout is enough here. No fade animation was looked up, so playFade returns at once
    // and only the queue is exercised.
    hud.replaceMarquee(vantor::newObject<FMMarquee>(nullptr));
    ASSERT_NE(hud.marquee(), nullptr);
    EXPECT_TRUE(ticker.push(message(-2, 4, 0), false)) << "only -1 is refused";
    ASSERT_EQ(ticker.inbox().size(), 1u);
    // The feed timer starts at 0, so the very first update hands the message over, whatever its
    // dt.
    ticker.update(0.1f);
    EXPECT_TRUE(ticker.inbox().empty());
    EXPECT_TRUE(hud.marquee()->queue().empty()) << "the marquee ignores it";
    // True although the marquee deletes the message: push reports that it took it, not what became
    // of it.
    EXPECT_TRUE(ticker.push(message(-3, 5, 0), true));
    EXPECT_TRUE(hud.marquee()->queue().empty());
}

TEST_F(FMMarqueeManagerTest, TheInboxFeedsTheMarqueeOneMessageAfterEachHalfSecond) {
    setKey(0, 1);
    FMAdvertiseCore hud;
    hud.replaceMarquee(vantor::newObject<FMMarquee>(nullptr));
    FMMarquee& marquee = *hud.marquee();
    for (std::int32_t v = 0; v < 3; ++v) ASSERT_TRUE(ticker.post(0, v, 0));
    // 1/8 s frames: a message is handed, the half second counts down in four frames, and the
    // next frame hands the next.
    std::vector<int> handedAt;
    std::size_t queued = 0;
    // Frame 10 hands the last message and sets 0.5 again, frames 11 to 14 count that down, and
    // frame 15 finds the inbox empty and leaves the timer at 0. An eighth is exact in binary, so
    // four subtractions give exactly 0.
    for (int frame = 0; frame < 16; ++frame) {
        ticker.update(0.125f);
        // The marquee itself is never updated in this test, so its queue only grows and each
        // change of size is one handover.
        if (marquee.queue().size() != queued) {
            queued = marquee.queue().size();
            handedAt.push_back(frame);
        }
    }
    EXPECT_EQ(handedAt, (std::vector<int>{0, 5, 10}));
    EXPECT_TRUE(ticker.inbox().empty());
    EXPECT_FLOAT_EQ(ticker.feedTimer(), 0.0f);

    // Without a marquee a message due is dropped.
    hud.replaceMarquee(nullptr);
    ASSERT_TRUE(ticker.post(0, 9, 0));
    ticker.update(0.125f);
    EXPECT_TRUE(ticker.inbox().empty());
    // The gap starts again even though nobody received the message.
    EXPECT_FLOAT_EQ(ticker.feedTimer(), FMMarqueeManager::kFeedSeconds);
}

TEST_F(FMMarqueeManagerTest, AnImmediatePushGoesStraightToTheMarqueesQueue) {
    setKey(0, 1);
    FMAdvertiseCore hud;
    hud.replaceMarquee(vantor::newObject<FMMarquee>(nullptr));
    ASSERT_TRUE(ticker.push(message(0, 7, 0), true));
    EXPECT_TRUE(ticker.inbox().empty());
    // No update has run, so the message can't have come through the inbox.
    ASSERT_EQ(hud.marquee()->queue().size(), 1u);
    EXPECT_EQ(hud.marquee()->queue().front()->value, 7);
}

TEST_F(FMMarqueeManagerTest, RemoveQueuedTakesTheFirstEqualMessageFromTheInboxThenTheMarquee) {
    setKey(1, 1);
    FMAdvertiseCore hud;
    hud.replaceMarquee(vantor::newObject<FMMarquee>(nullptr));
    FMMarquee& marquee = *hud.marquee();
    // Each copy of {1, 30, 1} is equal in all three fields, so only the places they wait in tell
    // which one a removal took.
    ASSERT_TRUE(ticker.push(message(1, 30, 1), true));  // waits in the marquee
    ASSERT_TRUE(ticker.post(1, 30, 1));                 // and in the inbox
    ASSERT_TRUE(ticker.post(1, 31, 1));
    ASSERT_TRUE(ticker.post(1, 30, 1));

    // Equal in all three words only.
    EXPECT_FALSE(ticker.removeQueued(1, 30, 2));
    EXPECT_FALSE(ticker.removeQueued(2, 30, 1));
    EXPECT_FALSE(ticker.removeQueued(1, 32, 1));
    // Each failed call differed from the waiting messages in one field: the kind, the key, then
    // the value.
    EXPECT_EQ(inboxValues(), (std::vector<std::int32_t>{30, 31, 30}));

    EXPECT_TRUE(ticker.removeQueued(1, 30, 1));
    // The inbox was 30, 31, 30. Had the last 30 gone instead, 30, 31 would be left.
    EXPECT_EQ(inboxValues(), (std::vector<std::int32_t>{31, 30})) << "the first one went";
    EXPECT_EQ(marquee.queue().size(), 1u);
    EXPECT_TRUE(ticker.removeQueued(1, 30, 1));
    EXPECT_EQ(inboxValues(), (std::vector<std::int32_t>{31}));
    // The marquee's copy must stay as long as the inbox still has a match.
    EXPECT_EQ(marquee.queue().size(), 1u);
    EXPECT_TRUE(ticker.removeQueued(1, 30, 1)) << "then the marquee's";
    EXPECT_TRUE(marquee.queue().empty());
    EXPECT_FALSE(ticker.removeQueued(1, 30, 1));
    // Value 31 shares key and kind with the removed messages and is still waiting.
    EXPECT_EQ(inboxValues(), (std::vector<std::int32_t>{31}));
}

TEST_F(FMMarqueeManagerTest, ClearEmptiesTheInbox) {
    setKey(0, 1);
    for (std::int32_t v = 0; v < 4; ++v) ASSERT_TRUE(ticker.post(0, v, 0));
    ticker.clear();
    EXPECT_TRUE(ticker.inbox().empty());
    // The timer is still 0 because nothing was handed on, so this update gets as far as the empty
    // inbox check.
    ticker.update(0.5f);
    EXPECT_TRUE(ticker.inbox().empty());
}

TEST_F(FMMarqueeManagerTest, TheNameComesFromTheTableOfItsKind) {
    EventManagementEntry entry;
    entry.index = 5;
    entry.group = 1;
    entry.title = "Chain 6";
    // Six entries make index 5 valid; index 4 exists but has no title, which gives the case of an
    // entry with an empty name.
    std::vector<EventManagementEntry> entries(6);
    entries[5] = entry;
    EventManagementData::instance().setEntries(entries);
    // Entry 5 is in group 1, counted from 0, so kind 4 puts "Town" before its title.
    EventManagementData::instance().setGroupTitles({"Story", "Town"});
    NamedQuests quests;
    // Declared after quests and so destroyed first: the installed pointer never outlives the
    // object it points to.
    const ScopedEventQuestServices installed(&quests);
    RumorTable::instance().setName(3, "The Singing Well");
    clearRecipeIdeaNames();
    setRecipeIdeaName(40, 2, "Lamp Oil");

    struct Case {
        std::int32_t kind;
        std::int32_t value;
        const char* name;
    };
    // Kinds 0 and 4 read the same entry 5 but give different text: the bare title, and the title
    // with its group. The last two rows have kinds outside the enum and reach the default branch.
    const Case cases[] = {
        {0, 5, "Chain 6"},
        {0, 4, ""},  // no title
        {0, 200, ""},
        {1, 12, "Wolves at the Gate"},
        {1, 13, ""},
        {2, 3, "The Singing Well"},
        {2, 4, ""},
        {3, 40, "Hope Recipes Lamp Oil can be Synthesized."},
        {3, -1, " can be Synthesized."},
        {3, 556, " can be Synthesized."},
        {4, 5, "Town Chain 6"},
        {4, 137, ""},
        {5, 5, ""},
        {-1, 5, ""},
    };
    // Checks don't stop at the first mismatch, so every row is reported and the cleanup at the end
    // still runs.
    for (const Case& c : cases)
        EXPECT_EQ(FMMarqueeManager::nameOf(c.kind, c.value), c.name)
            << "kind " << c.kind << " value " << c.value;

    // The sentence for an unnamed recipe idea begins with a space, hence the two spaces after the
    // colon below.
    setKey(3, 0, -1, -1, "New idea: %s");
    EXPECT_EQ(FMMarqueeManager::lineOf(3, FMMarqueeManager::nameOf(3, 600)),
              "New idea:  can be Synthesized.");
    // TearDown destroys only the marquee table, so the tables filled here are emptied by the test
    // itself.
    clearRecipeIdeaNames();
    RumorTable::destroy();
    EventManagementData::destroy();
}

TEST_F(FMMarqueeManagerTest, TheLineFillsOnlyTheFirstNameSlotAsPlainText) {
    setKey(0, 0, -1, -1, "Quest %s cleared! %s %d %n");
    // The "%s" brought in by the name is left alone, and so are the format's second "%s", "%d" and
    // "%n".
    EXPECT_EQ(FMMarqueeManager::lineOf(0, "Wolves %s"), "Quest Wolves %s cleared! %s %d %n");
    // The '%' is the last byte, with nothing after it to make a slot.
    setKey(1, 0, -1, -1, "no slot %");
    EXPECT_EQ(FMMarqueeManager::lineOf(1, "x"), "no slot %");
    // A "%s" inside a two-byte character is no slot.
    setKey(2, 0, -1, -1, "\x81%s %s");
    EXPECT_EQ(FMMarqueeManager::lineOf(2, "N"), "\x81%s N");
    EXPECT_EQ(FMMarqueeManager::lineOf(4, "x"), "") << "no record";
}

TEST_F(FMMarqueeManagerTest, TheLineIsCutToWholeCharactersWithinItsBuffer) {
    // The format is the slot alone, so each name below is the whole line before the cut.
    setKey(0, 0, -1, -1, "%s");
    // 127 bytes: the buffer's 128 less the terminator.
    const std::size_t limit = FMMarqueeManager::kLineBytes - 1;
    const std::string twoByte = "\x82\xa0";
    struct Case {
        const char* what;
        std::string name;
        std::string line;
    };
    // The two cases with a pair at the limit differ by one byte. After 126 letters the pair would
    // end at 128 and goes whole; after 125 it ends at 127 and stays, and only the "b" is cut. In
    // "ab\x82" the last byte asks for a partner past the end, so two bytes are kept.
    const Case cases[] = {
        {"fits exactly", std::string(limit, 'a'), std::string(limit, 'a')},
        {"one byte over", std::string(limit + 1, 'a'), std::string(limit, 'a')},
        {"a pair across the limit goes whole", std::string(limit - 1, 'a') + twoByte,
         std::string(limit - 1, 'a')},
        {"a pair ending at the limit stays", std::string(limit - 2, 'a') + twoByte + "b",
         std::string(limit - 2, 'a') + twoByte},
        {"a lead byte without its second byte goes", "ab\x82", "ab"},
        {"pairs only",
         [&] {
             std::string s;
             // 70 pairs are 140 bytes, well over the limit.
             for (int i = 0; i < 70; ++i) s += twoByte;
             return s;
         }(),
         [&] {
             std::string s;
             // 63 pairs are 126 bytes. The 64th would end at 128, so the line stops one byte short
             // of the limit instead of splitting it.
             for (int i = 0; i < 63; ++i) s += twoByte;
             return s;
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(FMMarqueeManager::lineOf(0, c.name), c.line) << c.what;
}

}  // namespace
}  // namespace fm_marquee_manager_test
