// The remark log over a small bubble template of the test's own: the queues, the order in which
// bubbles open and close, voices holding them, the moved-up priority bubble, the back's size,
// the faces, the plain-state rule, isShowing and clear.
#include "field/hud/fm_tweet_log.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "event/services/event_area_services.h"
#include "field/data/fm_data_tweet.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "save/state/party_accessors.h"
#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace fm_tweet_log_test {
namespace {

// 1/8 s: the times below add up exactly. Each animation has no bindings and takes its delay.
constexpr float kLogFrame = 0.125f;
// Holds the nodes the log looks up by name, so a renamed one would silently lose its part of the
// bubble. A delay of 0.25 s is two frames of kLogFrame. The template itself is hidden; the log
// shows its clone.
constexpr char kBubbleLayout[] =
    "<root><node name=\"fm_tweet\" visible=\"false\">"
    "<image name=\"tweet_back\" size_wh=\"200,50\"/><image name=\"face_icon\"/>"
    "<text name=\"tweet_text\"/>"
    "<anim_ctrl name=\"anim_ctrl_open\" delay=\"0.25\"/>"
    "<anim_ctrl name=\"anim_ctrl_close\" delay=\"0.25\"/>"
    "<anim_ctrl name=\"anim_ctrl_up\" delay=\"0.25\"/></node></root>";

// Remarks of the table: two plain ones by members 0 and 2, one by a character outside the party
// (10), and a remark with its reply.
constexpr std::int32_t kPlainA = 0;     // member 0
constexpr std::int32_t kPlainB = 1;     // member 2
constexpr std::int32_t kPlainC = 2;     // member 4
constexpr std::int32_t kStranger = 63;  // character 10
constexpr std::int32_t kWithReply = 62;
// The log knows no link between a remark and its reply. The tests push both ids themselves, each
// with priority.
constexpr std::int32_t kReply = 284;

// Global because the trace hook is a plain function with no access to the fixture; SetUp empties
// it for each test.
std::vector<std::string> g_logTrace;
void keepLogTrace(const std::string& line) {
    // Matches the prefix at position 0 only. Other field traces are dropped, so the tests can
    // compare the whole list.
    if (line.rfind("field remark ", 0) == 0) g_logTrace.push_back(line);
}

// Gives the same answer for every character. That lets the member 2 case show that the costume
// only changes the face of character 0.
class Costumes : public EventDollMakeServices {
public:
    bool isWearingDefaultCostume(std::int32_t) override { return wearingDefault; }
    bool wearingDefault = true;
};

// A state that only reports its type.
class TypedState : public FMIState {
public:
    explicit TypedState(std::int32_t type) : FMIState("TypedState"), m_type(type) {}
    // The constructor only keeps the number; stateType receives it when the state begins.
    void begin() override { stateType = m_type; }

private:
    std::int32_t m_type;
};

// On a stand-in device: texts are laid out only with one.
class FMTweetLogTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal assertion leaves only the function it is in, so a failed base SetUp would
        // otherwise run on into this one.
        if (HasFatalFailure()) return;
        // The slot's playing flag and number live outside the fixture. A flag left on by an
        // earlier test would hold up the first bubble.
        resetSoundCallsForTest();
        g_logTrace.clear();
        setFieldTraceHook(&keepLogTrace);
        setEventDollMakeServices(&costumes);
        remarks.load();
        layout = std::make_unique<vantor::UIDataBase>();
        layout->clear(true);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(kBubbleLayout), tinyxml2::XML_SUCCESS);
        ASSERT_TRUE(layout->getRoot()->readXml(layout.get(), doc.RootElement()));
        ASSERT_NE(layout->getRoot()->findNode("fm_tweet"), nullptr);
        // Made last because it borrows the layout. If an assertion above fails, log stays null,
        // which releaseServices allows for.
        log = new FMTweetLog(layout.get());
    }
    // The costume service points at a member of this fixture and the hook at this test's function,
    // so both are taken back before the fixture goes.
    void TearDown() override {
        FMStateCore::destroy();
        setEventDollMakeServices(nullptr);
        setFieldTraceHook(nullptr);
        resetSoundCallsForTest();
        UILayoutTest::TearDown();
    }
    // The bubbles and their layout go before the device.
    void releaseServices() override {
        // The log goes before the layout, since deleting an entry needs the layout to remove its
        // clone.
        if (log != nullptr) log->clear();
        delete log;
        log = nullptr;
        layout.reset();
        UILayoutTest::releaseServices();
    }
    // The manager's order: the log, then the layout's animations.
    void frame() {
        // With the log first, an animation started in this update is already advanced by this
        // frame's 1/8 s.
        log->update(kLogFrame);
        layout->animate(kLogFrame);
    }
    // Frames while the test holds, at most the bound; the frames run.
    template <class Test>
    int runWhile(Test test, int bound = 200) {
        // The condition is read before each frame, so one that is false from the start runs none.
        // The bound turns an endless wait into a failure; reaching it fails even if the condition
        // has just ended.
        int frames = 0;
        while (test() && frames < bound) {
            frame();
            ++frames;
        }
        EXPECT_LT(frames, bound) << "still so after " << bound << " frames";
        return frames;
    }
    // Front to back, so newest first. Bubbles that have moved up or are closing are included until
    // they are deleted.
    std::vector<std::int32_t> shownIds() const {
        std::vector<std::int32_t> ids;
        for (const FMTweetLog::Entry* e : log->entries()) ids.push_back(e->id);
        return ids;
    }
    const FMTweetLog::Entry* entryOf(std::int32_t id) const {
        for (const FMTweetLog::Entry* e : log->entries())
            if (e->id == id) return e;
        return nullptr;
    }
    // A bubble that is gone gives -1, which is no phase. Waiting for a phase the bubble has
    // already passed therefore runs into the bound.
    std::int32_t phaseOf(std::int32_t id) const {
        const FMTweetLog::Entry* e = entryOf(id);
        return e != nullptr ? e->phase : -1;
    }

    vantor::jtext_test::ScopedAsciiFontTables fonts;
    FMDataTweet remarks;
    Costumes costumes;
    std::unique_ptr<vantor::UIDataBase> layout;
    FMTweetLog* log = nullptr;
};

