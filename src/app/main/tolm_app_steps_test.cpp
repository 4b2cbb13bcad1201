// The application's fixed steps: the services each initialise step creates and each finalise step
// releases, a creation that fails, the load step's end when asked to exit before any step (the two
// waits included), and the switch from the boot to the title.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/chara_shader_params.h"
#include "app/framework/game_data_loaders.h"
#include "app/framework/install_util.h"
#include "app/framework/last_location.h"
#include "app/framework/screen_overlay_list.h"
#include "app/framework/sequence.h"
#include "app/main/sequence_boot.h"
#include "app/main/sequence_game_mode.h"
#include "app/main/tolm_app.h"
#include "app/input/input.h"
#include "app/input/pad_controller.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/screens/now_loading_icon.h"
#include "camera/time/time_effect.h"
#include "dollmake/costume/costume_change_data.h"
#include "event/chara/chara_registry.h"
#include "field/data/fm_data_infomation.h"
#include "field/script/script_core.h"
#include "scene/shader_list/shader_list.h"
#include "scene/task/task.h"
#include "ui/database/ui_database.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/font_manager.h"
#include "widgets/screen/button_help.h"

namespace {

using Phase = TolmApp::Phase;

// A service and the step of its list that makes (or releases) it.
struct StepProbe {
    const char* name;
    int step;
    // Some services can be reached only through the application's getters and others only through
    // their own statics, so the application is passed to each probe and ignored where it is not
    // needed.
    std::function<bool(const TolmApp&)> exists;
};

// The services of the seventeen initialise steps, as seen from outside the application.
std::vector<StepProbe> initialiseProbes() {
    return {
        {"registry", 1, [](const TolmApp&) { return ActiveObjectRegistry::exists(); }},
        {"time-scale channels", 2, [](const TolmApp&) { return TimeEffect::channelsExist(); }},
        {"field data tables", 3,
         [](const TolmApp&) { return FMDataInfomation::instance() != nullptr; }},
        {"character registry", 4, [](const TolmApp&) { return charaRegistryList(0) != nullptr; }},
        {"install utility", 5, [](const TolmApp& a) { return a.getInstallUtil() != nullptr; }},
        {"fonts", 6, [](const TolmApp& a) { return a.getFontManager() != nullptr; }},
        {"styles", 7,
         [](const TolmApp&) { return vantor::UICommonStyleMgr::instance() != nullptr; }},
        {"layouts", 8, [](const TolmApp&) { return vantor::UIDataBaseMgr::instance() != nullptr; }},
        {"script core", 9,
         [](const TolmApp&) {
             // The core counts as made only once it also has its machine, which is why tests that
             // use this probe give the application its heaps first. The null check has to come
             // first.
             return nspSQ::ScriptCore::instance() != nullptr &&
                    nspSQ::ScriptCore::instance()->getVM() != nullptr;
         }},
        {"button swap", 10, [](const TolmApp&) { return vantor::getPadButtonSwap(); }},
        {"button help", 11, [](const TolmApp&) { return ButtonHelp::instance() != nullptr; }},
        {"screen copies", 13, [](const TolmApp&) { return ScreenOverlayList::exists(); }},
        {"pad sounds", 14,
         [](const TolmApp&) { return vantor::getPadControllerCommand(0) == 256; }},
        {"sequence manager", 15,
         [](const TolmApp& a) { return a.getSequenceManager() != nullptr; }},
        {"boot sequence", 16, [](const TolmApp&) { return SequenceBoot::publishedState() == 0; }},
        {"screen pointer", 17,
         [](const TolmApp&) { return vantor::UIScreenPointer::instance() != nullptr; }},
    };
}

// What each hook call saw: the probes that answered yes before the step.
struct StepSeen {
    Phase phase;
    int step;
    std::vector<std::string> present;
};
// The step hook is a plain function pointer without user data, so the records and probes are kept
// in globals that SetUp resets.
std::vector<StepSeen> g_stepsSeen;
std::vector<StepProbe> g_stepProbes;

// The hook runs before its step, so record n shows the work of steps 1 to n-1. The fonts of step
// 6, for example, are missing from records 1 to 6 and present from record 7 on.
void recordStep(TolmApp& app, Phase phase, int step) {
    StepSeen seen{phase, step, {}};
    for (const StepProbe& probe : g_stepProbes)
        if (probe.exists(app)) seen.present.push_back(probe.name);
    g_stepsSeen.push_back(std::move(seen));
}

bool seenAt(const StepSeen& seen, const char* name) {
    for (const std::string& present : seen.present)
        if (present == name) return true;
    return false;
}

class TolmAppStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::setTaskListAllocator(nullptr);
        ASSERT_TRUE(vantor::createTaskLists());
        // The button swap and pad sound probes read state kept outside the application, so both
        // must start in the "no" position or they would answer yes before their steps.
        vantor::setPadButtonSwap(false);
        for (std::uint32_t k = 0; k < 4; ++k) vantor::setPadControllerCommand(k, 0);
        g_stepsSeen.clear();
        g_stepProbes = initialiseProbes();
        TolmApp::setStepHook(&recordStep);
    }
    // The hooks are static and outlive the application, so they are taken out here. The tasks are
    // destroyed again in case an assertion ended the test before its own call.
    void TearDown() override {
        TolmApp::setStepHook(nullptr);
        TolmApp::setWaitPause(nullptr);
        g_stepProbes.clear();
        vantor::destroyAllTasks();
        vantor::setPadButtonSwap(false);
    }
    // The framework's heaps, for the script core's machine (on the unaligned heap); the
    // framework's destructor gives them back.
    static void giveHeaps(TolmApp& app) {
        ASSERT_TRUE(app.initializeMemory({4u << 20, 4u << 20, 2u << 20, 8u << 20, 1u << 20}));
    }
};

