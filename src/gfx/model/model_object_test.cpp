// Model object: rest pose, poses, overrides, world matrices, attachment and node queries.
#include "gfx/model/model_object.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "testing/test_model_builder.h"

namespace {

using mgfx::CModelObject;
using mgfx::S_BONE_OVERRIDE;
using mgfx::S_MODEL_BONE;

using ObjectMatrix = std::array<float, 16>;

// Checks the model object against expected matrices that small helpers here compute with plain
// loops, independent of the matrix routines under test. A rig pairs an object with its own matrix
// array and a guard slot in front of it. The tests build a small skeleton, run the local and world
// stages in order, then compare bones, node queries or pointers. Two rigs linked through
// secondModel cover attachment; the last tests cover reference counts, root lookup and buffer
// sizes.
constexpr ObjectMatrix kObjectIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The product goes into a fresh array, so arguments and result can be the same variable. With row
// vectors a acts first, which is why expectations read child times parent.
ObjectMatrix objectMultiply(const ObjectMatrix& a, const ObjectMatrix& b) {
    ObjectMatrix out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
            out[4 * r + c] = sum;
        }
    }
    return out;
}

ObjectMatrix objectTranslation(float x, float y, float z) {
    ObjectMatrix m = kObjectIdentity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Rotation about z by the angle with a translation.
ObjectMatrix objectRotationZ(float angle, float x, float y, float z) {
    ObjectMatrix m = objectTranslation(x, y, z);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Signs follow the row-vector convention: at 90 degrees row 0 is (0, 1, 0), so the x axis
    // turns onto y.
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return m;
}

S_MODEL_BONE objectBone(std::int32_t parent, float tx, float ty, float tz, float angleZ = 0.0f,
                        float sx = 1.0f, float sy = 1.0f, float sz = 1.0f) {
    S_MODEL_BONE bone{};
    bone.scale[0] = sx;
    bone.scale[1] = sy;
    bone.scale[2] = sz;
    bone.parent = parent;
    // The rotation is a quaternion in x, y, z, w order and takes half the angle: 90 degrees stores
    // about 0.7071 in both z and w.
    bone.rotation[2] = std::sin(angleZ / 2);
    bone.rotation[3] = std::cos(angleZ / 2);
    bone.translation[0] = tx;
    bone.translation[1] = ty;
    bone.translation[2] = tz;
    bone.w = 1.0f;
    return bone;
}

void expectObjectMatrix(const float* actual, const ObjectMatrix& expected, const char* what) {
    // The tolerance is absolute, which suits the small values used here and absorbs the rounding
    // of the sine and cosine paths.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " entry " << i;
    }
}

// Model data with one set-0 mesh group carrying the skeleton; one reference.
z64test::TestModelData* objectModel(z64test::TestSkeleton skeleton) {
    z64test::TestModelSpec spec;
    spec.skeleton = std::move(skeleton);
    return z64test::TestModelData::create(spec);
}

z64test::TestModelData* objectModel(std::uint32_t flags, std::vector<std::int16_t> map,
                                    std::vector<std::int16_t> segments,
                                    std::vector<S_MODEL_BONE> bones, int nodeCount = -1) {
    z64test::TestSkeleton skeleton;
    skeleton.flags = flags;
    skeleton.map = std::move(map);
    skeleton.segments = std::move(segments);
    skeleton.bones = std::move(bones);
    skeleton.nodeCount = nodeCount;
    return objectModel(std::move(skeleton));
}

// A model object on a model with its own bone matrices.
struct ObjectRig {
    mgfx::CModelData* model;
    std::vector<Matrix4> matrices;
    CModelObject object;

    // Takes over the caller's reference to the model; nodes is the number of matrices the object
    // may use, without the guard slot.
    explicit ObjectRig(mgfx::CModelData* m, std::size_t nodes) : model(m), matrices(nodes + 1) {
        object.setData(model, nullptr, nullptr, nullptr);
        // setData took a reference of its own, so giving up the creation reference leaves the
        // object as holder and frees the model with the rig.
        model->release();
        // One slot ahead of the bone matrices that nothing may read or write.
        for (float& f : matrices[0].m) f = 99.0f;
        // The object sees slot 1 as bone 0, so a write to bone -1 would land in the 99s and show
        // up in the tests that check them.
        object.boneMatrices = matrices.data() + 1;
    }
    // Applies the same shift as the constructor, so tests can use plain bone indices.
    const float* bone(std::size_t k) const { return matrices[k + 1].m; }
};

