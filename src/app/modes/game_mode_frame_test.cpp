// Tests of the game-mode manager's frame: passes, time step, drawing, Escape and event routing.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "app/framework/framework.h"
#include "app/input/input_test_support.h"
#include "app/main/game_mode_factory_test_support.h"
#include "app/modes/core/util_mode.h"
#include "app/modes/game_mode_test_support.h"
#include "scene/curve/curve_file.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace modes_test {
namespace {

using Frame = ManagerTest;

constexpr std::uint32_t kFramePad = 0x333111FF;

// The frame with a pad, so that the labels the modes give reach the button help, and the bar.
class FrameWithPad : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        dinput::Hardware::reset();
        wmi::Host::reset();
        dinput::Hardware::addPad(kFramePad, 32);
        vantor::initInput();
        for (int i = 0; i < vantor::testing::kPollsUntilScan; ++i) vantor::pollInput();
        help = new ButtonHelp();
    }
    void TearDown() override {
        ManagerTest::TearDown();  // the bar goes with the manager's services
        vantor::shutdownInput();
        dinput::Hardware::reset();
    }
    // The help text of button 1 (the decide button's slot).
    vantor::UIText* decideText() const { return help->textNode(13); }

    z64test::BareSystem system;
    ButtonHelp* help = nullptr;
};

EventCommand frameTimeCommand(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (std::int32_t word : words) cmd.push_back(word);
    return cmd;
}

constexpr std::int32_t kFrameWait = 0x70000001;        // {hundredths of a second}
constexpr std::int32_t kFrameOwnCommand = 0x75000049;  // the event takes it; no effect
constexpr std::int32_t kFrameEnd = 0x7F000000;
constexpr std::int32_t kFrameWaitQuery = 0x7600000E;  // what the event waits on
constexpr std::int32_t kFrameLongWait = 100000;

// Hands the runner an event built in code with the words as its sequence 0. Listed, it counts as
// running at once; its first command is fetched by the manager's next event work.
Event* pushCodeEvent(EventRunner& runner, std::initializer_list<std::int32_t> words,
                     std::int32_t position = 0, std::int32_t eventIndex = -1) {
    EventStartParam param;
    param.eventIndex = eventIndex;
    auto* event = vantor::newObject<Event>(param, &runner);
    event->prepare();
    const std::vector<std::int32_t> sequence(words);
    event->addSequence(0, sequence);
    event->findSequence(0);
    EXPECT_TRUE(runner.pushEvent(event, position));
    return event;
}

// A post effect that counts its updates.
class FrameCountingPostEffect : public vantor::VNPostEffectObject {
public:
    explicit FrameCountingPostEffect(int* updates) : VNPostEffectObject(1.0f), m_updates(updates) {}
    void update(float) override { ++*m_updates; }

private:
    int* m_updates;
};

TEST_F(FrameWithPad, PassRunsTopGroupsThenEventsThenSteps) {
    // A label asked for during a mode's update shows once the pass is over.
    log.setup["m2"] = [](TestMode& m) {
        m.onUpdate = [](TestMode&) { vantor::isPadButton(1, vantor::PAD_QUERY_HELD, "Decide"); };
    };
    add(0, 5, 1);
    add(0, 6, 2);  // m1 is below and never runs
    add(1, 7, 3);
    int effectUpdates = 0;
    ASSERT_TRUE(
        manager->getPostEffectManager()->addObject(new FrameCountingPostEffect(&effectUpdates), 0));
    // The event's wait starts between the modes' update and their queues.
    const Event* event =
        pushCodeEvent(*manager->getEventRunner(), {kFrameWait, kFrameLongWait, kFrameEnd});
    std::vector<bool> waiting;
    mode(3)->onUpdate = [&](TestMode&) { waiting.push_back(event->data().isWaiting()); };
    mode(3)->onQueue = [&](TestMode&) { waiting.push_back(event->data().isWaiting()); };
    log.take();
    EXPECT_TRUE(manager->update(0.02f));
    EXPECT_EQ(log.take(),
              (Calls{"m2.update", "m3.update", "m2.queue", "m2.post", "m3.queue", "m3.post"}));
    EXPECT_EQ(waiting, (std::vector<bool>{false, true}));
    EXPECT_EQ(manager->getEventRunner()->currentEvent(), event);
    EXPECT_EQ(effectUpdates, 1);
    ASSERT_TRUE(decideText()->isVisible());
    EXPECT_EQ(decideText()->getJText()->text(), "<IM00>Decide");
    EXPECT_EQ(decideText()->position.x, 1280.0f);

    // The next pass slides it in by the frame's time.
    EXPECT_TRUE(manager->update(0.02f));
    // No font here: the text lays out nothing and takes no room.
    const float target = 1240.0f;
    EXPECT_FLOAT_EQ(decideText()->position.x, 1280.0f - (1280.0f - target) * 10.0f * 0.02f);
}