TEST_F(FMTweetLogTest, PushKeepsPriorityAndPlainIdsApartAndIgnoresNegativeOnes) {
    log->push(-1, true);
    log->push(-1, false);
    EXPECT_TRUE(log->priorityQueue().empty());
    EXPECT_TRUE(log->normalQueue().empty());
    log->push(kPlainA, false);
    log->push(kWithReply, true);
    log->push(kPlainB, false);
    EXPECT_EQ(std::vector<std::int32_t>(log->normalQueue().begin(), log->normalQueue().end()),
              (std::vector<std::int32_t>{kPlainA, kPlainB}));
    EXPECT_EQ(std::vector<std::int32_t>(log->priorityQueue().begin(), log->priorityQueue().end()),
              (std::vector<std::int32_t>{kWithReply}));
    // The priority id is taken first.
    frame();
    EXPECT_EQ(shownIds(), (std::vector<std::int32_t>{kWithReply}));
    EXPECT_TRUE(log->entries().front()->priority);
}

TEST_F(FMTweetLogTest, OfThreeRemarksTheSecondWaitsForTheFirstsOpeningAndVoiceTheThirdForARemoval) {
    for (const std::int32_t id : {kPlainA, kPlainB, kPlainC}) log->push(id, false);
    frame();
    ASSERT_EQ(shownIds(), (std::vector<std::int32_t>{kPlainA}));
    EXPECT_EQ(getVoiceSlotNumber(FMTweetLog::kVoiceSlot), remarks.getRemark(kPlainA)->voice);
    // The test switches the slot's playing state by hand, standing in for the length of the voice.
    setVoiceSlotPlaying(FMTweetLog::kVoiceSlot, true);
    // Opening, then its voice: the second waits.
    runWhile([&] { return phaseOf(kPlainA) == FMTweetLog::kOpening; });
    // Half a second with the opening over, so only the voice can still hold back the second
    // bubble.
    for (int n = 0; n < 4; ++n) frame();
    EXPECT_EQ(shownIds(), (std::vector<std::int32_t>{kPlainA})) << "the voice still plays";
    setVoiceSlotPlaying(FMTweetLog::kVoiceSlot, false);
    frame();
    ASSERT_EQ(shownIds(), (std::vector<std::int32_t>{kPlainB, kPlainA})) << "newest in front";
    EXPECT_EQ(getVoiceSlotNumber(FMTweetLog::kVoiceSlot), remarks.getRemark(kPlainB)->voice);

    // Two bubbles: the third waits until one is gone, not merely closing.
    runWhile([&] { return phaseOf(kPlainA) != FMTweetLog::kClosing; });
    EXPECT_EQ(log->normalQueue().size(), 1u);
    // The pass deletes the first bubble before startBubble runs in the same update, which is why
    // the third is there as soon as the first is gone.
    runWhile([&] { return entryOf(kPlainA) != nullptr; });
    EXPECT_EQ(shownIds(), (std::vector<std::int32_t>{kPlainC, kPlainB})) << "in the same frame";
    EXPECT_TRUE(log->normalQueue().empty());
    EXPECT_EQ(g_logTrace,
              (std::vector<std::string>{"field remark bubble open 0", "field remark voice 11949",
                                        "field remark bubble open 1", "field remark voice 11950",
                                        "field remark bubble close 0", "field remark bubble open 2",
                                        "field remark voice 11951"}));
}

