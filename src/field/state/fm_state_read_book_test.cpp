// The book reading and the recipe-idea process over a bare field world: the pages of the pending
// books and their knowledge, the two scenes around the balloon for either reader, the waits of at
// least a frame, the empty reading, and the announcement with its marquee posts, its script scene
// and its end.
#include "field/state/fm_state_read_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "data/items/item_data.h"
#include "event/script/event.h"
#include "event/services/event_area_services.h"
#include "field/data/marquee_table.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/hud/fm_marquee_manager.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_normal.h"
#include "field/world/field_trace.h"
#include "field/world/field_world_hooks.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "save/state/user_data_knowledge.h"
#include "sound/calls/sound_calls.h"
#include "system/files/data/coded_file_test_support.h"
#include "widgets/balloon/balloon.h"
#include "widgets/screen/contrast.h"

namespace fm_state_read_book_test {
namespace {

using Lines = std::vector<std::string>;
using Ideas = std::vector<std::int32_t>;
using fm_state_gimmick_test_support::QuietNormalLink;
using fm_state_gimmick_test_support::RecordingModeLink;

// Steps the two states frame by frame through the fixture's own state stack and reads the results
// from recorded lines. A test seeds books or ideas, makes a request on the stack, then calls
// frame(), which feeds the pad and runs input, update and draw. Sound and trace hooks append to
// lists shared by the whole process, and the trace hook can also start a scene's event on a
// runner. SetUp clears those lists and resets the shared managers before each test, and TearDown
// destroys the states before it unhooks the services they call.
constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kEnd = 0x7f000000;

// The hooks are plain function pointers and cannot reach the fixture, so the lines live in
// function-local statics that SetUp has to clear.
Lines& soundLines() {
    static Lines lines;
    return lines;
}
void keepSound(const char* line) { soundLines().emplace_back(line); }

// A script call starts an event on this runner while it is set, as a scene's script would.
EventRunner* g_sceneRunner = nullptr;
Lines& traceLines() {
    static Lines lines;
    return lines;
}
// The event holds one sequence with the single command kEnd. A failed ASSERT here leaves only this
// helper, so the test itself goes on without an event.
void startEvent(EventRunner& runner) {
    Event* event = vantor::newObject<Event>(EventStartParam{-1, 1, 1, 0}, &runner);
    ASSERT_NE(event, nullptr);
    event->prepare();
    const std::int32_t commands[] = {kEnd};
    event->addSequence(0, std::span<const std::int32_t>(commands));
    event->findSequence(0);
    ASSERT_TRUE(runner.pushEvent(event, 1));
}
// Keeps the line first, then starts the event inside the traced call, so the runner already holds
// it when the state next looks. The runner stays set afterwards: each further script line starts
// another event until a test clears g_sceneRunner.
void keepTrace(const std::string& line) {
    traceLines().push_back(line);
    // rfind from position 0 can match only at the start of the line, so this is a prefix test.
    if (g_sceneRunner != nullptr && line.rfind("field script ", 0) == 0) startEvent(*g_sceneRunner);
}
bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class RecordingMenu : public EventMenuServices {
public:
    // Keeps the calls in order, so that comparing the whole list also catches a repeated or
    // swapped call.
    bool setCalendarHudShown(bool shown) override {
        calls.push_back(shown ? "shown" : "hidden");
        return true;
    }
    Lines calls;
};

std::string readPage(const std::string& book) { return "Read <CLEG>" + book + "<CLBR>."; }
// One recipe's line, with its own line break at the end. A page of several recipes is these
// strings joined, with nothing between them.
std::string line(const std::string& item) {
    return "Learned how to make <CLEG>" + item + "<CLBR>.<CR>";
}

class ReadBookTest : public fm_gimmick_test::GimmickFixture<z64test::RootFolderTest> {
protected:
    // The herb book's row is below the ore book's, which is what lets a test tell book order from
    // the order in which knowledge was set.
    static constexpr std::int32_t kHerbBook = 4;
    static constexpr std::int32_t kOreBook = 9;
    static constexpr std::int32_t kBlankBook = 12;

