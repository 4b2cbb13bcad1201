// Sequence manager: the stack, the top's per-frame calls, requests and the frame-timer reset.
#include "app/framework/sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::VNSequenceBase;

// All sequences of a test write here, so the order of entries is the order of calls across them.
std::vector<std::string> g_log;
int g_resets = 0;

void countReset() { ++g_resets; }

// Joins the entries with single spaces and empties the log, so each check sees only what happened
// since the one before.
std::string takeLog() {
    std::string out;
    for (const std::string& entry : g_log) out += (out.empty() ? "" : " ") + entry;
    g_log.clear();
    return out;
}

class Seq : public VNSequenceBase {
public:
    explicit Seq(std::string name) : m_name(std::move(name)) {}
    // The deletion is logged too, as the object itself can no longer be asked afterwards.
    ~Seq() override { g_log.push_back(m_name + ".delete"); }
    void preUpdate(float) override { g_log.push_back(m_name + ".pre"); }
    void update(float) override { g_log.push_back(m_name + ".update"); }
    void draw() override { g_log.push_back(m_name + ".draw"); }

private:
    std::string m_name;
};

class SequenceManager : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_resets = 0;
        vantor::setFrameTimerResetHook(&countReset);
        ASSERT_TRUE(vantor::createTaskLists());
        manager = new vantor::VNSequenceManager;
        vantor::processTaskChanges();
    }
    void TearDown() override {
        // This deletes the manager and with it what is left on the stack, so a test may end with
        // sequences still pushed.
        vantor::destroyAllTasks();
        vantor::setFrameTimerResetHook(nullptr);
    }
    // Runs update and draw but not the pre-update, so a pending request is not applied here.
    static std::string passes() {
        vantor::runTaskUpdate(0.0f);
        vantor::runTaskDraw();
        return takeLog();
    }
    // Pops the whole stack: the sequences from the top down.
    std::string drain() {
        while (manager->top()) manager->pop();
        return takeLog();
    }

    vantor::VNSequenceManager* manager = nullptr;
};

TEST_F(SequenceManager, IsAnAllPassTaskWithKeyZero) {
    EXPECT_EQ(manager->key(), 0);
    EXPECT_EQ(manager->flags(), vantor::TASK_PASS_ALL);
    EXPECT_EQ(manager->word3(), 7);
    EXPECT_TRUE(vantor::isTaskAlive(manager->serial()));
}

TEST_F(SequenceManager, OnlyTheTopRunsAndPushResetsTheFrameTimer) {
    EXPECT_EQ(manager->top(), nullptr);
    EXPECT_EQ(passes(), "");
    Seq* a = new Seq("A");
    Seq* b = new Seq("B");
    manager->push(a);
    EXPECT_EQ(g_resets, 1);
    EXPECT_EQ(passes(), "A.update A.draw");
    manager->push(b);
    EXPECT_EQ(g_resets, 2);
    EXPECT_EQ(manager->top(), b);
    EXPECT_EQ(passes(), "B.update B.draw");
    // Null and the duplicate are both refused, which shows in the reset count staying at 2.
    manager->push(nullptr);
    manager->push(a);  // already on the stack
    EXPECT_EQ(g_resets, 2);
    manager->pop();
    EXPECT_EQ(takeLog(), "B.delete");
    EXPECT_EQ(manager->top(), a);
    manager->pop();
    // The second pop meets an empty stack and does nothing; the log holds a single deletion.
    manager->pop();
    EXPECT_EQ(takeLog(), "A.delete");
    EXPECT_EQ(manager->top(), nullptr);
}

TEST_F(SequenceManager, PreUpdateAppliesTheTopsRequest) {
    struct Case {
        std::int32_t request;
        bool withArgument;
        const char* log;  // the pre-update, then the stack from the top down
        int resets;
    };
    // The text before the bar is logged by the pre-update, the text after it by popping what is
    // left. For a replacement by X, A is deleted, X is pushed with one reset and gets its
    // pre-update at once, giving "A.delete X.pre | X.delete". The unknown request 7 is cleared and
    // otherwise ignored.
    const Case cases[] = {
        {VNSequenceBase::REQUEST_NONE, false, "A.pre | A.delete", 0},
        {VNSequenceBase::REQUEST_PUSH, true, "X.pre | X.delete A.delete", 1},
        {VNSequenceBase::REQUEST_POP, false, "A.delete | ", 0},
        {VNSequenceBase::REQUEST_REPLACE, true, "A.delete X.pre | X.delete", 1},
        {VNSequenceBase::REQUEST_PUSH, false, "A.pre | A.delete", 0},
        {VNSequenceBase::REQUEST_REPLACE, false, "A.delete | ", 0},
        {7, false, "A.pre | A.delete", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        g_resets = 0;
        Seq* a = new Seq("A");
        manager->push(a);
        // Pushing A has already counted one reset; from here only those caused by the request
        // count.
        g_resets = 0;
        // X is made only for requests that hand it to the manager, since nobody would delete it
        // otherwise.
        a->setRequest(c.request, c.withArgument ? new Seq("X") : nullptr);
        vantor::runTaskPreUpdate(0.0f);
        // After a pop or a replacement A is deleted, so it is read only while it is still the top.
        // X was created while A was alive and cannot share its address.
        if (manager->top() == a) {
            EXPECT_EQ(a->request(), VNSequenceBase::REQUEST_NONE);
            EXPECT_EQ(a->requestArgument(), nullptr);
        }
        // Taken into a variable first because drain empties the same log, and the order in which
        // the operands of + are evaluated is not fixed.
        const std::string pre = takeLog();
        EXPECT_EQ(pre + " | " + drain(), c.log);
        EXPECT_EQ(g_resets, c.resets);
    }
}

TEST_F(SequenceManager, ReplacingASequenceByItselfKeepsIt) {
    Seq* a = new Seq("A");
    manager->push(a);
    a->setRequest(VNSequenceBase::REQUEST_REPLACE, a);
    vantor::runTaskPreUpdate(0.0f);
    // No deletion in the log: the sequence was neither popped nor pushed again, only its
    // pre-update ran.
    EXPECT_EQ(takeLog(), "A.pre");
    EXPECT_EQ(manager->top(), a);
}

TEST_F(SequenceManager, DeletionDeletesTheStackFromTheTopDown) {
    manager->push(new Seq("A"));
    manager->push(new Seq("B"));
    manager->push(new Seq("C"));
    // The manager dies here, so the fixture's pointer to it must not be used any more.
    vantor::destroyAllTasks();
    EXPECT_EQ(takeLog(), "C.delete B.delete A.delete");
    // Sets the task lists up again for the destroyAllTasks call in TearDown.
    ASSERT_TRUE(vantor::createTaskLists());
}

}  // namespace
