// The ticker on the HUD over a small layout of the test's own: a line's entry, hold and exit
// with its sound, the queue's priority order, the state and event rules, the back plate's fades,
// clearing, and the HUD manager making and finalising it.
#include "field/hud/fm_marquee.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/data/marquee_table.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_marquee_manager.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "save/state/event_state.h"
#include "sound/calls/sound_calls.h"
#include "testing/ui_layout_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace fm_marquee_test {
namespace {

// 1/8 s: 150 units a frame, and the hold adds up exactly.
constexpr float kTickerFrame = 0.125f;
// Derived from the line's own kSpeed, so the position checks follow a change of speed; only the
// remark of 150 units (1200 * 0.125) would need updating.
constexpr float kTickerStep = FMMarqueeLine::kSpeed * kTickerFrame;
// The fade has no bindings: it plays for its delay.
constexpr char kTickerLayout[] =
    "<root><node name=\"fm_marquee\" visible=\"false\">"
    "<node name=\"back\"><anim_ctrl name=\"anim_fade\" delay=\"0.25\"/></node>"
    "<text name=\"log\" pos=\"1280,5,0\"/></node></root>";

// The hooks are plain functions without a context argument, so what they catch has to live at
// namespace scope. SetUp empties both lists, or lines of an earlier test would count in the next
// one.
std::vector<std::string> g_tickerTrace;
void keepTickerTrace(const std::string& line) {
    // rfind with position 0 matches only at the start of the string, which makes it a prefix test.
    // Other field traces reach the same hook and are dropped here.
    if (line.rfind("field marquee ", 0) == 0) g_tickerTrace.push_back(line);
}
std::vector<std::string> g_tickerSounds;
void keepTickerSound(const char* line) { g_tickerSounds.emplace_back(line); }

// A state that only reports its type.
class TickerState : public FMIState {
public:
    explicit TickerState(std::int32_t type) : FMIState("TickerState"), m_type(type) {}
    // The type given to the constructor reaches stateType only when begin() runs, so until then
    // the state doesn't report it.
    void begin() override { stateType = m_type; }

private:
    std::int32_t m_type;
};

// The field mode's event runner, for the HUD manager's event rule.
class TickerLink : public FieldModeLink {
public:
    EventRunner* eventRunner() override { return &runner; }
    EventRunner runner{nullptr};
};

// The key picks the row of the marquee table, and with it the text and priority. The value is free
// for the test to use as a tag, which is how the queue test tells two messages of one key apart.
FMMarqueeMessage* tickerMessage(std::int32_t key, std::int32_t value) {
    // Kind 9 names nothing: the line is the key's text.
    return vantor::newObject<FMMarqueeMessage>(FMMarqueeMessage{key, value, 9});
}

// Text lays out on the test device's 2D pool.
class FMMarqueeTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // rest would run on a half-made device.
        if (HasFatalFailure()) return;
        resetEventProgress();
        g_tickerTrace.clear();
        g_tickerSounds.clear();
        setFieldTraceHook(&keepTickerTrace);
        setSoundCallHook(&keepTickerSound);
        MarqueeTable* table = MarqueeTable::instance();
        ASSERT_NE(table, nullptr);
        // Key k shows "News k"; keys 0 and 2 share a priority below key 1's.
        table->entryOf(0) = {-1, -1, "News 0", 1};
        table->entryOf(1) = {-1, -1, "News 1", 5};
        table->entryOf(2) = {-1, -1, "News 2", 1};
        // The layout is parsed from the string and read straight into the root node, so this
        // fixture needs no layout file.
        db.clear(true);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(kTickerLayout), tinyxml2::XML_SUCCESS);
        ASSERT_TRUE(db.getRoot()->readXml(&db, doc.RootElement()));
        node = db.getRoot()->findNode("fm_marquee");
        ASSERT_NE(node, nullptr);
        text = vantor::UINode::findText(node, "log");
        ASSERT_NE(text, nullptr);
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
        states->push(new TickerState(FMStateCore::kTypeNormal));
        // The link and the state stack are in place before the HUD manager is made, since the
        // tests steer the ticker through these two.
        setFieldModeLink(&link);
        hud = vantor::newObject<FMAdvertiseCore>();
        ASSERT_NE(hud, nullptr);
        // The marquee is built on the test's own database and handed to the HUD manager; the
        // fixture keeps only a borrowed pointer. As initialize() isn't called here, the fade has
        // to be looked up by hand with findFadeAnim().
        hud->replaceMarquee(vantor::newObject<FMMarquee>(&db));
        marquee = hud->marquee();
        ASSERT_NE(marquee, nullptr);
        marquee->findFadeAnim();
        ASSERT_NE(marquee->fadeAnim(), nullptr);
    }
    void TearDown() override {
        // The HUD manager goes first, while the layout nodes its marquee works on still exist. The
        // runner is emptied next, one event per pass, and only then is the link taken away.
        vantor::deleteObject(hud);
        while (link.runner.isRunning()) link.runner.finishCurrentEvent();
        setFieldModeLink(nullptr);
        FMStateCore::destroy();
        db.unload();
        MarqueeTable::destroy();
        setSoundCallHook(nullptr);
        setFieldTraceHook(nullptr);
        resetEventProgress();
        UILayoutTest::TearDown();
    }
    // Drives the marquee directly and so bypasses hud->update(). A test about the event rule has
    // to call the HUD manager instead.
    void frame() { marquee->update(kTickerFrame); }
    // Frames until nothing is on screen or waiting, at most the bound; the lines started.
    std::vector<std::string> runAll(int bound = 2000) {
        // Both conditions are needed: between two lines nothing is on screen although messages
        // wait, and during the last line the queue is already empty.
        for (int n = 0; n < bound && (marquee->current() != nullptr || !marquee->queue().empty());
             ++n)
            frame();
        EXPECT_EQ(marquee->current(), nullptr) << "not finished within " << bound << " frames";
        // The list covers every line started since SetUp, not just those of this run.
        return startedLines();
    }
    static std::vector<std::string> startedLines() {
        std::vector<std::string> lines;
        // The prefix is 19 characters long, so substr(19) leaves the text with its quotes: a trace
        // of field marquee line "News 0" yields "News 0" in quotes. That is why the expected
        // strings carry escaped quotes.
        for (const std::string& t : g_tickerTrace)
            if (t.rfind("field marquee line ", 0) == 0) lines.push_back(t.substr(19));
        return lines;
    }
    std::string shownText() const {
        const vantor::JText* laid = text->getJText();
        // Text that hasn't been laid out reads as an empty string, the same as a line without
        // characters.
        return laid != nullptr ? laid->text() : "";
    }
    // The assertion leaves only this helper, so a refused event marks the test as failed while its
    // body carries on.
    void startEvent(std::int32_t eventIndex) {
        EventStartParam param;
        param.eventIndex = eventIndex;
        ASSERT_TRUE(link.runner.pushEvent(vantor::newObject<Event>(param, &link.runner), 0));
    }

    // Declared before the database, so the font tables are made first and destroyed last, after
    // any text in the database that was laid out with them.
    vantor::jtext_test::ScopedAsciiFontTables fonts;
    vantor::UIDataBase db;
    vantor::UINode* node = nullptr;
    vantor::UIText* text = nullptr;
    FMStateCore* states = nullptr;
    TickerLink link;
    FMAdvertiseCore* hud = nullptr;
    FMMarquee* marquee = nullptr;
};

