// The game's characters: built from their rows, shared per id until the last release, placed
// into the asking scene for the UI's model nodes, and model nodes reading a character tag
// through the installed services.
#include "event/chara/chara_services.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "data/tables/tag_converters.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_weapon_holder.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/chara_test_support.h"
#include "scene/manager/scene_manager.h"
#include "scene/services/scene_queries.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "ui/database/ui_database.h"
#include "ui/model/ui_model.h"

namespace chara_services_test {

using vantor::EventCharaServices;
using vantor::VNCharacterBase;
using vantor::VNSceneManager;

// Looks in render list 0 alone and compares by address, so a Chara passed here is first converted
// to its base pointer. A character that sits in some other list of the scene counts as not listed.
bool listedInScene(const VNSceneManager& scene, const VNCharacterBase* character) {
    const auto& list = scene.renderLists[0];
    return std::find(list.begin(), list.end(), character) != list.end();
}

// Rows of a character and its model; the model's files are under "chara/m<model>/".
void fillCharaRows(std::int32_t charaId, std::int32_t modelId, float size, float high) {
    // Must run before the Chara is acquired or created, because the rows are read while it is
    // being built. A failed ASSERT here returns from this helper alone; the calling test goes on.
    CharaDataTable* table = CharaDataTable::instance();
    ASSERT_NE(table, nullptr);
    CharaDataRow& row = table->rows[charaId];
    row.modelId = modelId;
    // The three scales differ so that swapped axes or one uniform scale would be noticed: a size
    // of 1.25 gives 1.25, 2.5 and 3.75.
    row.size = Vector4{size, size * 2.0f, size * 3.0f, 0.0f};
    row.high = high;
    row.bbScale = 1.5f;
    // Set against the default: a character without rows casts a shadow, so the later check of
    // castsShadow being false proves that this column was read.
    row.isHideShadow = true;
    CharaBaseRow& base = table->baseRows[modelId];
    // Model 40 gives directory "chara/m40", head "m40" and model "m40_model", which become the
    // request "chara/m40/m40_model.vantor.gz". Motion, neck and facial files lie one folder
    // deeper, named after the head, as in "chara/m40/m40/m40_set1.vantor.gz".
    base.directory = "chara/m" + std::to_string(modelId);
    base.fileHead = "m" + std::to_string(modelId);
    base.model = "m" + std::to_string(modelId) + "_model";
    base.motion1 = "m" + std::to_string(modelId) + "_set1";
}

// The counterpart of fillCharaRows: size and high must be the values given there, while the
// bounding scale of 1.5 and the hidden shadow are fixed in both helpers and have to be changed
// together.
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
    // The event receiver and the weapon holder both point back at their Chara. The null checks are
    // ASSERTs because the lines after them dereference the pointers.
    ASSERT_NE(chara.eventExecs[0], nullptr);
    EXPECT_EQ(chara.eventExecs[0]->chara, &chara);
    ASSERT_NE(chara.weaponHolder, nullptr);
    EXPECT_EQ(chara.weaponHolder->owner(), &chara);
    EXPECT_EQ(chara.weaponHolder->modelId(), modelId);
    // Record 0 (the placement) is untouched.
    EXPECT_FLOAT_EQ(chara.transforms[0].translation.y, 0.0f);
    EXPECT_FLOAT_EQ(chara.transforms[0].scale[0], 1.0f);
}

// The data table and the registries are process-wide, so each test starts without a table and
// leaves neither rows nor registered Charas to the next one.
class CharaServicesTest : public ::testing::Test {
protected:
    void SetUp() override { CharaDataTable::destroy(); }
    // Locals of the test body, such as the services, are already destroyed when this runs. The
    // registered Charas are deleted first, while the table their rows came from still exists.
    void TearDown() override {
        emptyAllCharaRegistries();
        CharaDataTable::destroy();
    }
};

