// Step sequencer: step order, pending stack, result codes, cycle limit and pad refreshes.
#include "app/modes/core/util_mode.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "app/input/input_test_support.h"
#include "system/input/standard_devices.h"

namespace {

constexpr std::int32_t kChangeTo = 100;  // a scripted result of kChangeTo + n changes to step n

// Log: "p" pre-update, "eN" enter, "uN" update, "lN" leave, "c" step changed, "E" empty; with
// a poll counter each entry is followed by "@" and the polls seen so far.
struct Owner {
    using Mode = UtilMode<Owner>;

    Owner() {
        mode.preUpdate = &Owner::pre;
        mode.onStepChanged = &Owner::changed;
        mode.onEmpty = &Owner::empty;
    }
    // Declares steps 0 .. count-1; withEnter false leaves enter null.
    void declare(int count, bool withEnter = true) {
        static const Mode::Hook enters[] = {&Owner::enter<0>, &Owner::enter<1>, &Owner::enter<2>,
                                            &Owner::enter<3>, &Owner::enter<4>};
        static const Mode::StepUpdate updates[] = {&Owner::update<0>, &Owner::update<1>,
                                                   &Owner::update<2>, &Owner::update<3>,
                                                   &Owner::update<4>};
        static const Mode::Hook leaves[] = {&Owner::leave<0>, &Owner::leave<1>, &Owner::leave<2>,
                                            &Owner::leave<3>, &Owner::leave<4>};
        for (int i = 0; i < count; ++i)
            mode.addStep(withEnter ? enters[i] : nullptr, updates[i], leaves[i]);
    }

    void pre(float) { note("p"); }
    void changed() { note("c"); }
    void empty() { note("E"); }
    template <int N>
    void enter() {
        note("e" + std::to_string(N));
    }
    template <int N>
    void leave() {
        note("l" + std::to_string(N));
        if (leaving.count(N)) leaving[N]();
    }
    template <int N>
    std::int32_t update(float) {
        note("u" + std::to_string(N));
        ++updates;
        if (during.count(N)) during[N]();
        std::deque<std::int32_t>& s = script[N];
        if (s.empty()) return 0;
        const std::int32_t r = s.front();
        s.pop_front();
        if (r < kChangeTo) return r;
        mode.changeStep(r - kChangeTo);
        return 0;
    }

    void note(const std::string& entry) {
        if (!log.empty()) log += ' ';
        log += entry;
        if (polls) log += "@" + std::to_string(polls());
    }
    std::string take() {
        std::string out;
        out.swap(log);
        return out;
    }