TEST_F(FMMarqueeTest, ALineEntersHoldsCentredWithItsSoundOnceAndLeaves) {
    marquee->enqueue(tickerMessage(0, 0));
    frame();
    // This pointer is followed through all phases. It may be read up to kDone, but not after the
    // next frame, in which the marquee lets go of the line.
    const FMMarqueeLine* line = marquee->current();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(shownText(), "News 0");
    ASSERT_GT(line->width, 0.0f);
    // The stop position centres the text on a 1280 wide screen: a width of 200 would give (1280 -
    // 200) * 0.5 = 540.
    EXPECT_FLOAT_EQ(line->stopX, (1280.0f - line->width) * 0.5f);
    EXPECT_FLOAT_EQ(text->position.x, 1280.0f - kTickerStep) << "moved in its first frame";
    EXPECT_FLOAT_EQ(text->position.y, 5.0f);

    // Entering: 150 units a frame while right of the centre, then placed on it.
    int frames = 0;
    // Keeps the last position seen while entering. The frame that turns to holding overwrites the
    // text's x with stopX, so the overshoot could not be read afterwards.
    float last = text->position.x;
    while (line->phase == FMMarqueeLine::kEntering && frames < 100) {
        frame();
        ++frames;
        if (line->phase == FMMarqueeLine::kEntering) {
            EXPECT_FLOAT_EQ(text->position.x, last - kTickerStep);
            last = text->position.x;
        }
    }
    ASSERT_EQ(line->phase, FMMarqueeLine::kHolding);
    // With a width of 200 the text goes 1130, 980, 830, 680, 530. At 530 it has passed 540, and
    // the next frame places it on 540 and starts the hold. So last is at or left of stopX, by less
    // than one step.
    EXPECT_LE(last, line->stopX) << "one step past the centre before it stops";
    EXPECT_GT(last + kTickerStep, line->stopX);
    EXPECT_FLOAT_EQ(text->position.x, line->stopX);
    EXPECT_EQ(g_tickerSounds, (std::vector<std::string>{"playSe 303"}));

    // Holding: 3.5 s in 1/8 s steps, then one frame to turn to leaving.
    frames = 0;
    while (line->phase == FMMarqueeLine::kHolding && frames < 100) {
        frame();
        ++frames;
        EXPECT_FLOAT_EQ(text->position.x, line->stopX);
    }
    // 3.5 / 0.125 gives 28 frames of waiting, and the one that changes the phase makes 29. As 1/8
    // is exact in binary, the sum reaches 3.5 without rounding that could shift the count.
    EXPECT_EQ(frames, 29);
    EXPECT_FLOAT_EQ(line->holdTime, 3.5f);

    // Leaving until the right end has left the screen.
    frames = 0;
    last = text->position.x;
    while (line->phase == FMMarqueeLine::kLeaving && frames < 100) {
        frame();
        ++frames;
        if (line->phase == FMMarqueeLine::kLeaving) {
            EXPECT_FLOAT_EQ(text->position.x, last - kTickerStep);
            last = text->position.x;
        }
    }
    ASSERT_EQ(line->phase, FMMarqueeLine::kDone);
    // No snapping happens at this end. From 540 a text 200 wide passes 390, 240, 90 and -60 and
    // ends at -210, which is beyond -200 by less than one step.
    EXPECT_LE(text->position.x, -line->width);
    EXPECT_GT(text->position.x + kTickerStep, -line->width);
    EXPECT_EQ(g_tickerSounds.size(), 1u) << "the sound plays once";

    // A finished line stays current for the rest of its frame. It takes one more to drop it, hide
    // the node and write the done trace.
    frame();
    EXPECT_EQ(marquee->current(), nullptr);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(g_tickerTrace,
              (std::vector<std::string>{"field marquee line \"News 0\"", "field marquee hold",
                                        "field marquee done"}));
}