// Checks the exact step of each creation and release by comparing the records with the step
// numbers in the tables, so moving a service to another step means changing its table entry too.
TEST_F(TolmAppStepsTest, InitialiseMakesEachServiceInItsStepAndFinaliseReleasesIt) {
    TolmApp app;
    giveHeaps(app);
    app.initializeApplication();
    ASSERT_EQ(g_stepsSeen.size(), static_cast<std::size_t>(TolmApp::kInitializeSteps));
    for (const StepProbe& probe : g_stepProbes) {
        SCOPED_TRACE(probe.name);
        for (const StepSeen& seen : g_stepsSeen)
            EXPECT_EQ(seenAt(seen, probe.name), seen.step > probe.step)
                << "before step " << seen.step;
        // No hook follows step 17, so the screen pointer it makes can be confirmed only after
        // initialise has returned.
        EXPECT_TRUE(probe.exists(app));
    }
    // The first sequence is the boot.
    EXPECT_NE(dynamic_cast<SequenceBoot*>(app.getSequenceManager()->top()), nullptr);

    // Finalise: the step that releases each of them (the sequence manager and the boot went with
    // the task lists, the pad sounds and the swap are put back at the end).
    vantor::destroyAllTasks();
    // The initialise records are dropped so that the count and the loop below see only the
    // finalise steps.
    g_stepsSeen.clear();
    const std::vector<std::pair<const char*, int>> released = {
        {"screen copies", 4},
        {"field data tables", 5},
        {"character registry", 5},
        {"button help", 6},
        {"script core", 6},
        {"install utility", 6},
        {"fonts", 10},
        {"styles", 10},
        {"layouts", 10},
        {"screen pointer", 10},
        {"time-scale channels", 11},
        {"registry", 13},
    };
    app.finalizeApplication();
    ASSERT_EQ(g_stepsSeen.size(), static_cast<std::size_t>(TolmApp::kFinalizeSteps));
    // The comparison is the reverse of the one for initialise: a service is still there in the
    // record of the step that releases it. The fonts, released in step 10, appear in records 1 to
    // 10 and not in 11 to 13.
    for (const auto& [name, step] : released) {
        SCOPED_TRACE(name);
        for (const StepSeen& seen : g_stepsSeen)
            EXPECT_EQ(seenAt(seen, name), seen.step <= step) << "before step " << seen.step;
    }
    // Covers what the records cannot show: the registry, which goes in the last step, and the four
    // probes left out of the release table.
    for (const StepProbe& probe : g_stepProbes)
        EXPECT_FALSE(probe.exists(app)) << probe.name << " after finalise";
    // The getters are checked as well as the singletons, so the application keeps no pointer to a
    // deleted service.
    EXPECT_EQ(app.getScriptCore(), nullptr);
    EXPECT_EQ(app.getObjectRegistry(), nullptr);
    EXPECT_EQ(app.getButtonHelp(), nullptr);

    // A second finalise finds nothing to release.
    g_stepsSeen.clear();
    app.finalizeApplication();
    EXPECT_FALSE(vantor::getPadButtonSwap());
}