TEST_F(Frame, RepeatAndInactiveModes) {
    log.setup["m1"] = [](TestMode& m) { m.repeatsLeft = 1; };
    log.setup["m2"] = [](TestMode& m) {
        m.active = false;
        m.setRepeat(true);  // read and cleared although the mode is not stepped
    };
    add(0, 5, 1);
    add(0, 6, 2, false);
    log.take();
    manager->update(0.03f);
    EXPECT_EQ(log.take(),
              (Calls{"m1.update", "m2.update", "m1.queue", "m1.post", "m1.queue", "m1.post"}));
    EXPECT_FALSE(mode(2)->wantsRepeat());
    EXPECT_EQ(mode(1)->postDts, (std::vector<float>{0.03f, 0.03f}));
}

// A mode that asks for another pass at every pass, or queues a request at every pass, holds its
// frame only for the step sequencer's limit of passes; the next frame runs as well. (The modes
// stop asking after 512 passes, so that a frame without the limit fails rather than hangs.)
TEST_F(Frame, PassesEndAtTheLimitAndTheNextFrameRuns) {
    constexpr auto kLimit = static_cast<std::size_t>(UtilMode<TestMode>::kMaxCycles);
    static_assert(kLimit == 128);
    constexpr std::size_t kGivesUp = 4 * kLimit;
    struct Case {
        const char* what;
        TestMode::Hook post;
        std::size_t updatesPerFrame;  // a restart runs the modes' update again
    };
    const Case cases[] = {
        {"always a repeat",
         [](TestMode& m) {
             if (m.postDts.size() < kGivesUp) m.setRepeat(true);
         },
         1},
        // A request that builds nothing, so that only the restart it sets is left.
        {"always a request",
         [](TestMode& m) {
             if (m.postDts.size() < kGivesUp) m.requestAdd(0, request(9, -1));
         },
         kLimit},
    };
    add(0, 5, 1);
    TestMode* m = mode(1);
    ASSERT_NE(m, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->onPost = c.post;
        m->postDts.clear();
        m->updateDts.clear();
        for (std::size_t frame = 1; frame <= 2; ++frame) {
            EXPECT_TRUE(manager->update(0.01f));
            EXPECT_EQ(m->postDts.size(), frame * kLimit);
            EXPECT_EQ(m->updateDts.size(), frame * c.updatesPerFrame);
        }
        m->onPost = nullptr;
        manager->update(0.01f);  // the repeat still asked for settles
    }
}

TEST_F(Frame, ModeRequestedFromPostUpdateRunsInTheSameFrame) {
    log.setup["m1"] = [](TestMode& m) {
        m.onPost = [](TestMode& self) {
            if (self.postDts.size() == 1) self.requestAdd(0, request(8, 2));
        };
    };
    add(0, 5, 1);
    log.take();
    manager->update(0.01f);
    EXPECT_EQ(log.take(), (Calls{"m1.update", "m1.queue", "m1.post", "m1.addedAbove(8)",
                                 "m2.pushed", "m2.update", "m2.queue", "m2.post"}));
}