    void SetUp() override {
        GimmickFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that call. Without this test the
        // code below would go on with a world that was not fully built.
        if (HasFatalFailure()) return;
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        soundLines().clear();
        traceLines().clear();
        g_sceneRunner = nullptr;
        // Hooks and links go in before the normal state is pushed at the end, so that state meets
        // the quiet links from its start.
        setSoundCallHook(&keepSound);
        setFieldTraceHook(&keepTrace);
        setFMStateNormalLink(&quiet);
        setFieldModeLink(&link);
        setEventMenuServices(&menu);
        resetEventProgress();
        resetKnowledge();
        resetRecipeIdeaStates();
        resetFieldWorldHooks();
        AchievementManager& achievements = AchievementManager::instance();
        wasSuppressed = achievements.suppressed;
        achievements.suppressed = true;  // counted and kept, no achievement runs
        achievements.clearEvents();
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::ItemData& data = vantor::itemData();
        data.items.resize(947);
        for (const auto& [item, name] :
             {std::pair{10, "Salve"}, std::pair{11, "Tonic"}, std::pair{12, "Balm"},
              std::pair{13, "Elixir"}, std::pair{20, "Ingot"}, std::pair{21, "Nail"},
              std::pair{22, "Hinge"}})
            data.items[static_cast<std::size_t>(item)].ItemName = name;
        // book() indexes this vector by row without a check, so it must have its full size before
        // the first call.
        data.books.resize(vantor::ItemData::kBooks);
        // The -1 entries sit between recipes on purpose. They are skipped and do not end the list:
        // 10, 11 and 12 fill the first recipe page and 13 goes alone on a second.
        book(kHerbBook, "Herb Primer", {10, -1, 11, 12, -1, 13});
        book(kOreBook, "Ore Guide", {20, 21, 22, -1, -1, -1});
        book(kBlankBook, "Blank Folio", {-1, -1, -1, -1, -1, -1});
        states->pushNormal();
    }
    // Takes things down from the states outwards. The reading's destructor still calls the menu
    // services and the world, so the states go first, while links, hooks and item data are in
    // place.
    void TearDown() override {
        g_sceneRunner = nullptr;
        FMStateCore::destroy();
        // The stack was just destroyed, so the base TearDown must not find the old pointer.
        states = nullptr;
        vantor::ItemData::destroy();
        AchievementManager::instance().suppressed = wasSuppressed;
        AchievementManager::instance().clearEvents();
        MarqueeTable::destroy();
        resetFieldWorldHooks();
        resetRecipeIdeaStates();
        resetKnowledge();
        resetEventProgress();
        setEventMenuServices(nullptr);
        setFieldModeLink(nullptr);
        setFMStateNormalLink(nullptr);
        setFieldTraceHook(nullptr);
        setSoundCallHook(nullptr);
        pad.reset();
        GimmickFixture::TearDown();
    }