TEST_F(TolmAppStepsTest, AServiceThatCannotBeMadeStaysNullAndTheRestGoOn) {
    // One install utility exists already: the application's creation fails.
    InstallUtil* foreign = InstallUtil::create();
    ASSERT_NE(foreign, nullptr);
    {
        TolmApp app;
        giveHeaps(app);
        app.initializeApplication();
        EXPECT_EQ(app.getInstallUtil(), nullptr);
        for (const StepProbe& probe : g_stepProbes) {
            // This probe reads the application's own pointer, which stays null although an install
            // utility exists.
            if (std::string(probe.name) == "install utility") continue;
            EXPECT_TRUE(probe.exists(app)) << probe.name;
        }
        vantor::destroyAllTasks();
        app.finalizeApplication();
        // Finalise deletes only what the application made.
        EXPECT_EQ(InstallUtil::instance(), foreign);
    }
    // The utility belongs to the test, so it is destroyed here after the application has gone.
    InstallUtil::destroy();
}

TEST_F(TolmAppStepsTest, FieldRequestsTakeTheMapsEntryPlacementWhileTheApplicationRuns) {
    // Map 1 has a non-zero entry position; 336 is no map.
    const auto words = [](std::int32_t map) {
        // A new request is built on each call, so the words reflect the tables that exist at that
        // moment.
        GAMEMODE_CREATE_DATA request;
        request.setFieldMap(map);
        return std::vector<std::int32_t>(std::begin(request.fieldEntry.words),
                                         std::end(request.fieldEntry.words));
    };
    const std::vector<std::int32_t> empty(5, 0);
    EXPECT_EQ(words(1), empty);
    TolmApp app;
    app.initializeApplication();
    std::int32_t placement[3] = {0, 0, 0};
    ASSERT_TRUE(FMDataInfomation::getDefaultEntryPlacement(1, placement));
    // An all-zero placement would look the same as no lookup at all, so the map used must have a
    // non-zero one.
    ASSERT_NE(std::vector<std::int32_t>(placement, placement + 3), std::vector<std::int32_t>(3, 0));
    EXPECT_EQ(words(1),
              (std::vector<std::int32_t>{0, placement[0], placement[1], placement[2], 0}));
    // The map count is one past the last map, the first number without an entry.
    EXPECT_EQ(words(kFieldMapCount), empty);
    vantor::destroyAllTasks();
    app.finalizeApplication();
    // The tables go at finalise, so the same request falls back to five zeros.
    EXPECT_EQ(words(1), empty);
}

TEST_F(TolmAppStepsTest, TheWayHomeResolvesToTheWorkshopWhileTheApplicationRuns) {
    const MapLinkDestination home{{1, 0, 2}};
    const MapLinkDestination exit{{0, 20, 1}};
    EXPECT_EQ(GAMEMODE_CREATE_DATA(home).type, -1) << "no resolver before start-up";
    TolmApp app;
    app.initializeApplication();
    // Building the request also records the destination: the kind 1 and flag 2 checked below equal
    // the first and third numbers of home.
    const GAMEMODE_CREATE_DATA request(home);
    EXPECT_EQ(request.type, GAME_MODE_TYPE_INFO_FIELDMAP);
    EXPECT_EQ(request.fieldEntry.mapIndex, 0);
    EXPECT_EQ(request.fieldEntry.mode, 0);
    EXPECT_EQ(lastLocation().kind, 1) << "the destination is applied";
    EXPECT_EQ(lastLocation().flag, 2);
    EXPECT_EQ(GAMEMODE_CREATE_DATA(exit).type, -1) << "field exits lead nowhere yet";
    vantor::destroyAllTasks();
    app.finalizeApplication();
    EXPECT_EQ(GAMEMODE_CREATE_DATA(home).type, -1);
    // The last location is kept outside the application and is still set after finalise, so it is
    // cleared for later tests.
    clearLastLocation();
}

// ---- The load step ---------------------------------------------------------------------------

int g_exitBeforeStep = 0;
int g_lastLoadHook = 0;
// Counts down once per pause; the exit is requested when it reaches zero.
int g_pausesBeforeExit = 0;

