// The provisional event runner's start by index, its current event and its finish of the running
// event.
#include "event/event_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EventRunnerByIndex, StartsNothingUnlessATestLetsTheEventRun) {
    EventRunner runner(nullptr);
    EXPECT_TRUE(runner.startEventByIndex(1, 1));
    EXPECT_FALSE(runner.isRunning());
    runner.startAnswer = false;
    EXPECT_FALSE(runner.startEventByIndex(2, 0));
    EXPECT_EQ(runner.started, (std::vector<std::string>{"index 1 at 1", "index 2 at 0"}));

    // Made to run for three steps: running with an event id until the third step finishes it.
    runner.stepsPerStartedEvent = 3;
    runner.startEventByIndex(7, 1);
    for (int step = 1; step <= 3; ++step) {
        EXPECT_TRUE(runner.isRunning()) << step;
        EXPECT_TRUE(runner.hasCurrentEventId()) << step;
        EXPECT_TRUE(runner.step(0.1f));
    }
    EXPECT_FALSE(runner.isRunning());
    EXPECT_FALSE(runner.hasCurrentEventId());
    EXPECT_EQ(runner.finishCalls, 1);
    // Later steps finish nothing more.
    runner.step(0.1f);
    EXPECT_EQ(runner.finishCalls, 1);
}

TEST(EventRunnerByIndex, FinishingEndsTheRunningEventAtOnce) {
    EventRunner runner(nullptr);
    runner.stepsPerStartedEvent = 100;
    runner.startEventByIndex(1, 1);
    ASSERT_TRUE(runner.isRunning());
    runner.finishCurrentEvent();
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(runner.finishCalls, 1);
    // The count-down is gone with it: a scripted event set by a test keeps running.
    runner.running = true;
    for (int i = 0; i < 120; ++i) runner.step(0.1f);
    EXPECT_TRUE(runner.isRunning());
    // Finishing on an idle runner is harmless.
    runner.finishCurrentEvent();
    runner.finishCurrentEvent();
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(runner.finishCalls, 3);
}

TEST(EventRunnerCurrent, TheTopEventAndItsIndexOnlyWhileAnEventRuns) {
    EventRunner runner(nullptr);
    EXPECT_EQ(runner.currentEvent(), nullptr);
    EXPECT_EQ(runner.currentEventId(), -1);

    EventStartParam param;
    param.eventId = 42;
    param.startParameter = 3;
    Event event(param);
    EXPECT_EQ(event.eventIndex(), 42);
    EXPECT_EQ(event.startParameter(), 3);
    EXPECT_EQ(Event().startParameter(), 0);

    // A top event counts only while the runner runs.
    runner.topEvent = &event;
    EXPECT_EQ(runner.currentEvent(), nullptr);
    EXPECT_EQ(runner.currentEventId(), -1);
    runner.running = true;
    EXPECT_EQ(runner.currentEvent(), &event);
    EXPECT_EQ(runner.currentEventId(), 42);
    runner.finishCurrentEvent();
    EXPECT_EQ(runner.currentEvent(), nullptr);
    EXPECT_EQ(runner.currentEventId(), -1);

    // An event started by index has its index while it runs, and no event object.
    runner.stepsPerStartedEvent = 2;
    runner.startEventByIndex(7, 1);
    EXPECT_EQ(runner.currentEvent(), nullptr);
    EXPECT_EQ(runner.currentEventId(), 7);
    runner.step(0.1f);
    runner.step(0.1f);
    EXPECT_EQ(runner.currentEventId(), -1);
    // Running without an id (a temporary event): -1.
    runner.running = true;
    EXPECT_EQ(runner.currentEventId(), -1);
}

}  // namespace