    static void book(std::int32_t row, const char* name, std::array<std::int32_t, 6> items) {
        vantor::ItemBookRecord& record = vantor::itemData().books[static_cast<std::size_t>(row)];
        record.BookName = name;
        record.ItemTag = items[0];
        record.ItemTag2 = items[1];
        record.ItemTag3 = items[2];
        record.ItemTag4 = items[3];
        record.ItemTag5 = items[4];
        record.ItemTag6 = items[5];
    }
    // One whole frame. The pad is fed exactly once, by a press or by a plain poll, and before
    // input(), so the states see this frame's buttons.
    void frame(bool press = false) {
        if (press) {
            pad->press();
        } else {
            pad->poll();
        }
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // Searches the whole stack, because a scene's event state may lie on top of the reading. Null
    // means the reading has ended, and the tests use it as that sign.
    FMStateReadBook* reading() const {
        for (std::size_t d = 0; d < states->depth(); ++d)
            if (auto* state = dynamic_cast<FMStateReadBook*>(states->at(d))) return state;
        return nullptr;
    }
    FMStateRecipeIdeaProcess* ideas() const {
        for (std::size_t d = 0; d < states->depth(); ++d)
            if (auto* state = dynamic_cast<FMStateRecipeIdeaProcess*>(states->at(d))) return state;
        return nullptr;
    }
    // The scene's event ends and the field mode pops its event state.
    void endScene() {
        // If something else were on top, popTop() would remove the state under test; the failed
        // ASSERT returns before that.
        ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
        link.runner.finishCurrentEvent();
        states->popTop();
    }
    // Presses decide whenever the balloon waits for it, until the reading leaves step 2 (at most
    // limit frames); the balloon's last state seen in step 2.
    std::int32_t readThrough(int limit = 600) {
        // Stays -1 if the reading is not in step 2 at the call.
        std::int32_t last = -1;
        // The reading must be on the stack at the call. It is still there when the loop ends,
        // since the end scene takes at least a frame of its own. The default limit of 600 frames
        // is 10 seconds of play and stops a balloon that would not close.
        for (int i = 0; i < limit && reading()->step() == FMStateReadBook::kReading; ++i) {
            // Sampled before the frame runs, so the returned value is the balloon's state just
            // ahead of the frame that left step 2.
            last = reading()->balloon()->getState();
            frame(reading()->balloon()->isWaitingForButton());
        }
        return last;
    }

    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    QuietNormalLink quiet;
    RecordingModeLink link;
    RecordingMenu menu;
    bool wasSuppressed = false;
};

// ---- The book reading --------------------------------------------------------------------------

TEST_F(ReadBookTest, PendingBooksGiveTheirPagesInBookOrderAndAreRaisedToTen) {
    // The ore book is set first, yet its pages must come last. Knowledge 2 and 3 count as pending
    // here, while 1 and 10 do not.
    ASSERT_TRUE(setBookKnowledge(kOreBook, 3, true));
    ASSERT_TRUE(setBookKnowledge(kHerbBook, 2, true));
    ASSERT_TRUE(setBookKnowledge(1, 1, true));   // obtained nothing yet
    ASSERT_TRUE(setBookKnowledge(2, 10, true));  // read before
    states->requestReadBook(1);
    FMStateReadBook* state = reading();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->bookPending(), 1);
    EXPECT_EQ(state->mapAtRequest(), fm_gimmick_test::kMap);
    // The first frame calls the begin script, and the second finds no event running and enters
    // step 2. The pages are made only in the third, which is why the knowledge is still 2 in
    // between.
    frame();
    frame();
    ASSERT_EQ(state->step(), FMStateReadBook::kReading);
    EXPECT_EQ(getBookKnowledge(kHerbBook), 2) << "raised as the pages are made";
    frame();

    // Each book gives its read page and then its recipes, three to a page: 1 + 2 pages for the
    // herb book and 1 + 1 for the ore book, so five pages with the range 0 to 4.
    const Lines expected{readPage("Herb Primer"), line("Salve") + line("Tonic") + line("Balm"),
                         line("Elixir"), readPage("Ore Guide"),
                         line("Ingot") + line("Nail") + line("Hinge")};
    Lines texts;
    for (const BalloonMessage& page : state->pages()) {
        texts.push_back(page.text);
        EXPECT_EQ(page.kind, 3);
        EXPECT_EQ(page.windowKind, 3);
        EXPECT_EQ(page.characterId, getPlayerCharaId());
        EXPECT_EQ(page.speakerNameId, -1) << "no title";
        EXPECT_EQ(page.voice, -1);
    }
    EXPECT_EQ(texts, expected);
    const Balloon* balloon = state->balloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->pageCount(), 5);
    EXPECT_EQ(balloon->getRangeFirst(), 0);
    EXPECT_EQ(balloon->getRangeLast(), 4);
    EXPECT_EQ(balloon->getCurrentPageIndex(), 0);