TEST_F(Frame, FixedStepThenMeasuredStep) {
    add(0, 5, 1);
    manager->setFixedStep(true, 1);
    manager->preUpdate(0.5f);
    manager->update(0.5f);
    EXPECT_FALSE(manager->isFixedStep());
    manager->preUpdate(0.5f);
    manager->update(0.5f);
    const float fixed = GameModeManager::kFixedStep;
    EXPECT_EQ(mode(1)->preDts, (std::vector<float>{fixed, 0.5f}));
    EXPECT_EQ(mode(1)->updateDts, (std::vector<float>{fixed, 0.5f}));
    EXPECT_EQ(fixed, 0.016666668f);
}

TEST_F(Frame, ImmediateHalfOnChannel0HalvesEveryModesTimeUntilTheNextSet) {
    TimeEffect::createChannels();
    add(0, 5, 1);
    add(0, 6, 2, false);
    add(1, 7, 3);
    TimeEffect::set(0, 0.5f, 0.5f, 0.0f, 0, true);
    manager->preUpdate(0.1f);
    manager->update(0.1f);
    manager->update(0.1f);
    // The next set, as a command: an immediate quarter.
    EXPECT_TRUE(manager->continueCommand(
        0.1f, frameTimeCommand({TimeEffect::kCmdSet, 0, 25, 25, 0, 0, 1})));
    manager->update(0.1f);
    // Then a curve of no time: it ends at the next advance, before the modes run.
    EXPECT_TRUE(manager->continueCommand(
        0.1f,
        frameTimeCommand({TimeEffect::kCmdSet, 0, 300, 300, 0, vantor::getCurveEasingBase()})));
    manager->update(0.1f);
    const std::vector<float> expected{0.1f * 0.5f, 0.1f * 0.5f, 0.1f * 0.25f, 0.1f};
    for (int id : {1, 2, 3}) {
        EXPECT_EQ(mode(id)->updateDts, expected) << id;
        EXPECT_EQ(mode(id)->postDts, expected) << id;
    }
    // The pre-update pass runs on the frame's own time.
    EXPECT_EQ(mode(3)->preDts, (std::vector<float>{0.1f}));
}

// The characters' and the cameras' channels run in the time channel 0 has scaled, so a wait on
// either ends when its curve has run out.
TEST_F(Frame, CharacterAndCameraChannelsRunInChannel0Time) {
    TimeEffect::createChannels();
    add(0, 5, 1);
    const std::int32_t linear = vantor::getCurveEasingBase();
    TimeEffect::set(0, 0.5f, 0.5f, 0.0f, 0, true);
    TimeEffect::set(1, 0.0f, 1.0f, 1.0f, linear, false);
    TimeEffect::set(2, 1.0f, 3.0f, 1.0f, linear, false);
    // Frames of 0.25 s move both one-second curves by 0.125 s: they take two seconds.
    for (int frame = 1; frame <= 8; ++frame) {
        manager->update(0.25f);
        EXPECT_FLOAT_EQ(TimeEffect::getScale(1), 0.125f * static_cast<float>(frame)) << frame;
        EXPECT_FLOAT_EQ(TimeEffect::getScale(2), 1.0f + 0.25f * static_cast<float>(frame)) << frame;
        EXPECT_FALSE(manager->queryWait(command(TimeEffect::kCmdWait, 1))) << frame;
        EXPECT_FALSE(manager->queryWait(command(TimeEffect::kCmdWait, 2))) << frame;
    }
    manager->update(0.25f);
    for (int channel : {1, 2}) {
        EXPECT_FALSE(TimeEffect::isActive(channel)) << channel;
        EXPECT_EQ(TimeEffect::getScale(channel), 1.0f) << channel;
        EXPECT_TRUE(manager->queryWait(command(TimeEffect::kCmdWait, channel))) << channel;
    }
    EXPECT_EQ(mode(1)->updateDts, std::vector<float>(9, 0.125f));
}

// A delay runs down in both channel updates of a frame: 100 hundredths end after 0.5 s.
TEST_F(Frame, DelayRunsDownTwiceAFrame) {
    TimeEffect::createChannels();
    add(0, 5, 1);
    EXPECT_TRUE(manager->continueCommand(0.0f, frameTimeCommand({TimeEffect::kCmdDelay, 100})));
    EXPECT_TRUE(manager->continueCommand(
        0.0f, frameTimeCommand({TimeEffect::kCmdSet, 0, 50, 50, 0, 0, 1})));
    for (int frame = 1; frame <= 9; ++frame) {
        EXPECT_EQ(TimeEffect::isActive(0), frame > 8) << frame;
        manager->update(0.0625f);
    }
    std::vector<float> expected(8, 0.0625f);
    expected.push_back(0.03125f);
    EXPECT_EQ(mode(1)->updateDts, expected);
}

