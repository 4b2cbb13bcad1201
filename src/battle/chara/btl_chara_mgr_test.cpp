// The least battle characters: the participants at their homes, standing counts, the escape
// flag, the actor-id translation, the camera's view, deferred placing and the removal.
#include "battle/chara/btl_chara_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "battle/btl_camera.h"
#include "battle/btl_globals.h"
#include "camera/camera/camera_c_preset.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_registry.h"
#include "event/chara/chara_services.h"
#include "event/chara/chara_test_support.h"
#include "scene/manager/scene_manager.h"

namespace btl_chara_mgr_test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

bool inScene(const vantor::VNSceneManager& scene, const BtlChara* chara) {
    const auto& list = scene.renderLists[0];
    return chara->sceneChara != nullptr &&
           std::find(list.begin(), list.end(), chara->sceneChara) != list.end();
}

class BtlCharaMgrTest : public chara_event_test::CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        if (HasFatalFailure()) return;
        resetBattleStateBlock();
    }
    void TearDown() override {
        mgr.removeAllCharas();
        EXPECT_EQ(liveCharaCount(), 0u);
        emptyAllCharaRegistries();
        resetBattleStateBlock();
        CharaEventTest::TearDown();
    }

    // Members 0 (slot 0) and 2 (slot 1); monsters 5, 64 and 65.
    void createSample(bool deferred = false) {
        mgr.setScene(&scene, deferred);
        mgr.createParticipants({{0, 0}, {2, 1}}, {5, 64, 65});
    }
    // The character's row draws model m from "chr/m<m>/m<m>_model.vantor.gz".
    static std::string useModel(std::int32_t charaNo, std::int32_t model) {
        CharaDataTable* table = CharaDataTable::instance();
        table->rows[charaNo].modelId = model;
        CharaBaseRow& base = table->baseRows[model];
        base.directory = "chr/m" + std::to_string(model);
        base.model = "m" + std::to_string(model) + "_model";
        return base.directory + "/" + base.model + ".vantor.gz";
    }

    vantor::VNSceneManager scene;
    BtlCharaMgr mgr;
};

