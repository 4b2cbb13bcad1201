/*
 * Checks how VNModelLayerSet turns up to four named packages into background characters, and that
 * it gives back what it took. The layerPackage helper builds a package of model and texture-set
 * items, load makes characters from it and registers them in render list 0 of the fixture's
 * manager, and the tests read the results from the set's per-layer arrays. Colour, alpha, scale
 * and position changes go through the set and are read back from the characters. The manager runs
 * without setup, since its render lists and camera pointer are enough here.
 */
#include "scene/manager/model_layer_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/model/camera.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/chara_test_support.h"
#include "scene/manager/scene_manager.h"

namespace vantor {
namespace {

using chara_test::CharaResourceTest;

// Each test keeps its layer set as a local, so the set's destructor runs when the test body ends.
// At that point the fixture's manager and the held package references still exist, which the set
// needs in order to unregister its characters.
class ModelLayerSetTest : public CharaResourceTest {
protected:
    void TearDown() override {
        // The fixture's own references go back before the base teardown runs. The list holds no
        // null, because layerPackage and the failed-package test check a handle before adding it.
        for (VNResourceHandle* handle : m_held) handle->release();
        m_held.clear();
        CharaResourceTest::TearDown();
    }

    // A package "layers/<name>" whose items alternate model (named by models) and texture set;
    // withTextures false leaves the last model without its texture set. The fixture keeps one
    // reference until the end of the test.
    VNResourceHandle* layerPackage(const std::string& name, const std::vector<std::string>& models,
                                   bool withTextures = true) {
        std::vector<VNResourceHandle*> items;
        for (std::size_t i = 0; i < models.size(); ++i) {
            items.push_back(modelHandle("layers/" + name + "/" + models[i]));
            // Leaving out the last texture set gives an odd item count: {"dome", "stars"} becomes
            // dome, tex0, stars. That is how a test gets a final model with no partner.
            if (withTextures || i + 1 < models.size()) {
                items.push_back(textureSetHandle("layers/" + name + "/tex" + std::to_string(i)));
            }
        }
        VNResourceHandle* handle = package("layers/" + name, items);
        if (handle != nullptr) m_held.push_back(handle);
        return handle;
    }

    // Flattens the layers in index order, layer 0 first. The load test compares this with render
    // list 0 element by element, so the order matters as well as the content.
    static std::vector<VNCharacterBase*> allCharacters(const VNModelLayerSet& set) {
        std::vector<VNCharacterBase*> out;
        for (const std::vector<VNCharacterBase*>& layer : set.layerCharacters) {
            out.insert(out.end(), layer.begin(), layer.end());
        }
        return out;
    }

    // Compares any four-part vector, so the placement test uses it for translations too. The
    // checks are not fatal, so all four parts are reported when several differ.
    static void expectColor(const Vector4& c, float x, float y, float z, float w) {
        EXPECT_FLOAT_EQ(c.x, x);
        EXPECT_FLOAT_EQ(c.y, y);
        EXPECT_FLOAT_EQ(c.z, z);
        EXPECT_FLOAT_EQ(c.w, w);
    }

    // The exact number of bytes in use, so even a small leak shows up as a difference between two
    // readings.
    std::size_t defaultHeapBytes() { return heaps->defaultHeap().getExactUsedSize(); }

