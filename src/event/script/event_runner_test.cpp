// The event runner on an owner that records its calls: starts by index, by path and in code,
// positions, nesting, the frame's steps, period ends, failed loads, the fetch bound, the cast walk
// and the analyzer, over writer-made scripts in a folder mounted as "ROOT:".
#include "event/script/event_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/framework/framework_services.h"
#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_data.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_process_table.h"
#include "event/script/event_runner_test_support.h"
#include "event/trigger/event_analyzer.h"
#include "event/trigger/event_end_check.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "platform/win32/win32.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_process_writer.h"
#include "testing/event_script_writer.h"

namespace event_runner_core_test {

using runner_test::Lines;
using runner_test::marker;
using runner_test::Words;
using z64test::eventCommand;
using z64test::eventEnd;
using z64test::eventLabel;
using z64test::eventWords;

constexpr float kDt = 1.0f / 60.0f;
constexpr std::int32_t kEnd = kEventEndWord;
// Holds its event until the time given as argument has passed. With 4 it holds the first frame of
// kDt and lets go in the second.
constexpr std::int32_t kTimedWait = 0x70000001;
// The argument is a label number inside the same sequence, not a word offset.
constexpr std::int32_t kJump = 0x75000005;
// The argument is a sequence number. The called sequence runs to its end word, then the caller
// goes on with the command after the call.
constexpr std::int32_t kCall = 0x77000001;
constexpr std::int32_t kPartsScript = 0x77000003;
// Arguments are a cast slot and the actor to put in it. Slot 1 is what 705 and 10027 refer to in
// actor arguments, slot 2 what 706 and 10028 refer to.
constexpr std::int32_t kBind = 0x74300002;
constexpr std::int32_t kActorCommand = 0x73000005;  // argument 1 is an actor

// An event whose destruction is counted.
class CountedEvent : public Event {
public:
    CountedEvent(EventRunner* runner, int* deleted) : Event(runner), m_deleted(deleted) {}
    ~CountedEvent() override { ++*m_deleted; }

private:
    // Points at a counter in the test, which must outlive the event. It is not owned.
    int* m_deleted;
};

// Keeps every command it is shown and what the runner held at the time.
class KeepingAnalyzer : public EventAnalyzer {
public:
    // Both pointers may be null. Without a runner each command is listed with -1, and without a
    // counter the deletion is not counted.
    KeepingAnalyzer(const EventRunner* runner, int* deleted)
        : m_runner(runner), m_deleted(deleted) {}
    ~KeepingAnalyzer() override {
        if (m_deleted) ++*m_deleted;
    }
    // The span only views the words, so they are copied. The event count is taken at the same
    // moment, which lets a test tell whether the event was already in the runner's list when it
    // was analysed.
    void onCommand(std::span<const std::int32_t> words) override {
        commands.emplace_back(words.begin(), words.end());
        listed.push_back(m_runner ? static_cast<int>(m_runner->eventCount()) : -1);
    }
    void* resolveActor(std::int32_t) override { return nullptr; }

    std::vector<Words> commands;
    std::vector<int> listed;  // the runner's event count at each command

private:
    const EventRunner* m_runner;
    int* m_deleted;
};

class RunnerCoreTest : public z64test::RootFolderTest {
protected:
    // Global state is cleared before the runner exists, so whatever an earlier test left in it
    // cannot affect the first start.
    void SetUp() override {
        RootFolderTest::SetUp();
        if (HasFatalFailure()) return;
        clearState();
        runner = std::make_unique<EventRunner>(&owner);
    }
    // The runner goes first, taking its remaining events with it, and only then are the progress
    // and the process table it worked with cleared.
    void TearDown() override {
        runner.reset();
        clearState();
        releaseEventProcessTable();
        RootFolderTest::TearDown();
    }
    // An end check script can capture a test's locals by reference, so it must not stay registered
    // for the next test. Progress and achievement events are global too and would carry marks
    // across.
    static void clearState() {
        setEventEndCheckScript({});
        resetEventProgress();
        AchievementManager::instance().clearEvents();
    }

    // Takes the path from the same table that a start by index uses, so a test never spells out
    // the file name.
    void writeIndexScript(std::int32_t index, std::initializer_list<Words> sequences) {
        runner_test::writeScript(folder, getEventScriptPath(index), sequences);
    }
    // The position in the list is the event index: entry 0 is left blank in these tests so that
    // entry 1 belongs to event 1. Must run before the event is started, since the lists are added
    // then.
    void writeProcessFile(const std::vector<z64test::EventProcessEntrySpec>& entries) {
        runner_test::writeHostFile(folder / "Event" / "eventprocess" / "EventProcessDataAll.epd",
                                   z64test::eventProcessFile(entries));
        ASSERT_TRUE(createEventProcessTable());
        ASSERT_TRUE(loadEventProcessTable());
    }

