// Task lists: order, deferred addition and removal, subtrees, disabled passes, teardown.
#include "scene/task/task.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "system/mgfx/allocator.h"

namespace {

using vantor::VNTask;

// The hooks of every Rec append here, the destructor included, so the order of entries shows the
// order of calls and a deletion stays visible after the task has gone.
std::vector<std::string> g_log;

// Joins the entries with single spaces and empties the log, so a second read returns only what
// happened since the first: entries A.pre and A.draw give "A.pre A.draw", no entries give "".
std::string takeLog() {
    std::string out;
    for (const std::string& entry : g_log) out += (out.empty() ? "" : " ") + entry;
    g_log.clear();
    return out;
}

// Tests create these with new and keep plain pointers. The destructor is protected, so neither a
// local Rec nor a delete from a test compiles: the task lists do the deleting, and a pointer is
// good only until then.
class Rec : public VNTask {
public:
    // Names no parent: created inside a pass, such a task becomes a child of the task being run.
    Rec(std::string name, std::int32_t key, std::int32_t flags = vantor::TASK_PASS_ALL)
        : VNTask(key, flags, 0), m_name(std::move(name)) {}
    // A null parent is an explicit choice here and makes a root, even inside a pass.
    Rec(std::string name, std::int32_t key, VNTask* parent,
        std::int32_t flags = vantor::TASK_PASS_ALL)
        : VNTask(key, parent, flags, 0), m_name(std::move(name)) {}

    std::function<void(Rec&)> onUpdate;  // runs once, at the first update

    void onAttach() override { log("attach"); }
    void onDetach() override { log("detach"); }
    void preUpdate(float) override { log("pre"); }
    void update(float) override {
        log("update");
        // The exchange empties onUpdate before the callable runs, so a second update finds nothing
        // to call, and the callable may set a new onUpdate without destroying itself while it
        // runs.
        if (onUpdate) std::exchange(onUpdate, nullptr)(*this);
    }
    void draw() override { log("draw"); }

protected:
    ~Rec() override { log("delete"); }

private:
    void log(const char* what) { g_log.push_back(m_name + "." + what); }
    std::string m_name;
};

class TaskLists : public ::testing::Test {
protected:
    void SetUp() override {
        // Teardown of the previous test deletes its tasks, and they log as they go.
        g_log.clear();
        ASSERT_TRUE(vantor::createTaskLists());
    }
    void TearDown() override { vantor::destroyAllTasks(); }