TEST_F(FrameWithPad, ExitRequestStopsTheFrame) {
    vantor::VNFramework framework;
    vantor::isPadButton(1, vantor::PAD_QUERY_HELD, "Decide");
    struct Case {
        const char* where;
        Calls calls;
    };
    const Case cases[] = {
        {"before", {}},
        {"update", {"m1.update", "m2.update"}},
        {"post", {"m1.update", "m2.update", "m1.queue", "m1.post"}},
    };
    add(0, 5, 1);
    add(0, 6, 2, false);
    for (const Case& c : cases) {
        const std::string where = c.where;
        framework.exitRequested = where == "before";
        mode(1)->onUpdate = [&framework, where](TestMode&) {
            framework.exitRequested = where == "update";
        };
        mode(1)->onPost = [&framework, where](TestMode&) {
            framework.exitRequested = where == "post";
        };
        manager->requestPushGroup(0, request(9, -1));  // nothing to build
        log.take();
        EXPECT_FALSE(manager->update(0.01f)) << where;
        EXPECT_EQ(log.take(), c.calls) << where;
        EXPECT_EQ(manager->pendingRequests(0), where == "before" ? 1u : 0u) << where;
    }
    EXPECT_FALSE(decideText()->isVisible());  // the bar was not updated
    mode(1)->onUpdate = nullptr;
    mode(1)->onPost = nullptr;
    framework.exitRequested = 0;
    EXPECT_TRUE(manager->update(0.01f));
    EXPECT_TRUE(decideText()->isVisible());
}

TEST_F(Frame, DrawByPriorityLayer1OverLayer0WithPostEffects) {
    const int priorities[] = {100, 0, 32766, 0, 100};
    for (int i = 0; i < 5; ++i) {
        log.setup[tagOf(i + 1)] = [p = priorities[i]](TestMode& m) { m.priority = p; };
    }
    log.setup["m6"] = [](TestMode& m) { m.drawn = false; };
    log.setup["m7"] = [](TestMode& m) { m.priority = -5; };
    add(0, 5, 1);
    for (int id = 2; id <= 6; ++id) add(0, 5, id, false);
    add(1, 5, 7);
    auto* help = new ButtonHelp();  // the fixture deletes it
    PostEffectManager* effects = manager->getPostEffectManager();

    // The passes themselves run on a device (game_mode_manager_post_effects_test.cpp); here the
    // scene-resolved flag is cleared only by an enabled manager.
    struct Case {
        bool enabled, resolved, resolvedAfter;
    };
    const Case cases[] = {
        {false, false, false},
        {false, true, true},
        {true, false, false},
        {true, true, false},
    };
    for (const Case& c : cases) {
        effects->setEnabled(c.enabled);
        effects->setSceneResolved(c.resolved);
        log.take();
        EXPECT_TRUE(manager->draw());
        EXPECT_EQ(log.take(),
                  (Calls{"m2.draw", "m4.draw", "m1.draw", "m5.draw", "m3.draw", "m7.draw"}));
        EXPECT_EQ(effects->isSceneResolved(), c.resolvedAfter);
    }
    EXPECT_EQ(help->drawnFrames(), 1u);  // once per frame: no update came between
}

