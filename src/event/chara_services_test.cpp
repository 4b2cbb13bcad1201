// The least game characters: shared per number, placed into the asking scene, deleted at the
// last release; and model nodes reading a character tag through the installed services.
#include "event/chara_services.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>

#include "data/tables/tag_converters.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"
#include "ui/database/ui_database.h"
#include "ui/model/ui_model.h"

namespace vantor {
namespace {

// Checks sharing and holder counts on local services objects first, then through the installed one
// that model nodes reach by their tag. The helper searches render list 0, where an acquire is
// expected to place the character. The last test depends on its order: the services are installed,
// the nodes take and drop their character, and only then are the services taken out again.
bool charaSvcListed(const VNSceneManager& scene, const VNCharacterBase* character) {
    const auto& list = scene.renderLists[0];
    return std::find(list.begin(), list.end(), character) != list.end();
}

TEST(EventCharaServices, OneCharacterPerNumberUntilTheLastRelease) {
    EventCharaServices services;
    VNSceneManager first;
    VNSceneManager second;

    VNCharacterBase* a = services.acquireChara(5, &first);
    ASSERT_NE(a, nullptr);
    // Same number but another scene: the object must be shared and still be listed in the second
    // scene.
    VNCharacterBase* b = services.acquireChara(5, &second);
    VNCharacterBase* other = services.acquireChara(6, nullptr);
    EXPECT_EQ(b, a);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    EXPECT_EQ(services.holders(5), 2);
    EXPECT_EQ(services.characterCount(), 2u);
    EXPECT_TRUE(charaSvcListed(first, a));
    EXPECT_TRUE(charaSvcListed(second, a));
    EXPECT_TRUE(second.renderLists[1].empty());
    // A negative number is refused before an entry is made or the scene is used.
    EXPECT_EQ(services.acquireChara(-1, &first), nullptr);

    services.releaseChara(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(services.holders(5), 1);
    services.releaseChara(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(services.holders(5), 0);
    // Number 6 still has its holder, so one of the two entries remains.
    EXPECT_EQ(services.characterCount(), 1u);

    // A handle it never gave out, and a null one, are only cleared.
    VNCharacterBase stranger;
    // The object is on the stack and has no entry, so the release must not try to delete it.
    VNCharacterBase* foreign = &stranger;
    services.releaseChara(foreign);
    EXPECT_EQ(foreign, nullptr);
    // The handle is null by now, so this second call takes the null path.
    services.releaseChara(foreign);
    EXPECT_EQ(services.characterCount(), 1u);
    first.removeObject(other);  // the scene does not own it; the services delete it at the end
}

TEST(EventCharaServices, MotionRequestsReachTheMotionController) {
    EventCharaServices services;
    VNCharacterBase* character = services.acquireChara(1, nullptr);
    ASSERT_NE(character, nullptr);
    MotionPlayState& play = character->motionController.current();
    // The state is set to the opposite of what is expected below, so the checks fail if the
    // request never reaches the controller.
    play.motion = 3;
    play.loop = true;
    play.finished = false;
    // The character has no motions: the controller stops.
    services.playCharaMotionRaw(character, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(play.motion, -1);
    EXPECT_FALSE(play.loop);
    EXPECT_TRUE(play.finished);
    // A null handle must be ignored rather than dereferenced.
    services.playCharaMotionRaw(nullptr, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    services.releaseChara(character);
}

TEST(EventCharaServices, ModelNodesShareTheCharacterOfTheirTag) {
    installEventCharaServices();
    {
        UIDataBase db;
        db.clear(true);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse("<model chara_tag=\"CHARA_PC01\"/>"), tinyxml2::XML_SUCCESS);
        UIModel* left = UIModel::create(&db);
        UIModel* right = UIModel::create(&db);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        left->attachTo(db.getRoot(), true);
        right->attachTo(db.getRoot(), true);
        left->readXml(&db, doc.RootElement());
        right->readXml(&db, doc.RootElement());
        ASSERT_NE(left->getCharacter(), nullptr);
        // Both nodes read the same tag, so they get one character, listed in each node's own scene
        // manager.
        EXPECT_EQ(right->getCharacter(), left->getCharacter());
        EXPECT_TRUE(charaSvcListed(*left->getSceneManager(), left->getCharacter()));
        EXPECT_TRUE(charaSvcListed(*right->getSceneManager(), left->getCharacter()));
        // The cast holds because installEventCharaServices() put an object of this type there.
        auto& services = static_cast<EventCharaServices&>(uiCharaServices());
        EXPECT_EQ(services.holders(charaTagToIndex("CHARA_PC01")), 2);
        // Deleting a node gives up its holder: the count goes from 2 to 1 here, and the second
        // delete removes the entry.
        db.deleteNode(left);
        EXPECT_EQ(services.holders(charaTagToIndex("CHARA_PC01")), 1);
        db.deleteNode(right);
        EXPECT_EQ(services.characterCount(), 0u);
    }
    // Placed after the block so that the database is destroyed while the services are still
    // installed.
    setUICharaServices(nullptr);
}

}  // namespace
}  // namespace vantor