    // Processing, then the update and draw passes; the frame's log.
    static std::string frame() {
        g_log.clear();
        vantor::processTaskChanges();
        vantor::runTaskUpdate(0.016f);
        vantor::runTaskDraw();
        return takeLog();
    }
};

TEST_F(TaskLists, KeyOrderKeepsInsertionOrderForEqualKeys) {
    // Keys run in ascending order: D (-3), A (1), then C and B, which share 5 and keep the order
    // of their creation.
    Rec* c = new Rec("C", 5);
    new Rec("A", 1);
    new Rec("B", 5);
    new Rec("D", -3);
    EXPECT_EQ(frame(),
              "D.attach A.attach C.attach B.attach D.update A.update C.update B.update "
              "D.draw A.draw C.draw B.draw");
    // The null parent keeps E a root instead of a child of C. It is created while C updates, so
    // the frame below only queues it; the one after attaches it and runs it behind B, the older
    // holder of key 5.
    c->onUpdate = [](Rec&) { new Rec("E", 5, nullptr); };  // same key, activated later
    frame();
    EXPECT_EQ(frame(),
              "E.attach D.update A.update C.update B.update E.update D.draw A.draw C.draw B.draw "
              "E.draw");
}

TEST_F(TaskLists, PassFlagsAndDisabledPassesSelectTheHooks) {
    using namespace vantor;
    struct Case {
        std::int32_t flags, disabled;
        const char* hooks;
    };
    const Case cases[] = {
        {TASK_PASS_ALL, 0, "T.pre T.update T.draw"},
        {TASK_PASS_UPDATE, 0, "T.update"},
        {TASK_PASS_PRE_UPDATE | TASK_PASS_DRAW, 0, "T.pre T.draw"},
        {TASK_PASS_ALL, TASK_PASS_UPDATE, "T.pre T.draw"},
        {TASK_PASS_ALL, TASK_PASS_ALL, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hooks);
        Rec* t = new Rec("T", 0, c.flags);
        // Set before the first processing, so the passes below already run with the mask applied.
        t->setDisabledPasses(c.disabled);
        processTaskChanges();
        g_log.clear();
        runTaskPreUpdate(0.0f);
        runTaskUpdate(0.0f);
        runTaskDraw();
        EXPECT_EQ(takeLog(), c.hooks);
        t->remove();
        // The first processing takes the task out of the passes and the second deletes it, so the
        // next case starts with T's successor alone in the lists.
        processTaskChanges();
        processTaskChanges();
    }
}

TEST_F(TaskLists, DisabledPassesTakeEffectAtTheNextProcessing) {
    Rec* a = new Rec("A", 0);
    frame();
    a->onUpdate = [](Rec& self) { self.setDisabledPasses(vantor::TASK_PASS_UPDATE); };
    EXPECT_EQ(frame(), "A.update A.draw");
    // The request waits beside the mask in force until processing. Since 0 is a valid request
    // (nothing disabled), -1 stands for no request.
    EXPECT_EQ(a->pendingDisabledPasses(), vantor::TASK_PASS_UPDATE);
    EXPECT_EQ(frame(), "A.draw");
    EXPECT_EQ(a->disabledPasses(), vantor::TASK_PASS_UPDATE);
    EXPECT_EQ(a->pendingDisabledPasses(), -1);
    a->setDisabledPasses(0);
    EXPECT_EQ(frame(), "A.update A.draw");
}

TEST_F(TaskLists, SelfRemovalStillDrawsAndDeletesOneProcessingLater) {
    Rec* a = new Rec("A", 0);
    new Rec("B", 1);
    const std::int32_t serial = a->serial();
    EXPECT_TRUE(vantor::isTaskAlive(serial));
    // The second remove() must change nothing: the frames below show a single detach and a single
    // delete.
    a->onUpdate = [](Rec& self) {
        self.remove();
        self.remove();
    };
    // Removal asked for during the update pass leaves the draw pass of the same frame untouched.
    EXPECT_EQ(frame(), "A.attach B.attach A.update B.update A.draw B.draw");
    EXPECT_TRUE(a->isRemoving());
    EXPECT_FALSE(vantor::isTaskAlive(serial));
    // This processing only takes A out of the passes, with no hook called; detach and delete
    // follow at the next one. The pointer a must not be used after that.
    EXPECT_EQ(frame(), "B.update B.draw");
    EXPECT_EQ(frame(), "A.detach A.delete B.update B.draw");
    EXPECT_EQ(frame(), "B.update B.draw");
}

TEST_F(TaskLists, TaskCreatedDuringAPassIsAChildAndRunsNextFrame) {
    Rec* a = new Rec("A", 0);
    frame();
    Rec* child = nullptr;
    Rec* root = nullptr;
    a->onUpdate = [&](Rec&) {
        child = new Rec("C", -1);
        root = new Rec("R", -2, nullptr);  // explicit parent inside a pass: pending as well
    };
    EXPECT_EQ(frame(), "A.update A.draw");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent(), a);
    EXPECT_EQ(child->depth(), 1);
    EXPECT_EQ(a->children().size(), 1u);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(root->depth(), 0);
    EXPECT_EQ(child->serial(), a->serial() + 1);
    EXPECT_TRUE(vantor::isTaskAlive(child->serial()));  // pending counts as alive
    child->onUpdate = [](Rec&) { new Rec("G", 0); };
    // Keys order the whole tree, not parents before children: R (-2) and C (-1) both run ahead of
    // A (0), although C is A's child.
    EXPECT_EQ(frame(), "R.attach C.attach R.update C.update A.update R.draw C.draw A.draw");
    EXPECT_EQ(child->children().begin()->second->depth(), 2);
}

TEST_F(TaskLists, TaskCreatedByARemovingTaskGoesToItsNearestLiveAncestor) {
    Rec* a = new Rec("A", 0);
    Rec* b = new Rec("B", 1, a);
    Rec* made = nullptr;
    // By the time N is created, B is already being removed, so N skips it and hangs under A, at
    // depth 1 instead of 2.
    b->onUpdate = [&](Rec& self) {
        self.remove();
        made = new Rec("N", 2);
    };
    frame();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), a);
    EXPECT_EQ(made->depth(), 1);
    EXPECT_EQ(frame(), "N.attach A.update N.update A.draw N.draw");
}

TEST_F(TaskLists, ExplicitParentOutsideAPassIsActiveAtOnce) {
    Rec* p = new Rec("P", 0);
    vantor::processTaskChanges();
    g_log.clear();
    Rec* c = new Rec("C", 1, p);
    // D takes part in drawing only, so the update pass below does not attach it; its attach comes
    // with the next processing.
    new Rec("D", 2, p, vantor::TASK_PASS_DRAW);
    EXPECT_EQ(c->depth(), 1);
    vantor::runTaskUpdate(0.0f);
    EXPECT_EQ(takeLog(), "P.update C.attach C.update");  // attached before its first hook
    vantor::processTaskChanges();
    EXPECT_EQ(takeLog(), "D.attach");
}

TEST_F(TaskLists, RemovingAParentRemovesItsSubtreeChildrenFirst) {
    Rec* p = new Rec("P", 0);
    Rec* c1 = new Rec("C1", 1, p);
    Rec* g = new Rec("G", 0, c1);
    Rec* c2 = new Rec("C2", 2, p);
    new Rec("O", 5);
    frame();
    const std::int32_t serials[] = {p->serial(), c1->serial(), g->serial(), c2->serial()};
    // G is requested by itself and is also part of P's subtree, yet it must be detached and
    // deleted only once.
    g->remove();
    p->remove();
    EXPECT_TRUE(vantor::isTaskAlive(c1->serial()));  // only requested tasks change at once
    EXPECT_EQ(frame(), "O.update O.draw");
    for (std::int32_t serial : serials) EXPECT_FALSE(vantor::isTaskAlive(serial));
    // Deletion goes depth first: G before its parent C1, then C2, and P last.
    EXPECT_EQ(frame(),
              "G.detach G.delete C1.detach C1.delete C2.detach C2.delete P.detach P.delete "
              "O.update O.draw");
}