// No registry is created here, so no id is registered and every successful acquire builds a new
// Chara, even for an id that is already held.
TEST_F(CharaServicesTest, EachAcquireOfAnUnregisteredIdHasItsOwnChara) {
    EventCharaServices services;
    VNSceneManager first;
    VNSceneManager second;

    VNCharacterBase* a = services.acquireChara(5, &first);
    ASSERT_NE(a, nullptr);
    VNCharacterBase* b = services.acquireChara(5, &second);
    // A null scene is accepted: the Chara is built and held but placed in no render list. This one
    // is never released by hand, which explains the count of one that remains further down.
    VNCharacterBase* other = services.acquireChara(6, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    ASSERT_NE(other, nullptr);
    // holders counts per id and characterCount over all ids: two Charas of id 5 and one of id 6
    // give 2 and 3.
    EXPECT_EQ(services.holders(5), 2);
    EXPECT_EQ(services.characterCount(), 3u);
    EXPECT_EQ(charaHolders(5), 2);
    EXPECT_TRUE(listedInScene(first, a));
    EXPECT_TRUE(listedInScene(second, b));
    EXPECT_FALSE(listedInScene(second, a));
    EXPECT_TRUE(second.renderLists[1].empty());
    EXPECT_EQ(services.acquireChara(-1, &first), nullptr);

    // The title's holder has a Chara of its own.
    Chara* titleHolder = acquireChara(5, nullptr);
    EXPECT_NE(static_cast<VNCharacterBase*>(titleHolder), a);
    EXPECT_EQ(charaHolders(5), 3);
    releaseChara(titleHolder);
    EXPECT_EQ(titleHolder, nullptr);
    EXPECT_EQ(charaHolders(5), 2);

    // The scenes list characters by pointer and the releases below delete these two Charas, so
    // they are taken out of the lists first.
    first.removeObject(a);
    second.removeObject(b);
    services.releaseChara(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(services.holders(5), 1);
    services.releaseChara(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(services.holders(5), 0);
    EXPECT_EQ(charaHolders(5), 0);
    // The one still living is the Chara of id 6, which the services hold until their destructor
    // runs.
    EXPECT_EQ(liveCharaCount(), 1u);

    // A handle it never gave out, and a null one, are only cleared.
    Chara* plain = acquireChara(9, nullptr);
    // An object on the stack, which must never be deleted. The services have to recognise that
    // they did not give it out and do no more than null the handle.
    VNCharacterBase stranger;
    VNCharacterBase* foreign = &stranger;
    services.releaseChara(foreign);
    EXPECT_EQ(foreign, nullptr);
    // This Chara does come from the factory but was acquired past the services, so they must leave
    // it alone as well. The count of 1 for id 9 shows that plain is still alive for its own
    // release.
    foreign = plain;
    services.releaseChara(foreign);
    EXPECT_EQ(foreign, nullptr);
    EXPECT_EQ(charaHolders(9), 1);
    // The handle is null by now, so this covers the release of a null handle.
    services.releaseChara(foreign);
    releaseChara(plain);
    EXPECT_EQ(liveCharaCount(), 1u);
    // The services drop their last holding when they go.
}

TEST_F(CharaServicesTest, TheRegisteredPlayerIsSharedAndKeptAcrossReleases) {
    ASSERT_TRUE(createCharaRegistry());
    // With the first source answering 2, id 2 is the player's, and acquiring it leads to the
    // shared registry entry instead of a new Chara.
    setCharaRegistrySources([] { return 2; }, nullptr);
    {
        EventCharaServices services;
        VNCharacterBase* a = services.acquireChara(2, nullptr);
        VNCharacterBase* b = services.acquireChara(2, nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(b, a);
        // Kept as a separate copy because releasing sets a to null; the address is needed below to
        // show that the same Chara comes back.
        const VNCharacterBase* first = a;
        EXPECT_EQ(services.holders(2), 2);
        // Both handles point at one Chara with two holders, so each release takes away one. After
        // the second the services hold nothing, yet the Chara lives on in the registry.
        services.releaseChara(a);
        services.releaseChara(b);
        EXPECT_EQ(services.characterCount(), 0u);
        EXPECT_TRUE(isCharaRegistered(2));
        EXPECT_EQ(liveCharaCount(), 1u);

        // Emptying the list deletes the Chara; the services forget their holdings of it.
        VNCharacterBase* held = services.acquireChara(2, nullptr);
        EXPECT_EQ(held, first);
        // Here the Chara is deleted while the services still hold it. Their entry has to disappear
        // with it, or their destructor at the end of this scope would release a deleted Chara.
        emptyAllCharaRegistries();
        EXPECT_EQ(services.characterCount(), 0u);
        EXPECT_EQ(liveCharaCount(), 0u);
    }
    // The registry goes after the services' scope has closed. The sources are process-wide too and
    // are reset so that id 2 is not the player in later tests.
    destroyCharaRegistry();
    setCharaRegistrySources(nullptr, nullptr);
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST_F(CharaServicesTest, TheServicesDropTheirHoldingsWhenTheyGo) {
    {
        EventCharaServices services;
        // The returned handles are dropped on purpose: nothing but the services' destructor can
        // release these two Charas.
        ASSERT_NE(services.acquireChara(3, nullptr), nullptr);
        ASSERT_NE(services.acquireChara(3, nullptr), nullptr);
        EXPECT_EQ(charaHolders(3), 2);
    }
    EXPECT_EQ(liveCharaCount(), 0u);

    // Emptying the registries leaves the Charas of other holders alone.
    EventCharaServices services;
    VNCharacterBase* held = services.acquireChara(4, nullptr);
    ASSERT_NE(held, nullptr);
    // Unlike the registered player above, this Chara belongs to its acquirer, so emptying the
    // registries neither deletes it nor makes the services forget it.
    emptyAllCharaRegistries();
    EXPECT_EQ(services.characterCount(), 1u);
    services.releaseChara(held);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(liveCharaCount(), 0u);
}

bool servicesTestQuitting() { return true; }

TEST_F(CharaServicesTest, DeferringOrQuittingSkipsTheFirstUpdateAndTheAttachments) {
    // Lends its address as a scene pointer that is not null and is suitably aligned. No CScene is
    // ever constructed there, so the cases have to keep the model id at -1.
    static std::max_align_t storage;
    // Without a model nothing reads the scene.
    auto* scene = reinterpret_cast<mgfx::CScene*>(&storage);
    struct Case {
        const char* name;
        bool defer;
        bool quitting;
        mgfx::CScene* scene;
        std::uint8_t attachments;
    };
    // The first row meets all the conditions for attachments; each of the others breaks exactly
    // one of them: no scene, deferred, or quitting.
    const Case cases[] = {{"plain", false, false, scene, 1},
                          {"no scene", false, false, nullptr, 0},
                          {"deferred", true, false, scene, 0},
                          {"quitting", false, true, scene, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quitting query is process-wide. It is set just around the creation and cleared
        // before the first ASSERT, so a failing case cannot leave it in place for other tests.
        vantor::setSceneQueries(c.quitting ? &servicesTestQuitting : nullptr, nullptr);
        Chara* chara = createChara(0, 8, -1, c.scene, 0, 2, c.defer);
        vantor::setSceneQueries(nullptr, nullptr);
        ASSERT_NE(chara, nullptr);
        EXPECT_EQ(chara->attachmentsReady, c.attachments);
        // The weapon number is set in all four cases, so neither deferring nor quitting skips it.
        EXPECT_EQ(chara->weaponHolder->weaponNo(), 2);
        EXPECT_FALSE(isCharaRegistered(8));
        releaseChara(chara);
    }
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST_F(CharaServicesTest, AnAcquiredCharaIsBuiltFromItsRows) {
    // The services are asked for id 12 alone, so finding model 40 on the Chara proves that the
    // model id was taken from the row.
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
    // A reference into the controller, so the checks below see its state after each call. The
    // values set here are the opposite of what a stop leaves behind, so none of the checks can
    // pass by chance.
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
    // The services pass the motion on for a Chara they did not give out themselves; unlike
    // releasing, playing does not depend on their holdings.
    services.playCharaMotionRaw(chara, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(play.motion, -1);
    services.playCharaMotionRaw(nullptr, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    releaseChara(chara);
}

TEST_F(CharaServicesTest, ModelNodesShowTheCharaOfTheirTag) {
    const std::int32_t id = vantor::charaTagToIndex("CHARA_PC01");
    ASSERT_GE(id, 0);
    fillCharaRows(id, 21, 0.5f, 12.0f);
    // Has to be in place before the nodes read their tag, since reading it acquires the Chara
    // through the installed services. The null set at the end of the test takes them out again.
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
        // Both nodes read the same element and so the same id. As that id is not registered, each
        // gets a Chara of its own, placed in its own scene manager.
        left->readXml(&db, doc.RootElement());
        right->readXml(&db, doc.RootElement());
        ASSERT_NE(left->getCharacter(), nullptr);
        ASSERT_NE(right->getCharacter(), nullptr);
        EXPECT_NE(right->getCharacter(), left->getCharacter());
        auto* chara = dynamic_cast<Chara*>(left->getCharacter());
        ASSERT_NE(chara, nullptr);
        expectBuiltFromRows(*chara, id, 21, 0.5f, 12.0f);
        EXPECT_TRUE(listedInScene(*left->getSceneManager(), chara));
        EXPECT_TRUE(listedInScene(*right->getSceneManager(), right->getCharacter()));
        // The cast holds because installEventCharaServices put an EventCharaServices there. Both
        // nodes share these services, hence two holders, and deleting a node gives back one.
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
    // The reverse of SetUp: Charas hold references to resource packages, so they are deleted
    // before the base fixture is torn down.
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
    // The node name is joined to the model's file head: "m30" and "_P_sword" give the part
    // "m30_P_sword". That is the second part of the package below, so the weapon record is
    // expected to hold part index 1.
    weapon.nodes[0] = "_P_sword";
    CharaDataTable::instance()->weapons[30] = {weapon};
    vantor::VNResourceHandle* model =
        standardPackage("chara/m30/m30_model.vantor.gz", 6, {"m30_P_face", "m30_P_sword"});
    ASSERT_NE(model, nullptr);
    // The neck package's file exists, the facial one's does not.
    CharaDataTable::instance()->baseRows[30].neck = "m30_neck";
    CharaDataTable::instance()->baseRows[30].facial = "m30_facial";
    // The file must exist on disk, or the neck package is not requested. Loading it under the same
    // name on the next line gives the test a reference of its own, so that the Chara's can be
    // counted.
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
    // The facial column is filled but its file was never written, so no request was made, not even
    // a failed one.
    EXPECT_EQ(vantor::findLoadedResource("chara/m30/m30/m30_facial.vantor.gz"), nullptr);
    releaseChara(chara);
    // Deleting the Chara gives back the motion controller's reference; the one left is the test's,
    // released just below.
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
    // Unlike the neck and facial packages, the model is requested without its file being there, so
    // a handle exists and the failure shows in its wait result.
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

// The observer is a plain function pointer and cannot capture anything, so it and the test share
// the log through this static.
std::vector<std::string>& requestLog() {
    static std::vector<std::string> log;
    return log;
}

void recordRequest(const char* name, std::uint32_t loadWord) {
    std::string entry = name;
    // A load word of 0 leaves the name alone; 0xFF01 appends " FF01". The buffer has room for the
    // widest word: a space, eight hex digits and the terminator make 10 of 16 characters.
    if (loadWord != 0) {
        char word[16];
        std::snprintf(word, sizeof word, " %04X", loadWord);
        entry += word;
    }
    requestLog().push_back(entry);
}

TEST_F(CharaServicesResourceTest, CreationRequestsFollowTheRowsInOrder) {
    struct Case {
        const char* name;
        std::int32_t charaId;
        std::int32_t modelId;
        bool texture;
        std::int32_t motionSet;
        bool neckFile;
        bool facialFile;
        std::vector<std::string> expected;
    };
    // Motion set n asks for column n + 1, so set 1 gives "_set2". Ids 1 and 677 get the word FF01
    // while 0 and 12 get 1234; since 12 lies between the party ids, a plain range check would not
    // do. Each case has its own model id, so files written for one are not found by another.
    const std::vector<Case> cases = {
        {"a party id, texture, set 1, neck only",
         1,
         40,
         true,
         1,
         true,
         false,
         {"chara/m40/m40_model.vantor.gz FF01", "chara/m40/m40_tex.v9t",
          "chara/m40/m40/m40_set2.vantor.gz", "chara/m40/m40/m40_neck.vantor.gz"}},
        {"id 0, no texture, no set, facial only",
         0,
         41,
         false,
         -1,
         false,
         true,
         {"chara/m41/m41_model.vantor.gz 1234", "chara/m41/m41/m41_facial.vantor.gz"}},
        {"set 2 without its column, both extras",
         12,
         42,
         false,
         2,
         true,
         true,
         {"chara/m42/m42_model.vantor.gz 1234", "chara/m42/m42/m42_neck.vantor.gz",
          "chara/m42/m42/m42_facial.vantor.gz"}},
        {"set 0, the last party id",
         677,
         43,
         false,
         0,
         false,
         false,
         {"chara/m43/m43_model.vantor.gz FF01", "chara/m43/m43/m43_set1.vantor.gz"}},
    };
    vantor::setResourceRequestObserver(&recordRequest);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillCharaRows(c.charaId, c.modelId, 1.0f, 0.0f);
        CharaDataTable* table = CharaDataTable::instance();
        CharaBaseRow& base = table->baseRows[c.modelId];
        const std::string head = "m" + std::to_string(c.modelId);
        // These columns are filled in for every case, so what decides is the motion set asked for
        // and whether the neck or facial file exists. The third motion column stays empty, which
        // is why set 2 requests nothing.
        base.motion2 = head + "_set2";
        base.neck = head + "_neck";
        base.facial = head + "_facial";
        if (c.texture) table->rows[c.charaId].loadTexture = head + "_tex";
        const std::string folder = "chara/" + head + "/" + head + "/";
        if (c.neckFile) writeResource(folder + head + "_neck.vantor.gz", "neck");
        if (c.facialFile) writeResource(folder + head + "_facial.vantor.gz", "facial");
        // Cleared right before the creation, so the log holds what createChara requested and
        // nothing from the set-up.
        requestLog().clear();
        Chara* chara = createChara(0, c.charaId, c.modelId, nullptr, c.motionSet, -1, true);
        ASSERT_NE(chara, nullptr);
        // Compares whole lists: a request that is extra, missing or out of order fails.
        EXPECT_EQ(requestLog(), c.expected);
        releaseChara(chara);
    }
    vantor::setResourceRequestObserver(nullptr);
    std::vector<std::string>().swap(requestLog());
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST_F(CharaServicesResourceTest, RefreshingTheRegistryPurgesReleasedMotions) {
    ASSERT_TRUE(createCharaRegistry());
    setCharaRegistrySources([] { return 2; }, nullptr);
    Chara* player = acquireChara(2, nullptr, -1, -1, true);
    ASSERT_NE(player, nullptr);
    vantor::VNResourceHandle* pack = package("chara/extra_pack.vantor.gz", {});
    ASSERT_NE(pack, nullptr);
    // This second reference is for the motion controller, which takes it over without adding one:
    // the count is still 2 after the pack is added, and the refresh gives back the controller's
    // share.
    pack->addRef();
    player->motionController.addMotionResource(pack, true);
    EXPECT_EQ(pack->references(), 2);
    refreshRegisteredCharaModels();
    EXPECT_EQ(pack->references(), 1);
    pack->release();
    // The player is registered, so this only resets it and one Chara stays alive until the
    // registry is destroyed.
    releaseChara(player);
    EXPECT_EQ(liveCharaCount(), 1u);
    destroyCharaRegistry();
    setCharaRegistrySources(nullptr, nullptr);
    EXPECT_EQ(liveCharaCount(), 0u);
}

}  // namespace chara_services_test