// Two bones in one segment: bone 1 hangs on bone 0.
z64test::TestSkeleton objectChainSkeleton() {
    z64test::TestSkeleton skeleton;
    skeleton.map = {0, 1};
    // One segment whose root is bone 0, followed by one more bone.
    skeleton.segments = {1};
    skeleton.bones = {objectBone(-1, 1, 0, 0), objectBone(0, 0, 2, 0, 1.5707964f)};
    return skeleton;
}

z64test::TestModelData* objectChainModel() { return objectModel(objectChainSkeleton()); }

TEST(ModelObject, RestPoseAndPoseHonourTheScaleFlag) {
    const S_MODEL_BONE bone = objectBone(-1, 1, 2, 3, 1.5707964f, 2, 3, 4);
    ObjectMatrix unscaled = objectRotationZ(1.5707964f, 1, 2, 3);
    ObjectMatrix scaled = unscaled;
    // Scale comes before rotation, so it multiplies whole rows: row 0 by 2, row 1 by 3 and row 2
    // by 4.
    for (int c = 0; c < 3; ++c) {
        scaled[c] *= 2;
        scaled[4 + c] *= 3;
        scaled[8 + c] *= 4;
    }
    // Bit 0 of the flags switches scale on; with 0 the bone's scale of (2, 3, 4) must have no
    // effect.
    for (std::uint32_t flags : {0u, 1u}) {
        ObjectRig rig(objectModel(flags, {0}, {0}, {bone}), 1);
        rig.object.updateBoneMatrices();
        expectObjectMatrix(rig.bone(0), flags ? scaled : unscaled, "rest pose");
        // Clears the 16 floats left by the rest pose, so the next check passes only if applyPose
        // writes the matrix itself.
        std::memset(rig.matrices[1].m, 0, 64);
        rig.object.applyPose(&bone);
        expectObjectMatrix(rig.bone(0), flags ? scaled : unscaled, "pose");
        EXPECT_EQ(rig.matrices[0].m[0], 99.0f);
    }
}

TEST(ModelObject, OverridesByOperation) {
    const ObjectMatrix b = objectRotationZ(1.5707964f, 1, 2, 3);
    ObjectMatrix m = objectRotationZ(0.5f, 10, 20, 30);
    m[0] *= 2.0f;  // not a pure rotation, so the order shows
    // Both inputs have a last column of 0, 0, 0, 1, so the 3x3 part of the full product equals the
    // product of the 3x3 parts; clearing the translation gives what operation 1 should yield.
    ObjectMatrix rotationOnly = objectMultiply(b, m);
    rotationOnly[12] = rotationOnly[13] = rotationOnly[14] = 0.0f;
    ObjectMatrix scaleRow = m;
    scaleRow[12] = scaleRow[13] = scaleRow[14] = 2.0f;
    // Operation 4 multiplies entry 15 as well, so a 1 is needed to leave it alone.
    scaleRow[15] = 1.0f;
    ObjectMatrix doubled = b;
    // The translation (1, 2, 3) of b times 2, with its rotation unchanged.
    doubled[12] = 2;
    doubled[13] = 4;
    doubled[14] = 6;
    struct Case {
        std::uint16_t node;
        std::uint8_t op;
        const ObjectMatrix* with;
        ObjectMatrix expected;
    };
    const Case cases[] = {
        {0, 0, &m, objectMultiply(b, m)},
        {0, 1, &m, rotationOnly},
        {0, 2, &m, objectMultiply(m, b)},
        {0, 3, &m, m},
        {0, 4, &scaleRow, doubled},
        {0, 5, &m, b},  // unknown operation
        {1, 3, &m, b},  // maps to -1
        {2, 3, &m, b},  // past the map
    };
    for (const Case& c : cases) {
        // The map has two entries: node 0 is bone 0, node 1 has no bone and node 2 lies past the
        // end. A rig per case keeps one override from affecting the next.
        ObjectRig rig(objectModel(0, {0, -1}, {0}, {objectBone(-1, 1, 2, 3)}), 1);
        // Puts b straight into the bone matrix, so the expectation does not depend on the
        // rest-pose code.
        std::memcpy(rig.matrices[1].m, b.data(), 64);
        const S_BONE_OVERRIDE record{c.node, c.op, 0, c.with->data()};
        rig.object.applyBoneOverrides(&record, 1);
        expectObjectMatrix(rig.bone(0), c.expected, "override");
        EXPECT_EQ(rig.matrices[0].m[15], 99.0f);
    }
}