TEST_F(Frame, PreUpdateDuringEvents) {
    log.setup["m2"] = [](TestMode& m) { m.kind = 11; };
    add(0, 5, 1);
    add(0, 6, 2, false);  // a movie by kind, not by type
    add(1, 7, 3);
    EventRunner* runner = manager->getEventRunner();
    struct Case {
        bool duringEvents, running, eventId;
        Calls calls;
    };
    // In order: an unnumbered event is listed first, then a numbered one behind it (the base).
    const Case cases[] = {
        {false, false, false, {"m1.pre", "m2.pre", "m3.pre"}},
        {false, true, false, {"m3.pre"}},
        {false, true, true, {"m2.pre", "m3.pre"}},
        {true, true, true, {"m1.pre", "m2.pre", "m3.pre"}},
    };
    for (const Case& c : cases) {
        manager->setUpdateDuringEvents(c.duringEvents);
        if (c.running && !runner->isRunning()) pushCodeEvent(*runner, {kFrameEnd});
        if (c.eventId && !runner->hasCurrentEventId()) pushCodeEvent(*runner, {kFrameEnd}, 0, 7);
        ASSERT_EQ(runner->isRunning(), c.running);
        ASSERT_EQ(runner->hasCurrentEventId(), c.eventId);
        log.take();
        EXPECT_TRUE(manager->preUpdate(0.01f));
        EXPECT_EQ(log.take(), c.calls) << c.duringEvents << c.running << c.eventId;
        EXPECT_EQ(manager->pendingRequests(0), 0u);
    }
}

// A mode that deletes modes from inside the walk over its group: none is touched again (ASan).
TEST_F(Frame, ModesDeletedDuringAWalkAreNeverTouchedAgain) {
    add(0, 5, 1);
    add(0, 6, 2, false);
    add(0, 7, 3, false);
    add(1, 8, 4);
    // m1 removes its sibling m2 in update; m3 pops its own group (itself and m1) in postUpdate.
    mode(1)->onUpdate = [](TestMode& self) {
        self.requestRemoveType(0, request(6, -1));
        self.processRequestsNow();
    };
    mode(3)->onPost = [](TestMode& self) {
        self.requestPopGroup(0);
        self.processRequestsNow();
    };
    log.take();
    EXPECT_TRUE(manager->update(0.01f));
    // The requests set restart: a second pass finds only m4 on top.
    EXPECT_EQ(log.take(), (Calls{"m1.update", "m2.dtor", "m3.update", "m4.update", "m1.queue",
                                 "m1.post", "m3.queue", "m3.post", "m3.dtor", "m1.dtor", "m4.queue",
                                 "m4.post", "m4.update", "m4.queue", "m4.post"}));
    EXPECT_EQ(layout(0), "[]");
}

TEST_F(Frame, ModeDeletingItselfFromEveryCallbackIsSafe) {
    using Setter = void (*)(TestMode&, TestMode::Hook);
    const Setter setters[] = {
        [](TestMode& m, TestMode::Hook h) { m.onPre = std::move(h); },
        [](TestMode& m, TestMode::Hook h) { m.onUpdate = std::move(h); },
        [](TestMode& m, TestMode::Hook h) { m.onQueue = std::move(h); },
        [](TestMode& m, TestMode::Hook h) { m.onPost = std::move(h); },
        [](TestMode& m, TestMode::Hook h) { m.onDraw = std::move(h); },
        [](TestMode& m, TestMode::Hook h) { m.onBegin = std::move(h); },
        [](TestMode& m, TestMode::Hook h) { m.onDispatch = std::move(h); },
    };
    for (Setter set : setters) {
        manager->requestClearLayer(0);
        manager->processRequests();
        add(0, 5, 1);
        add(0, 6, 2, false);
        set(*mode(1), [](TestMode& self) {
            self.requestPopGroup(0);
            self.processRequestsNow();
        });
        set(*mode(2), [](TestMode&) { ADD_FAILURE() << "deleted mode was called"; });
        manager->preUpdate(0.01f);
        manager->update(0.01f);
        manager->draw();
        manager->notifyEventsBegin();
        manager->dispatchToModes(command(0x10));
        EXPECT_EQ(mode(1), nullptr);
        EXPECT_EQ(mode(2), nullptr);
    }
}

