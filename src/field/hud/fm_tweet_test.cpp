// The party's remarks over the remark table: maps without remarks, unique and repeating
// triggers, the health thresholds with seeded chances, the map-enter answer, the filters, the
// candidate collection, waiting while a remark shows, the cooldowns, replies and clearQueues.
#include "field/hud/fm_tweet.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_tweet.h"
#include "field/hud/fm_tweet_log.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"
#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "testing/engine_heaps.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext_test_support.h"

namespace fm_tweet_test {
namespace {

// The fixture makes map 20 in area 18 the current map before each test. The tests also pass 20 as
// the key of trigger 2, so the current map and the remark's key agree unless a test changes one of
// them.
constexpr std::int32_t kPlainMap = 20;
constexpr std::int32_t kPlainArea = 18;
constexpr char kBubbleLayout[] =
    "<root><node name=\"fm_tweet\" visible=\"false\"><image name=\"tweet_back\"/>"
    "<image name=\"face_icon\"/><text name=\"tweet_text\"/></node></root>";

// Twelve formation slots: the given characters, then empty ones.
struct Party {
    // Slots without a character hold -1, so a test party needs to name just its members. The list
    // is copied from slot 0 without a bound check and must not be longer than the slots.
    Party(std::initializer_list<std::int32_t> characters) {
        for (std::int32_t& slot : slots) slot = -1;
        std::size_t i = 0;
        for (const std::int32_t c : characters) slots[i++] = c;
    }
    static Party everyone() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
    FMTweet::Members slots;
};

// This plain overload wins over the template below for FMTweet::Picks, whose elements are structs.
// The template takes the containers that hold bare ids, such as the log's queues and the said
// lists.
std::vector<std::int32_t> idsOf(const FMTweet::Picks& picks) {
    std::vector<std::int32_t> ids;
    for (const FMTweetPick& p : picks) ids.push_back(p.id);
    return ids;
}
template <class Queue>
std::vector<std::int32_t> idsOf(const Queue& queue) {
    return {queue.begin(), queue.end()};
}

std::vector<std::string> g_remarkTrace;
// The hook takes a plain function, so the kept lines live in a global that SetUp empties.
// Searching backwards from position 0 makes rfind a starts-with test: lines of other field systems
// are dropped.
void keepRemarkTrace(const std::string& line) {
    if (line.rfind("field remark ", 0) == 0) g_remarkTrace.push_back(line);
}

// Runs one FMTweet against the real remark and map tables and a real FMTweetLog, with events,
// current map and random seed put into a known state first. Remarks travel from a trigger into
// pending() or followUps(), and tweet.update() hands them on to the log. The tests read both ends.
class FMTweetTest : public ::testing::Test {
protected:
    // The order matters: the layout must be in the database before the log is built over it, and
    // the log must exist before the tweet is given it. The trace list is emptied before the hook
    // goes in, so it holds lines of this test alone.
    void SetUp() override {
        remarks.load();
        info.load();
        setCurrentFieldMap(kPlainMap, kPlainArea);
        resetEventProgress();
        g_remarkTrace.clear();
        setFieldTraceHook(&keepRemarkTrace);
        db.clear(true);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(kBubbleLayout), tinyxml2::XML_SUCCESS);
        ASSERT_TRUE(db.getRoot()->readXml(&db, doc.RootElement()));
        log = new FMTweetLog(&db);
        tweet.useLog(log);
        win32::srand(1);
    }
    // The tweet is a member and outlives this function, so it lets go of the log before the log is
    // deleted. The log in turn goes before the database it was built over is unloaded.
    void TearDown() override {
        tweet.useLog(nullptr);
        log->clear();
        delete log;
        db.unload();
        setFieldTraceHook(nullptr);
        resetEventProgress();
        clearCurrentFieldMap();
    }
    // A bubble on the screen with its display time running.
    void showBubble() {
        // One update of an eighth of a second after the push is enough to bring the remark up. A
        // failed assertion here leaves just this helper, not the calling test.
        log->push(0, false);
        log->update(0.125f);
        ASSERT_TRUE(log->isShowing());
    }
    // Writes the executed flag directly, so a test can open or close a remark's event window
    // without running an event.
    static void setEventRun(std::int32_t event, bool run) {
        eventProgress().execFlag[event] = run ? 1 : 0;
    }