TEST(ModelObject, WorldMatricesUnderNullRootArgumentAndRootPointer) {
    const ObjectMatrix l0 = objectTranslation(1, 0, 0);
    const ObjectMatrix l1 = objectRotationZ(1.5707964f, 0, 2, 0);
    const ObjectMatrix argument = objectTranslation(0, 0, 5);
    const ObjectMatrix pointer = objectRotationZ(0.25f, 0, 0, 7);
    struct Case {
        const ObjectMatrix* argument;
        const ObjectMatrix* pointer;
        ObjectMatrix root;
    };
    // Covers the order of choice without a second model: the stored pointer beats the argument,
    // and the identity serves when neither is given.
    const Case cases[] = {
        {nullptr, nullptr, kObjectIdentity},
        {&argument, nullptr, argument},
        {&argument, &pointer, pointer},
    };
    for (const Case& c : cases) {
        ObjectRig rig(objectChainModel(), 2);
        rig.object.updateBoneMatrices();
        rig.object.rootMatrix = c.pointer ? c.pointer->data() : nullptr;
        rig.object.updateWorldMatrices(c.argument ? c.argument->data() : nullptr);
        // The root bone's matrix serves as the child's parent, so a wrong root shows in both
        // checks. Under the identity the child ends up at (1, 2, 0).
        const ObjectMatrix w0 = objectMultiply(l0, c.root);
        expectObjectMatrix(rig.bone(0), w0, "root bone");
        expectObjectMatrix(rig.bone(1), objectMultiply(l1, w0), "child bone");
        // The stored pointer must come through the update unchanged, including when it is null and
        // an argument was used.
        EXPECT_EQ(rig.object.rootMatrix, c.pointer ? c.pointer->data() : nullptr);
    }
}

// A second model of six bones at distinct places, its index map reversed.
z64test::TestModelData* objectHostModel() {
    // Bone i stands at x = 10i + 3 and turns by 0.1i, so no two matrices match. The reversed map
    // sends node n to bone 5 - n, which tells a mapped lookup from a direct one.
    std::vector<S_MODEL_BONE> bones;
    for (int i = 0; i < 6; ++i) bones.push_back(objectBone(-1, 10.0f * i + 3.0f, 0, 0, 0.1f * i));
    // Six zeros in the segment table: each bone is a segment root with no followers.
    return objectModel(5u << 1, {5, 4, 3, 2, 1, 0}, {0, 0, 0, 0, 0, 0}, bones);
}