TEST_F(TaskLists, TaskRemovedBeforeItsActivationIsNeverAttached) {
    Rec* a = new Rec("A", 0);
    // N is never attached, so it gets no detach either, only its delete, at the second processing
    // after the request.
    a->onUpdate = [](Rec&) { (new Rec("N", 1))->remove(); };
    EXPECT_EQ(frame(), "A.attach A.update A.draw");
    EXPECT_EQ(frame(), "A.update A.draw");
    EXPECT_EQ(frame(), "N.delete A.update A.draw");
}

TEST_F(TaskLists, LateChildOfATaskAwaitingDeletionDiesWithIt) {
    Rec* p = new Rec("P", 0);
    frame();
    p->remove();
    vantor::processTaskChanges();
    // P has left the lists but still exists, so C is accepted without a parent and counts as dead
    // from the start. It is deleted one processing after P.
    Rec* c = new Rec("C", 0, p);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_FALSE(vantor::isTaskAlive(c->serial()));
    EXPECT_EQ(frame(), "P.detach P.delete");
    EXPECT_EQ(frame(), "C.delete");
}

TEST_F(TaskLists, IsTaskAliveAnswersOnlyForLiveTasks) {
    EXPECT_FALSE(vantor::isTaskAlive(0));
    Rec* a = new Rec("A", 0);
    EXPECT_TRUE(vantor::isTaskAlive(a->serial()));
    EXPECT_FALSE(vantor::isTaskAlive(a->serial() + 1));
    frame();
    EXPECT_TRUE(vantor::isTaskAlive(a->serial()));
}

TEST_F(TaskLists, RequestedTeardownStopsThePassesAndDeletesAtTheNextProcessing) {
    Rec* a = new Rec("A", 0);
    new Rec("B", 0, a);
    Rec* x = new Rec("X", 1);
    frame();
    x->remove();
    vantor::processTaskChanges();
    vantor::requestDeleteAllTasks();
    vantor::runTaskUpdate(0.0f);
    vantor::runTaskDraw();
    EXPECT_EQ(takeLog(), "");
    // X, already waiting for deletion, goes first; then the live tree goes, child B before its
    // parent A.
    EXPECT_EQ(frame(), "X.detach X.delete B.delete A.delete");
    EXPECT_FALSE(vantor::deleteAllTasks());  // nothing left
    new Rec("N", 0);
    EXPECT_EQ(frame(), "N.attach N.update N.draw");
}

TEST_F(TaskLists, DestroyDeletesEveryTaskWhereverItWaits) {
    Rec* a = new Rec("A", 0);
    Rec* r = new Rec("R", 1);
    Rec* d = new Rec("D", 2);
    frame();
    d->remove();
    vantor::processTaskChanges();  // D waits for deletion
    r->remove();                   // R waits for removal
    new Rec("P", 3);               // P waits for activation
    const std::int32_t serial = a->serial();
    g_log.clear();
    vantor::destroyAllTasks();
    // P is still activated on the way, hence its attach, and is then deleted with the others. Only
    // D, already waiting for deletion, gets a detach.
    EXPECT_EQ(takeLog(), "D.detach D.delete P.attach R.delete A.delete P.delete");
    EXPECT_FALSE(vantor::isTaskAlive(serial));
    vantor::processTaskChanges();  // no lists: nothing
    vantor::runTaskUpdate(0.0f);
    EXPECT_FALSE(vantor::deleteAllTasks());
    EXPECT_TRUE(vantor::createTaskLists());
    EXPECT_EQ(frame(), "");
}

// Does not use the fixture, whose SetUp would create the lists before the allocator is set.
TEST(TaskListAllocator, ListsComeFromTheSetAllocatorWithTheObjectTag) {
    std::vector<unsigned char> block(1 << 20);
    mgfx::CMemoryAllocator heap;
    heap.init(block.data(), block.size(), 4, 4, 16);
    vantor::setTaskListAllocator(&heap);
    ASSERT_TRUE(vantor::createTaskLists());
    vantor::setTaskListAllocator(nullptr);  // the lists keep the allocator they were made with
    const std::size_t lists = heap.getTagUsedSize(mgfx::ALLOC_TAG_OBJECT);
    EXPECT_GT(lists, 0u);
    Rec* a = new Rec("A", 0);
    new Rec("B", 0, a);
    vantor::processTaskChanges();
    EXPECT_GT(heap.getTagUsedSize(mgfx::ALLOC_TAG_OBJECT), lists);
    EXPECT_EQ(heap.getUsedSize(), heap.getTagUsedSize(mgfx::ALLOC_TAG_OBJECT));
    // Must come before the end of the test, since the lists live inside block.
    vantor::destroyAllTasks();
    g_log.clear();
    EXPECT_EQ(heap.getBlockCount(), 0);
}

}  // namespace
