// The application object: its initialise and finalise, the task walks of its frame hooks.
#include "app/main/tolm_app.h"

#include <gtest/gtest.h>

#include "app/framework/sequence.h"
#include "app/input/input.h"
#include "app/input/pad_controller.h"
#include "data/items/item_box.h"
#include "save/state/save_item_services.h"
#include "save/state/user_data_party.h"
#include "scene/task/task.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"

namespace {

// Drives the application object through its frame and lifetime hooks and checks what each leaves
// behind in process-wide state. Two small counting classes make the hooks visible: a sequence that
// records updates, draws and its own deletion, and a UI node that records rebuilds. The first test
// follows a sequence from its push to the end of the task lists, and the second runs the pre-draw
// hook without and then with a UI registry. The order of teardown matters: tasks end first, then
// the application is finalised, then it is destroyed.
class CountingSequence : public vantor::VNSequenceBase {
public:
    explicit CountingSequence(int* deleted) : m_deleted(deleted) {}
    ~CountingSequence() override { ++*m_deleted; }
    void update(float frameTime) override {
        ++updates;
        lastTime = frameTime;
    }
    void draw() override { ++draws; }
    int updates = 0;
    int draws = 0;
    float lastTime = 0.0f;

private:
    int* m_deleted;
};

TEST(TolmApp, InitialiseRunsTheSequencesAndFinaliseUndoesIt) {
    vantor::setTaskListAllocator(nullptr);
    ASSERT_TRUE(vantor::createTaskLists());
    vantor::setPadButtonSwap(false);
    std::int32_t before[4];
    // The getter's answer is kept, not k + 1, so the check after finalise compares with what was
    // in force before initialise.
    for (std::uint32_t k = 0; k < 4; ++k) {
        vantor::setPadControllerCommand(k, static_cast<std::int32_t>(k) + 1);
        before[k] = vantor::getPadControllerCommand(k);
    }
    // Declared outside the application's block because the sequence's destructor writes through
    // this pointer, which must still be valid then.
    int deleted = 0;
    {
        TolmApp app;
        EXPECT_EQ(TolmApp::instance(), &app);
        EXPECT_EQ(vantor::getFramework(), &app);

        ASSERT_EQ(vantor::UIDataBaseMgr::instance(), nullptr);
        EXPECT_EQ(app.onInitialize(), 0);
        EXPECT_NE(vantor::UIDataBaseMgr::instance(), nullptr);
        EXPECT_TRUE(vantor::getPadButtonSwap());
        // Written out as a table since the values are not a plain run: 256 + k would give 258 for
        // k = 2, where 261 is expected.
        const std::int32_t sounds[4] = {256, 257, 261, 258};
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(vantor::getPadControllerCommand(k), sounds[k]) << k;
        }
        ASSERT_NE(app.getSequenceManager(), nullptr);
        // The item and party rules reach the save data, and the boxes are bound to its arrays.
        EXPECT_TRUE(saveItemServicesInstalled());
        EXPECT_TRUE(partySaveServicesInstalled());
        EXPECT_EQ(vantor::itemBasket().capacity(), 120);
        EXPECT_EQ(vantor::itemContainer().capacity(), 5000);

        // Nothing here deletes the sequence; the manager owns it once pushed. The pointer is dead
        // after destroyAllTasks, so its counters have to be read before that.
        auto* sequence = new CountingSequence(&deleted);
        app.getSequenceManager()->push(sequence);
        vantor::processTaskChanges();
        EXPECT_EQ(app.onLateUpdate(0.25f), 0);
        EXPECT_EQ(sequence->updates, 1);
        EXPECT_EQ(sequence->lastTime, 0.25f);
        EXPECT_EQ(app.getLastFrameTime(), 0.25f);
        app.onDraw(nullptr);
        EXPECT_EQ(sequence->draws, 1);

        // While exiting the frame time is kept but the tasks do not run.
        app.exitRequested.store(1);
        app.onLateUpdate(0.5f);
        EXPECT_EQ(sequence->updates, 1);
        EXPECT_EQ(app.getLastFrameTime(), 0.5f);

        // The task lists stop first and take the manager and its sequences with them.
        vantor::destroyAllTasks();
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(app.onFinalize(), 0);
        EXPECT_EQ(vantor::UIDataBaseMgr::instance(), nullptr);
        EXPECT_EQ(app.getSequenceManager(), nullptr);
        EXPECT_FALSE(vantor::getPadButtonSwap());
        EXPECT_FALSE(saveItemServicesInstalled());
        EXPECT_FALSE(partySaveServicesInstalled());
        for (std::uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(vantor::getPadControllerCommand(k), before[k]);
        // A second finalise changes nothing.
        vantor::setPadButtonSwap(true);
        // The first finalise left the swap false. With it now true, a finalise that undid its work
        // twice would show up as false.
        app.onFinalize();
        EXPECT_TRUE(vantor::getPadButtonSwap());
        vantor::setPadButtonSwap(false);
    }
    EXPECT_EQ(TolmApp::instance(), nullptr);
    EXPECT_EQ(vantor::getFramework(), nullptr);
}

// Counts its primitive rebuilds.
class TolmAppDirtyNode : public vantor::UINode {
public:
    explicit TolmAppDirtyNode(vantor::UIDataBase* database) : vantor::UINode(database) {}
    void updatePrimitive() override { ++rebuilds; }
    int rebuilds = 0;
};

TEST(TolmApp, PreDrawRunsTheLayoutsDirtyPassOnlyWithTheRegistry) {
    TolmApp app;
    {
        vantor::UIDataBase layout;  // no registry: nothing lists it
        layout.clear(true);
        auto* node = vantor::UINode::createNode<TolmAppDirtyNode>(&layout);
        node->attachTo(layout.getRoot(), true);
        app.onPreDraw();
        EXPECT_EQ(node->rebuilds, 0);
    }
    // The registry is built before the layout, so it is there when the layout is constructed and,
    // by reverse destruction, still there when the layout goes.
    vantor::UIDataBaseMgr registry;
    vantor::UIDataBase layout;
    layout.clear(true);
    auto* node = vantor::UINode::createNode<TolmAppDirtyNode>(&layout);
    node->attachTo(layout.getRoot(), true);
    app.onPreDraw();
    EXPECT_EQ(node->rebuilds, 1);
    // The count goes from 1 to 2, so one pass does not use up the node's rebuild. The override
    // only counts and does not call the base version.
    app.onPreDraw();
    EXPECT_EQ(node->rebuilds, 2);
}

}  // namespace
