// The field data manager: the tables and the people data made, loaded, released and deleted in
// their fixed order, each singleton set and cleared on the way, and every table updated.
#include "field/data/fm_data_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_effect.h"
#include "field/data/fm_data_enemy.h"
#include "field/data/fm_data_event.h"
#include "field/data/fm_data_gimmick.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_log.h"
#include "field/data/fm_data_npc_manager.h"
#include "field/data/fm_data_tweet.h"
#include "field/data/fm_idata.h"

namespace fm_data_manager_test {

using Step = FMDataManager::Step;

// The nine singletons in the manager's order.
std::vector<FMIData*> singletons() {
    return {FMDataInfomation::instance(), FMDataGimmick::instance(), FMDataAnimation::instance(),
            FMDataCollect::instance(),    FMDataEffect::instance(),  FMDataEnemy::instance(),
            FMDataTweet::instance(),      FMDataEvent::instance(),   FMDataLog::instance()};
}

// One observed step: what was done, to which table, and which singletons (one letter each,
// '1' set, '0' null; then the people data) existed right after it.
std::string describe(Step step, std::int32_t table) {
    static const char* const kNames[] = {"create", "load", "release", "update", "destroy", "clear"};
    std::string text = std::string(kNames[static_cast<int>(step)]) + " " + std::to_string(table);
    text += " ";
    for (const FMIData* each : singletons()) text += each != nullptr ? '1' : '0';
    text += FMDataNpcManager::existing() != nullptr ? "+" : "-";
    return text;
}

std::vector<std::string> g_log;
void record(Step step, std::int32_t table) { g_log.push_back(describe(step, table)); }

// Which singletons exist: the first n set, the rest null.
std::string firstSet(int n) { return std::string(n, '1') + std::string(9 - n, '0'); }

class FMDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMDataManager::destroy();
        FMDataNpcManager::destroy();
        g_log.clear();
        FMDataManager::setObserver(&record);
    }
    void TearDown() override {
        FMDataManager::setObserver(nullptr);
        FMDataManager::destroy();
        FMDataNpcManager::destroy();
    }
};

TEST_F(FMDataManagerTest, StartUpAndShutDownFollowTheFixedOrder) {
    ASSERT_TRUE(FMDataManager::create());
    FMDataManager* manager = FMDataManager::instance();
    ASSERT_NE(manager, nullptr);

    std::vector<std::string> expected;
    for (int n = 0; n < 9; ++n)
        expected.push_back("create " + std::to_string(n) + " " + firstSet(n + 1) + "-");
    expected.push_back("create -1 " + firstSet(9) + "+");
    for (int n = 0; n < 9; ++n)
        expected.push_back("load " + std::to_string(n) + " " + firstSet(9) + "+");
    expected.push_back("clear -1 " + firstSet(9) + "+");
    EXPECT_EQ(g_log, expected);

    // Each slot holds its class's singleton; room for 16 was reserved.
    EXPECT_EQ(manager->tables(), singletons());
    EXPECT_GE(manager->tables().capacity(), FMDataManager::kReservedTables);
    EXPECT_EQ(manager->npcData(), FMDataNpcManager::existing());
    EXPECT_FALSE(manager->npcData()->isRead());
    // The tables were loaded.
    ASSERT_NE(FMDataAnimation::instance()->getSwitch(13), nullptr);
    EXPECT_EQ(FMDataAnimation::instance()->getSwitch(13)->startEvent, 913);
    EXPECT_NE(FMDataEffect::instance()->findByName("xxSNOWxx"), nullptr);
    EXPECT_NE(FMDataEvent::instance()->getLogEventRecord(0), nullptr);

    // A second creation keeps the manager and its tables.
    g_log.clear();
    EXPECT_TRUE(FMDataManager::create());
    EXPECT_EQ(FMDataManager::instance(), manager);
    EXPECT_TRUE(g_log.empty());

    FMDataManager::destroy();
    expected.clear();
    for (int n = 0; n < 9; ++n)
        expected.push_back("release " + std::to_string(n) + " " + firstSet(9) + "+");
    expected.push_back("clear -1 " + firstSet(9) + "+");
    // Deleted in creation order, not in reverse.
    for (int n = 0; n < 9; ++n)
        expected.push_back("destroy " + std::to_string(n) + " " + std::string(n + 1, '0') +
                           std::string(8 - n, '1') + "+");
    expected.push_back("destroy -1 " + std::string(9, '0') + "-");
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(FMDataManager::instance(), nullptr);

    g_log.clear();
    FMDataManager::destroy();  // nothing left
    EXPECT_TRUE(g_log.empty());
}

TEST_F(FMDataManagerTest, UpdateReachesEveryTableInOrder) {
    ASSERT_TRUE(FMDataManager::create());
    g_log.clear();
    FMDataManager::instance()->updateAll();
    std::vector<std::string> expected;
    for (int n = 0; n < 9; ++n)
        expected.push_back("update " + std::to_string(n) + " " + firstSet(9) + "+");
    EXPECT_EQ(g_log, expected);
}

TEST_F(FMDataManagerTest, ReleaseLeavesEmptySlotsAndTheManagerStillDeletesCleanly) {
    FMDataManager manager;
    manager.loadAll();
    ASSERT_EQ(manager.tables().size(), 9u);
    manager.releaseAll();
    ASSERT_EQ(manager.tables().size(), 9u);
    for (const FMIData* table : manager.tables()) EXPECT_EQ(table, nullptr);
    EXPECT_EQ(manager.npcData(), nullptr);
    EXPECT_EQ(singletons(), std::vector<FMIData*>(9, nullptr));
    // A second release (the manager's own deletion) does nothing more.
    g_log.clear();
    manager.releaseAll();
    EXPECT_TRUE(g_log.empty());
}

}  // namespace fm_data_manager_test