TEST_F(BtlCharaMgrTest, ParticipantsStandAtTheirHomes) {
    createSample();
    struct Expected {
        std::int32_t kind, row, kindId, charaNo;
        float x, z, yaw;
    };
    const Expected expected[] = {
        {0, 0, 0, 0, 0.0f, 550.0f, kPi},       {0, 1, 2, 2, -200.0f, 400.0f, kPi},
        {1, 0, 5, 21, -200.0f, -300.0f, 0.0f}, {1, 1, 64, 80, 0.0f, -300.0f, 0.0f},
        {1, 2, 65, 81, 200.0f, -300.0f, 0.0f},
    };
    ASSERT_EQ(mgr.count(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        const BtlChara* chara = mgr.at(i);
        EXPECT_EQ(chara->id, static_cast<std::int32_t>(i));
        EXPECT_EQ(chara->getKind(), e.kind);
        EXPECT_EQ(chara->row, e.row);
        EXPECT_EQ(chara->kindId, e.kindId);
        EXPECT_TRUE(chara->alive);
        EXPECT_FLOAT_EQ(chara->home.x, e.x);
        EXPECT_FLOAT_EQ(chara->home.y, 0.0f);
        EXPECT_FLOAT_EQ(chara->home.z, e.z);
        EXPECT_FLOAT_EQ(chara->homeYaw, e.yaw);
        // The factory was asked for the character number; the character stands at its home.
        ASSERT_NE(chara->sceneChara, nullptr);
        EXPECT_EQ(chara->sceneChara->charaId, e.charaNo);
        EXPECT_TRUE(chara->placed);
        EXPECT_TRUE(inScene(scene, chara));
        EXPECT_FLOAT_EQ(chara->sceneChara->position().x, e.x);
        EXPECT_FLOAT_EQ(chara->sceneChara->position().z, e.z);
        EXPECT_FLOAT_EQ(chara->sceneChara->yaw(), e.yaw);
    }
    EXPECT_EQ(scene.renderLists[0].size(), 5u);
    EXPECT_EQ(mgr.actor(), mgr.at(0));
    EXPECT_EQ(mgr.target(), mgr.at(2));
    EXPECT_EQ(mgr.defender(), nullptr);
    EXPECT_TRUE(mgr.setupFinished());
    EXPECT_TRUE(mgr.allLoaded());

    // Out of range: refused, nothing made.
    EXPECT_EQ(mgr.createParty(9, 0), -1);
    EXPECT_EQ(mgr.createParty(0, 4), -1);
    EXPECT_EQ(mgr.createParty(-1, 0), -1);
    EXPECT_EQ(mgr.createMonster(-1), -1);
    EXPECT_EQ(mgr.count(), 5u);
}

TEST_F(BtlCharaMgrTest, HoldsAtMost92Characters) {
    mgr.setScene(&scene, false);
    for (std::int32_t i = 0; i < BtlCharaMgr::kMaxCharas; ++i) ASSERT_EQ(mgr.createMonster(0), i);
    EXPECT_EQ(mgr.createMonster(0), -1);
    EXPECT_EQ(mgr.createParty(0, 0), -1);
    EXPECT_EQ(mgr.count(), 92u);
    // The row stays centred on x 0.
    EXPECT_FLOAT_EQ(mgr.at(0)->home.x, -9100.0f);
    EXPECT_FLOAT_EQ(mgr.at(91)->home.x, 9100.0f);
}

TEST_F(BtlCharaMgrTest, StandingCountsKnockOutAndEscape) {
    createSample();
    EXPECT_EQ(mgr.countAlive(kBtlCharaParty), 2);
    EXPECT_EQ(mgr.countAlive(kBtlCharaMonster), 3);
    mgr.at(3)->alive = false;
    EXPECT_EQ(mgr.countAlive(kBtlCharaMonster), 2);
    mgr.knockOutParty();
    EXPECT_EQ(mgr.countAlive(kBtlCharaParty), 0);
    EXPECT_EQ(mgr.countAlive(kBtlCharaMonster), 2);
    EXPECT_EQ(mgr.countAlive(2), 0);

    // The escape flag is the battle's word 29, which the block's reset clears.
    EXPECT_FALSE(mgr.escapeFlag());
    mgr.setEscapeFlag(true);
    EXPECT_EQ(battleStateBlock[kBattleWordEscape], 1);
    EXPECT_TRUE(mgr.escapeFlag());
    resetBattleStateBlock();
    EXPECT_FALSE(mgr.escapeFlag());
    battleStateBlock[kBattleWordEscape] = 7;
    EXPECT_TRUE(mgr.escapeFlag());
    mgr.setEscapeFlag(false);
    EXPECT_EQ(battleStateBlock[kBattleWordEscape], 0);
}

TEST_F(BtlCharaMgrTest, TranslatesActorIds) {
    createSample();
    // Ids 0, 1 the members (numbers 0, 2); 2, 3, 4 the monsters (numbers 21, 80, 81).
    mgr.setActor(mgr.at(3));
    mgr.setTarget(mgr.at(1));
    mgr.setDefender(mgr.at(2));
    struct Case {
        std::int32_t word, id;
    };
    const Case cases[] = {
        {10000, 3},  {10001, 1}, {10002, 2}, {10003, -1}, {10004, -1}, {10063, -1},
        {10064, -1}, {0, 0},     {2, 1},     {21, 2},     {80, 3},     {81, 4},
        {1, -1},     {5, -1},    {64, -1},   {-1, -1},    {9999, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(mgr.translateActorId(c.word), c.id) << c.word;

    mgr.setDefender(nullptr);
    EXPECT_EQ(mgr.translateActorId(10002), -1);
    // A role naming a character the manager does not hold names nobody.
    BtlChara stranger(kBtlCharaMonster, 0, 7);
    stranger.id = 9;
    mgr.setTarget(&stranger);
    EXPECT_EQ(mgr.translateActorId(10001), -1);
    mgr.removeAllCharas();
    EXPECT_EQ(mgr.actor(), nullptr);
    EXPECT_EQ(mgr.translateActorId(10000), -1);
    EXPECT_EQ(mgr.translateActorId(0), -1);
}

TEST_F(BtlCharaMgrTest, EventCommandsAreNotTakenYet) {
    createSample();
    const EventCommand command{0x70000003, 10000};
    bool done = true;
    EXPECT_FALSE(mgr.dispatchStart(command));
    EXPECT_FALSE(mgr.dispatchContinue(0.1f, command));
    EXPECT_FALSE(mgr.queryWait(command, done));
    EXPECT_TRUE(done);
    EXPECT_FALSE(mgr.queryValue(command, nullptr));
    mgr.runQueue(0.1f);
}

TEST_F(BtlCharaMgrTest, AnswersTheCamerasBattleSceneView) {
    mgr.setScene(&scene, false);
    // Slot 0's member comes second; the first monster is the side's first actor.
    ASSERT_EQ(mgr.createParty(3, 2), 0);
    ASSERT_EQ(mgr.createParty(1, 0), 1);
    ASSERT_EQ(mgr.createMonster(5), 2);
    ASSERT_EQ(mgr.createMonster(64), 3);
    ASSERT_EQ(mgr.createMonster(65), 4);
    BtlChara* members[] = {mgr.at(0), mgr.at(1)};
    BtlChara* monsters[] = {mgr.at(2), mgr.at(3), mgr.at(4)};
    EXPECT_EQ(mgr.firstActor(0), members[1]);
    EXPECT_EQ(mgr.firstActor(1), monsters[0]);
    EXPECT_EQ(mgr.firstActor(2), nullptr);
    EXPECT_EQ(mgr.sideGroup(0), 6);
    EXPECT_EQ(mgr.sideGroup(1), 7);
    EXPECT_EQ(mgr.sideGroup(2), 0);

    // A fallen monster stays in its group; group 5 is the target selection's current list.
    monsters[1]->alive = false;
    mgr.setCurrentList({monsters[2], members[0]});
    struct Case {
        std::int32_t group;
        std::vector<BtlChara*> actors;
    };
    const Case cases[] = {
        {5, {members[0], monsters[2]}},
        {6, {members[0], members[1]}},
        {7, {monsters[0], monsters[1], monsters[2]}},
        {20, {members[0], members[1], monsters[0], monsters[1], monsters[2]}},
        {8, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        ASSERT_EQ(mgr.groupSize(c.group), static_cast<std::int32_t>(c.actors.size()));
        for (std::size_t i = 0; i < c.actors.size(); ++i)
            EXPECT_EQ(mgr.groupActor(c.group, static_cast<std::int32_t>(i)), c.actors[i]);
        EXPECT_EQ(mgr.groupActor(c.group, static_cast<std::int32_t>(c.actors.size())), nullptr);
        EXPECT_EQ(mgr.groupActor(c.group, -1), nullptr);
    }

    // Target types with flags: 8 standing, and 15 nobody whatever the flags.
    std::vector<BtlChara*> standing;
    mgr.collectTargets(8, BtlChara::kFlagAlive, standing);
    EXPECT_EQ(standing.size(), 4u);
    EXPECT_EQ(std::find(standing.begin(), standing.end(), monsters[1]), standing.end());
    std::vector<BtlChara*> down;
    mgr.collectTargets(8, BtlChara::kFlagDown, down);
    EXPECT_EQ(down, std::vector<BtlChara*>{monsters[1]});
    std::vector<BtlChara*> nobody;
    mgr.collectTargets(15, 0, nobody);
    mgr.collectTargets(23, 0, nobody);
    EXPECT_TRUE(nobody.empty());

    // A character as the camera sees it.
    const CameraChara* view = mgr.firstActor(0);
    const Vector4 origin = view->getReferencePoint(0);
    EXPECT_FLOAT_EQ(origin.x, 0.0f);
    EXPECT_FLOAT_EQ(origin.z, 550.0f);
    EXPECT_FLOAT_EQ(origin.w, 1.0f);
    EXPECT_FLOAT_EQ(view->getHeading(), kPi);
    EXPECT_FLOAT_EQ(view->getRotation().y, kPi);
    EXPECT_EQ(view->getDataRow(), 1);
    EXPECT_EQ(mgr.firstActor(1)->getDataRow(), 21);

    // The battle camera's preset frames side 1's first actor through the manager.
    BtlCamera camera(&mgr);
    setupBattleCamera(camera);
    camera.setControllerKind(4);
    auto* preset = dynamic_cast<CameraCPreset*>(camera.controller());
    ASSERT_NE(preset, nullptr);
    preset->executeCommand({0x74000015, 10});
    EXPECT_TRUE(camera.update(0.1f));
    EXPECT_TRUE(preset->extents.measured);
    EXPECT_FLOAT_EQ(preset->extents.rightPoint.x, -200.0f);
    EXPECT_FLOAT_EQ(preset->extents.leftPoint.x, -200.0f);
    EXPECT_FLOAT_EQ(preset->extents.rightPoint.z, -300.0f);

    // The scene info is the record the battle sets; a fixed view turns a new preset into 13.
    EXPECT_EQ(mgr.sceneInfo(), nullptr);
    CameraBattleSceneInfo info;
    info.viewOffset = {1.0f, 2.0f, 3.0f, 0.0f};
    info.rotation = {0.5f, 0.25f, 0.0f, 0.0f};
    info.lock = 1;
    mgr.setSceneInfo(info);
    ASSERT_NE(mgr.sceneInfo(), nullptr);
    EXPECT_EQ(mgr.sceneInfo()->lock, 1);
    preset->executeCommand({0x74000015, 12});
    EXPECT_EQ(preset->presetId, 13);
    EXPECT_FLOAT_EQ(preset->viewOffset.z, 3.0f);
    EXPECT_FLOAT_EQ(preset->rotation.y, 0.25f);
}

TEST_F(BtlCharaMgrTest, DeferredCharactersArePlacedOnceTheirRequestsEnd) {
    // Member 0 and monster 64 have model packages; monster 5's model file is missing.
    vantor::VNResourceHandle* memberModel = standardPackage(useModel(0, 40), 3);
    vantor::VNResourceHandle* monsterModel = standardPackage(useModel(80, 42), 3);
    useModel(21, 41);
    ASSERT_NE(memberModel, nullptr);
    ASSERT_NE(monsterModel, nullptr);
    mgr.setScene(&scene, true);
    mgr.createParticipants({{0, 0}}, {5, 64});
    ASSERT_EQ(mgr.count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(mgr.at(i)->placed) << i;
        EXPECT_FALSE(inScene(scene, mgr.at(i))) << i;
    }
    const BtlChara* member = mgr.at(0);
    const BtlChara* failed = mgr.at(1);
    const BtlChara* waiting = mgr.at(2);
    ASSERT_NE(failed->sceneChara->resources.package, nullptr);
    EXPECT_EQ(failed->sceneChara->resources.package->state(), vantor::RESOURCE_FAILED);

    // A request still loading holds the battle; the others are placed meanwhile.
    setState(monsterModel, vantor::RESOURCE_LOADING);
    EXPECT_FALSE(mgr.allLoaded());
    EXPECT_TRUE(inScene(scene, member));
    EXPECT_TRUE(inScene(scene, failed));
    EXPECT_FALSE(inScene(scene, waiting));
    EXPECT_FALSE(waiting->placed);
    // The failed one stands undrawn: no model.
    EXPECT_TRUE(member->sceneChara->active);
    EXPECT_FALSE(failed->sceneChara->active);
    EXPECT_FLOAT_EQ(member->sceneChara->position().z, 550.0f);
    EXPECT_FLOAT_EQ(failed->sceneChara->position().x, -100.0f);

    setState(monsterModel, vantor::RESOURCE_LOADED);
    EXPECT_TRUE(mgr.allLoaded());
    EXPECT_TRUE(inScene(scene, waiting));
    EXPECT_TRUE(waiting->sceneChara->active);
    EXPECT_FLOAT_EQ(waiting->sceneChara->position().x, 100.0f);
    EXPECT_FLOAT_EQ(waiting->sceneChara->position().z, -300.0f);
    // Asked again, nobody is added twice.
    EXPECT_TRUE(mgr.allLoaded());
    EXPECT_EQ(scene.renderLists[0].size(), 3u);

    mgr.removeAllCharas();
    memberModel->release();
    monsterModel->release();
}

TEST_F(BtlCharaMgrTest, VisibilityEndCallsAndRemoval) {
    createSample();
    mgr.at(4)->alive = false;
    mgr.setVisible(false);
    for (std::size_t i = 0; i < mgr.count(); ++i) EXPECT_FALSE(mgr.at(i)->sceneChara->visible);
    // Shown again, the fallen monster stays hidden; type 6 shows only the party.
    mgr.setVisible(true, 6);
    EXPECT_TRUE(mgr.at(0)->sceneChara->visible);
    EXPECT_FALSE(mgr.at(2)->sceneChara->visible);
    mgr.setVisible(true);
    EXPECT_TRUE(mgr.at(3)->sceneChara->visible);
    EXPECT_FALSE(mgr.at(4)->sceneChara->visible);

    // The end shows everyone and counts the end of each one's battle work.
    mgr.showAllParts();
    mgr.endBattleWork();
    for (std::size_t i = 0; i < mgr.count(); ++i) {
        EXPECT_TRUE(mgr.at(i)->sceneChara->visible) << i;
        EXPECT_EQ(mgr.at(i)->endBattleWorkCalls, 1) << i;
    }

    // Another object of the scene stays when the characters go.
    vantor::VNCharacterBase prop;
    scene.addObject(&prop, 0);
    EXPECT_EQ(liveCharaCount(), 5u);
    mgr.removeAllCharas();
    EXPECT_EQ(mgr.count(), 0u);
    EXPECT_EQ(liveCharaCount(), 0u);
    ASSERT_EQ(scene.renderLists[0].size(), 1u);
    EXPECT_EQ(scene.renderLists[0][0], &prop);
    EXPECT_TRUE(scene.renderLists[1].empty());
    EXPECT_EQ(mgr.firstActor(0), nullptr);
    EXPECT_EQ(mgr.groupSize(20), 0);
    EXPECT_TRUE(mgr.allLoaded());
    scene.removeObject(&prop);
}

}  // namespace
}  // namespace btl_chara_mgr_test