    VNSceneManager manager;
    std::vector<VNResourceHandle*> m_held;
};

TEST_F(ModelLayerSetTest, LoadMakesOneCharacterPerPairAndLeavesNullNamesEmpty) {
    VNResourceHandle* sky = layerPackage("sky", {"dome", "stars"}, false);  // three items
    VNResourceHandle* far = layerPackage("far", {"hills"});
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(far, nullptr);
    // Three items, dome, tex0 and stars, have to become two characters; the checks on sky's item 2
    // below rely on this count.
    ASSERT_EQ(sky->subHandles().size(), 3u);

    VNModelLayerSet set;
    // Before any load the layer has no characters, and its alpha reads as 0.
    EXPECT_EQ(set.getLayerAlpha(0), 0.0f);
    set.load("layers/", "sky", nullptr, nullptr, "far", &manager);
    EXPECT_EQ(set.sceneManager, &manager);

    ASSERT_EQ(set.layerCharacters[0].size(), 2u);
    EXPECT_TRUE(set.layerCharacters[1].empty());
    EXPECT_TRUE(set.layerCharacters[2].empty());
    ASSERT_EQ(set.layerCharacters[3].size(), 1u);
    EXPECT_EQ(set.layerPackages[0], sky);
    EXPECT_EQ(set.layerPackages[1], nullptr);
    EXPECT_EQ(set.layerPackages[3], far);
    // Colours are kept one per character, so this size has to match the two characters of layer 0.
    EXPECT_EQ(set.layerColors[0].size(), 2u);

    // (item 0, item 1) and (item 2, no texture set).
    const VNCharacterBase* first = set.layerCharacters[0][0];
    const VNCharacterBase* second = set.layerCharacters[0][1];
    // The character holds no package itself. The set keeps the package in layerPackages, and the
    // character just points at the package's items.
    EXPECT_EQ(first->resources.package, nullptr);
    EXPECT_EQ(first->resources.models[0], sky->subHandles()[0]);
    EXPECT_EQ(first->resources.textureSet, sky->subHandles()[1]);
    EXPECT_EQ(second->resources.models[0], sky->subHandles()[2]);
    EXPECT_EQ(second->resources.textureSet, nullptr);

    for (VNCharacterBase* character : allCharacters(set)) {
        EXPECT_TRUE(character->active);
        EXPECT_FALSE(character->castsShadow);
    }
    // Characters are registered in layer order and then in item order, all in list 0; list 1 stays
    // empty.
    EXPECT_EQ(manager.renderLists[0], allCharacters(set));
    EXPECT_TRUE(manager.renderLists[1].empty());

    EXPECT_FLOAT_EQ(set.getLayerAlpha(0), 1.0f);
    // An empty layer reads as alpha 0, and so do the indices just outside 0..3 below, without
    // touching the arrays.
    EXPECT_FLOAT_EQ(set.getLayerAlpha(1), 0.0f);
    EXPECT_FLOAT_EQ(set.getLayerAlpha(3), 1.0f);
    EXPECT_EQ(set.getLayerAlpha(-1), 0.0f);
    EXPECT_EQ(set.getLayerAlpha(4), 0.0f);
}

TEST_F(ModelLayerSetTest, LayersOneAndTwoStartTransparent) {
    layerPackage("l0", {"a"});
    layerPackage("l1", {"b", "c"});
    layerPackage("l2", {"d"});
    layerPackage("l3", {"e"});
    VNModelLayerSet set;
    set.load("layers/", "l0", "l1", "l2", "l3", &manager);
    // Layers 0 and 3 start opaque and layers 1 and 2 invisible. The colour itself starts white in
    // all four, so raising the alpha is enough to show a layer.
    const float expected[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (int layer = 0; layer < 4; ++layer) {
        ASSERT_FALSE(set.layerCharacters[layer].empty()) << layer;
        EXPECT_FLOAT_EQ(set.getLayerAlpha(layer), expected[layer]) << layer;
        for (VNCharacterBase* character : set.layerCharacters[layer]) {
            expectColor(character->color, 1, 1, 1, expected[layer]);
        }
    }
}

TEST_F(ModelLayerSetTest, CoordinatorKindsAreTheBackgroundKinds) {
    layerPackage("kinds",
                 {"plain", "cut_xScAlphaTest", "glow_xScAdd", "blend_xScAB", "sub_xScSub"});
    layerPackage("kinds3", {"far_xScAlphaTest", "far_plain"});
    VNModelLayerSet set;
    set.load("layers/", "kinds", nullptr, nullptr, "kinds3", &manager);
    ASSERT_EQ(set.layerCharacters[0].size(), 5u);
    ASSERT_EQ(set.layerCharacters[3].size(), 2u);
    // In layer 0 the name picks the kind: xScAlphaTest gives 11, xScAdd gives 12, and a plain
    // name, xScAB or xScSub gives 10. These match the slots VNSceneManager::setup fills with
    // Normal (10), AlphaTest (11) and AlphaAdd (12) coordinators.
    const std::int32_t layer0[5] = {10, 11, 12, 10, 10};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(set.layerCharacters[0][i]->coordinatorKind, layer0[i]) << i;
    }
    for (VNCharacterBase* character : set.layerCharacters[3]) {
        // Layer 3 ignores the name: far_xScAlphaTest gets 13 just like far_plain.
        EXPECT_EQ(character->coordinatorKind, 13);
    }
}

TEST_F(ModelLayerSetTest, UpdatePlacesEveryCharacterAtTheReferenceOrCameraTarget) {
    layerPackage("place0", {"a", "b"});
    layerPackage("place3", {"c"});
    mgfx::CCamera camera;
    // The target's height of 5 differs from the reference height of 30 set below, so the expected
    // position shows which source each axis came from.
    const float target[4] = {100.0f, 5.0f, -40.0f, 1.0f};
    camera.setTarget(target);
    manager.camera = &camera;

    VNModelLayerSet set;
    set.load("layers/", "place0", nullptr, nullptr, "place3", &manager);
    ASSERT_EQ(allCharacters(set).size(), 3u);
    set.referencePosition = {0.0f, 30.0f, 0.0f, 0.0f};

    // While following the camera, x and z come from the camera target and y from the reference
    // position: (100, 30, -40). The fourth value is 0, not the target's 1.
    set.followCamera = true;
    set.update(0.0f);
    for (VNCharacterBase* character : allCharacters(set)) {
        expectColor(character->transforms[0].translation, 100.0f, 30.0f, -40.0f, 0.0f);
        EXPECT_TRUE(character->moved);
        EXPECT_TRUE(character->worldDirty);
        // The bounds move with the character (the test models are centred on the origin).
        EXPECT_FLOAT_EQ(character->bounds.centre.x, 100.0f);
        EXPECT_FLOAT_EQ(character->bounds.centre.y, 30.0f);
        EXPECT_FLOAT_EQ(character->bounds.centre.z, -40.0f);
    }

    // Without following, the whole reference position is used and the camera is ignored.
    set.followCamera = false;
    set.referencePosition = {1.0f, 2.0f, 3.0f, 0.0f};
    // Clears the flag left by the first update, so the check below proves that the second update
    // sets it again.
    for (VNCharacterBase* character : allCharacters(set)) character->moved = false;
    set.update(0.0f);
    for (VNCharacterBase* character : allCharacters(set)) {
        expectColor(character->transforms[0].translation, 1.0f, 2.0f, 3.0f, 0.0f);
        EXPECT_TRUE(character->moved);
    }

    // The scale reaches the characters at once, with no update in between, and all four values are
    // copied.
    set.setScale({2.0f, 3.0f, 4.0f, 5.0f});
    for (VNCharacterBase* character : allCharacters(set)) {
        const float* scale = character->transforms[0].scale;
        EXPECT_EQ(scale[0], 2.0f);
        EXPECT_EQ(scale[1], 3.0f);
        EXPECT_EQ(scale[2], 4.0f);
        EXPECT_EQ(scale[3], 5.0f);
    }
}

TEST_F(ModelLayerSetTest, ColourScaleAppliesToTheLayerColours) {
    layerPackage("col0", {"a", "b"});
    layerPackage("col3", {"c"});
    VNModelLayerSet set;
    set.load("layers/", "col0", nullptr, nullptr, "col3", &manager);
    ASSERT_EQ(set.layerCharacters[0].size(), 2u);

    set.setLayerColor(0, 1.0f, 0.0f, 0.0f, 0.7f);  // the fourth value is not used
    for (VNCharacterBase* character : set.layerCharacters[0]) {
        expectColor(character->color, 1, 0, 0, 1);
    }
    // The scale multiplies the stored layer colour: red 1 becomes 0.5 in layer 0, and white
    // becomes 0.5 grey in layer 3.
    set.setColorScale({0.5f, 0.5f, 0.5f, 1.0f});
    for (VNCharacterBase* character : set.layerCharacters[0]) {
        expectColor(character->color, 0.5f, 0, 0, 1);
    }
    expectColor(set.layerCharacters[3][0]->color, 0.5f, 0.5f, 0.5f, 1);

    // Repeated changes under a colour scale do not compound it.
    for (int i = 0; i < 3; ++i) set.setLayerAlpha(0, 0.25f);
    for (VNCharacterBase* character : set.layerCharacters[0]) {
        expectColor(character->color, 0.5f, 0, 0, 0.25f);
    }
    EXPECT_FLOAT_EQ(set.getLayerAlpha(0), 0.25f);
    // The fourth argument is 0 here, yet the alpha stays at the 0.25 set before. Green 1 times the
    // scale of 0.5 gives 0.5.
    for (int i = 0; i < 3; ++i) set.setLayerColor(0, 0.0f, 1.0f, 0.0f, 0.0f);
    for (VNCharacterBase* character : set.layerCharacters[0]) {
        expectColor(character->color, 0, 0.5f, 0, 0.25f);
    }
    // Going back to a white scale restores full green, which works because the layer colour is
    // stored unscaled. The scale's alpha does count: 0.25 * 0.5 = 0.125 in layer 0 and 1 * 0.5 in
    // layer 3.
    set.setColorScale({1.0f, 1.0f, 1.0f, 0.5f});
    expectColor(set.layerCharacters[0][1]->color, 0, 1, 0, 0.125f);
    expectColor(set.layerCharacters[3][0]->color, 1, 1, 1, 0.5f);
}

TEST_F(ModelLayerSetTest, CollectByPatternSelectsByTheFirstPatternFound) {
    // The moon model carries both patterns, so it is expected in the xV4_ case and in the xN1_
    // case.
    layerPackage("pat0", {"cloud_xV4_", "sun_xN1_", "plain", "moon_xV4_xN1_"});
    layerPackage("pat3", {"far_xV4_"});
    VNModelLayerSet set;
    set.load("layers/", "pat0", nullptr, nullptr, "pat3", &manager);
    ASSERT_EQ(set.layerCharacters[0].size(), 4u);
    VNCharacterBase* cloud = set.layerCharacters[0][0];
    VNCharacterBase* sun = set.layerCharacters[0][1];
    VNCharacterBase* moon = set.layerCharacters[0][3];
    VNCharacterBase* far = set.layerCharacters[3][0];

    struct Case {
        const char* text;
        std::vector<VNCharacterBase*> expected;
    };
    // The text is searched for a pattern, and then characters whose model name contains that
    // pattern are collected from all layers. The last two cases match no model and must add
    // nothing.
    const Case cases[] = {
        {"layer_xV4_", {cloud, moon, far}},
        {"xV4_xN1_", {sun, moon}},  // "xN1_" is tested first
        {"xV5_", {}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<VNCharacterBase*> out = {nullptr};
        set.collectByPattern(c.text, out);
        // Fatal on purpose, because the loop below indexes out by the expected size.
        ASSERT_EQ(out.size(), c.expected.size() + 1);
        EXPECT_EQ(out[0], nullptr);  // appended after what was there
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out[i + 1], c.expected[i]);
    }
    std::vector<VNCharacterBase*> out;
    // A null text is accepted and selects nothing.
    set.collectByPattern(nullptr, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(ModelLayerSetTest, SecondLoadFillsOnlyEmptyLayersAndResetsAlphas) {
    layerPackage("first0", {"a"});
    layerPackage("first3", {"b"});
    // Two models here against one in first0: if the second load replaced or extended layer 0, its
    // size would change.
    layerPackage("second0", {"c", "d"});
    layerPackage("second1", {"e"});
    layerPackage("second3", {"f"});
    VNModelLayerSet set;
    set.load("layers/", "first0", nullptr, nullptr, "first3", &manager);
    ASSERT_EQ(set.layerCharacters[0].size(), 1u);
    VNCharacterBase* kept0 = set.layerCharacters[0][0];
    VNCharacterBase* kept3 = set.layerCharacters[3][0];
    VNResourceHandle* package0 = set.layerPackages[0];
    // Values away from the defaults, so that the reset to 1 by the second load can be seen even on
    // layers whose characters are kept.
    set.setLayerAlpha(0, 0.3f);
    set.setLayerAlpha(3, 0.6f);

    set.load("layers/", "second0", "second1", nullptr, "second3", &manager);
    ASSERT_EQ(set.layerCharacters[0].size(), 1u);
    EXPECT_EQ(set.layerCharacters[0][0], kept0);
    EXPECT_EQ(set.layerPackages[0], package0);
    ASSERT_EQ(set.layerCharacters[3].size(), 1u);
    EXPECT_EQ(set.layerCharacters[3][0], kept3);
    EXPECT_EQ(set.layerCharacters[1].size(), 1u);
    EXPECT_TRUE(set.layerCharacters[2].empty());
    EXPECT_FLOAT_EQ(set.getLayerAlpha(0), 1.0f);
    EXPECT_FLOAT_EQ(set.getLayerAlpha(1), 0.0f);
    EXPECT_FLOAT_EQ(set.getLayerAlpha(3), 1.0f);
    // The two kept characters a and b plus the new e; kept ones are not registered a second time.
    EXPECT_EQ(manager.renderLists[0].size(), 3u);
}

TEST_F(ModelLayerSetTest, AnimatedNamesStartMotionZero) {
    // The xAM_ in the first name is what asks for motion 0; the second model is the control.
    layerPackage("anim", {"wheel_xAM_", "still"});
    VNModelLayerSet set;
    set.load("layers/", "anim", nullptr, nullptr, nullptr, &manager);
    ASSERT_EQ(set.layerCharacters[0].size(), 2u);
    // The test models carry no motions, so the play request ends as a stopped play of speed 1
    // from the motion's start; a character that was never asked keeps the untouched state.
    const MotionPlayState& played = set.layerCharacters[0][0]->motionController.current();
    EXPECT_TRUE(played.finished);
    EXPECT_FLOAT_EQ(played.speed, 1.0f);
    EXPECT_FLOAT_EQ(played.start, -1.0f);
    const MotionPlayState& untouched = set.layerCharacters[0][1]->motionController.current();
    EXPECT_FALSE(untouched.finished);
    EXPECT_FLOAT_EQ(untouched.speed, 0.0f);
}

TEST_F(ModelLayerSetTest, ReleaseUnregistersAndFreesEverything) {
    VNResourceHandle* sky = layerPackage("rel0", {"a", "b"});
    VNResourceHandle* far = layerPackage("rel3", {"c"});
    VNCharacterBase other;
    // A drawable that does not belong to the set. It has to survive the releases below, which
    // shows that the set removes just its own characters.
    manager.addObject(&other, 0);
    const std::size_t before = defaultHeapBytes();
    // Counts are taken after the packages exist and before the set loads, so later differences
    // come from the set alone.
    const int skyRefs = sky->references();
    const int farRefs = far->references();
    std::vector<VNResourceHandle*> items = sky->subHandles();
    std::vector<int> itemRefs;
    for (VNResourceHandle* item : items) itemRefs.push_back(item->references());
    {
        VNModelLayerSet set;
        set.load("layers/", "rel0", nullptr, nullptr, "rel3", &manager);
        // The foreign drawable, two characters from rel0 and one from rel3.
        ASSERT_EQ(manager.renderLists[0].size(), 4u);
        EXPECT_GT(defaultHeapBytes(), before);
        EXPECT_EQ(sky->references(), skyRefs + 1);
        EXPECT_EQ(items[0]->references(), itemRefs[0] + 1);

        // Releasing one layer gives back its package reference and its one list entry, while layer
        // 0 stays loaded.
        set.releaseLayer(3);
        EXPECT_TRUE(set.layerCharacters[3].empty());
        EXPECT_TRUE(set.layerColors[3].empty());
        EXPECT_EQ(set.layerPackages[3], nullptr);
        EXPECT_EQ(far->references(), farRefs);
        EXPECT_EQ(manager.renderLists[0].size(), 3u);

        set.release();
        EXPECT_EQ(set.layerPackages[0], nullptr);
        ASSERT_EQ(manager.renderLists[0].size(), 1u);
        EXPECT_EQ(manager.renderLists[0][0], &other);
        EXPECT_EQ(defaultHeapBytes(), before);
        EXPECT_EQ(sky->references(), skyRefs);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->references(), itemRefs[i]) << i;
        }
        // A released set can be loaded again.
        set.load("layers/", "rel0", nullptr, nullptr, nullptr, &manager);
        EXPECT_EQ(set.layerCharacters[0].size(), 2u);
        // The destructor releases what the second load took.
    }
    // Checked after the set's scope has closed, so this covers the destructor without an explicit
    // release.
    ASSERT_EQ(manager.renderLists[0].size(), 1u);
    EXPECT_EQ(defaultHeapBytes(), before);
    EXPECT_EQ(sky->references(), skyRefs);
}

TEST_F(ModelLayerSetTest, QuitOrFailedPackageLeavesLayersEmpty) {
    layerPackage("quit0", {"a"});
    const std::size_t before = defaultHeapBytes();
    {
        VNModelLayerSet set;
        // The package itself is good, so the empty result comes from the quit flag alone. The flag
        // is global and is cleared right after the load, or it would carry over into later loads.
        chara_test::gCharaQuit = true;
        set.load("layers/", "quit0", nullptr, nullptr, nullptr, &manager);
        chara_test::gCharaQuit = false;
        EXPECT_TRUE(set.layerCharacters[0].empty());
        EXPECT_TRUE(manager.renderLists[0].empty());
        EXPECT_EQ(set.getLayerAlpha(0), 0.0f);
    }
    EXPECT_EQ(defaultHeapBytes(), before);

    VNResourceHandle* broken = failedHandle("layers/broken");
    ASSERT_NE(broken, nullptr);
    // This handle did not come from layerPackage, so it is added by hand for TearDown to release.
    m_held.push_back(broken);
    VNModelLayerSet set;
    set.load("layers/", "broken", nullptr, nullptr, nullptr, &manager);
    EXPECT_TRUE(set.layerCharacters[0].empty());
    EXPECT_EQ(set.getLayerAlpha(0), 0.0f);
    EXPECT_TRUE(manager.renderLists[0].empty());
}

}  // namespace
}  // namespace vantor