TEST(ModelObject, AttachedSegmentsHangOnTheSecondModel) {
    ObjectRig host(objectHostModel(), 6);
    host.object.updateBoneMatrices();
    // The host must be in world space first, as attached objects read its finished matrices.
    host.object.updateWorldMatrices(nullptr);
    const ObjectMatrix l0 = objectTranslation(1, 0, 0);
    const ObjectMatrix l1 = objectRotationZ(1.5707964f, 0, 2, 0);
    struct Case {
        std::int32_t attachNode;
        std::int32_t parentField;
        int hostBone;  // -1: the identity
    };
    // A parent field with bit 31 goes through the host's map, so node 1 gives bone 4; a plain 3 is
    // taken as bone 3, where the map would have given 2. Attach node 2 maps to bone 3. Failed
    // lookups expect the identity.
    const Case cases[] = {
        {-1, static_cast<std::int32_t>(0x80000005u), 0},  // node 5 maps to bone 0
        {-1, static_cast<std::int32_t>(0x80000001u), 4},
        {-1, 3, 3},                                        // a local bone of the host
        {2, -1, 3},                                        // the attach node serves every segment
        {-1, static_cast<std::int32_t>(0x80000009u), -1},  // past the host's map
        {-1, 40, -1},                                      // past the host's bones
        {7, -1, -1},
    };
    for (const Case& c : cases) {
        z64test::TestSkeleton skeleton = objectChainSkeleton();
        skeleton.bones[0].parent = c.parentField;
        ObjectRig rig(objectModel(std::move(skeleton)), 2);
        // The link is a plain pointer, so the host has to outlive its use here; it is declared
        // outside the loop for that.
        rig.object.secondModel = &host.object;
        rig.object.attachNode = c.attachNode;
        rig.object.updateBoneMatrices();
        rig.object.updateWorldMatrices(nullptr);
        ObjectMatrix hostMatrix = kObjectIdentity;
        // With hostBone at -1 the identity stays in place, so one formula serves the found and the
        // failed lookups.
        if (c.hostBone >= 0) std::memcpy(hostMatrix.data(), host.bone(c.hostBone), 64);
        const ObjectMatrix w0 = objectMultiply(l0, hostMatrix);
        expectObjectMatrix(rig.bone(0), w0, "attached root");
        expectObjectMatrix(rig.bone(1), objectMultiply(l1, w0), "attached child");
    }
}

TEST(ModelObject, SeparateScaleMovesWithoutShearing) {
    // Parent: scale (2, 1, 1) at z = 3. Child: turned 45 degrees at x = 1. Both modes must move
    // the child to x = 2; they differ in what happens to its axes.
    for (std::uint8_t mode : {0, 1}) {
        ObjectRig rig(
            objectModel(1, {0, 1}, {1},
                        {objectBone(-1, 0, 0, 3, 0, 2, 1, 1), objectBone(0, 1, 0, 0, 0.7853982f)}),
            2);
        rig.object.scaleMode = mode;
        rig.object.updateBoneMatrices();
        rig.object.updateWorldMatrices(nullptr);
        const float* parent = rig.bone(0);
        const float* child = rig.bone(1);
        EXPECT_NEAR(parent[0], 2.0f, 1e-6f);
        // In separate mode this entry held the row length during composition, so a 0 shows that
        // the closing pass cleared it.
        EXPECT_NEAR(parent[3], 0.0f, 1e-6f);
        EXPECT_NEAR(child[12], 2.0f, 1e-6f) << "mode " << int{mode};
        EXPECT_NEAR(child[14], 3.0f, 1e-6f);
        const float rowDot = child[0] * child[4] + child[1] * child[5] + child[2] * child[6];
        if (mode == 1) {
            // The child's rows stay perpendicular and take the lengths 2 and 1 from the parent
            // along the child's own axes.
            EXPECT_NEAR(rowDot, 0.0f, 1e-6f);
            EXPECT_NEAR(std::hypot(child[0], child[1]), 2.0f, 1e-5f);
            EXPECT_NEAR(std::hypot(child[4], child[5]), 1.0f, 1e-5f);
            for (int e : {3, 7, 11}) EXPECT_EQ(child[e], 0.0f);
            EXPECT_EQ(child[15], 1.0f);
        } else {
            // Here the x column is doubled after the turn, giving rows of about (1.41, 0.71) and
            // (-1.41, 0.71), whose dot product is -1.5.
            EXPECT_GT(std::fabs(rowDot), 0.5f);  // plain composition shears the child
        }
    }
}