TEST_F(FMMarqueeTest, TheQueueShowsHigherNumFirstAndTheNewestFirstAmongEquals) {
    states->setCurrentStateType(41);  // nothing starts while they queue
    marquee->enqueue(tickerMessage(0, 10));
    marquee->enqueue(tickerMessage(1, 11));
    marquee->enqueue(tickerMessage(2, 12));
    marquee->enqueue(tickerMessage(1, 13));
    marquee->enqueue(tickerMessage(0, 14));
    std::vector<std::int32_t> order;
    // The values identify the messages, since keys 0 and 1 are each queued twice and their texts
    // would be equal.
    for (const FMMarqueeMessage* m : marquee->queue()) order.push_back(m->value);
    // A message goes in ahead of those with the same or a lower priority. The queue grows as 10;
    // 11 10; 11 12 10; 13 11 12 10; and 14, with priority 1, lands behind both messages of key 1
    // but before 12.
    EXPECT_EQ(order, (std::vector<std::int32_t>{13, 11, 14, 12, 10}));
    states->setCurrentStateType(-1);  // the stack's own top again
    EXPECT_EQ(runAll(), (std::vector<std::string>{"\"News 1\"", "\"News 1\"", "\"News 0\"",
                                                  "\"News 2\"", "\"News 0\""}));
}