// Finalise passes its own step numbers through the same hook, so other phases are ignored;
// otherwise a finalise step 5 could be taken for load step 5. The step is noted before the exit is
// requested, so the noted step is the one whose body does not run.
void exitBeforeStep(TolmApp& app, Phase phase, int step) {
    if (phase != Phase::load) return;
    g_lastLoadHook = step;
    if (step == g_exitBeforeStep) app.exitRequested.store(1);
}

// The waits' pause: the exit comes while the wait runs.
void exitDuringWait() {
    // Starting from 3, the third pause requests the exit; later pauses go below zero and do
    // nothing. The pause gets no arguments, so the application is reached through the framework.
    if (--g_pausesBeforeExit == 0) vantor::getFramework()->exitRequested.store(1);
}

void noGameDataPause() {}

// Runs the load step alone on the test's thread, without initialise or task lists, so each case
// makes by hand the few objects the load step looks at.
class TolmAppLoadStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::setGameDataPause(&noGameDataPause);
        TolmApp::setStepHook(&exitBeforeStep);
        TolmApp::setWaitPause(&exitDuringWait);
    }
    void TearDown() override {
        TolmApp::setStepHook(nullptr);
        TolmApp::setWaitPause(nullptr);
        vantor::setGameDataPause(nullptr);
        vantor::resetCharaShaderParams();
        // How far a load got decides whether a shader list exists, so it is released only when
        // there is one.
        if (vantor::hasShaderList()) vantor::releaseShaderList();
    }
};

TEST_F(TolmAppLoadStepTest, AnExitBeforeAStepEndsTheLoadThere) {
    struct Case {
        int exitAt;        // the hook before this step asks to exit (0: never)
        bool busyInstall;  // step 4 waits
        bool bootWaiting;  // step 18 waits
    };
    const Case cases[] = {
        {1, false, false},  {2, false, false},  {5, false, false},  {7, false, false},
        {15, false, false}, {16, false, false}, {19, false, false}, {21, false, false},
        {0, true, false},   {0, false, true},   {0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "exit before " << c.exitAt << (c.busyInstall ? " in the install wait" : "")
                     << (c.bootWaiting ? " in the boot wait" : ""));
        // A new application for each case starts the step counter and the effects flag from zero.
        TolmApp app;
        InstallUtil* install = InstallUtil::create();
        ASSERT_NE(install, nullptr);
        if (c.busyInstall) install->beginInstall();
        std::unique_ptr<SequenceBoot> boot;
        // Constructing the boot sequence is enough to make step 18 wait, as nothing here updates
        // it.
        if (c.bootWaiting) boot = std::make_unique<SequenceBoot>();
        g_exitBeforeStep = c.exitAt;
        g_lastLoadHook = 0;
        g_pausesBeforeExit = 3;
        app.loadResources();
        // This is the last step whose hook ran. With an exit it is the step that was refused; in
        // the full run it is 21, which did run. After a wait ends on the exit, the next step's
        // hook is still called before the exit check stops the load, hence 5 and 19.
        int last = TolmApp::kLoadSteps;
        if (c.exitAt != 0) last = c.exitAt;
        if (c.busyInstall) last = 5;   // the wait of step 4 ended on the exit
        if (c.bootWaiting) last = 19;  // the wait of step 18 ended on the exit
        EXPECT_EQ(g_lastLoadHook, last);
        // The counter reads 22 after an early exit too, so it means that the load has ended, not
        // that everything was loaded.
        EXPECT_EQ(app.currentLoadStep(), TolmApp::kLoadSteps + 1);
        // Step 15 registers the effects; step 5 ends the install wait.
        EXPECT_EQ(app.areEffectsRegistered(), last > 15);
        // The comparisons are strict because the refused step did nothing. An exit before step 5
        // gives last = 5, so the install wait is not over; an exit before step 7 gives 7, and it
        // is.
        EXPECT_EQ(install->isInstallWaitOver(), last > 5);
        EXPECT_EQ(install->isLoadingStarted(), last > 3);
        // True only for the exit before step 21 and the full run; the exit before step 19 and the
        // boot wait both stop at 19.
        EXPECT_EQ(CostumeChangeData::existing() != nullptr, last > 19);
        boot.reset();
        app.exitRequested.store(0);
        app.finalizeApplication();
        // Finalise releases the costume data made by the load step even though this application
        // was never initialised.
        EXPECT_EQ(CostumeChangeData::existing(), nullptr);
        // The application did not make this utility, so finalise leaves it, and the next case
        // could not create its own.
        InstallUtil::destroy();
    }
}

}  // namespace
