// The game's characters: built from their rows, shared per id until the last release, placed
// into the asking scene for the UI's model nodes, and model nodes reading a character tag
// through the installed services.
#include "event/chara/chara_services.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <string>

#include "data/tables/tag_converters.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_weapon_holder.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/chara_test_support.h"
#include "scene/manager/scene_manager.h"
#include "system/files/resource_service.h"
#include "ui/database/ui_database.h"
#include "ui/model/ui_model.h"

namespace chara_services_test {

using vantor::EventCharaServices;
using vantor::VNCharacterBase;
using vantor::VNSceneManager;

bool listedInScene(const VNSceneManager& scene, const VNCharacterBase* character) {
    const auto& list = scene.renderLists[0];
    return std::find(list.begin(), list.end(), character) != list.end();
}

// Rows of a character and its model; the model's files are under "chara/m<model>/".
void fillCharaRows(std::int32_t charaId, std::int32_t modelId, float size, float high) {
    CharaDataTable* table = CharaDataTable::instance();
    ASSERT_NE(table, nullptr);
    CharaDataRow& row = table->rows[charaId];
    row.modelId = modelId;
    row.size = Vector4{size, size * 2.0f, size * 3.0f, 0.0f};
    row.high = high;
    row.bbScale = 1.5f;
    row.isHideShadow = true;
    CharaBaseRow& base = table->baseRows[modelId];
    base.directory = "chara/m" + std::to_string(modelId);
    base.fileHead = "m" + std::to_string(modelId);
    base.model = "m" + std::to_string(modelId) + "_model";
    base.motion1 = "m" + std::to_string(modelId) + "_set1";
}

void expectBuiltFromRows(const Chara& chara, std::int32_t charaId, std::int32_t modelId, float size,
                         float high) {
    EXPECT_EQ(chara.charaId, charaId);
    EXPECT_EQ(chara.rowCharaId, charaId);
    EXPECT_EQ(chara.modelId, modelId);
    const vantor::VNCharacterMatrix& offset = chara.transforms[2];
    EXPECT_FLOAT_EQ(offset.translation.x, 0.0f);
    EXPECT_FLOAT_EQ(offset.translation.y, high);
    EXPECT_FLOAT_EQ(offset.translation.z, 0.0f);
    EXPECT_FLOAT_EQ(offset.scale[0], size);
    EXPECT_FLOAT_EQ(offset.scale[1], size * 2.0f);
    EXPECT_FLOAT_EQ(offset.scale[2], size * 3.0f);
    EXPECT_FLOAT_EQ(chara.getBoundsScale(), 1.5f);
    EXPECT_FALSE(chara.castsShadow);
    ASSERT_NE(chara.eventExecs[0], nullptr);
    EXPECT_EQ(chara.eventExecs[0]->chara, &chara);
    ASSERT_NE(chara.weaponHolder, nullptr);
    EXPECT_EQ(chara.weaponHolder->owner(), &chara);
    EXPECT_EQ(chara.weaponHolder->modelId(), modelId);
    // Record 0 (the placement) is untouched.
    EXPECT_FLOAT_EQ(chara.transforms[0].translation.y, 0.0f);
    EXPECT_FLOAT_EQ(chara.transforms[0].scale[0], 1.0f);
}

class CharaServicesTest : public ::testing::Test {
protected:
    void SetUp() override { CharaDataTable::destroy(); }
    void TearDown() override {
        emptyAllCharaRegistries();
        CharaDataTable::destroy();
    }
};

TEST_F(CharaServicesTest, OneCharaPerIdUntilTheLastRelease) {
    EventCharaServices services;
    VNSceneManager first;
    VNSceneManager second;

    VNCharacterBase* a = services.acquireChara(5, &first);
    ASSERT_NE(a, nullptr);
    VNCharacterBase* b = services.acquireChara(5, &second);
    VNCharacterBase* other = services.acquireChara(6, nullptr);
    EXPECT_EQ(b, a);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    EXPECT_EQ(services.holders(5), 2);
    EXPECT_EQ(services.characterCount(), 2u);
    EXPECT_EQ(charaHolders(5), 2);
    EXPECT_TRUE(listedInScene(first, a));
    EXPECT_TRUE(listedInScene(second, a));
    EXPECT_TRUE(second.renderLists[1].empty());
    EXPECT_EQ(services.acquireChara(-1, &first), nullptr);

    // The title's holder and the UI's share one Chara.
    Chara* titleHolder = acquireChara(5, nullptr);
    EXPECT_EQ(static_cast<VNCharacterBase*>(titleHolder), a);
    EXPECT_EQ(charaHolders(5), 3);
    releaseChara(titleHolder);
    EXPECT_EQ(titleHolder, nullptr);

    first.removeObject(a);
    second.removeObject(a);
    services.releaseChara(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(services.holders(5), 1);
    services.releaseChara(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(services.holders(5), 0);
    EXPECT_EQ(charaHolders(5), 0);
    EXPECT_EQ(liveCharaCount(), 1u);

    // A handle it never gave out, and a null one, are only cleared.
    Chara* plain = acquireChara(9, nullptr);
    VNCharacterBase stranger;
    VNCharacterBase* foreign = &stranger;
    services.releaseChara(foreign);
    EXPECT_EQ(foreign, nullptr);
    foreign = plain;
    services.releaseChara(foreign);
    EXPECT_EQ(foreign, nullptr);
    EXPECT_EQ(charaHolders(9), 1);
    services.releaseChara(foreign);
    releaseChara(plain);
    EXPECT_EQ(liveCharaCount(), 1u);
    // The services drop their last holding when they go.
}

TEST_F(CharaServicesTest, TheServicesDropTheirHoldingsWhenTheyGo) {
    {
        EventCharaServices services;
        ASSERT_NE(services.acquireChara(3, nullptr), nullptr);
        ASSERT_NE(services.acquireChara(3, nullptr), nullptr);
        EXPECT_EQ(charaHolders(3), 2);
    }
    EXPECT_EQ(liveCharaCount(), 0u);

    // Emptying the registries deletes the Charas; the services forget them.
    EventCharaServices services;
    VNCharacterBase* held = services.acquireChara(4, nullptr);
    ASSERT_NE(held, nullptr);
    emptyAllCharaRegistries();
    EXPECT_EQ(services.characterCount(), 0u);
    services.releaseChara(held);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST_F(CharaServicesTest, AnAcquiredCharaIsBuiltFromItsRows) {
    fillCharaRows(12, 40, 1.25f, 30.0f);
    EventCharaServices services;
    VNSceneManager scene;
    VNCharacterBase* handle = services.acquireChara(12, &scene);
    ASSERT_NE(handle, nullptr);
    auto* chara = dynamic_cast<Chara*>(handle);
    ASSERT_NE(chara, nullptr);
    expectBuiltFromRows(*chara, 12, 40, 1.25f, 30.0f);
    // No resource service: nothing was requested and nothing is loaded.
    EXPECT_EQ(chara->resources.package, nullptr);
    EXPECT_FALSE(chara->active);

    // A character whose row names no model requests nothing.
    Chara* bare = acquireChara(13, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->modelId, -1);
    EXPECT_TRUE(bare->castsShadow);
    EXPECT_EQ(bare->resources.package, nullptr);
    EXPECT_TRUE(bare->weaponHolder->records().empty());
    releaseChara(bare);

    scene.removeObject(handle);
    services.releaseChara(handle);
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST_F(CharaServicesTest, RawMotionsReachTheMotionController) {
    Chara* chara = acquireChara(1, nullptr);
    ASSERT_NE(chara, nullptr);
    vantor::MotionPlayState& play = chara->motionController.current();
    play.motion = 3;
    play.loop = true;
    play.finished = false;
    // The character has no motions: the controller stops.
    playCharaMotionRaw(chara, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(play.motion, -1);
    EXPECT_FALSE(play.loop);
    EXPECT_TRUE(play.finished);
    playCharaMotionRaw(nullptr, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);

    EventCharaServices services;
    play.motion = 2;
    services.playCharaMotionRaw(chara, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(play.motion, -1);
    services.playCharaMotionRaw(nullptr, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    releaseChara(chara);
}

TEST_F(CharaServicesTest, ModelNodesShowTheCharaOfTheirTag) {
    const std::int32_t id = vantor::charaTagToIndex("CHARA_PC01");
    ASSERT_GE(id, 0);
    fillCharaRows(id, 21, 0.5f, 12.0f);
    vantor::installEventCharaServices();
    {
        vantor::UIDataBase db;
        db.clear(true);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse("<model chara_tag=\"CHARA_PC01\"/>"), tinyxml2::XML_SUCCESS);
        vantor::UIModel* left = vantor::UIModel::create(&db);
        vantor::UIModel* right = vantor::UIModel::create(&db);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        left->attachTo(db.getRoot(), true);
        right->attachTo(db.getRoot(), true);
        left->readXml(&db, doc.RootElement());
        right->readXml(&db, doc.RootElement());
        ASSERT_NE(left->getCharacter(), nullptr);
        EXPECT_EQ(right->getCharacter(), left->getCharacter());
        auto* chara = dynamic_cast<Chara*>(left->getCharacter());
        ASSERT_NE(chara, nullptr);
        expectBuiltFromRows(*chara, id, 21, 0.5f, 12.0f);
        EXPECT_TRUE(listedInScene(*left->getSceneManager(), chara));
        EXPECT_TRUE(listedInScene(*right->getSceneManager(), chara));
        auto& services = static_cast<EventCharaServices&>(vantor::uiCharaServices());
        EXPECT_EQ(services.holders(id), 2);
        EXPECT_EQ(charaHolders(id), 2);
        db.deleteNode(left);
        EXPECT_EQ(services.holders(id), 1);
        EXPECT_EQ(liveCharaCount(), 1u);
        db.deleteNode(right);
        EXPECT_EQ(services.characterCount(), 0u);
        EXPECT_EQ(liveCharaCount(), 0u);
    }
    vantor::setUICharaServices(nullptr);
}

// With the resource service running: the model package named by the rows is requested, and a
// Chara over a loaded package binds its parts and weapon nodes; an absent file fails the
// request and leaves the Chara without a model.
class CharaServicesResourceTest : public vantor::chara_test::CharaResourceTest {
protected:
    void SetUp() override {
        CharaResourceTest::SetUp();
        CharaDataTable::destroy();
    }
    void TearDown() override {
        emptyAllCharaRegistries();
        CharaDataTable::destroy();
        CharaResourceTest::TearDown();
    }
};

TEST_F(CharaServicesResourceTest, TheModelPackageOfTheRowsIsLoadedWithItsWeaponParts) {
    fillCharaRows(2, 30, 1.0f, 5.0f);
    CharaWeaponEntry weapon;
    weapon.weaponNo = 1;
    weapon.nodes[0] = "_P_sword";
    CharaDataTable::instance()->weapons[30] = {weapon};
    vantor::VNResourceHandle* model =
        standardPackage("chara/m30/m30_model.vantor.gz", 6, {"m30_P_face", "m30_P_sword"});
    ASSERT_NE(model, nullptr);
    // The neck package's file exists, the facial one's does not.
    CharaDataTable::instance()->baseRows[30].neck = "m30_neck";
    CharaDataTable::instance()->baseRows[30].facial = "m30_facial";
    writeResource("chara/m30/m30/m30_neck.vantor.gz", "neck");
    vantor::VNResourceHandle* neck = package("chara/m30/m30/m30_neck.vantor.gz", {});
    ASSERT_NE(neck, nullptr);

    Chara* chara = acquireChara(2, nullptr, -1, 1, false);
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ(chara->resources.package, model);
    EXPECT_TRUE(chara->active);
    ASSERT_EQ(chara->parts.size(), 2u);
    ASSERT_EQ(chara->weaponHolder->records().size(), 1u);
    EXPECT_EQ(chara->weaponHolder->records()[0].parts[0], 1);
    EXPECT_EQ(chara->weaponHolder->weaponNo(), 1);
    EXPECT_EQ(neck->references(), 2);  // the test's and the motion controller's
    EXPECT_EQ(vantor::findLoadedResource("chara/m30/m30/m30_facial.vantor.gz"), nullptr);
    releaseChara(chara);
    EXPECT_EQ(neck->references(), 1);
    neck->release();
    model->release();
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST_F(CharaServicesResourceTest, AnAbsentModelFileLeavesTheCharaWithoutAModel) {
    fillCharaRows(3, 31, 1.0f, 5.0f);
    CharaDataTable::instance()->rows[3].loadTexture = "m31_tex";
    Chara* chara = acquireChara(3, nullptr, 0, -1, false);
    ASSERT_NE(chara, nullptr);
    ASSERT_NE(chara->resources.package, nullptr);
    EXPECT_EQ(chara->resources.package->wait(), vantor::RESOURCE_FAILED);
    EXPECT_EQ(chara->resources.package->name(), "chara/m31/m31_model.vantor.gz");
    ASSERT_NE(chara->resources.textureSet, nullptr);
    EXPECT_EQ(chara->resources.textureSet->name(), "chara/m31/m31_tex.v9t");
    EXPECT_FALSE(chara->active);
    // Frames go on without a model; motions do nothing.
    chara->step(1.0f / 30.0f);
    chara->step(1.0f / 30.0f);
    EXPECT_FALSE(chara->active);
    EXPECT_FALSE(chara->playMotion(0, -1, 0.0f));
    releaseChara(chara);
    EXPECT_EQ(liveCharaCount(), 0u);
}

}  // namespace chara_services_test