TEST_F(FMMarqueeTest, PostsReachTheTickerHalfASecondApartAndAHigherNumOvertakes) {
    // The inbox isn't given the marquee; its update() finds the ticker by itself. The messages are
    // posted with keys 0, 2, 1, so the expected order differs from the order of posting.
    FMMarqueeManager inbox;
    ASSERT_TRUE(inbox.post(0, 1, 9));
    ASSERT_TRUE(inbox.post(2, 2, 9));
    ASSERT_TRUE(inbox.post(1, 3, 9));
    // At the start only the inbox holds anything, so without its test the loop would end before
    // the first frame. The other two conditions keep it going until the last line has left.
    for (int n = 0; n < 2000 && (!inbox.inbox().empty() || marquee->current() != nullptr ||
                                 !marquee->queue().empty());
         ++n) {
        // The inbox runs before the ticker, so a message it releases can start in the same frame.
        // The later two arrive while the first line is still on its way, since its hold alone
        // lasts 3.5 s, and are sorted in the queue.
        inbox.update(kTickerFrame);
        frame();
    }
    // The first starts at once; the later two wait, and key 1's "Num" puts it before key 2's.
    EXPECT_EQ(startedLines(), (std::vector<std::string>{"\"News 0\"", "\"News 1\"", "\"News 2\""}));
}

TEST_F(FMMarqueeTest, AnotherStateOnTopLetsALineFinishButStartsNone) {
    marquee->enqueue(tickerMessage(0, 0));
    frame();
    ASSERT_NE(marquee->current(), nullptr);
    // Queued before the state changes, so that something is waiting and only the state keeps it
    // from starting.
    marquee->enqueue(tickerMessage(2, 1));
    states->setCurrentStateType(41);
    for (int n = 0; n < 200 && marquee->current() != nullptr; ++n) frame();
    EXPECT_EQ(marquee->current(), nullptr) << "the line on screen finished";
    // Twenty more frames with an empty screen and a waiting message show that the start is held
    // back, not merely late by a frame.
    for (int n = 0; n < 20; ++n) frame();
    EXPECT_EQ(marquee->current(), nullptr);
    EXPECT_EQ(marquee->queue().size(), 1u);
    states->setCurrentStateType(FMStateCore::kTypeNormal);
    frame();
    ASSERT_NE(marquee->current(), nullptr);
    EXPECT_EQ(shownText(), "News 2");
}

TEST_F(FMMarqueeTest, AnEventWithAnIdStopsTheLineWhereItIs) {
    marquee->enqueue(tickerMessage(0, 0));
    // This test goes through hud->update(), because the event rule belongs to the HUD manager and
    // frame() would pass it by.
    hud->update(kTickerFrame);
    hud->update(kTickerFrame);
    ASSERT_NE(marquee->current(), nullptr);
    const float x = text->position.x;
    EXPECT_FLOAT_EQ(x, 1280.0f - 2.0f * kTickerStep);
    startEvent(12);
    // Ten frames would move the line by 1500 units if the event didn't hold it, so an unchanged x
    // can't be chance.
    for (int n = 0; n < 10; ++n) hud->update(kTickerFrame);
    EXPECT_FLOAT_EQ(text->position.x, x);
    while (link.runner.isRunning()) link.runner.finishCurrentEvent();
    startEvent(-1);  // an event without an id lets it move
    hud->update(kTickerFrame);
    // The line goes on from where it stood: a single step from the old x, with nothing made up for
    // the time it was stopped.
    EXPECT_FLOAT_EQ(text->position.x, x - kTickerStep);
}