TEST(ModelObject, NodeQueriesThroughBothModels) {
    ObjectRig host(objectHostModel(), 6);
    host.object.updateBoneMatrices();
    host.object.updateWorldMatrices(nullptr);
    ObjectRig rig(
        objectModel(0, {1, -1, 0}, {1}, {objectBone(-1, 1, 0, 0), objectBone(0, 0, 2, 0, 0.5f)}),
        2);
    rig.object.updateBoneMatrices();
    rig.object.updateWorldMatrices(nullptr);
    // Linked after the world update, so the rig's own bones stay under the identity root and the
    // link affects only the queries.
    rig.object.secondModel = &host.object;
    const ObjectMatrix in = objectRotationZ(0.3f, 4, 5, 6);
    struct Case {
        std::uint32_t node;
        const float* expected;  // null: maps to no bone
    };
    // The rig's map is {1, -1, 0}: node 0 is bone 1, node 2 is bone 0 and node 1 has none. With
    // bit 31 set the host's map applies, so node 1 is bone 4 and node 6 is past its end.
    const Case cases[] = {
        {0, rig.bone(1)},
        {2, rig.bone(0)},
        {1, nullptr},
        {3, nullptr},
        {0x7FFFFFFFu, nullptr},
        {0x80000000u | 1, host.bone(4)},
        {0x80000000u | 6, nullptr},
    };
    for (const Case& c : cases) {
        float out[16];
        rig.object.getNodeMatrix(c.node, out);
        ObjectMatrix expected = kObjectIdentity;
        if (c.expected) std::memcpy(expected.data(), c.expected, 64);
        expectObjectMatrix(out, expected, "node matrix");
        // Compares addresses, so the query must return the matrix in the rig's array and not a
        // copy.
        EXPECT_EQ(rig.object.getNodeMatrixPointer(c.node), c.expected);
        float inverse[16];
        rig.object.getNodeInverseMatrix(c.node, inverse);
        ObjectMatrix product;
        std::memcpy(product.data(), inverse, 64);
        // Checks the inverse by its product with the original, which also holds for unmapped
        // nodes, where both are the identity.
        expectObjectMatrix(objectMultiply(product, expected).data(), kObjectIdentity, "inverse");
        // out still holds the node matrix from the first query; the call must replace it with in
        // times that matrix, or with in itself for an unmapped node.
        rig.object.multiplyNodeMatrix(c.node, out, in.data());
        expectObjectMatrix(out, objectMultiply(in, expected), "multiply");
    }
    // Bit 31 without a second model answers the identity too.
    rig.object.secondModel = nullptr;
    float out[16];
    rig.object.getNodeMatrix(0x80000000u, out);
    expectObjectMatrix(out, kObjectIdentity, "no second model");
    EXPECT_EQ(rig.object.getNodeMatrixPointer(0x80000000u), nullptr);
}

TEST(ModelObject, BindMatricesWalkParentsIntoTheSecondModel) {
    // Neither rig runs an update in this test, so correct results can come only from the bone
    // records.
    ObjectRig host(objectHostModel(), 6);
    ObjectRig rig(objectChainModel(), 2);
    const ObjectMatrix l0 = objectTranslation(1, 0, 0);
    const ObjectMatrix l1 = objectRotationZ(1.5707964f, 0, 2, 0);
    float out[16];
    rig.object.getNodeBindMatrix(1, out);
    expectObjectMatrix(out, objectMultiply(l1, l0), "own chain");
    rig.object.getNodeBindMatrix(0x80000000u | 1, out);
    expectObjectMatrix(out, kObjectIdentity, "no second model");
    rig.object.secondModel = &host.object;
    // Own chain first, from bone 1 to bone 0, then the host's bone 0 at x = 3 without rotation.
    // The host's reversed map would have picked bone 5 instead.
    rig.object.getNodeBindMatrix(1, out);
    // The chain ends at bone 0; the host's bone 0 rest matrix follows.
    expectObjectMatrix(out, objectMultiply(objectMultiply(l1, l0), objectTranslation(3, 0, 0)),
                       "through the host");
    rig.object.getNodeBindMatrix(0x80000000u | 1, out);
    // Host node 1 maps to bone 4, which stands at x = 43 and turns by 0.4.
    expectObjectMatrix(out, objectRotationZ(0.4f, 43, 0, 0), "host node");
    rig.object.getNodeBindMatrix(5, out);
    expectObjectMatrix(out, kObjectIdentity, "unmapped");
}