    // Members are built in this order and destroyed in reverse, so the heaps exist before the
    // tables, the database and the tweet, and go after them. The argument is 4 * 2^20 = 4,194,304.
    z64test::ScopedEngineHeaps heaps{4u << 20};
    vantor::jtext_test::ScopedAsciiFontTables fonts;
    FMDataTweet remarks;
    FMDataInfomation info;
    vantor::UIDataBase db;
    // Owned by the fixture from SetUp to TearDown. It is a pointer because it can be built only
    // after the layout has been read into db.
    FMTweetLog* log = nullptr;
    FMTweet tweet;
};

// Two ways to be refused: the map record says no, or there is no current map. Triggers and a
// direct pickRandomTweet call must both refuse, which shows that the check is not left to the
// triggers alone.
TEST_F(FMTweetTest, AMapWhoseRecordForbidsRemarksNeverGetsOne) {
    EXPECT_EQ(FMTweet::instance(), &tweet);
    const Party all = Party::everyone();
    for (const bool noRecord : {false, true}) {
        SCOPED_TRACE(noRecord ? "no map record" : "remarks forbidden");
        if (noRecord) {
            // Allowing remarks again makes the missing current map the sole reason for refusal in
            // this pass. It also leaves map 20 allowed for the check after the loop.
            info.mapInfoForTest(kPlainMap)->remarks = 1;
            setCurrentFieldMap(-1, -1);
        } else {
            info.mapInfoForTest(kPlainMap)->remarks = 0;
        }
        EXPECT_FALSE(tweet.showRemarkByKey(2, all.slots, kPlainMap));
        EXPECT_FALSE(tweet.tweetEnemyAlert(all.slots));
        EXPECT_FALSE(tweet.tweetHealth(all.slots, 0.3f));
        FMTweet::Picks one{{62, 0, 284}};
        EXPECT_FALSE(tweet.pickRandomTweet(one, true));
        // A refusal must not mark anything as said either. Otherwise the unique remark 62 would be
        // used up here and the last call of the test could not bring it.
        EXPECT_TRUE(tweet.pending().empty());
        EXPECT_TRUE(tweet.followUps().empty());
        EXPECT_TRUE(tweet.saidSingles().empty());
        EXPECT_TRUE(tweet.saidPairs().empty());
        EXPECT_TRUE(log->priorityQueue().empty());
    }
    setCurrentFieldMap(kPlainMap, kPlainArea);
    EXPECT_TRUE(tweet.showRemarkByKey(2, all.slots, kPlainMap)) << "allowed again";
}

// A pick with a reply goes into followUps() and saidPairs() together with that reply, a pick
// without one into pending() and saidSingles(). Remark 62 has reply 284 and so fills two places,
// while remark 65 fills one.
TEST_F(FMTweetTest, UniqueTriggersNeverRepeatARemarkWhileKindsThreeFourAndTwelveMay) {
    // The new game's party: the first visit of map 20 brings member 0's remark and its reply.
    const Party first{0};
    EXPECT_TRUE(tweet.showRemarkByKey(2, first.slots, kPlainMap));
    EXPECT_EQ(idsOf(tweet.followUps()), (std::vector<std::int32_t>{62, 284}));
    EXPECT_EQ(tweet.followUps().back().character, 5) << "another member answers";
    EXPECT_EQ(idsOf(tweet.saidPairs()), (std::vector<std::int32_t>{62, 284}));
    EXPECT_FALSE(tweet.showRemarkByKey(2, first.slots, kPlainMap)) << "said in this visit";
    EXPECT_EQ(tweet.followUps().size(), 2u);

    // Kind 3 (the alert): member 1's remark again and again.
    const Party second{1};
    // Both calls return the same remark, although the first one marked it as said: this trigger
    // does not filter by the said lists.
    EXPECT_TRUE(tweet.tweetEnemyAlert(second.slots));
    EXPECT_TRUE(tweet.tweetEnemyAlert(second.slots));
    EXPECT_EQ(idsOf(tweet.pending()), (std::vector<std::int32_t>{65, 65}));

    // Kinds 4 and 12: a said remark stays a candidate unless unique.
    for (const std::int32_t kind : {4, 12}) {
        SCOPED_TRACE(kind);
        FMTweet::Picks candidates;
        // The last argument asks for unique candidates. With false the said lists are ignored,
        // with true a said remark is left out, which the third collection below shows on the same
        // row.
        tweet.collectCandidates(kind, first.slots, &candidates, nullptr, false);
        ASSERT_EQ(candidates.size(), 1u);
        ASSERT_TRUE(tweet.pickRandomTweet(candidates, true));
        ASSERT_TRUE(tweet.wasSaid(candidates.front().id));
        FMTweet::Picks again;
        tweet.collectCandidates(kind, first.slots, &again, nullptr, false);
        EXPECT_EQ(idsOf(again), idsOf(candidates));
        FMTweet::Picks unique;
        tweet.collectCandidates(kind, first.slots, &unique, nullptr, true);
        EXPECT_TRUE(unique.empty());
    }
    EXPECT_FALSE(tweet.tweetRumor(first.slots)) << "kind 4 never passes its 0 %";
    // Five successful picks give five lines: 62, 65 twice, then 76 for kind 4 and 256 for kind 12.
    // Reply 284 has no line of its own, and the refused calls add none.
    EXPECT_EQ(g_remarkTrace,
              (std::vector<std::string>{"field remark 23 62 0", "field remark 24 65 1",
                                        "field remark 24 65 1", "field remark 25 76 0",
                                        "field remark 82 256 0"}));
}

// At 30 % the thresholds 35 and 50 both lie above the ratio and the nearer one, 35, wins. At 10 %
// it is 20, and at exactly 35 % the row for 35 still counts. Above 50 % the choice falls to the
// rows for 100, which must also pass a chance.
TEST_F(FMTweetTest, HealthPicksTheNearestThresholdAtOrAboveTheRatioAndAboveHalfTheHundredRows) {
    struct Case {
        const char* what;
        Party party;
        float ratio;
        std::int32_t id;  // of the one remark queued
        // Tells which queue to look in: a remark with a reply makes two entries in followUps(),
        // one without makes a single entry in pending().
        bool reply;
    };
    const Case cases[] = {
        {"30 %: threshold 35, the last member in table order", Party::everyone(), 0.3f, 17, true},
        {"30 %, members 2 and 4", Party{2, 4}, 0.3f, 13, false},
        {"10 %: threshold 20", Party::everyone(), 0.1f, 23, false},
        {"50 %: threshold 50", Party::everyone(), 0.5f, 11, false},
        {"35 % exactly", Party{0, 2}, 0.35f, 17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Always, whatever the rolls.
        for (const unsigned seed : {1u, 2u, 7u, 99u}) {
            win32::srand(seed);
            // A new object for each seed starts with empty said lists. With a shared one, remark
            // 17 would be gone after the first seed and the next would get another.
            FMTweet fresh;
            fresh.useLog(log);
            ASSERT_TRUE(fresh.tweetHealth(c.party.slots, c.ratio));
            const FMTweet::Picks& queue = c.reply ? fresh.followUps() : fresh.pending();
            ASSERT_FALSE(queue.empty());
            EXPECT_EQ(queue.front().id, c.id);
            EXPECT_EQ(queue.size(), c.reply ? 2u : 1u);
        }
    }
    // Unique: the next-to-last threshold-35 remark comes second.
    const Party all = Party::everyone();
    // The first call takes 17, which has a reply and lands in followUps(). The second must skip it
    // and takes 16, which has none, so pending() holds 16 alone.
    ASSERT_TRUE(tweet.tweetHealth(all.slots, 0.3f));
    ASSERT_TRUE(tweet.tweetHealth(all.slots, 0.3f));
    EXPECT_EQ(idsOf(tweet.pending()), std::vector<std::int32_t>{16});

    // Above half only the threshold-100 rows, with their 10 % chance.
    int picked = 0;
    // With a 10 % chance, 200 seeds should give about 20 picks, with a standard deviation of about
    // 4. The accepted range of 6 to 44 is wide enough for any sound generator, yet rules out a
    // chance of 0 % or 100 %.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        win32::srand(seed);
        FMTweet fresh;
        fresh.useLog(log);
        if (!fresh.tweetHealth(all.slots, 0.6f)) {
            EXPECT_TRUE(fresh.pending().empty());
            continue;
        }
        ++picked;
        ASSERT_EQ(fresh.pending().size(), 1u);
        EXPECT_EQ(remarks.getRemark(fresh.pending().front().id)->situation, 0) << seed;
    }
    EXPECT_GT(picked, 5);
    EXPECT_LT(picked, 45);
}

// The return value means that a candidate exists, and is settled apart from the roll. On map 4 the
// answer is true while the queues and the said lists stay empty.
TEST_F(FMTweetTest, TheMapEnterAnswerIsWhetherThePartyHasARemarkForTheMapNotWhetherOneCame) {
    const Party all = Party::everyone();
    EXPECT_TRUE(tweet.tweetMapEnter(all.slots, 4));
    EXPECT_TRUE(tweet.pending().empty() && tweet.followUps().empty()) << "0 % never passes";
    EXPECT_TRUE(tweet.saidPairs().empty() && tweet.saidSingles().empty());
    // Map 20 does have a first-visit remark, as the tests of trigger 2 show, but that is a
    // different trigger and does not count here.
    EXPECT_FALSE(tweet.tweetMapEnter(all.slots, kPlainMap));
    const Party eleven{11};
    EXPECT_FALSE(tweet.tweetMapEnter(eleven.slots, 4)) << "no map-enter remark of member 11";
    // Member 5's remark on map 4 is over once event 461 has run.
    const Party five{5};
    EXPECT_TRUE(tweet.tweetMapEnter(five.slots, 4));
    setEventRun(461, true);
    // The answer respects event windows. Member 5 still has map-enter remark 34 after event 461,
    // but it does not count for map 4.
    EXPECT_FALSE(tweet.tweetMapEnter(five.slots, 4));
}

// The filters work on one row and the values handed to them, so this test needs neither the
// fixture nor the loaded tables.
TEST(FMTweetFilters, EachTriggerTestsItsParameterByItsRule) {
    using namespace fm_tweet_filter;
    // Only the parameter and the phase differ between cases; the other columns are constant
    // filler.
    const auto row = [](std::int32_t parameter, std::int32_t phase) {
        return FMDataTweetSituation{0, 30, 0, 10, parameter, phase, {-1, -1, -1}};
    };
    struct Case {
        const char* what;
        bool passes;
        bool expected;
    };
    // The last argument of itemGathered says whether event 461 has run: a row of phase -1 passes
    // before it, a row of phase 1 after it. A parameter of -1 shuts the item and person rows for
    // good, but in keyed it is an ordinary value that equals a key of -1. 500 is exact as a float,
    // so the case at the distance truly tests equality.
    const Case cases[] = {
        {"item: category matches, before 461", itemGathered(row(3, -1), 3, false), true},
        {"item: category matches, after 461 needs phase 1", itemGathered(row(3, -1), 3, true),
         false},
        {"item: phase 1 after 461", itemGathered(row(3, 1), 3, true), true},
        {"item: phase 1 before 461", itemGathered(row(3, 1), 3, false), false},
        {"item: another category", itemGathered(row(3, -1), 4, false), false},
        {"item: category -1 never", itemGathered(row(-1, -1), -1, false), false},
        {"person: within", nearPerson(row(500, -1), 499.5f), true},
        {"person: at the distance", nearPerson(row(500, -1), 500.0f), true},
        {"person: beyond", nearPerson(row(500, -1), 500.5f), false},
        {"person: negative distance row never", nearPerson(row(-1, -1), 0.0f), false},
        {"key: equal (first visit, time, weather, gimmick)", keyed(row(20, -1), 20), true},
        {"key: another", keyed(row(20, -1), 21), false},
        {"key: -1 rows match -1 only", keyed(row(-1, -1), -1), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.passes, c.expected) << c.what;
}

// collectCandidates checks the event window, the speaking member and, if asked, the said lists. It
// does not look at the map: kind 1 gives member 5 both 25 and 34 whatever map is current.
TEST_F(FMTweetTest, CandidatesFollowTheEventWindowsAndAllCollectsSaidOnesForEverySlot) {
    // Member 6's rumour remark 82 opens with event 300.
    const Party six{6};
    FMTweet::Picks out;
    tweet.collectCandidates(4, six.slots, &out, nullptr, true);
    EXPECT_TRUE(out.empty()) << "not before event 300";
    setEventRun(300, true);
    tweet.collectCandidates(4, six.slots, &out, nullptr, true);
    EXPECT_EQ(idsOf(out), std::vector<std::int32_t>{82});
    // Member 5's map-enter remark 25 closes with event 461; 34 stays.
    const Party five{5};
    setEventRun(461, true);
    // The list is emptied before it is used again, so that each expectation sees the result of one
    // call.
    out.clear();
    tweet.collectCandidates(1, five.slots, &out, nullptr, true);
    EXPECT_EQ(idsOf(out), std::vector<std::int32_t>{34});
    setEventRun(461, false);
    out.clear();
    tweet.collectCandidates(1, five.slots, &out, nullptr, true);
    EXPECT_EQ(idsOf(out), (std::vector<std::int32_t>{25, 34}));

    // A said remark: out skips it, all has it once per slot that speaks it.
    const Party twice{0, 0};
    FMTweet::Picks all;
    out.clear();
    tweet.collectCandidates(3, twice.slots, &out, &all, true);
    EXPECT_EQ(idsOf(out), std::vector<std::int32_t>{64});
    EXPECT_EQ(idsOf(all), std::vector<std::int32_t>{64}) << "the row is done at its first slot";
    ASSERT_TRUE(tweet.pickRandomTweet(out, true));
    out.clear();
    all.clear();
    tweet.collectCandidates(3, twice.slots, &out, &all, true);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(idsOf(all), (std::vector<std::int32_t>{64, 64})) << "the next slot was tried";
    EXPECT_EQ(all.front().character, 0);
    // Entries in the second list carry speaker and reply even when the remark has been said.
    EXPECT_EQ(all.front().reply, 285);
}

// Four triggers give up while a bubble is on the screen, and the enemy alert queues regardless.
// The same party gets true from tweetMapEnter on map 4 when nothing shows, so false here comes
// from the waiting.
TEST_F(FMTweetTest, WaitingTriggersAnswerFalseWhileTheLogShowsTheOthersStillQueue) {
    showBubble();
    const Party all = Party::everyone();
    EXPECT_FALSE(tweet.showRemarkByKey(2, all.slots, kPlainMap));
    EXPECT_FALSE(tweet.tweetHealth(all.slots, 0.3f));
    EXPECT_FALSE(tweet.tweetMapEnter(all.slots, 4)) << "no answer while waiting";
    EXPECT_FALSE(tweet.tweetGimmickUse(all.slots, 30));
    EXPECT_TRUE(tweet.pending().empty() && tweet.followUps().empty());
    EXPECT_TRUE(tweet.tweetEnemyAlert(all.slots));
    // With the whole party the alert may pick a remark with or without a reply, so either queue
    // may be the one that was filled.
    EXPECT_FALSE(tweet.pending().empty() && tweet.followUps().empty());
    // A call is recorded even when it is refused, so all five appear in order. The health ratio is
    // written with two decimals.
    EXPECT_EQ(
        tweet.calls.lines(),
        (std::vector<std::string>{"showRemarkByKey 2 20", "tweetHealth 0.30", "tweetMapEnter 4",
                                  "tweetGimmickUse 30", "tweetEnemyAlert"}));
}

// The log is not updated after the first bubble is cleared. Pushed remarks therefore stay in its
// queues, no bubble shows, and the cooldown keeps running.
TEST_F(FMTweetTest, CooldownsHoldWhileABubbleShowsThenSixSecondsOrAQuarterBeforeAReply) {
    EXPECT_FLOAT_EQ(tweet.cooldown(), 1.0f);
    showBubble();
    tweet.update(0.5f);
    EXPECT_FLOAT_EQ(tweet.cooldown(), 1.0f) << "held while a remark shows";
    log->clear();
    tweet.update(0.5f);
    EXPECT_FLOAT_EQ(tweet.cooldown(), 0.5f);
    tweet.update(0.75f);
    EXPECT_FLOAT_EQ(tweet.cooldown(), 0.0f) << "not below 0";

    const Party first{0};
    const Party second{1};
    // Now followUps() holds 62 and 284 and pending() holds 65, while the cooldown is already 0.
    // The next update can send at once.
    ASSERT_TRUE(tweet.showRemarkByKey(2, first.slots, kPlainMap));
    ASSERT_TRUE(tweet.tweetEnemyAlert(second.slots));
    tweet.update(0.1f);
    EXPECT_EQ(idsOf(log->priorityQueue()), std::vector<std::int32_t>{62});
    EXPECT_FLOAT_EQ(tweet.cooldown(), 0.25f);
    // This update brings the cooldown from 0.25 to 0 but sends nothing. Sending waits for the next
    // update, which finds it at 0.
    tweet.update(0.25f);
    EXPECT_TRUE(log->normalQueue().empty());
    tweet.update(0.1f);
    EXPECT_EQ(idsOf(log->priorityQueue()), (std::vector<std::int32_t>{62, 284}));
    // The reply is sent from followUps() too, so it also sets a quarter of a second. The six
    // seconds come with 65, the remark from pending().
    EXPECT_FLOAT_EQ(tweet.cooldown(), 0.25f);
    tweet.update(0.25f);
    tweet.update(0.1f);
    EXPECT_EQ(idsOf(log->normalQueue()), std::vector<std::int32_t>{65}) << "follow-ups first";
    EXPECT_FLOAT_EQ(tweet.cooldown(), 6.0f);
    EXPECT_TRUE(tweet.pending().empty());
}

// A failed findReply leaves its output alone, so a default pick with id -1 takes the reply's place
// in the queue. The update that reaches it removes it and sends nothing to the log.
TEST_F(FMTweetTest, AnUnknownReplyStillShowsTheRemarkAndTheEmptyPickIsDropped) {
    FMTweetPick reply;
    EXPECT_FALSE(tweet.findReply(999, reply));
    EXPECT_EQ(reply.id, -1) << "unchanged";
    EXPECT_FALSE(tweet.findReply(62, reply)) << "not a reply row";
    ASSERT_TRUE(tweet.findReply(284, reply));
    EXPECT_EQ(reply.character, 5);

    const FMTweet::Picks lonely{{62, 0, 999}};
    ASSERT_TRUE(tweet.pickRandomTweet(lonely, false));
    EXPECT_EQ(idsOf(tweet.followUps()), (std::vector<std::int32_t>{62, -1}));
    for (int n = 0; n < 2; ++n) {
        // Skips the wait between follow-ups: the first pass sends 62, the second meets the pick
        // with id -1.
        tweet.setCooldown(0.0f);
        tweet.update(0.1f);
    }
    EXPECT_TRUE(tweet.followUps().empty());
    EXPECT_EQ(idsOf(log->priorityQueue()), std::vector<std::int32_t>{62});
}

// Queued and said are kept apart: a remark counts as said once it is picked, even if it is cleared
// before it was shown. That is why the last call is refused although nothing is queued any more.
TEST_F(FMTweetTest, ClearQueuesDropsTheQueuedRemarksButKeepsTheSaidLists) {
    const Party first{0};
    const Party second{1};
    ASSERT_TRUE(tweet.showRemarkByKey(2, first.slots, kPlainMap));
    ASSERT_TRUE(tweet.tweetEnemyAlert(second.slots));
    ASSERT_TRUE(tweet.tweetHealth(first.slots, 0.3f));
    tweet.clearQueues();
    EXPECT_TRUE(tweet.pending().empty());
    EXPECT_TRUE(tweet.followUps().empty());
    // Pairs appear in the order picked: 62 with its reply 284, then the health remark 17 with 276.
    // The alert's 65 has no reply and is in the other list.
    EXPECT_EQ(idsOf(tweet.saidPairs()), (std::vector<std::int32_t>{62, 284, 17, 276}));
    EXPECT_EQ(idsOf(tweet.saidSingles()), std::vector<std::int32_t>{65});
    EXPECT_FALSE(tweet.showRemarkByKey(2, first.slots, kPlainMap)) << "still said";
}

}  // namespace
}  // namespace fm_tweet_test