TEST_F(FMTweetLogTest, AVoiceLongerThanTheDisplayTimeKeepsTheBubbleShown) {
    log->push(kPlainA, false);
    frame();
    setVoiceSlotPlaying(FMTweetLog::kVoiceSlot, true);
    // 48 frames after the first make 49, or 6.125 s, well past the 4 s of the display timer.
    const int frames = static_cast<int>(6.0f / kLogFrame);
    for (int n = 0; n < frames; ++n) frame();
    EXPECT_EQ(phaseOf(kPlainA), FMTweetLog::kShown) << "6 s on, the voice still plays";
    EXPECT_FALSE(log->isShowing()) << "its display time is over";
    setVoiceSlotPlaying(FMTweetLog::kVoiceSlot, false);
    frame();
    EXPECT_EQ(phaseOf(kPlainA), FMTweetLog::kClosing);
    runWhile([&] { return !log->entries().empty(); });
}

TEST_F(FMTweetLogTest, ALonePriorityBubbleMovesUpAndClosesAfterTheNewerOneStartsClosing) {
    log->push(kWithReply, true);
    frame();
    const vantor::UIAnimCtrl* up = log->entries().front()->upAnim;
    ASSERT_NE(up, nullptr);
    // The only bubble is also the oldest, so it moves up when its time is over. Its up animation
    // has had one of its two frames by then and still plays.
    runWhile([&] { return phaseOf(kWithReply) != FMTweetLog::kMovedUp; });
    EXPECT_TRUE(up->isPlaying());
    // 5 s, longer than a whole display time, to show that no timer ends the wait.
    for (int n = 0; n < 40; ++n) frame();
    EXPECT_EQ(phaseOf(kWithReply), FMTweetLog::kMovedUp) << "waits for a newer bubble";

    log->push(kReply, true);
    frame();
    ASSERT_EQ(shownIds(), (std::vector<std::int32_t>{kReply, kWithReply}));
    // The reply is in front and not the oldest, so it closes without moving up. The pass reaches
    // it first, and the older bubble then sees kClosing and follows, which gives the order 284, 62
    // in the trace.
    runWhile([&] { return phaseOf(kReply) != FMTweetLog::kClosing; });
    EXPECT_EQ(phaseOf(kWithReply), FMTweetLog::kClosing) << "in the same pass, after the newer";
    runWhile([&] { return !log->entries().empty(); });
    EXPECT_EQ(g_logTrace,
              (std::vector<std::string>{"field remark bubble open 62", "field remark voice 12013",
                                        "field remark bubble up 62", "field remark bubble open 284",
                                        "field remark voice 12244", "field remark bubble close 284",
                                        "field remark bubble close 62"}));
}

TEST_F(FMTweetLogTest, TheBackIsTheTextsSizePlusItsMarginsAndTheFaceFollowsTheSpeaker) {
    // The cases rest on these party records: 0 and 2 are members and 10 is not.
    ASSERT_NE(getPartyDataByChara(0), nullptr);
    ASSERT_NE(getPartyDataByChara(2), nullptr);
    ASSERT_EQ(getPartyDataByChara(10), nullptr);
    struct Case {
        const char* what;
        std::int32_t id;
        bool wearingDefault;
        bool face;
        std::int32_t picture;
    };
    const Case cases[] = {
        {"member 0", kPlainA, true, true, 0},
        {"member 0 in a costume", kPlainA, false, true, 12},
        {"member 2 (no costume rule)", kPlainB, false, true, 2},
        {"no party record", kStranger, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's bubble is still opening and would hold back the next one.
        log->clear();
        costumes.wearingDefault = c.wearingDefault;
        log->push(c.id, false);
        frame();
        ASSERT_EQ(log->entries().size(), 1u);
        vantor::UINode* bubble = log->entries().front()->bubble;
        ASSERT_NE(bubble, nullptr);
        EXPECT_TRUE(bubble->isVisible());
        EXPECT_NE(bubble, layout->getRoot()->findNode("fm_tweet")) << "a clone";
        vantor::UIText* text = vantor::UINode::findText(bubble, "tweet_text");
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->getJText(), nullptr);
        EXPECT_EQ(text->getJText()->text(), remarks.getRemark(c.id)->text);
        const float width = text->getJText()->getWidth();
        const float height = text->getJText()->getHeight();
        // Shows that the text was really laid out. At width 0 the check below would hold for the
        // margins alone.
        EXPECT_GT(width, 0.0f);
        vantor::UINode* backNode = bubble->findNode("tweet_back");
        ASSERT_NE(backNode, nullptr);
        const vantor::UIImage* back = backNode->asImage();
        ASSERT_NE(back, nullptr);
        // Plain numbers instead of the log's constants, so a change to the margins shows up here.
        EXPECT_FLOAT_EQ(back->getImageParams().width, width + 56.0f);
        EXPECT_FLOAT_EQ(back->getImageParams().height, height + 27.0f);
        vantor::UINode* faceNode = bubble->findNode("face_icon");
        ASSERT_NE(faceNode, nullptr);
        EXPECT_EQ(faceNode->isVisible(), c.face);
        if (c.face) {
            EXPECT_EQ(faceNode->asImage()->getImageNo(), c.picture);
        }
    }
}