// A finished event, its removal and the next event's first command come in one frame; one
// round runs the commands and the queue but never steps.
TEST_F(Frame, EventWorkRunsUntilTheRunnerSettles) {
    add(0, 5, 1);
    EventRunner* runner = manager->getEventRunner();
    pushCodeEvent(*runner, {kFrameEnd});
    Event* waiting = pushCodeEvent(*runner, {kFrameWait, kFrameLongWait, kFrameEnd});
    log.take();
    manager->update(0.01f);
    EXPECT_EQ(log.take(), (Calls{"m1.update", "m1.finished(1)", "m1.queue", "m1.post"}));
    ASSERT_EQ(runner->eventCount(), 1u);
    EXPECT_EQ(runner->currentEvent(), waiting);
    EXPECT_TRUE(waiting->data().isWaiting());

    // An event in front that ends at its first command: the round runs it, only a step removes it.
    Event* front = pushCodeEvent(*runner, {kFrameEnd}, 1);
    log.take();
    manager->runEventRound(0.01f);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(runner->eventCount(), 2u);
    EXPECT_EQ(runner->currentEvent(), front);
    EXPECT_TRUE(front->isFinished());
    manager->update(0.01f);
    EXPECT_EQ(log.take(), (Calls{"m1.update", "m1.finished(1)", "m1.queue", "m1.post"}));
    EXPECT_EQ(runner->currentEvent(), waiting);
    EXPECT_TRUE(waiting->data().isWaiting());
}

// Each command of an event goes to the event first; one it refuses goes to the post effects, the
// time effects, then each layer's modes until one takes it.
TEST_F(Frame, CommandsTheEventRefusesGoToEffectsThenModesPerLayer) {
    TimeEffect::createChannels();
    add(0, 5, 1);
    add(0, 6, 2, false);
    add(1, 7, 3);
    constexpr std::int32_t kOne = 0x73000020;
    constexpr std::int32_t kTwo = 0x73000030;
    constexpr std::int32_t kNone = 0x73000040;
    mode(1)->codes = {kOne};
    mode(2)->codes = {kOne, kTwo};
    mode(3)->codes = {kOne};
    EventRunner* runner = manager->getEventRunner();

    struct Case {
        std::int32_t code;
        Calls calls;
        bool taken;
    };
    const Case cases[] = {
        {kFrameOwnCommand, {}, false},  // the event takes it; directly, nobody does
        {PostEffectManager::kCmdDeleteAll, {}, true},
        {TimeEffect::kCmdSet, {}, true},
        {kOne, {"m1.continue", "m3.continue"}, true},
        {kTwo, {"m1.continue", "m2.continue", "m3.continue"}, true},
        {kNone, {"m1.continue", "m2.continue", "m3.continue"}, false},
    };
    for (const Case& c : cases) {
        // The command, then the end word, in an event that runs at once.
        Event* event = pushCodeEvent(*runner, {c.code, kFrameEnd}, 1);
        log.take();
        manager->runEventCommands(0.01f);
        EXPECT_EQ(log.take(), c.calls) << c.code;
        EXPECT_TRUE(event->isFinished()) << c.code;  // both commands fetched
        EXPECT_EQ(manager->continueCommand(0.01f, command(c.code)), c.taken) << c.code;
    }
    // The set without arguments: channel 0 at start 0.
    EXPECT_TRUE(TimeEffect::isActive(0));
    EXPECT_EQ(TimeEffect::getScale(0), 0.0f);
}

TEST_F(Frame, SingleCommandsDispatchOrContinue) {
    add(0, 5, 1);
    add(0, 6, 2, false);
    add(1, 7, 3);
    mode(1)->codes = {0x20};
    mode(3)->codes = {0x20};
    log.take();
    manager->runEventCommand(command(0x20), 0.01f, false);
    EXPECT_EQ(log.take(), (Calls{"m1.dispatch", "m3.dispatch"}));
    manager->runEventCommand(command(0x20), 0.01f, true);
    EXPECT_EQ(log.take(), (Calls{"m1.continue", "m3.continue"}));

    // The answer is that of the last call made.
    EXPECT_TRUE(manager->dispatchToModes(command(0x20)));
    mode(3)->codes.clear();
    EXPECT_FALSE(manager->dispatchToModes(command(0x20)));
    log.take();

    mode(2)->codes = {0x21};
    mode(3)->codes = {0x21};
    EXPECT_EQ(manager->findCommandAcceptor(command(0x21)), mode(3));
    EXPECT_EQ(manager->findCommandAcceptor(command(0x20)), mode(1));
    EXPECT_EQ(manager->findCommandAcceptor(command(0x22)), nullptr);
}

