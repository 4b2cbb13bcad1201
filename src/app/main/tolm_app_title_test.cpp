// The application's switch from the boot sequence to the title sequence, and its common textures
// and models as resident requests.
#include <gtest/gtest.h>

#include "app/framework/chara_shader_params.h"
#include "app/framework/game_data_loaders.h"
#include "app/framework/install_util.h"
#include "app/framework/now_loading.h"
#include "app/framework/sequence.h"
#include "app/main/sequence_boot.h"
#include "app/main/sequence_game_mode.h"
#include "app/main/tolm_app.h"
#include "app/input/input.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "scene/shader_list/shader_list.h"
#include "scene/task/task.h"
#include "system/files/resource_service_test_support.h"

namespace {

TolmApp* g_titleApp = nullptr;
// What the load wait saw of the loading indicator; and whether it ends with loaded or an exit.
bool g_iconBeforeWait = false;
bool g_iconWithoutBackdrop = false;
bool g_waitEndsLoaded = true;

void titleWaitPause() {
    const vantor::VNNowLoading* icon = g_titleApp->getNowLoading();
    g_iconBeforeWait = icon != nullptr;
    g_iconWithoutBackdrop = icon != nullptr && icon->isWithoutBackground();
    if (g_waitEndsLoaded)
        g_titleApp->loaded.store(1);
    else
        g_titleApp->exitRequested.store(1);
}

// Registers the effects: the load step up to step 15.
void stopBeforeStepSixteen(TolmApp& app, TolmApp::Phase phase, int step) {
    if (phase == TolmApp::Phase::load && step == 16) app.exitRequested.store(1);
}

void noDataPause() {}

class TolmAppTitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::setTaskListAllocator(nullptr);
        ASSERT_TRUE(vantor::createTaskLists());
        vantor::setGameDataPause(&noDataPause);
        app = std::make_unique<TolmApp>();
        g_titleApp = app.get();
        app->initializeApplication();
        vantor::processTaskChanges();
    }
    void TearDown() override {
        TolmApp::setWaitPause(nullptr);
        TolmApp::setStepHook(nullptr);
        app->setNowLoadingDrawer(nullptr);
        vantor::destroyAllTasks();
        app->exitRequested.store(0);
        app->finalizeApplication();
        app.reset();
        g_titleApp = nullptr;
        vantor::setGameDataPause(nullptr);
        vantor::resetCharaShaderParams();
        if (vantor::hasShaderList()) vantor::releaseShaderList();
        vantor::setPadButtonSwap(false);
    }

    SequenceBoot* boot() const {
        return dynamic_cast<SequenceBoot*>(app->getSequenceManager()->top());
    }
    // The boot sequence through its states with long frames (the shader list's step has ended,
    // the install wait is over, the system data fails to load).
    void runBootToTheEnd(SequenceBoot* sequence) {
        if (!vantor::charaShaderParamsEnded()) vantor::loadCharaShaderParams();
        if (InstallUtil* install = InstallUtil::instance()) install->endInstallWait();
        for (int n = 0; n < 40 && sequence->state() != SequenceBoot::kStateDone; ++n)
            sequence->update(1.0f);
        ASSERT_EQ(sequence->state(), SequenceBoot::kStateDone);
    }
    void registerEffects() {
        TolmApp::setStepHook(&stopBeforeStepSixteen);
        app->loadResources();
        TolmApp::setStepHook(nullptr);
        app->exitRequested.store(0);
        ASSERT_TRUE(app->areEffectsRegistered());
    }

    std::unique_ptr<TolmApp> app;
};

TEST_F(TolmAppTitleTest, TheTitleComesOnceWithTheBootDoneAndTheEffectsRegistered) {
    ASSERT_NE(boot(), nullptr);
    runBootToTheEnd(boot());
    // The boot is done but the effects are not registered yet: nothing changes.
    app->update(1.0f / 60.0f);
    ASSERT_NE(boot(), nullptr);
    EXPECT_FALSE(app->isTitleEntered());

    registerEffects();
    g_waitEndsLoaded = true;
    TolmApp::setWaitPause(&titleWaitPause);
    app->update(1.0f / 60.0f);
    EXPECT_TRUE(app->isTitleEntered());
    // The boot is gone, the indicator was installed without its backdrop before the wait.
    EXPECT_EQ(SequenceBoot::publishedState(), -1);
    EXPECT_TRUE(g_iconBeforeWait);
    EXPECT_TRUE(g_iconWithoutBackdrop);
    auto* title = dynamic_cast<SequenceTitle*>(app->getSequenceManager()->top());
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->getManager()->topMode(0), nullptr);
    EXPECT_EQ(title->getManager()->topMode(0)->getType(), GAME_MODE_TYPE_INFO_TITLE);

    // Another boot sequence at its end above the title changes nothing: the switch ran once.
    auto* again = new SequenceBoot();
    app->getSequenceManager()->push(again);
    runBootToTheEnd(again);
    app->update(1.0f / 60.0f);
    EXPECT_EQ(app->getSequenceManager()->top(), again);
}

TEST_F(TolmAppTitleTest, AnExitDuringTheWaitForTheLoadPushesNoTitle) {
    runBootToTheEnd(boot());
    registerEffects();
    g_waitEndsLoaded = false;
    TolmApp::setWaitPause(&titleWaitPause);
    app->update(1.0f / 60.0f);
    EXPECT_TRUE(app->isTitleEntered());
    EXPECT_TRUE(g_iconBeforeWait);
    EXPECT_EQ(app->getSequenceManager()->top(), nullptr);
    EXPECT_EQ(app->loaded.load(), 0);
}

using TolmAppCommonResourcesTest = vantor::resource_test::ResourceServiceTest;

TEST_F(TolmAppCommonResourcesTest, TexturesAndModelsAreResidentRequestsInOrder) {
    TolmApp::loadCommonTextures();
    TolmApp::loadCommonModels();
    std::vector<const char*> names(std::begin(TolmApp::kCommonTextures),
                                   std::end(TolmApp::kCommonTextures));
    EXPECT_EQ(names.size(), 28u);
    EXPECT_STREQ(names.front(), "ui/z64_loading.v9t");
    EXPECT_STREQ(names.back(), "ui/z64_category_image000.v9t");
    names.insert(names.end(), std::begin(TolmApp::kCommonModels), std::end(TolmApp::kCommonModels));
    names.push_back(TolmApp::kCommonMotion);
    std::uint32_t previous = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        vantor::VNResourceHandle* handle = vantor::findLoadedResource(name);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->channel(), 1);
        EXPECT_GT(handle->id(), previous);
        previous = handle->id();
        // The request's own reference stays: the resources are resident.
        EXPECT_GE(handle->references(), 2);
        handle->release();
    }
}

}  // namespace