    // One frame in the owner's order: fetch and offer until nothing is fetched (the commands the
    // event leaves go to `seen`), run the queue, step; again until settled. The step calls.
    int frame(float dt = kDt) {
        // Each round fetches until the front event has nothing more to give, runs its queue once
        // and steps. A step that returns false asks for another round in the same frame, so a
        // result of 1 means settled at once. The limit of 64 rounds keeps a runner that never
        // settles from hanging the test.
        int steps = 0;
        do {
            EventCommand cmd;
            while (runner->fetchTopEventCommand(cmd)) {
                // True means the event carried the command out itself. False leaves it to the
                // owner, and here that means it is copied to `seen`.
                if (!runner->executeTopEventCommand(dt, cmd))
                    seen.emplace_back(cmd.begin(), cmd.end());
            }
            runner->runTopEventQueue(dt);
            ++steps;
        } while (!runner->step(dt) && steps < 64);
        return steps;
    }
    // Frames until the runner is idle (at most the limit); the frames run.
    int runToEnd(int limit = 240) {
        // The limit turns an event that never ends into a normal return with the runner still
        // running, which the caller's next check then reports.
        int frames = 0;
        while (runner->isRunning() && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
    // The codes of the seen commands, taken.
    Words seenCodes() {
        // Empties `seen`, so each call gives only the commands since the last one. An empty
        // command counts as code 0, as it has no first word to read.
        Words codes;
        for (const Words& cmd : seen) codes.push_back(cmd.empty() ? 0 : cmd[0]);
        seen.clear();
        return codes;
    }

    // Declared before the runner, which keeps its address, so the owner is destroyed after it.
    runner_test::RecordingOwner owner;
    std::unique_ptr<EventRunner> runner;
    std::vector<Words> seen;
};

// The smallest script that leaves a trace: the event does not handle markers itself, so each one
// ends up in `seen` and shows when its sequence ran.
Words oneMarker(std::int32_t n) { return eventWords({eventCommand(marker(n)), eventEnd()}); }

// ---- Starting and the event period ----------------------------------------------------------

TEST_F(RunnerCoreTest, AStoryEventOpensThePeriodMarkedWithItsVariant) {
    struct Case {
        const char* name;
        std::function<bool(EventRunner&)> start;
        // The value getEventExtra must give afterwards. It differs by route: a default
        // EventStartParam carries 1, while a start by index alone gives 0.
        std::int32_t variant;
    };
    const Case cases[] = {
        {"param",
         [](EventRunner& r) {
             EventStartParam p;
             p.eventIndex = 1;
             p.variant = 3;
             return r.startEvent(p, 0);
         },
         3},
        {"default param",
         [](EventRunner& r) {
             EventStartParam p;
             p.eventIndex = 1;
             return r.startEvent(p, 0);
         },
         1},
        {"with variant", [](EventRunner& r) { return r.startEventWithVariant(1, 5, 0); }, 5},
        {"by index", [](EventRunner& r) { return r.startEventByIndex(1, 0); }, 0},
    };
    writeIndexScript(1, {oneMarker(1)});
    writeIndexScript(2, {oneMarker(2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the mark of the previous case. Without it isEventExecuted(1) would be true
        // whether or not this start had marked anything.
        resetEventProgress();
        owner.take();
        ASSERT_TRUE(c.start(*runner));
        EXPECT_TRUE(isEventExecuted(1));
        EXPECT_EQ(getEventExtra(1), c.variant);
        // The period opens before the event is reported. The number in started() and finished() is
        // how many events are listed at that point.
        EXPECT_EQ(owner.take(), (Lines{"eventsBegin", "started(1)"}));
        // An event joining the period is not marked by the runner.
        ASSERT_TRUE(runner->startEventByIndex(2, 0));
        EXPECT_FALSE(isEventExecuted(2));
        // No second "eventsBegin": the period is already open, so the new event only adds to the
        // list.
        EXPECT_EQ(owner.take(), (Lines{"started(2)"}));
        runToEnd();
        EXPECT_FALSE(runner->isRunning());
        EXPECT_EQ(seenCodes(), (Words{marker(1), marker(2)}));
        // Both events finish within one period, so the end is reported once, after the count has
        // reached 0.
        EXPECT_EQ(owner.take(), (Lines{"finished(1)", "finished(0)", "eventsEnd"}));
    }
}

TEST_F(RunnerCoreTest, PreListRunsBeforeSequenceZeroAndThePostListAfterTheLast) {
    // Event 1 gets marker 10 as its pre list and marker 11 as its post list; the blank entry
    // stands for index 0.
    writeProcessFile({z64test::eventProcessEntry({}),
                      z64test::eventProcessEntry({z64test::eventProcessList({marker(10)}),
                                                  z64test::eventProcessList({marker(11)})})});
    writeIndexScript(1, {eventWords({eventCommand(marker(1)), eventCommand(kCall, {1}),
                                     eventCommand(marker(3)), eventEnd()}),
                         oneMarker(2)});
    ASSERT_TRUE(runner->startEventByIndex(1, 0));
    // Sequence 998 on top of sequence 0.
    const std::deque<std::int32_t> stack{0, kEventPreSequence};
    // The back of the deque is the top. The pre list therefore runs first, and sequence 0 follows
    // when it is popped.
    EXPECT_EQ(runner->currentEvent()->data().sequenceStack(), stack);
    runToEnd();
    // Trace: the pre list gives 10, sequence 0 gives 1, its call gives 2, the return gives 3, and
    // the post list closes with 11.
    EXPECT_EQ(seenCodes(), (Words{marker(10), marker(1), marker(2), marker(3), marker(11)}));
    // Pre list, called sequence and post list are all sequences of one event, so only one finish
    // is reported.
    EXPECT_EQ(owner.take(), (Lines{"eventsBegin", "started(1)", "finished(0)", "eventsEnd"}));
}

TEST_F(RunnerCoreTest, APartsScriptInFrontKeepsTheBaseEventAsTheCurrentId) {
    // Parts script 2 names "BSP_TURN_TGT_MONSTER".
    runner_test::writeScript(folder, "parts/BSP_TURN_TGT_MONSTER.ebd",
                             {eventWords({eventCommand(marker(2)), eventCommand(kTimedWait, {4}),
                                          eventCommand(marker(3)), eventEnd()})});
    // The base event waits after the parts script, so that it is seen going on.
    writeIndexScript(1, {eventWords({eventCommand(kPartsScript, {2}), eventCommand(kTimedWait, {4}),
                                     eventCommand(marker(1)), eventEnd()})});
    ASSERT_TRUE(runner->startEventByIndex(1, 0));
    // Kept only to compare with. The event stays listed behind the parts script, so the pointer
    // remains valid until it finishes.
    Event* base = runner->currentEvent();
    frame();
    // The marker comes from the parts script, so the new front event already runs in the frame
    // that started it.
    EXPECT_EQ(seenCodes(), (Words{marker(2)}));
    ASSERT_EQ(runner->eventCount(), 2u);
    EXPECT_NE(runner->currentEvent(), base);
    // The front event has no index (-1), yet the current id stays 1, because the id comes from the
    // base event behind it.
    EXPECT_EQ(runner->currentEvent()->eventIndex(), -1);
    EXPECT_EQ(runner->currentEventId(), 1);
    EXPECT_TRUE(runner->hasCurrentEventId());
    EXPECT_EQ(owner.take(), (Lines{"eventsBegin", "started(1)", "started(2)"}));

    // The parts script ends first; the base event goes on with its next command in that frame.
    int frames = 0;
    while (runner->eventCount() == 2u && frames++ < 60) frame();
    // The loop above stops when one event has left the list. The one that remains must be the very
    // object that started the parts script, not a fresh start of it.
    EXPECT_EQ(runner->currentEvent(), base);
    EXPECT_EQ(owner.take(), (Lines{"finished(1)"}));
    runToEnd();
    // Marker 3 is the end of the parts script, and marker 1 comes after the base event's own wait.
    // The base event thus went on from where it had stopped.
    EXPECT_EQ(seenCodes(), (Words{marker(3), marker(1)}));
    EXPECT_EQ(owner.take(), (Lines{"finished(0)", "eventsEnd"}));
}

TEST_F(RunnerCoreTest, PositionsOrderTwoAndThreeEvents) {
    for (std::int32_t n = 1; n <= 3; ++n)
        runner_test::writeScript(folder, "test/ev" + std::to_string(n) + ".ebd", {oneMarker(n)});
    struct Case {
        std::vector<std::int32_t> positions;  // of events 1, 2, 3 in start order
        Words order;                          // the markers as the events run
    };
    // Position 0 adds at the end, 1 in front. Position 2 puts the event just ahead of the last one
    // in these short lists: {2, 2, 2} gives 1, then 2 1, then 2 3 1, and {0, 0, 2} gives 1 2, then
    // 1 3 2.
    const Case cases[] = {
        {{0, 0}, {marker(1), marker(2)}},
        {{0, 1}, {marker(2), marker(1)}},
        {{2}, {marker(1)}},  // position 2 on an empty list
        {{0, 0, 2}, {marker(1), marker(3), marker(2)}},
        {{0, 0, 1}, {marker(3), marker(1), marker(2)}},
        {{0, 0, 0}, {marker(1), marker(2), marker(3)}},
        {{2, 2, 2}, {marker(2), marker(3), marker(1)}},
        {{0, 7}, {marker(1), marker(2)}},  // other positions count as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.positions));
        // All events are started before a frame runs, so the order of the markers depends on the
        // positions alone.
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            const std::string path = "test/ev" + std::to_string(i + 1) + ".ebd";
            ASSERT_TRUE(runner->startScriptFile(-1, path.c_str(), c.positions[i]));
        }
        EXPECT_EQ(runner->eventCount(), c.positions.size());
        runToEnd();
        EXPECT_EQ(seenCodes(), c.order);
    }
}

TEST_F(RunnerCoreTest, AnEndingSequenceItsFinishAndTheNextEventRunInOneFrame) {
    runner_test::writeScript(folder, "test/a.ebd",
                             {eventWords({eventCommand(kTimedWait, {4}), eventEnd()})});
    runner_test::writeScript(folder, "test/b.ebd", {oneMarker(5)});
    ASSERT_TRUE(runner->startScriptFile(-1, "test/a.ebd", 0));
    ASSERT_TRUE(runner->startScriptFile(-1, "test/b.ebd", 0));
    owner.take();
    // The count runs on through the whole process, so only the difference from this value means
    // anything.
    const std::int32_t evaluations = recipeIdeaEvaluations();
    // The wait holds the first frame: one step, nothing evaluated.
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(recipeIdeaEvaluations(), evaluations);
    EXPECT_TRUE(seen.empty());
    // The wait ends; the end word is next (evaluated, not settled), the event finishes (not
    // settled: another is listed), and the next event runs to its end.
    EXPECT_EQ(frame(), 3);
    // One evaluation for the whole frame: it belongs to the step that found the end word of the
    // first event, and the other two steps add none.
    EXPECT_EQ(recipeIdeaEvaluations(), evaluations + 1);
    EXPECT_EQ(seenCodes(), (Words{marker(5)}));
    // Both finishes and the end of the period fall in this one frame, which is what the three
    // steps amount to.
    EXPECT_EQ(owner.take(), (Lines{"finished(1)", "finished(0)", "eventsEnd"}));
    EXPECT_FALSE(runner->isRunning());
}

TEST_F(RunnerCoreTest, PeriodEndRunsTheEndCheckAndAFollowUpOpensANewPeriod) {
    writeIndexScript(1, {oneMarker(1)});
    writeIndexScript(
        2, {eventWords({eventCommand(kTimedWait, {5}), eventCommand(marker(2)), eventEnd()})});
    std::vector<std::int32_t> checked;
    // The check receives the index of the event that ended the period. For event 1 it starts the
    // follow-up itself and returns the same parameters; for others it returns an empty parameter
    // set, which lets the period close.
    setEventEndCheckScript([&](EventRunner& r, std::int32_t finished) {
        checked.push_back(finished);
        EventStartParam none;
        // Without this test event 2 would start itself again at its own end, and the runner would
        // never become idle.
        if (finished != 1) return none;
        EventStartParam next;
        next.eventIndex = 2;
        next.variant = 4;
        r.startEvent(next, 0);
        return next;
    });
    ASSERT_TRUE(runner->startEventByIndex(1, 0));
    // Lowered after the start, so finding it true after the frame shows that it was raised again
    // while the period ended.
    runner->setScriptFlag(false);
    frame();
    EXPECT_TRUE(runner->scriptFlag());
    ASSERT_TRUE(runner->isRunning());
    EXPECT_EQ(runner->currentEventId(), 2);
    // The follow-up opens a period of its own, so it is marked with the variant 4 from its
    // parameters, as a first start would be.
    EXPECT_EQ(getEventExtra(2), 4);
    // No end notification between the periods, and nothing closed.
    EXPECT_EQ(owner.take(),
              (Lines{"eventsBegin", "started(1)", "finished(0)", "eventsBegin", "started(1)"}));
    EXPECT_EQ(checked, (std::vector<std::int32_t>{1}));
    runToEnd();
    EXPECT_EQ(seenCodes(), (Words{marker(1), marker(2)}));
    EXPECT_EQ(owner.take(), (Lines{"finished(0)", "eventsEnd"}));
    // The check ran once per period, with 1 and then with 2. Only the second time did it start
    // nothing, and only then was "eventsEnd" reported.
    EXPECT_EQ(checked, (std::vector<std::int32_t>{1, 2}));
}

// ---- Queries, destruction and the registry --------------------------------------------------

TEST_F(RunnerCoreTest, AnEmptyRunnerAnswersNothingAndFinishingStillEndsAPeriod) {
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(runner->eventCount(), 0u);
    EXPECT_EQ(runner->currentEvent(), nullptr);
    EXPECT_EQ(runner->currentEventId(), -1);
    EXPECT_FALSE(runner->hasCurrentEventId());
    // The command is filled on purpose: the fetch must fail and also clear it, so that a caller
    // never sees words from an earlier fetch.
    EventCommand cmd{marker(1)};
    EXPECT_FALSE(runner->fetchTopEventCommand(cmd));
    EXPECT_TRUE(cmd.empty());
    EXPECT_FALSE(runner->executeTopEventCommand(kDt, EventCommand{marker(1)}));
    EventQueryResult result;
    EXPECT_FALSE(runner->answerTopEventQuery(EventCommand{0x7600000E}, result));
    EXPECT_FALSE(result.answered());
    runner->runTopEventQueue(kDt);
    // With nothing listed a step counts as settled, which is what ends the frame loop for an idle
    // runner.
    EXPECT_TRUE(runner->step(kDt));
    EXPECT_TRUE(owner.log.empty());

    std::vector<std::int32_t> checked;
    setEventEndCheckScript([&](EventRunner&, std::int32_t finished) {
        checked.push_back(finished);
        return EventStartParam{};
    });
    runner->setScriptFlag(false);
    // With an empty list there is no event to remove, yet the period is still closed: the owner
    // hears of it, the script flag is raised, and the end check gets -1 in place of an index.
    runner->finishCurrentEvent();
    EXPECT_EQ(owner.take(), (Lines{"finished(0)", "eventsEnd"}));
    EXPECT_EQ(checked, (std::vector<std::int32_t>{-1}));
    EXPECT_TRUE(runner->scriptFlag());
}

TEST_F(RunnerCoreTest, DestructionDeletesListedEventsSilentlyAndLeavesTheRegistry) {
    // The registry names the runner built last. The nested runner below takes the place over and
    // gives it back when it is deleted.
    EXPECT_EQ(getRunningEventRunner(), runner.get());
    runner_test::writeScript(folder, "test/a.ebd", {oneMarker(1)});
    runner_test::RecordingOwner otherOwner;
    int deletedEvents = 0;
    int deletedAnalyzers = 0;
    // Held by a plain pointer because the test deletes it halfway and looks at the counters
    // afterwards.
    auto* other = new EventRunner(&otherOwner);
    EXPECT_EQ(getRunningEventRunner(), other);
    {
        // Built without a runner, an event takes the latest.
        Event unowned{EventStartParam{}};
        EXPECT_EQ(unowned.runner(), other);
    }
    other->setAnalyzer(new KeepingAnalyzer(other, &deletedAnalyzers));
    for (int i = 0; i < 2; ++i) {
        // The event passes to the runner when it is pushed, and the runner deletes it. It is
        // therefore made with newObject and never freed here.
        auto* event = vantor::newObject<CountedEvent>(other, &deletedEvents);
        // An event built in code goes through the same steps each time: prepare, add the sequence,
        // select it with findSequence, then push.
        event->prepare();
        event->addSequence(0, oneMarker(i));
        event->findSequence(0);
        ASSERT_TRUE(other->pushEvent(event, 0));
    }
    // This third event comes from a script and is a plain Event, so the list holds 3 while the
    // deletion counter can reach only 2.
    ASSERT_TRUE(other->startScriptFile(-1, "test/a.ebd", 1));
    EXPECT_EQ(other->eventCount(), 3u);
    // Empties the log of the starts, so anything found in it later would have been reported by the
    // deletion.
    otherOwner.take();
    delete other;
    EXPECT_EQ(deletedEvents, 2);
    EXPECT_EQ(deletedAnalyzers, 1);
    EXPECT_TRUE(otherOwner.log.empty());
    EXPECT_EQ(getRunningEventRunner(), runner.get());
    Event later{EventStartParam{}};
    EXPECT_EQ(later.runner(), runner.get());
}

TEST_F(RunnerCoreTest, PushEventTakesAnEventBuiltInCode) {
    // A null event is refused before anything is reported, so no period opens for it.
    EXPECT_FALSE(runner->pushEvent(nullptr, 0));
    EXPECT_TRUE(owner.log.empty());
    auto* event = vantor::newObject<Event>(runner.get());
    event->prepare();
    Words words;
    const Words command = eventWords({eventCommand(kActorCommand, {705}), eventEnd()});
    appendCommandWords(words, command.data(), true);
    // The sequence built by hand needs its end word, as that is where the runner stops reading it.
    words.push_back(kEnd);
    event->addSequence(0, words);
    event->findSequence(0);
    // Assigned after the words were put into the event, so 705 can only turn into 44 when the
    // event is pushed. 10027 is the cast table's key for 705.
    runner->castTable().assign(10027, 44);
    ASSERT_TRUE(runner->pushEvent(event, 1));
    EXPECT_EQ(runner->currentEvent(), event);
    EXPECT_EQ(owner.take(), (Lines{"eventsBegin", "started(1)"}));
    runToEnd();
    ASSERT_EQ(seen.size(), 1u);
    // The fetched command already holds actor 44, so the owner never sees the placeholder 705.
    EXPECT_EQ(seen[0], (Words{kActorCommand, 44}));
}

// ---- Failed loads and the fetch bound -------------------------------------------------------

TEST_F(RunnerCoreTest, AScriptThatCannotBeLoadedStartsNothing) {
    // Event 3's script is cut short, event 4 has none; "test/cut.ebd" names more sequences than
    // it holds.
    z64test::EventScript script;
    // One sound sequence serves as the base for both damaged files; the options decide how each is
    // spoilt.
    script.sequences.push_back({{}, "", "", oneMarker(1)});
    z64test::EventScriptOptions cut;
    // Only the first 10 bytes are written, so the file breaks off before the script is complete.
    cut.keepBytes = 10;
    runner_test::writeHostFile(folder / "Event" / getEventScriptPath(3),
                               z64test::eventScriptFile(script, cut));
    z64test::EventScriptOptions tooMany;
    // The header claims 5 sequences while the file holds 1, so reading has to fail on the missing
    // ones.
    tooMany.overrides.push_back({z64test::EventScriptField::SequenceCount, 0, 5});
    runner_test::writeHostFile(folder / "Event" / "test" / "cut.ebd",
                               z64test::eventScriptFile(script, tooMany));
    int deletedAnalyzers = 0;
    auto* analyzer = new KeepingAnalyzer(runner.get(), &deletedAnalyzers);
    // The analyzer sees the commands of every event that gets as far as being prepared. If it has
    // recorded nothing at the end, no damaged script got that far.
    runner->setAnalyzer(analyzer);

    struct Case {
        const char* name;
        std::function<bool(EventRunner&)> start;
    };
    // The parts cases differ in where they stop: number 0 has a name but no file was written for
    // it, 25 has no name in the table, and -1 lies outside it.
    const Case cases[] = {
        {"index, cut file", [](EventRunner& r) { return r.startEventByIndex(3, 0); }},
        {"index, no file", [](EventRunner& r) { return r.startEventWithVariant(4, 2, 0); }},
        {"path, damaged", [](EventRunner& r) { return r.startScriptFile(-1, "test/cut.ebd", 0); }},
        {"path, no file", [](EventRunner& r) { return r.startScriptFile(-1, "test/none.ebd", 1); }},
        {"parts, no file", [](EventRunner& r) { return r.startPartsScript(0); }},
        {"parts, no name", [](EventRunner& r) { return r.startPartsScript(25); }},
        {"parts, negative", [](EventRunner& r) { return r.startPartsScript(-1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.start(*runner));
        EXPECT_EQ(runner->eventCount(), 0u);
        EXPECT_TRUE(owner.log.empty());
    }
    // The executed mark is set only once a script has loaded, so a failed start leaves the event
    // free to be started later.
    EXPECT_FALSE(isEventExecuted(3));
    EXPECT_FALSE(isEventExecuted(4));
    EXPECT_TRUE(analyzer->commands.empty());
}

// The debug hook is a plain function pointer and cannot capture, so the list it writes to is
// reached through this global.
std::vector<std::string>* g_debugLines = nullptr;
void keepDebugLine(const char* text) {
    // The pointer is null while no test is collecting, and the text is dropped then.
    if (g_debugLines) g_debugLines->emplace_back(text);
}

TEST_F(RunnerCoreTest, AJumpLoopWithoutAWaitEndsItsEventAndTheFrameReturns) {
    // A script that jumps for ever without waiting would keep the fetch from returning. The runner
    // has to give up on such an event, report it in one debug line and carry on with the next.
    struct Case {
        const char* name;
        Words words;
        const char* report;  // what the one debug line names
    };
    // In the first case either label may be the one in the report, so only the part before its
    // number is compared. The second has a single label, 7, and is compared in full.
    const Case cases[] = {
        {"two labels",
         eventWords({eventLabel(1), eventCommand(kJump, {2}), eventLabel(2),
                     eventCommand(kJump, {1}), eventEnd()}),
         "(sequence 0, label "},
        {"self",
         eventWords({eventCommand(marker(1)), eventLabel(7), eventCommand(kJump, {7}), eventEnd()}),
         "(sequence 0, label 7)"},
    };
    std::vector<std::string> lines;
    g_debugLines = &lines;
    // The switch is global, so its value is remembered and set back after the cases.
    const bool debugWasOn = vantor::isDebugOutputOn();
    vantor::setDebugOutput(true);
    win32::setDebugOutputHook(&keepDebugLine);
    runner_test::writeScript(folder, "test/next.ebd", {oneMarker(9)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        runner_test::writeScript(folder, "test/loop.ebd", {c.words});
        ASSERT_TRUE(runner->startScriptFile(-1, "test/loop.ebd", 0));
        ASSERT_TRUE(runner->startScriptFile(-1, "test/next.ebd", 0));
        owner.take();
        // The loop's frame ends; the looping event is gone and the next one runs.
        for (int i = 0; i < 3 && runner->isRunning(); ++i) frame();
        EXPECT_FALSE(runner->isRunning());
        const Words codes = seenCodes();
        ASSERT_FALSE(codes.empty());
        // Only the last code is fixed. The "self" case sees marker 1 before the loop begins, and
        // marker 9 proves that the next event ran to its end.
        EXPECT_EQ(codes.back(), marker(9));
        // The looping event is finished in the ordinary way, with one event still listed, and the
        // period closes after the second.
        EXPECT_EQ(owner.take(), (Lines{"finished(1)", "finished(0)", "eventsEnd"}));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.report), std::string::npos) << lines[0];
    }
    win32::setDebugOutputHook(nullptr);
    vantor::setDebugOutput(debugWasOn);
    g_debugLines = nullptr;
}

TEST_F(RunnerCoreTest, OnlyTheWaitingFrontEventAnswersItsWaitQuery) {
    runner_test::writeScript(folder, "test/wait.ebd",
                             {eventWords({eventCommand(kTimedWait, {20}), eventEnd()})});
    ASSERT_TRUE(runner->startScriptFile(-1, "test/wait.ebd", 0));
    const EventCommand waitQuery{0x7600000E};
    EventQueryResult result;
    // The event is listed, but no frame has run, so its wait command has not been reached and the
    // query stays unanswered.
    EXPECT_FALSE(runner->answerTopEventQuery(waitQuery, result));
    frame();
    ASSERT_TRUE(runner->currentEvent()->data().isWaiting());
    EXPECT_TRUE(runner->answerTopEventQuery(waitQuery, result));
    // The answer's first word is the code of the command being waited on.
    EXPECT_EQ(result.words[0], kTimedWait);
    EventQueryResult other;
    // Waiting alone is not enough: a query with another code gets no answer from the same event.
    EXPECT_FALSE(runner->answerTopEventQuery(EventCommand{0x7600000F}, other));
    runToEnd();
    // The list is empty now, so the query that was answered before fails again.
    EXPECT_FALSE(runner->answerTopEventQuery(waitQuery, result));
}

// ---- The cast walk and the analyzer ---------------------------------------------------------

TEST_F(RunnerCoreTest, TheCastWalkFollowsCallsInOrderAndLeavesTheProcessLists) {
    // Both process lists hold actor arguments that the walk would replace in a normal sequence, so
    // finding them unchanged shows that it passes them by.
    const Words pre = eventWords({eventCommand(kActorCommand, {705}), eventEnd()});
    writeProcessFile(
        {z64test::eventProcessEntry({}),
         z64test::eventProcessEntry({pre, z64test::eventProcessList({kActorCommand, 10028})})});
    // Sequence 0 binds slot 1 and uses slot 2 before and after calling sequence 1, which binds
    // slot 2; sequence 2 is reached by no call.
    writeIndexScript(
        1,
        {eventWords({eventCommand(kBind, {1, 12}), eventCommand(kActorCommand, {705}),
                     eventCommand(kActorCommand, {10028}), eventCommand(kCall, {1}),
                     eventCommand(kActorCommand, {10028}), eventEnd()}),
         eventWords({eventCommand(kBind, {2, 34}), eventCommand(kActorCommand, {706}), eventEnd()}),
         eventWords({eventCommand(kActorCommand, {705}), eventEnd()})});
    // The walk is part of starting the event. The stored words can therefore be compared at once,
    // before any frame has run.
    ASSERT_TRUE(runner->startEventByIndex(1, 0));
    const EventData& data = runner->currentEvent()->data();
    ASSERT_NE(data.sequence(0), nullptr);
    ASSERT_NE(data.sequence(1), nullptr);
    ASSERT_NE(data.sequence(2), nullptr);
    ASSERT_NE(data.sequence(kEventPreSequence), nullptr);
    // Trace of sequence 0: slot 1 is bound to 12, so 705 becomes 12. Slot 2 is still free at the
    // first 10028, which stays. The call then binds slot 2 to 34, and the second 10028 becomes 34.
    EXPECT_EQ(data.sequence(0)->commandWords(),
              eventWords({eventCommand(kBind, {1, 12}), eventCommand(kActorCommand, {12}),
                          eventCommand(kActorCommand, {10028}), eventCommand(kCall, {1}),
                          eventCommand(kActorCommand, {34}), eventEnd()}));
    // The bind comes first in this sequence, so 706, which means slot 2, is replaced by 34
    // straight away.
    EXPECT_EQ(
        data.sequence(1)->commandWords(),
        eventWords({eventCommand(kBind, {2, 34}), eventCommand(kActorCommand, {34}), eventEnd()}));
    // No call leads here, so 705 is kept although slot 1 has been bound for some time.
    EXPECT_EQ(data.sequence(2)->commandWords(),
              eventWords({eventCommand(kActorCommand, {705}), eventEnd()}));
    EXPECT_EQ(data.sequence(kEventPreSequence)->commandWords(), pre);
    runToEnd();
    ASSERT_FALSE(seen.empty());
    // The pre list reaches the owner with 705 as written, so fetching does not replace actors
    // either.
    EXPECT_EQ(seen.front(), (Words{kActorCommand, 705}));
    EXPECT_EQ(seen.back(), (Words{kActorCommand, 10028}));  // the post list

    // The bindings hold for the next event the runner prepares.
    runner_test::writeScript(folder, "test/later.ebd",
                             {eventWords({eventCommand(kActorCommand, {705}),
                                          eventCommand(kActorCommand, {10028}), eventEnd()})});
    ASSERT_TRUE(runner->startScriptFile(-1, "test/later.ebd", 0));
    // This script binds nothing. It gets 12 and 34 from the runner's cast table, which keeps its
    // entries after the event that set them has finished.
    EXPECT_EQ(runner->currentEvent()->data().sequence(0)->commandWords(),
              eventWords({eventCommand(kActorCommand, {12}), eventCommand(kActorCommand, {34}),
                          eventEnd()}));
}

// The runner owns its analyzer. Replacing or clearing one deletes it, so the test only watches the
// shared counter and never deletes one itself.
TEST_F(RunnerCoreTest, AnalyzersSeeEveryEventBeforeItIsInsertedAndAreDeletedWhenReplaced) {
    int deleted = 0;
    auto* first = new KeepingAnalyzer(runner.get(), &deleted);
    runner->setAnalyzer(first);
    EXPECT_EQ(runner->analyzer(), first);
    auto* second = new KeepingAnalyzer(runner.get(), &deleted);
    runner->setAnalyzer(second);
    EXPECT_EQ(deleted, 1);
    runner->clearAnalyzer();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(runner->analyzer(), nullptr);

    auto* analyzer = new KeepingAnalyzer(runner.get(), &deleted);
    runner->setAnalyzer(analyzer);
    writeIndexScript(1, {eventWords({eventCommand(kActorCommand, {705}), eventEnd()})});
    runner_test::writeScript(folder, "test/a.ebd", {oneMarker(2)});
    ASSERT_TRUE(runner->startEventByIndex(1, 0));
    // Analysed after the cast table, before insertion; sequence 0 pushed and popped again.
    ASSERT_FALSE(analyzer->commands.empty());
    // Slot 1 has no actor here, so the walk leaves 705 as the slot's own number, 10027. That form
    // is what the analyzer sees, which places the analysis after the walk.
    EXPECT_EQ(analyzer->commands.front(), (Words{kActorCommand, 10027}));
    // Zero events were listed when the first command was shown, so the event was not yet in the
    // runner.
    EXPECT_EQ(analyzer->listed.front(), 0);
    // Analysing walks through sequence 0 but must leave the stack as it was, or the event would
    // start in the wrong place. The pre sequence is on top even though no process file was
    // written.
    EXPECT_EQ(runner->currentEvent()->data().sequenceStack(),
              (std::deque<std::int32_t>{0, kEventPreSequence}));

    // The analyzer keeps adding to one list, so this size is the index of the first command of the
    // next event.
    const std::size_t before = analyzer->commands.size();
    ASSERT_TRUE(runner->startScriptFile(-1, "test/a.ebd", 1));
    ASSERT_GT(analyzer->commands.size(), before);
    EXPECT_EQ(analyzer->commands[before], (Words{marker(2)}));
    // One event was listed, the one started before. The new one goes to the front, but only after
    // it has been analysed.
    EXPECT_EQ(analyzer->listed[before], 1);
    // Started by path with index -1, the event has no pre sequence on its stack, just sequence 0.
    EXPECT_EQ(runner->currentEvent()->data().sequenceStack(), (std::deque<std::int32_t>{0}));

    // An event built in code and pushed takes the same route: analysed while the two earlier ones
    // are listed, then added, with its stack unchanged.
    const std::size_t pushedAt = analyzer->commands.size();
    auto* event = vantor::newObject<Event>(runner.get());
    event->prepare();
    event->addSequence(0, oneMarker(3));
    event->findSequence(0);
    ASSERT_TRUE(runner->pushEvent(event, 0));
    ASSERT_GT(analyzer->commands.size(), pushedAt);
    EXPECT_EQ(analyzer->commands[pushedAt], (Words{marker(3)}));
    EXPECT_EQ(analyzer->listed[pushedAt], 2);
    EXPECT_EQ(event->data().sequenceStack(), (std::deque<std::int32_t>{0}));
    // Still 2, so the analyzer in use has survived all three starts.
    EXPECT_EQ(deleted, 2);
    // The last analyzer counts into this test's frame: it goes before the frame does.
    runner->clearAnalyzer();
    EXPECT_EQ(deleted, 3);
}

}  // namespace event_runner_core_test