TEST_F(Frame, WaitConditions) {
    TimeEffect::createChannels();
    PostEffectManager* effects = manager->getPostEffectManager();
    add(0, 5, 1);
    add(1, 7, 2);
    mode(1)->codes = {0x75000030, 0x50};
    mode(1)->waitDone = false;
    mode(2)->codes = {0x50};
    mode(2)->waitDone = true;

    EXPECT_TRUE(manager->queryWait(command(0x7500000E)));
    ASSERT_TRUE(effects->addObject(new vantor::VNPostEffectObject(1.0f), 2));
    EXPECT_FALSE(manager->queryWait(command(0x7500000E)));
    log.take();
    // No movie: over at once, the modes are not asked.
    EXPECT_TRUE(manager->queryWait(command(0x75000030)));
    EXPECT_TRUE(log.take().empty());
    add(0, 11, 3, false);
    log.take();
    EXPECT_FALSE(manager->queryWait(command(0x75000030)));
    EXPECT_EQ(log.take(), (Calls{"m1.wait", "m2.wait"}));
    // Each layer gets its chance; the last mode that takes it sets the answer.
    EXPECT_TRUE(manager->queryWait(command(0x50)));
    EXPECT_FALSE(manager->queryWait(command(0x51)));
    EXPECT_TRUE(manager->queryWait(command(0x75000073)));
    add(1, 1, 4, false);
    EXPECT_FALSE(manager->queryWait(command(0x75000073)));
    EXPECT_TRUE(manager->queryWait(command(0x7500000C, 1)));
    TimeEffect::set(1, 0.5f, 1.0f, 1.0f, vantor::getCurveEasingBase(), false);
    EXPECT_FALSE(manager->queryWait(command(0x7500000C, 1)));
    EXPECT_TRUE(
        manager->queryWait(command(0x7500000C, 7)));  // no such channel: nothing to wait for
}

// Waits on the time-scale channels that nothing would ever end are over at once: a number that
// names no channel, and a channel held by an immediate set.
TEST_F(Frame, TimeScaleWaitsThatCouldNeverEndAreOverAtOnce) {
    add(0, 5, 1);
    mode(1)->codes = {TimeEffect::kCmdWait};
    mode(1)->waitDone = false;  // a mode that claimed the wait would hold it
    EXPECT_TRUE(manager->queryWait(command(TimeEffect::kCmdWait, 0)));  // no channels yet
    TimeEffect::createChannels();
    const std::int32_t linear = vantor::getCurveEasingBase();
    TimeEffect::set(0, 0.5f, 1.0f, 1.0f, linear, false);
    TimeEffect::set(1, 0.5f, 0.5f, 0.0f, 0, true);
    TimeEffect::set(2, 2.0f, 1.0f, 1.0f, linear, false);
    struct Case {
        EventCommand wait;
        bool done;
    };
    const Case cases[] = {
        {command(TimeEffect::kCmdWait, 0), false},
        {command(TimeEffect::kCmdWait, 1), true},  // held
        {command(TimeEffect::kCmdWait, 2), false},
        {command(TimeEffect::kCmdWait, 3), true},
        {command(TimeEffect::kCmdWait, 4), true},
        {frameTimeCommand({TimeEffect::kCmdWait, -1}), true},
        {command(TimeEffect::kCmdWait), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager->queryWait(c.wait), c.done) << (c.wait.size() > 1 ? c.wait[1] : -99);
    }
    // A stopped channel ends its wait; a later curve set makes it wait again.
    TimeEffect::stop(0);
    EXPECT_TRUE(manager->queryWait(command(TimeEffect::kCmdWait, 0)));
    TimeEffect::set(1, 0.5f, 1.0f, 1.0f, linear, false);
    EXPECT_FALSE(manager->queryWait(command(TimeEffect::kCmdWait, 1)));
}

