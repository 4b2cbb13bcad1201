// Bone offsets and their curves on a character's world bone matrices, the bone-chain set and
// its settings store, and the motion segment table.
#include "event/chara/chara_bones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gfx/cloth/chain/skin_string_xml.h"
#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/chara_test_support.h"
#include "scene/curve/curve_file.h"

namespace chara_bones_test {

using vantor::CharacterResourceSet;
using vantor::VNCharacterBase;

void expectVector(const Vector4& got, const Vector4& want, float tolerance = 0.0f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
    EXPECT_NEAR(got.w, want.w, tolerance);
}

TEST(CharaBoneOffsets, NewAndExistingOffsetsTakeTheirValues) {
    CharaBoneOffsets offsets;
    expectVector(offsets.getScale(5), {1, 1, 1, 0});
    expectVector(offsets.getRotation(5), {0, 0, 0, 0});
    expectVector(offsets.getTranslation(5), {0, 0, 0, 0});
    EXPECT_EQ(offsets.find(5), nullptr);

    offsets.setRotation(5, {0, 90, 0, 7});
    ASSERT_NE(offsets.find(5), nullptr);
    expectVector(offsets.getRotation(5), {0, 90, 0, 0});
    expectVector(offsets.getTranslation(5), {0, 0, 0, 0});
    expectVector(offsets.getScale(5), {1, 1, 1, 0});
    // An existing offset takes all four components.
    offsets.setScale(5, {2, 3, 4, 5});
    offsets.setRotation(5, {1, 2, 3, 7});
    expectVector(offsets.getScale(5), {2, 3, 4, 5});
    expectVector(offsets.getRotation(5), {1, 2, 3, 7});
    offsets.setTranslation(9, {1, 2, 3, 4});
    expectVector(offsets.getTranslation(9), {1, 2, 3, 0});
    EXPECT_EQ(offsets.offsetCount(), 2u);

    offsets.remove(5);
    EXPECT_EQ(offsets.find(5), nullptr);
    expectVector(offsets.getScale(5), {1, 1, 1, 0});
    offsets.clear();
    EXPECT_EQ(offsets.offsetCount(), 0u);
}

// Curves with the curve table's easing base 72 (a table written for the test).
class CharaBoneCurveTest : public vantor::chara_test::CharaResourceTest {
protected:
    void SetUp() override {
        CharaResourceTest::SetUp();
        if (HasFatalFailure()) return;
        // An empty table: every number from 72 on names an easing.
        ASSERT_FALSE(vantor::loadCurveDocument(nullptr, 72));
        ASSERT_EQ(vantor::getCurveEasingBase(), 72);
    }
    void TearDown() override {
        vantor::releaseCurveFile();
        CharaResourceTest::TearDown();
    }
};

// A translation curve sets the offset every update; removed, the offset comes back at the next
// update with the curve's value (a new offset: w 0). Finished curves go; the offset stays.
TEST_F(CharaBoneCurveTest, CurvesSetTheOffsetAgainAfterARemove) {
    CharaBoneOffsets offsets;
    offsets.startCurve(2, 3, {0, 0, 0, 0}, {10, 20, 30, 40}, 1.0f, 72);  // linear over 1 s
    EXPECT_EQ(offsets.curveBoneCount(), 1u);
    offsets.update(0.25f);
    expectVector(offsets.getTranslation(3), {2.5f, 5, 7.5f, 0}, 1e-5f);
    offsets.update(0.25f);
    expectVector(offsets.getTranslation(3), {5, 10, 15, 20}, 1e-5f);  // existing: all four
    offsets.remove(3);
    EXPECT_EQ(offsets.find(3), nullptr);
    offsets.update(0.25f);
    ASSERT_NE(offsets.find(3), nullptr);
    expectVector(offsets.getTranslation(3), {7.5f, 15, 22.5f, 0}, 1e-5f);
    expectVector(offsets.getScale(3), {1, 1, 1, 0});
    offsets.update(0.25f);  // reaches the end: still applied
    offsets.update(0.25f);  // stopped: the curves go, the offset stays
    EXPECT_EQ(offsets.curveBoneCount(), 0u);
    expectVector(offsets.getTranslation(3), {10, 20, 30, 40}, 1e-5f);

    // A number that names no curve and no easing never runs; a kind past 2 does nothing.
    offsets.startCurve(0, 4, {0, 0, 0, 0}, {2, 2, 2, 0}, 1.0f, 500);
    offsets.startCurve(3, 6, {0, 0, 0, 0}, {2, 2, 2, 0}, 1.0f, 72);
    EXPECT_EQ(offsets.curveBoneCount(), 1u);
    offsets.update(0.1f);
    EXPECT_EQ(offsets.curveBoneCount(), 0u);
    EXPECT_EQ(offsets.find(4), nullptr);
    EXPECT_EQ(offsets.find(6), nullptr);
}

// A loaded character with a chain of three bones, each one unit above its parent.
class CharaBoneCharacterTest : public vantor::chara_test::CharaResourceTest {
protected:
    void SetUp() override {
        CharaResourceTest::SetUp();
        if (HasFatalFailure()) return;
        CharacterResourceSet set;
        set.models[0] = modelHandle("bones");
        ASSERT_NE(set.models[0], nullptr);
        character = std::make_unique<VNCharacterBase>();
        character->createModelObject(set);
        character->update(nullptr);
        ASSERT_TRUE(character->active);
        pose();
    }
    void TearDown() override {
        character.reset();
        SkinStringXml::release();
        CharaResourceTest::TearDown();
    }
    // The rest pose in world space under the identity.
    void pose() {
        character->model->updateBoneMatrices();
        character->model->updateWorldMatrices(nullptr);
    }
    Matrix4 bone(std::int32_t index) const { return *character->getBoneMatrix(index); }