TEST_F(FMTweetLogTest, NothingStartsWhileAnotherStateThanThePlainOneIsOnTop) {
    FMStateCore* states = FMStateCore::create();
    ASSERT_NE(states, nullptr);
    // The type 41 only has to differ from kTypeNormal.
    states->push(new TypedState(41));
    log->push(kPlainA, false);
    // The state is checked before an id is taken from its queue, so a second of blocked frames
    // loses nothing.
    for (int n = 0; n < 8; ++n) frame();
    EXPECT_TRUE(log->entries().empty());
    EXPECT_EQ(log->normalQueue().size(), 1u) << "the id waits";
    states->setCurrentStateType(FMStateCore::kTypeNormal);
    frame();
    EXPECT_EQ(shownIds(), (std::vector<std::int32_t>{kPlainA}));
}

TEST_F(FMTweetLogTest, IsShowingEndsFourSecondsAfterTheLastBubbleBeganEvenWhileItWaitsToClose) {
    EXPECT_FALSE(log->isShowing());
    log->push(kWithReply, true);
    frame();  // begun, and 1/8 s of its time gone
    EXPECT_TRUE(log->isShowing());
    // 4 s are 32 frames. One has run and one is left over, so 30 frames here bring the timer to
    // 3.875 s.
    const int frames = static_cast<int>(4.0f / kLogFrame) - 2;
    for (int n = 0; n < frames; ++n) frame();
    EXPECT_TRUE(log->isShowing()) << "1/8 s left";
    frame();
    EXPECT_FALSE(log->isShowing());
    // The next pass moves the bubble up because it has priority. It stays on screen while
    // isShowing remains false.
    for (int n = 0; n < 8; ++n) frame();
    EXPECT_EQ(phaseOf(kWithReply), FMTweetLog::kMovedUp) << "still on the screen";
    EXPECT_FALSE(log->isShowing());
}

TEST_F(FMTweetLogTest, ClearRemovesEveryBubbleAndIdAtOnce) {
    const std::size_t nodesBefore = layout->nodeCount();
    log->push(kPlainA, false);
    frame();
    // The second bubble can only start once the first has finished opening.
    runWhile([&] { return phaseOf(kPlainA) == FMTweetLog::kOpening; });
    log->push(kPlainB, false);
    frame();
    // No frame runs after these two pushes, so clear meets two bubbles and an id in each queue.
    log->push(kPlainC, false);
    log->push(kWithReply, true);
    ASSERT_EQ(log->entries().size(), 2u);
    EXPECT_GT(layout->nodeCount(), nodesBefore);
    log->clear();
    EXPECT_TRUE(log->entries().empty());
    EXPECT_TRUE(log->normalQueue().empty());
    EXPECT_TRUE(log->priorityQueue().empty());
    EXPECT_EQ(layout->nodeCount(), nodesBefore) << "the clones are deleted, without closing";
    EXPECT_EQ(std::count(g_logTrace.begin(), g_logTrace.end(), "field remark bubble close 0"), 0);
    // A further frame shows that no id survived to open a bubble again.
    frame();
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(FMTweetLogTest, RuleBSwitchesTheShownBubblesOnlyWhileOnOrForced) {
    log->push(kPlainA, false);
    frame();
    vantor::UINode* bubble = log->entries().front()->bubble;
    // The flag is still on from the start, so this call reaches the bubble and then turns the flag
    // off.
    log->setEnabled(false, false);
    EXPECT_FALSE(bubble->isVisible());
    log->setEnabled(true, false);
    EXPECT_FALSE(bubble->isVisible()) << "off: only the flag";
    EXPECT_TRUE(log->isEnabled());
    // The same call again works now, because the call before it has set the flag.
    log->setEnabled(true, false);
    EXPECT_TRUE(bubble->isVisible());
    log->setEnabled(false, true);
    EXPECT_FALSE(bubble->isVisible());
    // The flag is off here, so it is force alone that lets the call reach the bubble.
    log->setEnabled(true, true);
    EXPECT_TRUE(bubble->isVisible());
}

}  // namespace
}  // namespace fm_tweet_log_test
