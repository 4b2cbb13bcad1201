// Command receivers: queueing, running along the parent chain, waits, queries and argument reads.
#include "app/modes/core/event_exec.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/framework/framework.h"

namespace {

// One log shared by the receivers of a test: "P+5" started 5, "P~5" still running,
// "P.5" finished, "P!5" carried out at once, "P?5" asked for a value.
struct Receiver : EventExec {
    Receiver(std::string name, std::string& log) : name(std::move(name)), log(log) {}

    bool acceptsCommand(const EventCommand& cmd) override { return accepted.count(cmd[0]) != 0; }
    bool waitsOnCommand(const EventCommand& cmd) override { return waited.count(cmd[0]) != 0; }
    bool answersQuery(const EventCommand& cmd) override { return queried.count(cmd[0]) != 0; }
    bool executeNow(const EventCommand& cmd) override {
        if (!immediate.count(cmd[0])) return false;
        note("!", cmd);
        return true;
    }
    // Handling depends on busy, not on accepted: a code that is accepted but absent from busy gets
    // queued and then dropped unhandled.
    bool execute(const EventCommand& cmd) override {
        if (!busy.count(cmd[0])) return false;
        note("+", cmd);
        return true;
    }
    // Commands this receiver handles stay running for busy[code] calls.
    bool isFinished(float dt, const EventCommand& cmd) override {
        auto it = busy.find(cmd[0]);
        if (it == busy.end()) return EventExec::isFinished(dt, cmd);
        // The count drops with each call that reports still running: with {5, 2} two calls log P~5
        // and the third logs P.5, while a count of 0 finishes in the call that started it.
        if (it->second > 0) {
            --it->second;
            note("~", cmd);
            return false;
        }
        note(".", cmd);
        return true;
    }
    bool answerQuery(const EventCommand& cmd, EventQueryResult*) override {
        note("?", cmd);
        // The first argument picks the reply, so a query needs two words; cmd() supplies both.
        return cmd[1] != 0;
    }

    void note(const char* what, const EventCommand& cmd) {
        if (!log.empty()) log += ' ';
        log += name + what + std::to_string(cmd[0]);
    }