    EXPECT_EQ(getBookKnowledge(kHerbBook), 10);
    EXPECT_EQ(getBookKnowledge(kOreBook), 10);
    EXPECT_EQ(getBookKnowledge(1), 1);
    EXPECT_EQ(getBookKnowledge(2), 10);
    // Item 13 stands behind the last gap of its book, so this also shows that a gap does not stop
    // the teaching.
    EXPECT_GE(getItemKnowledge(13), 1) << "the book's recipes are taught";
    EXPECT_TRUE(has(traceLines(), "field read book 4 knowledge 10"));
    EXPECT_TRUE(has(traceLines(), "field read book 9 knowledge 10"));
    // A book already at 10 is not raised again, so it leaves no trace line either.
    EXPECT_FALSE(has(traceLines(), "field read book 2 knowledge 10"));
    // Read now, nothing is pending any more.
    EXPECT_TRUE(FMStateReadBook::readPendingBooks().empty());
}

// All six recipe entries are -1, so no recipe page follows the read page. The book is still raised
// to 10 and does not come up as pending again.
TEST_F(ReadBookTest, ABookWithoutRecipesGivesItsReadPageOnly) {
    ASSERT_TRUE(setBookKnowledge(kBlankBook, 3, true));
    // Needs no state on the stack, but it is not a mere query: it raises the knowledge of the
    // books it returns, so a second call would give nothing.
    const std::vector<BalloonMessage> pages = FMStateReadBook::readPendingBooks();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].text, readPage("Blank Folio"));
    EXPECT_EQ(getBookKnowledge(kBlankBook), 10);
}

TEST_F(ReadBookTest, TheScenesFrameTheBalloonForEitherReader) {
    struct Case {
        bool secondLead;
        std::string begin, end;
    };
    const std::string player = std::to_string(getPlayerCharaId());
    for (const Case& c :
         {Case{false, "readBookLinethBegin", "readBookLinethEnd " + player},
          Case{true, "readBookVerdineBegin 11131", "readBookVerdineEnd " + player}}) {
        SCOPED_TRACE(c.begin);
        // This event's flag alone selects the reader: unset gives reader 0, set gives reader 1,
        // each with its own pair of scripts.
        setEventExecuted(FMStateReadBook::kSecondLeadEvent, c.secondLead);
        // The first pass leaves the book at 10, so it must be put back to 2 to be pending for the
        // second reader.
        ASSERT_TRUE(setBookKnowledge(kOreBook, 2, true));
        traceLines().clear();
        soundLines().clear();
        menu.calls.clear();
        states->eventHandledByState = false;
        // Any queued value other than -1 would do; the check after the state has gone looks for
        // -1.
        world->pendingMusic = 4;
        // A black-out of zero length puts the screen in a known mode, so that the later change to
        // black-in can only come from the end of the reading.
        world->startFade(CONTRAST_MODE_BLACK_OUT, 0.0f);
        g_sceneRunner = &link.runner;

        states->requestReadBook(1);
        FMStateReadBook* state = reading();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->type(), FMStateCore::kTypeReadBook);
        EXPECT_EQ(state->reader(), c.secondLead ? 1 : 0);
        // The calendar is hidden by the request itself, before any frame has run.
        EXPECT_EQ(menu.calls, Lines{"hidden"});
        frame();
        EXPECT_TRUE(has(traceLines(), "field script " + c.begin));
        EXPECT_TRUE(states->eventHandledByState);
        EXPECT_EQ(state->step(), FMStateReadBook::kBeginScene);
        // With the event state on top, frames pass without moving the reading on from its begin
        // scene.
        frame();  // the scene's event state is on top
        EXPECT_EQ(state->step(), FMStateReadBook::kBeginScene);
        endScene();
        frame();
        EXPECT_EQ(state->step(), FMStateReadBook::kReading);

        // The end scene waits for the balloon to have closed, not only to be closing.
        g_sceneRunner = &link.runner;
        // The last state seen is closing and the balloon is idle right after. So the frame that
        // finished the closing also left step 2, and the end script is called only in the frame
        // after that.
        const std::int32_t lastSeen = readThrough();
        EXPECT_EQ(lastSeen, Balloon::STATE_CLOSING);
        EXPECT_EQ(state->balloon()->getState(), Balloon::STATE_IDLE);
        EXPECT_FALSE(has(traceLines(), "field script " + c.end));
        frame();
        EXPECT_TRUE(has(traceLines(), "field script " + c.end));
        frame();
        EXPECT_EQ(state->step(), FMStateReadBook::kEndScene);
        // Cleared so that a stopVoice line found later belongs to the end of the state and not to
        // the balloon.
        soundLines().clear();
        endScene();

        // After the end scene's events: voice 0 stopped and the 0.5 s black-in, then gone.
        EXPECT_FALSE(has(soundLines(), "stopVoice 0"));
        EXPECT_EQ(world->contrast()->mode(), CONTRAST_MODE_BLACK_OUT);
        frame();
        // The state has been destroyed by now, so the local pointer must not be used; the question
        // goes to the stack instead.
        EXPECT_EQ(reading(), nullptr);
        EXPECT_TRUE(has(soundLines(), "stopVoice 0"));
        Contrast* fade = world->contrast();
        EXPECT_EQ(fade->mode(), CONTRAST_MODE_BLACK_IN);
        // The fade is advanced by hand: 0.25 s of 0.5 s gives a rate of 0.5, and another 0.25 s
        // gives 1.0. It also shows that the fade had made no progress in the frame that started
        // it.
        fade->update(0.25f);
        EXPECT_FLOAT_EQ(fade->rate(), 0.5f);
        fade->update(0.25f);
        EXPECT_FLOAT_EQ(fade->rate(), 1.0f);
        // The destructor: the queued music applied, the calendar back for the map.
        EXPECT_EQ(world->pendingMusic, -1);
        EXPECT_EQ(menu.calls, (Lines{"hidden", "shown"}));
        EXPECT_EQ(getBookKnowledge(kOreBook), 10);
    }
}