TEST(ModelObject, ComposesOnlyTheBonesThatExist) {
    // Three nodes, two bone records; a segment table asking for four following bones.
    ObjectRig rig(objectModel(0, {0, 1, 2}, {4, ~std::int16_t{0}},
                              {objectBone(-1, 1, 0, 0), objectBone(0, 0, 1, 0)}, 3),
                  3);
    // Fills the matrix of the third node, which has no bone record, with a marker that neither
    // stage may change.
    for (float& f : rig.matrices[3].m) f = 42.0f;
    rig.object.updateBoneMatrices();
    rig.object.updateWorldMatrices(nullptr);
    // The parent at x = 1 plus the child's own y = 1. The segment asks for four followers but gets
    // one.
    expectObjectMatrix(rig.bone(1), objectTranslation(1, 1, 0), "second bone");
    EXPECT_EQ(rig.bone(2)[0], 42.0f);
    EXPECT_EQ(rig.matrices[0].m[0], 99.0f);
    rig.object.scaleMode = 1;
    // Runs again on matrices already in world space, so only the marker matters: the closing pass
    // must stop after two bones, or it would multiply the marker row by its own fourth entry.
    rig.object.updateWorldMatrices(nullptr);
    EXPECT_EQ(rig.bone(2)[5], 42.0f);
}

TEST(ModelObject, DataReferencesFollowSetAndRelease) {
    auto* first = objectChainModel();
    auto* second = objectChainModel();
    {
        CModelObject object;
        object.setData(first, second, first, nullptr);
        // One reference from creation, one as model data and one as first resource; the same
        // object in two roles is counted twice.
        EXPECT_EQ(first->getRefCount(), 3);
        EXPECT_EQ(second->getRefCount(), 2);
        object.setAuxiliaryData(nullptr);
        EXPECT_EQ(second->getRefCount(), 1);
        object.setData(second, nullptr, nullptr, nullptr);
        // Setting new data dropped both of the old references to first, leaving the test's own.
        EXPECT_EQ(first->getRefCount(), 1);
        EXPECT_EQ(second->getRefCount(), 2);
        object.attachNode = 3;
        EXPECT_EQ(object.attachNode, 3);
    }
    // The object went out of scope, so its destructor must have given back the reference it held
    // as model data.
    EXPECT_EQ(second->getRefCount(), 1);
    CModelObject fresh;
    EXPECT_EQ(fresh.attachNode, -1);
    EXPECT_EQ(fresh.shapeData, nullptr);
    EXPECT_EQ(fresh.scaleMode, 0);
    first->release();
    second->release();
}

TEST(ModelObject, RootMatrixComesFromTheRootThenTheSecondModel) {
    // The second model maps nodes 0, 1, 2 to bones 1, 0 and none.
    ObjectRig above(
        objectModel(0, {1, 0, -1}, {1}, {objectBone(-1, 1, 0, 0), objectBone(0, 0, 2, 0)}), 2);
    ObjectRig rig(objectChainModel(), 2);
    EXPECT_EQ(rig.object.getRootMatrix(), nullptr);  // neither root nor second model

    rig.object.secondModel = &above.object;
    struct Case {
        std::int32_t attach;
        const float* expected;
    };
    // An attach node of -1 falls back to node 0, which the map sends to bone 1. Nodes 2 and 7 have
    // no matrix and must give null rather than the identity.
    const Case cases[] = {
        {1, above.bone(0)}, {0, above.bone(1)}, {-1, above.bone(1)},  // no attach node: node 0
        {2, nullptr},                                                 // a node without a bone
        {7, nullptr},                                                 // past the index map
    };
    for (const Case& c : cases) {
        rig.object.attachNode = c.attach;
        // Compares pointers, so no update has to run and the contents of the matrices play no
        // part.
        EXPECT_EQ(rig.object.getRootMatrix(), c.expected) << c.attach;
    }

    const ObjectMatrix root = objectTranslation(1, 2, 3);
    rig.object.rootMatrix = root.data();  // the root wins over the second model
    rig.object.attachNode = 1;
    EXPECT_EQ(rig.object.getRootMatrix(), root.data());
    rig.object.secondModel = nullptr;
    EXPECT_EQ(rig.object.getRootMatrix(), root.data());

    // A second model without bone matrices has no node matrix.
    rig.object.rootMatrix = nullptr;
    rig.object.secondModel = &above.object;
    // The skeleton and map are still valid here; the missing array alone must make the result
    // null.
    above.object.boneMatrices = nullptr;
    EXPECT_EQ(rig.object.getRootMatrix(), nullptr);
}