    std::string name;
    std::string& log;
    std::set<std::int32_t> accepted, waited, queried, immediate;
    std::map<std::int32_t, int> busy;  // handled codes -> frames still needed
};

EventCommand cmd(std::int32_t code, std::int32_t arg = 0) { return EventCommand{code, arg}; }

std::string take(std::string& log) {
    std::string out;
    out.swap(log);
    return out;
}

TEST(EventExec, QueuedCommandsRunUntilOneNeedsMoreFrames) {
    struct Case {
        int busyOfSecond;
        const char* firstCall;
        const char* secondCall;
    };
    // With 1, the first call uses up the one extra frame and logs R~2, so the second finishes 2
    // and moves on to 3. With 2, the second call still logs R~2 and 3 stays behind it.
    const Case cases[] = {
        {0, "R+1 R.1 R+2 R.2 R+3 R.3", ""},
        {1, "R+1 R.1 R+2 R~2", "R.2 R+3 R.3"},
        {2, "R+1 R.1 R+2 R~2", "R~2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busyOfSecond);
        std::string log;
        Receiver r("R", log);
        r.accepted = {1, 2, 3};
        r.busy = {{1, 0}, {2, c.busyOfSecond}, {3, 0}};
        for (int code = 1; code <= 3; ++code) EXPECT_TRUE(r.dispatchStart(cmd(code)));
        EXPECT_EQ(take(log), "");
        r.runQueue(0.016f);
        EXPECT_EQ(take(log), c.firstCall);
        EXPECT_EQ(r.queue.state, c.busyOfSecond > 0 ? 1 : 0);
        r.runQueue(0.016f);
        EXPECT_EQ(take(log), c.secondCall);
        EXPECT_EQ(r.queue.commands->size(), c.busyOfSecond > 1 ? 2u : 0u);
    }
}

TEST(EventExec, DispatchContinueOffersQueuesAndRuns) {
    std::string log;
    Receiver r("R", log);
    r.accepted = {1, 2};
    r.immediate = {4};
    r.busy = {{1, 1}, {2, 0}};

    // Code 4 is absent from accepted, yet the call succeeds because executeNow is asked first.
    EXPECT_TRUE(r.dispatchContinue(0.0f, cmd(4)));   // carried out at once, not queued
    EXPECT_FALSE(r.dispatchContinue(0.0f, cmd(3)));  // not accepted
    EXPECT_TRUE(r.dispatchContinue(0.0f, cmd(1)));
    EXPECT_EQ(take(log), "R!4 R+1 R~1");
    // While 1 runs, 2 is only queued.
    EXPECT_TRUE(r.dispatchContinue(0.0f, cmd(2)));
    EXPECT_EQ(take(log), "");
    EXPECT_EQ(r.queue.commands->size(), 2u);
    r.runQueue(0.0f);
    EXPECT_EQ(take(log), "R.1 R+2 R.2");
    EXPECT_TRUE(r.queue.isEmpty());
}

TEST(EventExec, ChildSharesTheRootQueueAndAsksItsParentFirst) {
    std::string log;
    Receiver root("P", log), child("C", log);
    child.parent = &root;
    root.busy = {{5, 2}};
    child.busy = {{5, 0}, {6, 0}};
    child.accepted = {5, 6, 7};

    for (std::int32_t code : {5, 6, 7}) EXPECT_TRUE(child.dispatchStart(cmd(code)));
    EXPECT_TRUE(child.queue.isEmpty());
    EXPECT_EQ(&child.rootQueue(), &root.queue);
    EXPECT_EQ(root.queue.commands->size(), 3u);

    // The parent starts 5 (the child, which also handles 5, is not asked to) and the child
    // reports it running until the parent has finished; then the child too is asked whether
    // it has finished. 6 falls through to the child; nobody handles 7, which goes at once.
    child.runQueue(0.0f);
    EXPECT_EQ(take(log), "P+5 P~5");
    // The runner is the receiver whose runQueue was called, not the parent that executed 5.
    // Finishing therefore has to come through the child as well, since a 0 from the root would be
    // ignored and 5 would stay at the head.
    EXPECT_EQ(root.queue.runner, &child);
    child.runQueue(0.0f);
    EXPECT_EQ(take(log), "P~5");
    child.runQueue(0.0f);
    EXPECT_EQ(take(log), "P.5 C.5 C+6 C.6");
    EXPECT_TRUE(root.queue.isEmpty());
    EXPECT_EQ(root.queue.state, 0);
}

TEST(EventExec, QueueStateFollowsItsRunner) {
    std::string log;
    Receiver a("A", log), b("B", log);
    EventCommandQueue q;
    EventCommand head{99};
    EXPECT_FALSE(q.front(head));
    EXPECT_EQ(head, EventCommand{99});
    EXPECT_FALSE(q.pop());
    q.push(cmd(1));
    q.push(cmd(2));
    // popped starts at 1, so it is zeroed here to show that refused pops leave it alone and the
    // successful one sets it.
    q.popped = 0;
    q.setState(1, &a);
    EXPECT_FALSE(q.pop());
    q.setState(0, &b);  // not the runner: ignored
    EXPECT_EQ(q.state, 1);
    EXPECT_FALSE(q.pop());
    EXPECT_EQ(q.popped, 0);
    q.setState(0, &a);
    EXPECT_TRUE(q.pop());
    EXPECT_EQ(q.popped, 1);
    ASSERT_TRUE(q.front(head));
    EXPECT_EQ(head, cmd(2));
    q.waitTime = 2.5f;
    q.clear();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.waitTime, -1.0f);
}

TEST(EventExec, WaitTimerArmsWhileIdleAndEndsAtZero) {
    EventCommandQueue q;
    EXPECT_TRUE(q.startTimer(0.5f));
    EXPECT_FALSE(q.startTimer(9.0f));  // running: the first time stays
    EXPECT_FALSE(q.advanceTimer(0.25f));
    EXPECT_FLOAT_EQ(q.waitTime, 0.25f);
    // 0.5 and 0.25 are exact in binary, so the second step lands on 0 itself and tests the
    // inclusive end of the comparison.
    EXPECT_TRUE(q.advanceTimer(0.25f));  // exactly 0 ends it
    EXPECT_EQ(q.waitTime, -1.0f);
    EXPECT_TRUE(q.startTimer(0.0f));  // idle again: a zero wait ends at the next count
    EXPECT_TRUE(q.advanceTimer(0.0f));
    // -1 minus 0.1 is still at or below 0, so the call answers true and puts -1 back instead of
    // drifting to -1.1.
    EXPECT_TRUE(q.advanceTimer(0.1f));  // an idle timer has nothing to wait for
    EXPECT_EQ(q.waitTime, -1.0f);
    EXPECT_TRUE(q.startTimer(1.0f));
    q.clear();
    EXPECT_TRUE(q.startTimer(2.0f));  // clear makes it idle
}

TEST(EventExec, CommandThatClearsTheQueueEndsTheRun) {
    std::string log;
    struct Clearing : Receiver {
        using Receiver::Receiver;
        bool execute(const EventCommand& cmd) override {
            // The list is emptied while its head is running. cmd stays valid because runQueue
            // passed its own copy, so the base execute can still read the code.
            rootQueue().clear();
            return Receiver::execute(cmd);
        }
    } r("R", log);
    r.accepted = {1, 2};
    r.busy = {{1, 0}, {2, 0}};
    r.dispatchStart(cmd(1));
    r.dispatchStart(cmd(2));
    r.runQueue(0.0f);
    EXPECT_EQ(take(log), "R+1 R.1");
    EXPECT_TRUE(r.queue.isEmpty());
    // The state went back to 0 after the cleared run, so a new command starts straight away.
    EXPECT_TRUE(r.dispatchContinue(0.0f, cmd(2)));
    EXPECT_EQ(take(log), "R+2 R.2");
}

TEST(EventExec, QueryWaitAnswersIdleOnlyForAnEmptyRootQueue) {
    struct Case {
        bool waits;
        int queued;  // commands in the parent's queue
        bool answer;
        bool done;
    };
    // In the first row the queue is empty, but done stays false because the receiver does not wait
    // on code 9. In the last row it does, and the parent's pending command keeps done false.
    const Case cases[] = {
        {false, 0, false, false},
        {true, 0, true, true},
        {true, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.waits << " " << c.queued);
        std::string log;
        Receiver root("P", log), child("C", log);
        child.parent = &root;
        if (c.waits) child.waited = {9};
        for (int i = 0; i < c.queued; ++i) root.queue.push(cmd(1));
        bool done = false;
        EXPECT_EQ(child.queryWait(cmd(9), done), c.answer);
        EXPECT_EQ(done, c.done);
    }
}

TEST(EventExec, QueryValueAsksOnlyAReceiverThatAnswers) {
    std::string log;
    Receiver r("R", log);
    r.queried = {0x7601};
    // This code is not in queried, so answerQuery is not reached and the log gets no entry.
    EXPECT_FALSE(r.queryValue(cmd(0x7602, 1), nullptr));
    EXPECT_TRUE(r.queryValue(cmd(0x7601, 1), nullptr));
    EXPECT_FALSE(r.queryValue(cmd(0x7601, 0), nullptr));
    // std::to_string writes decimal, so 0x7601 appears as 30209. The second entry comes from the
    // call that returned false: the receiver was asked and declined.
    EXPECT_EQ(take(log), "R?30209 R?30209");
}

TEST(EventExec, ArgumentReadersStayInsideTheCommand) {
    const EventCommand c{0x7501, 7, 0};
    struct Case {
        int index;
        bool ok;
        std::int32_t value;
        bool flag;
    };
    // -5 and true are the starting values, so the out-of-range rows that keep them show that a
    // failed read writes nothing; in the row for index 2 the stored 0 turns the flag false.
    const Case cases[] = {
        {-1, false, -5, true}, {0, true, 0x7501, true}, {1, true, 7, true},
        {2, true, 0, false},   {3, false, -5, true},    {1 << 30, false, -5, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        std::int32_t value = -5;
        bool flag = true;
        EXPECT_EQ(readArgInt(c, k.index, value), k.ok);
        EXPECT_EQ(readArgBool(c, k.index, flag), k.ok);
        EXPECT_EQ(value, k.value);
        EXPECT_EQ(flag, k.flag);
    }
}

TEST(EventExec, ExitRequestDropsQueuedCommandsWithoutRunningThem) {
    vantor::VNFramework framework;
    std::string log;
    Receiver r("R", log);
    r.accepted = {1, 2, 3};
    r.busy = {{1, 1}, {2, 0}, {3, 0}};
    // Command 1 needs one more frame, so the exit request arrives with state 1 and a command in
    // progress.
    EXPECT_TRUE(r.dispatchContinue(0.0f, cmd(1)));
    EXPECT_EQ(take(log), "R+1 R~1");
    EXPECT_TRUE(r.dispatchStart(cmd(2)));
    EXPECT_TRUE(r.dispatchStart(cmd(3)));

    framework.exitRequested = 1;
    r.runQueue(0.0f);
    // Even command 1 logs no R.1: the exit check comes before execute and isFinished. done stays
    // true, so all three are popped in one call, and r, being the recorded runner, can set the
    // state to 0.
    EXPECT_EQ(take(log), "");
    EXPECT_TRUE(r.queue.isEmpty());
    EXPECT_EQ(r.queue.state, 0);
}

}  // namespace