TEST_F(FMMarqueeTest, TheBackPlateFadesInOnAnEmptyQueueAndOutAfterTheLastLine) {
    vantor::UIAnimCtrl* fade = marquee->fadeAnim();
    EXPECT_FALSE(fade->isPlaying());
    marquee->enqueue(tickerMessage(0, 0));
    EXPECT_TRUE(fade->isPlaying());
    EXPECT_FALSE(fade->reverse);
    // Stopped by hand, so that a later isPlaying() can only come from a new start and not from the
    // fade still running.
    fade->playing = false;
    marquee->enqueue(tickerMessage(0, 1));
    EXPECT_FALSE(fade->isPlaying()) << "the queue was not empty";

    // The first line goes while the second waits: no fade.
    frame();
    const FMMarqueeLine* first = marquee->current();
    ASSERT_NE(first, nullptr);
    for (int n = 0; n < 200 && marquee->current() == first; ++n) frame();
    ASSERT_NE(marquee->current(), nullptr) << "the second followed";
    EXPECT_FALSE(fade->isPlaying());
    // A message meeting an empty queue fades in again, though a line shows.
    marquee->enqueue(tickerMessage(0, 2));
    EXPECT_TRUE(fade->isPlaying());
    EXPECT_FALSE(fade->reverse);
    fade->playing = false;
    runAll();
    EXPECT_TRUE(fade->isPlaying());
    EXPECT_TRUE(fade->reverse) << "out after the last line";
    EXPECT_FALSE(node->isVisible());
}

TEST_F(FMMarqueeTest, ClearDeletesTheLineAndTheQueue) {
    marquee->enqueue(tickerMessage(0, 0));
    marquee->enqueue(tickerMessage(0, 1));
    // One frame puts a message on screen and leaves the other queued, so clear() meets both a
    // current line and a filled queue.
    frame();
    ASSERT_NE(marquee->current(), nullptr);
    marquee->clear();
    EXPECT_EQ(marquee->current(), nullptr);
    EXPECT_TRUE(marquee->queue().empty());
    EXPECT_FALSE(node->isVisible());
    frame();
    EXPECT_EQ(marquee->current(), nullptr);
    // These are the numbers of the message that was still waiting: among equals the newest goes
    // first, so value 1 was on screen and value 0 in the queue. After clear() it can't be found
    // any more.
    EXPECT_FALSE(marquee->removeQueued(0, 0, 9));
}

TEST_F(FMMarqueeTest, AnEmptyLineStillRunsItsCourse) {
    // The edit is made on the shared table, which TearDown destroys, so it doesn't reach the next
    // test.
    MarqueeTable::instance()->entryOf(0).message.clear();
    marquee->enqueue(tickerMessage(0, 0));
    frame();
    ASSERT_NE(marquee->current(), nullptr);
    EXPECT_FLOAT_EQ(marquee->current()->width, 0.0f);
    // With no width the stop is (1280 - 0) * 0.5 = 640. The line still has to enter, hold and
    // leave, and the sound belongs to the hold, not to the text.
    EXPECT_FLOAT_EQ(marquee->current()->stopX, 640.0f);
    runAll();
    EXPECT_EQ(g_tickerSounds, (std::vector<std::string>{"playSe 303"}));
}

