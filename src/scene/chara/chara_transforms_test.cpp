// Character transforms through parent chains: reset, world positions and chain matrices.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"

namespace {

// Builds small parent chains on the stack and checks the reset, the two ways of finding a world
// position and the chain matrices. A probe character replaces the update methods with logging, so
// the order of updates can be compared as a list of addresses. Links to shorter-lived locals are
// cleared before a test ends.
constexpr float kCharaTransformsPi = 3.14159265f;

// Records which characters were asked to update, in order.
class TransformsProbeCharacter : public vantor::VNCharacterBase {
public:
    // The log belongs to the test and must outlive the probe. Several probes share one log, which
    // is what makes their relative order visible.
    explicit TransformsProbeCharacter(std::vector<const void*>* log) : log_(log) {}
    void updateBones(float frame) override {
        EXPECT_EQ(frame, 0.0f);
        log_->push_back(this);
    }
    // Both overrides log the same address, so the list shows whose turn it was but not which of
    // the two methods ran.
    void updateWorldMatrix() override { log_->push_back(this); }

private:
    std::vector<const void*>* log_;
};

void charaTransformsExpectNear(const Matrix4& got, const Matrix4& want, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], tolerance) << "entry " << i;
}

TEST(CharaTransforms, ResetTransformsRestoresRecordsAndClearsMoved) {
    vantor::VNCharacterBase c;
    for (vantor::VNCharacterMatrix& r : c.transforms) {
        r.translation = {1, 2, 3, 4};
        r.rotation = {1, 1, 1, 0};
        r.scale[2] = 5.0f;
        r.quaternionMode = true;
    }
    c.moved = true;
    c.resetTransforms();
    EXPECT_FALSE(c.moved);
    Matrix4 out;
    // Composing all three records checks them at once: a leftover scale or translation in one of
    // them would move the result away from identity.
    vantor::composeCharacterMatrices(c.transforms, out);
    charaTransformsExpectNear(out, Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, 0.0f);
    for (const vantor::VNCharacterMatrix& r : c.transforms) EXPECT_FALSE(r.quaternionMode);
}

TEST(CharaTransforms, WorldPositionWithoutRootMatricesSumsTheChain) {
    vantor::VNCharacterBase root;
    vantor::VNCharacterBase middle;
    vantor::VNCharacterBase leaf;
    middle.parent = &root;
    leaf.parent = &middle;
    // Each level uses its own decimal digit, so 111 proves that every level was added exactly
    // once. The w values are binary fractions, so 0.5 + 0.25 + 0.125 is exactly 0.875.
    root.transforms[0].translation = {1, 2, 3, 0.5f};
    middle.transforms[0].translation = {10, 20, 30, 0.25f};
    leaf.transforms[0].translation = {100, 200, 300, 0.125f};
    leaf.transforms[1].translation = {-1, -1, -1, 0};

    Vector4 out{};
    root.getWorldPosition(0, out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.w, 0.5f);
    leaf.getWorldPosition(0, out);
    EXPECT_EQ(out.x, 111.0f);
    EXPECT_EQ(out.y, 222.0f);
    EXPECT_EQ(out.z, 333.0f);
    EXPECT_EQ(out.w, 0.875f);  // all four components
    // Each record walks its own chain.
    leaf.getWorldPosition(1, out);
    // Only the leaf has a translation in record 1; its parents add zero, so -1 comes through
    // unchanged.
    EXPECT_EQ(out.x, -1.0f);
    EXPECT_EQ(out.z, -1.0f);

    // A main model without a root matrix takes the same path.
    mgfx::CModelObject plain;
    leaf.model = &plain;
    leaf.getWorldPosition(0, out);
    EXPECT_EQ(out.y, 222.0f);
    // The model was declared after the leaf and is destroyed before it, so the pointer is cleared
    // while both still exist.
    leaf.model = nullptr;
}

TEST(CharaTransforms, WorldPositionWithRootMatrixUpdatesParentThenSelf) {
    std::vector<const void*> log;
    TransformsProbeCharacter parent(&log);
    TransformsProbeCharacter child(&log);
    child.parent = &parent;
    child.transforms[0].translation = {100, 200, 300, 1};
    mgfx::CModelObject model;
    // Entries 12 to 14 hold the position 4, 5, 6. They differ from the child's own translation of
    // 100, 200, 300, so the result shows which source was used.
    const Matrix4 root{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}};
    model.rootMatrix = root.m;
    child.model = &model;

    Vector4 out{};
    child.getWorldPosition(0, out);
    EXPECT_EQ(out.x, 4.0f);
    EXPECT_EQ(out.y, 5.0f);
    EXPECT_EQ(out.z, 6.0f);
    EXPECT_EQ(out.w, 0.0f);
    // Two entries for each character, with the parent's pair complete before the child's begins.
    const std::vector<const void*> want = {&parent, &parent, &child, &child};
    EXPECT_EQ(log, want);

    // Without a parent the record's translation, nothing updated.
    log.clear();
    child.parent = nullptr;
    // The model still has a root matrix here. The missing parent alone decides the result, and w
    // now comes from the record as 1 instead of 0.
    child.getWorldPosition(0, out);
    EXPECT_EQ(out.x, 100.0f);
    EXPECT_EQ(out.w, 1.0f);
    EXPECT_TRUE(log.empty());
    child.model = nullptr;
    // The matrix is a local declared after the model, so it goes away first and the model must not
    // keep its address.
    model.rootMatrix = nullptr;
}

TEST(CharaTransforms, ChainMatricesComposeThroughTwoParents) {
    vantor::VNCharacterBase root;
    vantor::VNCharacterBase middle;
    vantor::VNCharacterBase leaf;
    middle.parent = &root;
    leaf.parent = &middle;
    root.transforms[2].translation = {1, 0, 0, 0};
    root.transforms[2].rotation = {0, 0, kCharaTransformsPi / 2, 0};  // x onto y
    middle.transforms[2].translation = {0, 0, 5, 0};
    middle.transforms[2].scale[0] = 2.0f;
    leaf.transforms[2].translation = {3, 0, 0, 0};

    // One call on the leaf is enough, since the recursion climbs to the root and fills slot 2 of
    // each character on the way.
    vantor::composeCharacterMatrixChain(leaf, 2);
    // The leaf's origin: (3, 0, 0) -> scaled x by middle -> (6, 0, 5) -> root turns x onto y
    // and moves by (1, 0, 0) -> (1, 6, 5).
    const Vector4 p = leaf.chainMatrices[2].transform({0, 0, 0, 1});
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 6.0f, 1e-5f);
    EXPECT_NEAR(p.z, 5.0f, 1e-5f);
    // The parents' chain matrices were computed on the way.
    Matrix4 rootOwn;
    root.transforms[2].toMatrix(rootOwn);
    // The root has no parent, so its chain matrix must equal its own matrix exactly.
    charaTransformsExpectNear(root.chainMatrices[2], rootOwn, 0.0f);
    Matrix4 middleOwn;
    middle.transforms[2].toMatrix(middleOwn);
    Matrix4 middleWant;
    // The child's matrix stands on the left, so a point passes through middle first and root
    // second.
    mgfx::multiplyMatrix(middleWant.m, middleOwn.m, rootOwn.m);
    charaTransformsExpectNear(middle.chainMatrices[2], middleWant, 0.0f);
    // Other slots are untouched.
    charaTransformsExpectNear(leaf.chainMatrices[0], Matrix4{}, 0.0f);
}

}  // namespace