// No scene runner is set, so the scripts start no event. Only the waits built into the steps hold
// the state back.
TEST_F(ReadBookTest, WithNoBookPendingTheBalloonHasNoPageAndEveryWaitTakesAFrame) {
    states->requestReadBook(1);
    FMStateReadBook* state = reading();
    ASSERT_NE(state, nullptr);
    std::vector<std::int32_t> steps;
    // The bound of ten frames lets the test fail on the list of steps instead of looping without
    // end.
    for (int i = 0; i < 10 && reading() != nullptr; ++i) {
        frame();
        // Records the step after each frame, with -1 once the state has gone. The numbers do not
        // rise in order: the reading is step 2 and the end scene step 1.
        steps.push_back(reading() != nullptr ? reading()->step() : -1);
        // The end scene lasts two frames, and the size test picks the first of them, while the
        // state and its balloon can still be read.
        if (reading() != nullptr && reading()->step() == FMStateReadBook::kEndScene &&
            steps.size() == 3) {
            EXPECT_TRUE(reading()->pages().empty());
            ASSERT_NE(reading()->balloon(), nullptr);
            EXPECT_EQ(reading()->balloon()->pageCount(), 0);
            EXPECT_EQ(reading()->balloon()->getState(), Balloon::STATE_IDLE);
        }
    }
    // Begin scene (its wait), the balloon that closes at once, the end scene (its wait), gone.
    EXPECT_EQ(steps, (std::vector<std::int32_t>{0, 2, 1, 1, -1}));
    EXPECT_TRUE(has(soundLines(), "stopVoice 0"));
}

// ---- The recipe-idea process -------------------------------------------------------------------

class RecipeIdeaProcessTest : public ReadBookTest {
protected:
    void SetUp() override {
        ReadBookTest::SetUp();
        if (HasFatalFailure()) return;
        // The table made here is destroyed by the base TearDown, so this class needs none of its
        // own.
        MarqueeTable* table = MarqueeTable::instance();
        ASSERT_NE(table, nullptr);
        table->entryOf(FMMarqueeManager::kKeyLearnRecipe) = {-1, -1, "%s", 1};
        // inbox() uses the manager without a null test, so it must exist before a test body runs.
        ASSERT_NE(FMMarqueeManager::instance(), nullptr);
    }
    // Flattens each message to its key, value and kind: "3 40 3" is key 3 for idea 40 with kind 3.
    Lines inbox() const {
        Lines out;
        for (const FMMarqueeMessage* m : FMMarqueeManager::instance()->inbox())
            out.push_back(std::to_string(m->key) + " " + std::to_string(m->value) + " " +
                          std::to_string(m->kind));
        return out;
    }
};