    Mode mode{this};
    std::string log;
    int updates = 0;
    std::map<int, std::deque<std::int32_t>> script;  // results of each step's updates, in turn
    std::map<int, std::function<void()>> during;     // run inside every update of a step
    std::map<int, std::function<void()>> leaving;    // run inside a step's leave
    std::function<int()> polls;
};

TEST(UtilMode, StepsAreEnteredUpdatedAndLeftInOrder) {
    Owner o;
    o.declare(2);
    o.mode.run(0.0f);  // nothing pending
    EXPECT_EQ(o.take(), "p");
    o.mode.changeStep(0);
    EXPECT_EQ(o.take(), "c");
    o.script[0] = {0, kChangeTo + 1};
    o.script[1] = {2};
    o.mode.run(0.0f);
    EXPECT_EQ(o.take(), "p e0 u0");
    o.mode.run(0.0f);  // step 1 is entered next frame
    EXPECT_EQ(o.take(), "p u0 l0 c");
    o.mode.run(0.0f);
    EXPECT_EQ(o.take(), "p e1 u1 c l1 E");
    EXPECT_EQ(o.mode.lastResult, 2);
    EXPECT_EQ(o.mode.currentId, 1);
    EXPECT_TRUE(o.mode.pending.empty());
    o.mode.draw();  // no draw hook
    EXPECT_EQ(o.take(), "");
}

TEST(UtilMode, PushedStepsReturnOrEndTheStepBelow) {
    struct Case {
        bool stop;
        const char* finish;  // run in which the pushed step finishes
        const char* after;   // the next run
        std::size_t pending;
    };
    const Case cases[] = {
        {true, "p u1 c l1", "p u0", 1},
        {false, "p u1 c l1 l0 E", "p", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        Owner o;
        o.declare(2);
        o.mode.changeStep(0);
        o.mode.run(0.0f);
        o.take();
        o.mode.pushStep({1, c.stop});
        EXPECT_EQ(o.take(), "");  // no leave, no change notice, no enter
        o.script[1] = {1};
        o.mode.run(0.0f);
        EXPECT_EQ(o.take(), c.finish);
        o.mode.run(0.0f);
        EXPECT_EQ(o.take(), c.after);
        EXPECT_EQ(o.mode.pending.size(), c.pending);
    }
}

TEST(UtilMode, ChangeStepKeepsTheStopOfTheEntryItReplaces) {
    Owner o;
    o.declare(3);
    o.mode.changeStep(0);
    o.mode.run(0.0f);
    o.mode.pushStep({1, true});
    o.script[1] = {kChangeTo + 2};
    o.script[2] = {1};
    o.take();
    o.mode.run(0.0f);
    o.mode.run(0.0f);
    o.mode.run(0.0f);
    EXPECT_EQ(o.take(), "p u1 l1 c p e2 u2 c l2 p u0");
}

TEST(UtilMode, OnlyResultsOneAndTwoEndAStep) {
    const std::int32_t results[] = {0, 1, 2, 3, -1};
    for (std::int32_t r : results) {
        SCOPED_TRACE(r);
        Owner o;
        o.declare(1);
        o.mode.changeStep(0);
        o.take();
        o.script[0] = {r};
        o.mode.run(0.0f);
        const bool ends = r == 1 || r == 2;
        EXPECT_EQ(o.take(), ends ? "p e0 u0 c l0 E" : "p e0 u0");
        EXPECT_EQ(o.mode.lastResult, r);
        EXPECT_EQ(o.mode.pending.size(), ends ? 0u : 1u);
    }
}

TEST(UtilMode, ChainingRunsSeveralStepsInOneFrameUpTo128Cycles) {
    struct Case {
        bool chain;
        bool withEnter;
        const char* log;  // without the "p" entries
        int cycles;
    };
    const Case cases[] = {
        {false, true, "e0 u0 l0 c", 1},
        {true, true, "e0 u0 l0 c e1 u1 l1 c e2 u2 l2 c e3 u3 l3 c e4 u4", 5},
        {false, false, "u0 l0 c", 1},
        {true, false, "", 128},  // entering stays set: step 0 updates until the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chain << c.withEnter);
        Owner o;
        o.declare(5, c.withEnter);
        for (int i = 0; i < 4; ++i) o.script[i] = {kChangeTo + i + 1};
        o.mode.changeStep(0);
        o.take();
        o.mode.chainSteps = c.chain;
        o.mode.run(0.0f);
        std::string log = o.take(), rest;
        int cycles = 0;
        for (std::size_t at = 0; at < log.size();) {
            std::size_t end = log.find(' ', at);
            if (end == std::string::npos) end = log.size();
            const std::string entry = log.substr(at, end - at);
            at = end + 1;
            if (entry == "p") {
                ++cycles;
            } else {
                rest += (rest.empty() ? "" : " ") + entry;
            }
        }
        EXPECT_EQ(cycles, c.cycles);
        if (c.cycles < 128) {
            EXPECT_EQ(rest, c.log);
        } else {
            // Without enter, the chain reaches step 4, whose update then repeats to the limit.
            EXPECT_EQ(o.updates, 128);
            EXPECT_EQ(o.mode.pending.back().id, 4);
        }
    }
}

TEST(UtilMode, TwoChangesInOneUpdateLeaveOneEntry) {
    Owner o;
    o.declare(3);
    o.mode.changeStep(0);
    o.during[0] = [&] {
        o.mode.changeStep(1);
        o.mode.changeStep(2);
    };
    o.take();
    o.mode.run(0.0f);
    EXPECT_EQ(o.take(), "p e0 u0 l0 c l1 c");  // 1 is left without ever being entered
    ASSERT_EQ(o.mode.pending.size(), 1u);
    EXPECT_EQ(o.mode.pending.back().id, 2);
    o.mode.run(0.0f);
    EXPECT_EQ(o.take(), "p e2 u2");
}

TEST(UtilMode, MissingStepCallsOnlyPreUpdate) {
    Owner o;
    o.declare(2);
    o.mode.changeStep(7);
    EXPECT_EQ(o.mode.findCurrentState(), nullptr);
    o.mode.run(0.0f);
    o.mode.changeStep(1);  // no leave for the missing step
    EXPECT_EQ(o.take(), "c p c");
    o.mode.pushStep({9, false});
    o.mode.run(0.0f);
    o.mode.finishStep();  // ends 9 (no leave) and 1 below it
    EXPECT_EQ(o.take(), "p l1 E");
    EXPECT_EQ(o.mode.currentId, -1);
}

TEST(UtilMode, CallbacksMayDeclareStepsAndClearThePendingList) {
    Owner o;
    o.declare(1);
    // Growing the step vector inside a callback must not pull the step from under the runner.
    o.during[0] = [&] {
        for (int i = 0; i < 64; ++i) o.mode.addStep(nullptr, nullptr, nullptr);
    };
    o.leaving[0] = [&] { o.mode.pending.clear(); };
    o.mode.changeStep(0);
    o.mode.pushStep({0, false});
    o.script[0] = {3, 1};
    o.mode.run(0.0f);
    o.mode.run(0.0f);  // the first leave empties the list: nothing more to end
    EXPECT_EQ(o.take(), "c p e0 u0 p u0 c l0 E");
    EXPECT_EQ(o.mode.steps.size(), 129u);
    o.mode.changeStep(0);
    o.mode.pushStep({0, false});
    o.mode.changeStep(0);  // its leave empties the list; the new entry is still added
    ASSERT_EQ(o.mode.pending.size(), 1u);
}

// With the key repeat delay at its largest, a held key's count grows by one at every poll: the
// count less one is the number of polls since the press.
class UtilModeInput : public vantor::testing::InputTest {
protected:
    static constexpr std::uint32_t kUsageA = 0x04;
    void SetUp() override {
        InputTest::SetUp();
        vantor::getInputKeyboard()->setRepeat(255, 1);
        press(dinput::DIK_A);
        ASSERT_TRUE(vantor::isKeyboardKey(kUsageA, vantor::PAD_QUERY_PRESSED));
    }
    static int polls() { return vantor::getInputKeyboard()->getKeyCount(kUsageA) - 1; }
};

TEST_F(UtilModeInput, PadInputIsRefreshedAtEveryStepBoundary) {
    Owner o;
    o.polls = &polls;
    o.declare(3);
    o.mode.changeStep(0);
    EXPECT_FALSE(vantor::isKeyboardKey(kUsageA, vantor::PAD_QUERY_PRESSED));
    o.script[0] = {kChangeTo + 1};
    o.script[1] = {0, 1};
    o.script[2] = {1};
    o.mode.run(0.0f);  // before enter, at the change in the update
    o.mode.run(0.0f);  // before enter
    o.mode.pushStep({2, true});
    o.mode.run(0.0f);  // after the finishing result; the pushed step was not entered
    o.mode.run(0.0f);  // after the finishing result
    EXPECT_EQ(o.take(),
              "c@1 p@1 e0@2 u0@2 l0@2 c@3 p@3 e1@4 u1@4 p@5 u2@5 c@6 l2@6 p@6 u1@6 c@7 l1@7 E@7");
}

}  // namespace