TEST(ModelObject, InstanceBufferSizeFollowsNodesPaletteAndFlags) {
    z64test::TestModelSpec spec;
    spec.boneLists = {std::vector<z64test::TestBone>(3), std::vector<z64test::TestBone>(2),
                      std::vector<z64test::TestBone>(4)};
    spec.submeshes.resize(4);
    spec.submeshes[0].boneList = 0;
    spec.submeshes[1].boneList = 1;
    spec.submeshes[2].boneList = 2;
    spec.submeshes[3].boneList = 1;
    // Group 0: palette ends 3, 3 + 2 + 4 (list 1 repeated inside the mesh counts once) and
    // 5 + 4 (a mesh continuing the last list): 9 entries. Group 1: 3 entries.
    z64test::TestHeaderList zero;
    zero.main.resize(2);
    zero.main[0].submeshes = {0};
    zero.main[1].submeshes = {1, 3, 2};
    zero.second.resize(1);
    zero.second[0].submeshes = {2};
    z64test::TestHeaderList one;
    one.main.resize(1);
    one.main[0].submeshes = {0};
    spec.casters[0] = {zero, one};
    z64test::TestModelData* data = z64test::TestModelData::create(spec);
    ASSERT_NE(data, nullptr);
    // Confirms the precondition of the expected sizes: the last mesh starts at palette entry 5 and
    // so ends at 9, level with the mesh before it.
    ASSERT_EQ(data->meshGroups->setZero[0]->meshes()[2]->firstBone(), 5u);
    mgfx::S_MODEL_SKELETON skeleton{};
    skeleton.nodeCount = 5;
    // Points the group at a local skeleton, declared ahead of the object so that it outlives it;
    // the size calculation takes just the node count from it.
    data->meshGroups->setZero[0]->skeleton = &skeleton;  // group 1 has none: 0 nodes

    CModelObject object;
    EXPECT_EQ(object.getInstanceBufferSize(0), 0u);  // no model data
    object.setData(data, nullptr, nullptr, nullptr);
    data->release();
    struct Case {
        std::uint32_t group;
        std::uint8_t doublePalette;
        std::uint8_t wide0;
        std::uint8_t wide1;
        std::uint32_t bytes;
    };
    // Group 0 has 5 nodes and 9 entries, group 1 has no nodes and 3 entries. The plain case gives
    // 47 x 16 = 752 bytes. Doubling the palette or setting both flags to 1 gives 74 x 16 = 1184,
    // and both together 128 x 16 = 2048. One flag alone, or flags of 2, must change nothing.
    const Case cases[] = {
        {0, 0, 0, 0, (5 * 4 + 9 * 3) * 16}, {0, 1, 0, 0, (5 * 4 + 2 * 9 * 3) * 16},
        {0, 0, 1, 1, (5 * 4 + 9 * 6) * 16}, {0, 1, 1, 1, (5 * 4 + 2 * 9 * 6) * 16},
        {0, 0, 1, 0, (5 * 4 + 9 * 3) * 16}, {0, 0, 0, 1, (5 * 4 + 9 * 3) * 16},
        {0, 0, 2, 2, (5 * 4 + 9 * 3) * 16}, {1, 0, 0, 0, 3 * 3 * 16},
        {1, 1, 1, 1, 2 * 3 * 6 * 16},       {2, 0, 0, 0, 0},  // past the set-0 groups
        {0xFFFFFFFFu, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        object.doublePalette = c.doublePalette;
        object.skinning[0] = c.wide0;
        object.skinning[1] = c.wide1;
        EXPECT_EQ(object.getInstanceBufferSize(c.group), c.bytes)
            << c.group << " " << int{c.doublePalette} << int{c.wide0} << int{c.wide1};
    }
}

}  // namespace