    std::unique_ptr<VNCharacterBase> character;
};

TEST_F(CharaBoneCharacterTest, ScaleRotationTranslationInThatOrder) {
    const Matrix4 before = bone(2);
    const float rest[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};
    for (int i = 0; i < 16; ++i) ASSERT_EQ(before.m[i], rest[i]) << i;
    const Matrix4 other = bone(1);

    CharaBoneOffsets offsets(character.get());
    offsets.setScale(2, {2, 3, 4, 0});
    offsets.setRotation(2, {0, 0, 90, 0});
    offsets.setTranslation(2, {1, 2, 3, 0});
    offsets.setTranslation(7, {5, 5, 5, 0});  // no such bone
    offsets.update(0.0f);
    // Columns scaled: rows (2,0,0,0) (0,3,0,0) (0,0,4,0) (0,9,0,1); turned 90 degrees about z
    // (a row (a, b, c) becomes (-b, a, c)); the translation added to the row whose w is 1.
    const float want[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, -8, 2, 3, 1};
    const Matrix4 after = bone(2);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(after.m[i], want[i], 1e-4f) << i;
    const Matrix4 unchanged = bone(1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(unchanged.m[i], other.m[i]) << i;

    // Without an owner nothing is written.
    pose();
    CharaBoneOffsets ownerless;
    ownerless.setScale(2, {2, 2, 2, 0});
    ownerless.update(0.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bone(2).m[i], rest[i]) << i;
}

// Rebuilds from the store's settings of the model id, skipped disabled chains, unregistering.
TEST_F(CharaBoneCharacterTest, ChainsFollowTheSettingsOfTheModel) {
    SkinStringXml* store = SkinStringXml::getOrCreate();
    ASSERT_NE(store, nullptr);
    const std::size_t holders = store->holderCount();
    auto chains = std::make_unique<CharaBoneChains>(character.get());
    EXPECT_EQ(SkinStringXml::instance(), store);
    EXPECT_EQ(store->holderCount(), holders + 1);
    chains->setModelId(12);
    EXPECT_EQ(chains->rebuild(), 0);
    EXPECT_EQ(chains->size(), 0u);

    store->setCharacter(12, {{0, 1}, {1, 2}, {2, 2}});
    // Garbage in a bone: the rebuild poses the model again under the identity.
    (*character->getWritableBoneMatrix(2))(3, 1) = 77.0f;
    store->rebuildHolders();
    ASSERT_EQ(chains->size(), 3u);
    EXPECT_EQ(bone(2)(3, 1), 3.0f);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(chains->chain(i)->isInitialised());
        EXPECT_EQ(chains->chain(i)->holder(), chains.get());
    }
    EXPECT_EQ(chains->chain(1)->param().headBone, 1);
    EXPECT_EQ(chains->chain(2)->param().tailBone, 2);
    EXPECT_EQ(chains->chain(3), nullptr);

    chains->chain(1)->setDisabled(true);
    chains->update(1.0f / 60);
    chains->update(1.0f / 60);
    EXPECT_EQ(chains->chain(0)->updateCount(), 2u);
    EXPECT_EQ(chains->chain(1)->updateCount(), 0u);
    EXPECT_EQ(chains->chain(2)->updateCount(), 2u);

    // Another model id, or no model object: no chains.
    chains->setModelId(13);
    EXPECT_EQ(chains->rebuild(), 0);
    CharaBoneChains modelless(nullptr);
    modelless.setModelId(12);
    EXPECT_EQ(modelless.rebuild(), 0);
    EXPECT_EQ(store->holderCount(), holders + 2);

    chains->setModelId(12);
    EXPECT_EQ(chains->rebuild(), 3);
    chains.reset();  // unregisters: a later rebuild of the holders reaches only the live one
    EXPECT_EQ(store->holderCount(), holders + 1);
    store->rebuildHolders();
    EXPECT_EQ(modelless.size(), 0u);
}

TEST(CharaMotionSegment, TheEightSegmentsInSeconds) {
    const float frames[8][2] = {{0, 39},    {54, 88},   {103, 137}, {147, 181},
                                {192, 223}, {237, 267}, {282, 312}, {327, 360}};
    for (std::int32_t k = 0; k < 8; ++k) {
        float start = -1;
        float end = -1;
        EXPECT_TRUE(getMotionSegment(k, &start, &end));
        EXPECT_FLOAT_EQ(start, frames[k][0] / 30.0f) << k;
        EXPECT_FLOAT_EQ(end, frames[k][1] / 30.0f) << k;
    }
    for (std::int32_t k : {8, -1}) {
        float start = -1;
        float end = -1;
        EXPECT_FALSE(getMotionSegment(k, &start, &end));
        EXPECT_EQ(start, 0.0f);
        EXPECT_EQ(end, 0.0f);
    }
}

}  // namespace chara_bones_test
