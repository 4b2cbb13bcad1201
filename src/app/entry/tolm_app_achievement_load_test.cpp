// The achievements in whole runs on a copy of sample-data/: the load step reads both achievement
// tables and ends by building the manager's 1023 objects, which finalise deletes; with the free
// table missing the table step fails and says so, and the manager is still built in full. The
// same runs show the load step's reward bundles and new game; without Bonus.xml step 9 fails and
// the program still runs on.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/entry/sample_data_run_test_support.h"
#include "app/main/tolm_app.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table.h"
#include "save/achievement/reward_bundles.h"
#include "save/state/new_game_reset.h"
#include "save/state/user_data_money.h"
#include "testing/platform_hooks.h"

namespace {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;

constexpr char kAchievementStepFailureLine[] =
    "z64: start-up data step 11 failed on ROOT:Saves/achievement/FreeAchievement.xml.e; its "
    "tables are not loaded\n";

// What the first frame after the load step sees of the achievements.
struct AchievementLoadView {
    bool managerExists = false;
    std::size_t objects = 0;
    std::size_t nullObjects = 0;
    std::size_t rows = 0;
    std::size_t mainRows = 0;
    std::size_t bundles = 0;
    std::size_t newGameSteps = 0;
    std::int32_t money = -1;
};

class AchievementLoadRunApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            const AchievementManager* manager = AchievementManager::existing();
            view.managerExists = manager != nullptr;
            if (manager != nullptr) {
                view.objects = manager->achievements().size();
                for (const AchievementBase* achievement : manager->achievements())
                    view.nullObjects += achievement == nullptr ? 1 : 0;
            }
            if (const AchievementTable* table = AchievementTable::instance()) {
                view.rows = table->size();
                for (std::int32_t id = 0; id < static_cast<std::int32_t>(table->size()); ++id)
                    view.mainRows += table->row(id).isMain != 0 ? 1 : 0;
            }
            view.bundles = bonusTable().size();
            view.newGameSteps = newGameResetLog().size();
            view.money = getMoney();
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    AchievementLoadView view;
};

using TolmAppAchievementRun = SampleDataRun;

TEST_F(TolmAppAchievementRun, TheLoadStepReadsBothTablesAndBuildsTheManager) {
    AchievementLoadRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_TRUE(app.view.managerExists);
    EXPECT_EQ(app.view.objects, static_cast<std::size_t>(kAchievementCount));
    EXPECT_EQ(app.view.nullObjects, 0u);
    EXPECT_EQ(app.view.rows, static_cast<std::size_t>(kAchievementCount));
    EXPECT_GT(app.view.mainRows, 0u);
    EXPECT_LT(app.view.mainRows, app.view.rows);
    EXPECT_EQ(output.find("z64: start-up data step 11 failed"), std::string::npos) << output;
    // The reward bundles, and a new game's state: the 29 resets of the 26 steps but the party's,
    // which runs once loading is over.
    EXPECT_EQ(app.view.bundles, 93u);
    EXPECT_EQ(app.view.newGameSteps, 28u);
    EXPECT_EQ(app.view.money, 200);
    // Finalise deleted the manager and the table.
    EXPECT_EQ(AchievementManager::existing(), nullptr);
}

TEST_F(TolmAppAchievementRun, WithoutTheFreeTableTheStepFailsAndTheManagerIsStillFull) {
    ASSERT_TRUE(fs::remove(game / "Saves" / "achievement" / "FreeAchievement.xml.e"));
    AchievementLoadRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_TRUE(app.view.managerExists);
    EXPECT_EQ(app.view.objects, static_cast<std::size_t>(kAchievementCount));
    EXPECT_EQ(app.view.nullObjects, 0u);
    // Only the main rows were read.
    EXPECT_EQ(app.view.rows, app.view.mainRows);
    EXPECT_GT(app.view.rows, 0u);
    EXPECT_LT(app.view.rows, static_cast<std::size_t>(kAchievementCount));
    EXPECT_NE(output.find(kAchievementStepFailureLine), std::string::npos) << output;
    EXPECT_EQ(AchievementManager::existing(), nullptr);
}

TEST_F(TolmAppAchievementRun, WithoutTheBundleTableItsStepFailsAndTheProgramRunsOn) {
    ASSERT_TRUE(fs::remove(game / "Saves" / "bonus" / "Bonus.xml"));
    AchievementLoadRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_EQ(app.view.bundles, 0u);
    EXPECT_NE(output.find("z64: the reward table ROOT:Saves/bonus/Bonus.xml could not be read "
                          "(missing)\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("z64: start-up data step 9 failed on ROOT:Saves/bonus/Bonus.xml; its "
                          "tables are not loaded\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(app.view.objects, static_cast<std::size_t>(kAchievementCount));
}

}  // namespace