// The HUD manager over layouts of the test's own files.
class MarqueeHudTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        using Attrs = std::vector<std::pair<std::string, std::string>>;
        auto el = [](const char* tag, Attrs attributes,
                     std::vector<z64test::UILayoutElement> children = {}) {
            return z64test::UILayoutElement{tag, std::move(attributes), std::move(children)};
        };
        // The marquee sits in the second layout, so the first and third need no more than a root
        // element to be readable.
        const std::string empty = z64test::uiLayoutXml(el("root", {}));
        write(FMAdvertiseCore::kAdvertiseLayout1Path, empty);
        // The same tree as kTickerLayout, but written as a file, because here initialize() loads
        // the layouts itself.
        write(FMAdvertiseCore::kAdvertiseLayout2Path,
              z64test::uiLayoutXml(
                  el("root", {},
                     {el("node", {{"name", "fm_marquee"}, {"visible", "false"}},
                         {el("node", {{"name", "back"}},
                             {el("anim_ctrl", {{"name", "anim_fade"}, {"delay", "0.25"}})}),
                          el("text", {{"name", "log"}, {"pos", "1280,5,0"}})})})));
        write(FMAdvertiseCore::kAdvertiseLayout3Path, empty);
        write(FMAdvertiseCore::kMemberStatusLayoutPath,
              z64test::uiLayoutXml(
                  el("root", {},
                     {el("image", {{"name", "lpbg"}}),
                      el("node", {{"name", "top"}}, {el("node", {{"name", "lp_list"}})})})));
        MarqueeTable* table = MarqueeTable::instance();
        ASSERT_NE(table, nullptr);
        table->entryOf(0) = {-1, -1, "News", 1};
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
        states->push(new TickerState(FMStateCore::kTypeNormal));
    }
    void TearDown() override {
        FMStateCore::destroy();
        MarqueeTable::destroy();
        UILayoutTest::TearDown();
    }
    void write(const std::string& path, const std::string& text) {
        writeHost(path, vantor::files_test::bytesOf(text));
    }

    vantor::jtext_test::ScopedAsciiFontTables fonts;
    FMStateCore* states = nullptr;
};

TEST_F(MarqueeHudTest, TheHudMakesTheMarqueeOnItsSecondLayoutAndClearsItAtFinalize) {
    FMAdvertiseCore hud;
    hud.initialize();
    FMMarquee* marquee = hud.marquee();
    ASSERT_NE(marquee, nullptr);
    EXPECT_EQ(marquee->layout, hud.advertiseLayout2());
    ASSERT_NE(marquee->fadeAnim(), nullptr);
    // Looking the fade up again by its path and comparing pointers shows that initialize() linked
    // the control of this very layout, not just any control.
    vantor::UINode* fade = hud.advertiseLayout2()->getRoot()->findNode(FMMarquee::kFadePath);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(marquee->fadeAnim(), fade->asAnimCtrl());

    FMMarqueeManager inbox;
    ASSERT_TRUE(inbox.post(0, 1, 9));
    ASSERT_TRUE(inbox.post(0, 2, 9));
    inbox.update(0.1f);
    hud.update(0.1f);
    ASSERT_NE(marquee->current(), nullptr);
    // The HUD isn't updated between these calls, so the second message is released into the
    // marquee's queue and stays there, while the first line remains on screen.
    inbox.update(0.5f);
    inbox.update(0.1f);
    EXPECT_EQ(marquee->queue().size(), 1u);
    vantor::UINode* line = hud.advertiseLayout2()->getRoot()->findNode(FMMarquee::kNodePath);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    hud.finalize();
    EXPECT_EQ(hud.marquee(), nullptr);
    // finalize() drops the marquee but leaves the manager registered, so code that asks for the
    // instance must still expect a null marquee.
    EXPECT_EQ(FMAdvertiseCore::instance(), &hud);
    // The inbox is the world's: it stays until the world clears it at unload.
    EXPECT_TRUE(inbox.inbox().empty());
    // Posting works after finalize() too. No update() follows, so the message stays in the inbox
    // until clear() removes it.
    ASSERT_TRUE(inbox.post(0, 3, 9));
    inbox.clear();
    EXPECT_TRUE(inbox.inbox().empty());
}

}  // namespace
}  // namespace fm_marquee_test