TEST_F(RecipeIdeaProcessTest, ConceivedIdeasAreAnnouncedOnceAndPostedToTheMarquee) {
    // Only state 3 is announced, and it becomes 4. Idea 41 at 4 counts as announced and idea 50 at
    // 2 is left as it is. Idea 40 is set before 2 to show that the result comes in idea order.
    for (const auto& [idea, state] :
         {std::pair{40, 3}, std::pair{2, 3}, std::pair{41, 4}, std::pair{50, 2}})
        setRecipeIdeaState(idea, state);
    fieldWorldHooks().recipeIdeaPending = true;
    states->requestRecipeIdeaProcess();
    ASSERT_NE(ideas(), nullptr);
    // The process is on the stack, yet the reported type stays that of the normal state.
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeNormal);
    // No frame has run yet: the announcement, the state changes and the marquee posts all happen
    // within the request.
    EXPECT_EQ(ideas()->announced(), (Ideas{2, 40}));
    EXPECT_EQ(recipeIdeaState(2), 4);
    EXPECT_EQ(recipeIdeaState(40), 4);
    EXPECT_EQ(recipeIdeaState(50), 2);
    EXPECT_EQ(inbox(), (Lines{"3 2 3", "3 40 3"}));
    EXPECT_TRUE(has(traceLines(), "field recipe idea announced 2"));
    EXPECT_TRUE(has(traceLines(), "field recipe idea announced 40"));
    EXPECT_FALSE(has(traceLines(), "field recipe idea announced 41"));
    EXPECT_FALSE(fieldWorldHooks().recipeIdeaPending) << "the news is taken";
    EXPECT_EQ(AchievementManager::instance().lastEvent().kind, AchievementEvent::kRecipeIdeas);
    EXPECT_TRUE(characters().calls.has("setBrainsPaused 1"));
    // Without a scene event the script call and the end of the state fall in the same frame.
    frame();
    ASSERT_EQ(ideas(), nullptr);

    // The same ideas, announced already, are not announced again.
    FMMarqueeManager::instance()->clear();
    traceLines().clear();
    // Ideas 2 and 40 are at 4 after the first run, so the process still starts but has nothing to
    // announce.
    states->requestRecipeIdeaProcess();
    ASSERT_NE(ideas(), nullptr);
    EXPECT_TRUE(ideas()->announced().empty());
    EXPECT_TRUE(inbox().empty());
    EXPECT_FALSE(has(traceLines(), "field recipe idea announced 2"));
}

TEST_F(RecipeIdeaProcessTest, TheStateEndsInTheFrameNoEventRunsAfterTheScript) {
    for (const bool sceneEvent : {false, true}) {
        SCOPED_TRACE(sceneEvent);
        traceLines().clear();
        characters().calls.clear();
        // The state sets this flag and the one below. Both are cleared in each pass, or the second
        // would succeed on what the first left behind.
        states->eventHandledByState = false;
        world->recipeIdeaCheckArmed = false;
        g_sceneRunner = sceneEvent ? &link.runner : nullptr;
        states->requestRecipeIdeaProcess();
        ASSERT_NE(ideas(), nullptr);
        EXPECT_TRUE(ideas()->scriptPending());
        frame();
        EXPECT_TRUE(has(traceLines(), "field script conceiveRecipeComplete"));
        EXPECT_TRUE(states->eventHandledByState);
        if (sceneEvent) {
            // The event starts inside the script call, so the state already finds it running in
            // that same frame and stays.
            ASSERT_NE(ideas(), nullptr);
            EXPECT_FALSE(ideas()->scriptPending());
            // Two more frames under the running event show that the wait depends on the event and
            // not on a number of frames.
            frame();
            frame();
            ASSERT_NE(ideas(), nullptr) << "the scene still runs";
            EXPECT_FALSE(ideas()->finished);
            EXPECT_FALSE(world->recipeIdeaCheckArmed);
            endScene();
            frame();
        }
        EXPECT_EQ(ideas(), nullptr);
        EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeNormal);
        EXPECT_TRUE(world->recipeIdeaCheckArmed) << "the workshop's check runs again";
        EXPECT_TRUE(characters().calls.has("setBrainsPaused 0"));
        // Counted over the whole pass: the waiting frames must not call the script again.
        EXPECT_EQ(std::count(traceLines().begin(), traceLines().end(),
                             "field script conceiveRecipeComplete"),
                  1);
    }
}

}  // namespace
}  // namespace fm_state_read_book_test