// The running event answers first (what it waits on, while it waits); else the modes of each
// layer until one answers.
TEST_F(Frame, ValueQueries) {
    add(0, 5, 1);
    add(1, 7, 2);
    mode(2)->codes = {0x60, kFrameWaitQuery};
    mode(2)->value = 42;
    EventRunner* runner = manager->getEventRunner();

    EventQueryResult r = manager->queryEvent(command(0x60));
    EXPECT_TRUE(r.answered());
    EXPECT_EQ(r.value(), 42);
    // Listed but not yet waiting: the event leaves the query to the modes.
    pushCodeEvent(*runner, {kFrameWait, kFrameLongWait, kFrameEnd});
    log.take();
    r = manager->queryEvent(command(kFrameWaitQuery));
    EXPECT_TRUE(r.answered());
    EXPECT_EQ(r.value(), 42);
    EXPECT_EQ(log.take(), (Calls{"m1.value", "m2.value"}));

    manager->update(0.01f);
    ASSERT_TRUE(runner->currentEvent()->data().isWaiting());
    log.take();
    r = manager->queryEvent(command(kFrameWaitQuery));
    EXPECT_EQ(r.words[0], kFrameWait);
    EXPECT_TRUE(log.take().empty());
    r = manager->queryEvent(command(0x62));
    EXPECT_FALSE(r.answered());
    EXPECT_EQ(log.take(), (Calls{"m1.value", "m2.value"}));
}

TEST_F(Frame, NotificationsReachEveryTopMode) {
    add(0, 5, 1);
    add(0, 6, 2);
    add(1, 7, 3);
    log.take();
    manager->notifyEventsBegin();
    manager->notifyEventStarted(1);
    manager->notifyEventFinished(0);
    manager->notifyEventsEnd();
    EXPECT_TRUE(manager->updateTopModes(0.01f));
    EXPECT_EQ(log.take(), (Calls{"m2.eventsBegin", "m3.eventsBegin", "m2.started(1)",
                                 "m3.started(1)", "m2.finished(0)", "m3.finished(0)",
                                 "m2.eventsEnd", "m3.eventsEnd", "m2.update", "m3.update"}));
}

// Escape opens the end-game confirmation through the real factory, once.
class EscapeTest : public vantor::testing::InputTest {
protected:
    void TearDown() override {
        manager.reset();
        InputTest::TearDown();
    }
    std::unique_ptr<GameModeManager> manager = std::make_unique<GameModeManager>();
};

TEST_F(EscapeTest, OpensTheConfirmationOnlyWhenNothingElseRuns) {
    manager->processRequests();
    press(dinput::DIK_ESCAPE);
    EventRunner* runner = manager->getEventRunner();
    pushCodeEvent(*runner, {kFrameWait, kFrameLongWait, kFrameEnd});
    manager->preUpdate(0.01f);
    EXPECT_EQ(manager->pendingRequests(0), 0u);

    // The end of the event period uses the press up: it opens nothing afterwards either.
    runner->finishCurrentEvent();
    ASSERT_FALSE(runner->isRunning());
    manager->preUpdate(0.01f);
    EXPECT_EQ(manager->pendingRequests(0), 0u);
    release(dinput::DIK_ESCAPE);
    press(dinput::DIK_ESCAPE);
    manager->requestPushGroup(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_MOVIE));
    manager->processRequests();
    ASSERT_NE(manager->findMode(GAME_MODE_TYPE_INFO_MOVIE, 0), nullptr);
    manager->preUpdate(0.01f);
    EXPECT_EQ(manager->pendingRequests(0), 0u);

    manager->requestClearLayer(0);
    manager->processRequests();
    manager->preUpdate(0.01f);
    frame();
    manager->preUpdate(0.01f);  // held, not pressed
    EXPECT_EQ(manager->pendingRequests(0), 1u);
    manager->processRequests();
    EXPECT_NE(manager->findMode(GAME_MODE_TYPE_INFO_EVENT_INFOMATION, 0), nullptr);

    release(dinput::DIK_ESCAPE);
    press(dinput::DIK_ESCAPE);
    manager->preUpdate(0.01f);
    EXPECT_EQ(manager->pendingRequests(0), 1u);
    manager->processRequests();
    EXPECT_EQ(manager->groups(0).size(), 2u);  // no second confirmation
}

}  // namespace
}  // namespace modes_test
