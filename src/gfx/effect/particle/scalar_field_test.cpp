// Falloffs and scalar fields over written blocks: every falloff and field kind, attachment to the
// owner, binding and ending, short-circuited combinators, and the checks of the records.
#include "gfx/effect/particle/scalar_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "gfx/effect/particle/effect_program.h"
#include "testing/effect_program_writer.h"
#include "testing/particle_curve_records.h"

namespace scalar_field_test {

using ::Vector4;
using mgfx::S_EFFECT_FALLOFF;
using mgfx::S_EFFECT_FIELD;
using z64test::FalloffRecord;
using z64test::FieldRecord;
using z64test::FieldTree;
using z64test::ParticleBlockWriter;

// A NaN never compares equal, so this value works as an expectation through expectSameFloat alone,
// not through a plain equality check.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Fills the words of kinds 0 to 4. The kind goes in as given, so the refusal tests can also build
// records of kind 6 or 0xFFFFFFFF, which must never be evaluated.
FalloffRecord falloffPlan(std::uint32_t kind, float radius, float width) {
    FalloffRecord f;
    f.kind = kind;
    f.radius = radius;
    f.width = width;
    return f;
}
// Radius and width stay at their defaults, because in kind 5 the program record takes their place
// at byte 16.
FalloffRecord programFalloff(const z64test::ExprNode& program) {
    FalloffRecord f;
    f.kind = 5;
    f.program = z64test::assembleExpr(program);
    return f;
}

// The owner a field weighs: 64 bytes, elapsed time at 16, attachment vectors from 32.
struct FieldOwner {
    // Zero-filled, so a test that never calls putTime binds its fields with an elapsed time of 0.
    alignas(16) std::uint8_t bytes[64] = {};
    // 'at' is the same number a field record holds as its attachment. Nothing checks it here: with
    // 16 bytes per vector, 48 is the last offset that fits.
    void put(std::uint32_t at, const Vector4& v) { std::memcpy(bytes + at, &v, sizeof v); }
    void putTime(float t) { std::memcpy(bytes + 16, &t, 4); }
};
// Must match the size of FieldOwner::bytes. The checks compare attachment ends with this number,
// so a larger one would let a field read past the owner.
constexpr std::uint32_t kFieldOwnerBytes = 64;

// A written block whose root field starts at 'root'.
struct FieldBlock {
    ParticleBlockWriter writer;
    // An offset rather than a pointer, since the writer's storage may move while records are
    // placed or the block is returned by value.
    std::size_t root = 0;

    // The pointer leads into the writer's own bytes, so binding and ending change the block
    // itself. Take it after the last record is written and keep the block alive while it is used.
    S_EFFECT_FIELD* field(std::size_t at) {
        return reinterpret_cast<S_EFFECT_FIELD*>(writer.bytes().data() + at);
    }
    S_EFFECT_FIELD* rootField() { return field(root); }
    // The root may use what lies from its start to the end of the block, while references may lead
    // anywhere in the block. Run it before binding: the operations trust the kinds, references and
    // offsets accepted here.
    bool check(std::uint32_t ownerBytes = kFieldOwnerBytes) {
        const std::uint8_t* begin = writer.bytes().data();
        return mgfx::checkEffectField(begin + root,
                                      static_cast<std::uint32_t>(writer.size() - root),
                                      {begin, begin + writer.size(), ownerBytes});
    }
};
FieldBlock fieldBlock(const FieldTree& tree) {
    FieldBlock block;
    block.writer.reserve(8);  // so the root is not at the block's start
    block.root = z64test::placeFieldTree(block.writer, tree);
    return block;
}

// A time field whose falloff program answers a constant: its value after binding.
FieldTree constantField(float value) {
    // The program ignores its input, so neither the owner's time nor the sample affects the
    // result. The value is there once the field is bound, which lets combinator tests choose exact
    // child values, negative ones included.
    FieldTree t;
    t.record.kind = 7;
    t.record.falloff = programFalloff(z64test::exprConst(value));
    return t;
}
// A point field whose falloff writes V0 = (1, 2, 3, 4) whenever it is evaluated, and answers 1.
FieldTree markingField() {
    using z64test::ExprScalar;
    using z64test::ExprStatement;
    using z64test::ExprVector;
    // The kind matters: a point field weighs the sample's distance during evaluate, so the write
    // to V0 shows that evaluation reached this child. A time field has its value from binding and
    // would not show that.
    FieldTree t;
    t.record.kind = 4;
    t.record.falloff = programFalloff(z64test::exprScalar(
        ExprScalar::Then,
        {z64test::exprStatement(
             ExprStatement::SetV0,
             {z64test::exprVector(ExprVector::Copy, {z64test::exprVectorConst(1, 2, 3, 4)})}),
         z64test::exprConst(1)}));
    return t;
}
FieldTree combinator(std::uint32_t kind, std::vector<FieldTree> children) {
    FieldTree t;
    t.record.kind = kind;
    t.children = std::move(children);
    return t;
}

// NaN needs its own branch because EXPECT_FLOAT_EQ fails even when both sides are NaN. Other
// values may differ by a few units in the last place, which the exponential case needs.
void expectSameFloat(float actual, float expected) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
    } else {
        EXPECT_FLOAT_EQ(actual, expected);
    }
}

TEST(EffectFalloff, EvaluatePerKind) {
    struct Case {
        const char* what;
        FalloffRecord falloff;
        float x;
        float weight;  // by hand, d = x - r
    };
    // Field 0 is the x passed to evaluate, so the program returns x * x.
    const FalloffRecord square = programFalloff(z64test::exprScalar(
        z64test::ExprScalar::Multiply, {z64test::exprField(0), z64test::exprField(0)}));
    // With r = 1 and w = 2, kind 1 at x = 2 has d = 1 and gives 1 - 1/2 = 0.5. Kind 3 at x = 2.5
    // has t = 1 - 1.5/2 = 0.25 and gives 3t^2 - 2t^3 = 0.1875 - 0.03125 = 0.15625. Kind 4 gives w
    // / (w + d), but 1 inside the radius: at x = -5 the bare formula would give 2 / (2 - 6) =
    // -0.5. Kind 2 with zero width beyond r is e^(-1/0) = 0.
    const Case cases[] = {
        {"0 inside", falloffPlan(0, 1, 2), 0.5f, 1},
        {"0 at r", falloffPlan(0, 1, 2), 1, 0},
        {"1 inside", falloffPlan(1, 1, 2), 0, 1},
        {"1 at r: d = 0 < w", falloffPlan(1, 1, 2), 1, 1},
        {"1 half-way", falloffPlan(1, 1, 2), 2, 0.5f},
        {"1 at r + w: the test d < w is strict", falloffPlan(1, 1, 2), 3, 0},
        {"1 beyond", falloffPlan(1, 1, 2), 7, 0},
        {"2 at r: e^0", falloffPlan(2, 1, 2), 1, 1},
        {"2 at r + w: e^-1", falloffPlan(2, 1, 2), 3, 0.36787944f},
        {"3 half-way: smooth(0.5)", falloffPlan(3, 1, 2), 2, 0.5f},
        {"3 three quarters: smooth(0.25)", falloffPlan(3, 1, 2), 2.5f, 0.15625f},
        {"3 at r + w", falloffPlan(3, 1, 2), 3, 0},
        {"4 at r", falloffPlan(4, 1, 2), 1, 1},
        {"4 at r + w: w / 2w", falloffPlan(4, 1, 2), 3, 0.5f},
        {"4 inside", falloffPlan(4, 1, 2), -5, 1},
        {"5 the program squares x", square, 3, 9},
        {"5 the program squares -0.5", square, -0.5f, 0.25f},
        // A zero width is a data error: non-finite where d / w is 0 / 0, never a trap.
        {"0-width 1 at r", falloffPlan(1, 1, 0), 1, 0},
        {"0-width 2 at r: e^(0 / 0)", falloffPlan(2, 1, 0), 1, kNaN},
        {"0-width 2 beyond", falloffPlan(2, 1, 0), 2, 0},
        {"0-width 4 at r: 0 / 0", falloffPlan(4, 1, 0), 1, kNaN},
        {"negative width 1 beyond r", falloffPlan(1, 1, -1), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = z64test::falloffRecord(c.falloff);
        // An assertion that ends the test, because evaluate indexes the row table with the
        // record's kind and must not run on a refused record.
        ASSERT_TRUE(
            mgfx::checkEffectFalloff(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        const auto* falloff = reinterpret_cast<const S_EFFECT_FALLOFF*>(bytes.data());
        // The falloff is evaluated without bind: the row comes from the kind, so the stored row
        // plays no part in the result.
        expectSameFloat(falloff->evaluate(c.x), c.weight);
    }
}

TEST(EffectFalloff, BindStoresTheRowOnceAndEndClearsIt) {
    FalloffRecord plan = falloffPlan(1, 1, 2);
    plan.operationWord = 0x1234;  // whatever the file holds there is not a row
    std::vector<std::uint8_t> bytes = z64test::falloffRecord(plan);
    auto* falloff = reinterpret_cast<S_EFFECT_FALLOFF*>(bytes.data());
    // The stored word is neither null nor the address of row 1, so the record counts as unbound
    // and the bind below still has work to do.
    EXPECT_EQ(falloff->boundOperations(), nullptr);
    falloff->bind();
    EXPECT_EQ(falloff->boundOperations(), &mgfx::g_effectFalloffOps[1]);
    // Binding a bound falloff must leave the stored row as it is.
    falloff->bind();
    EXPECT_EQ(falloff->boundOperations(), &mgfx::g_effectFalloffOps[1]);
    falloff->end();
    EXPECT_EQ(falloff->boundOperations(), nullptr);
    // The raw bytes are compared because boundOperations also answers null for a foreign value, so
    // null alone would not prove that end cleared the row.
    const std::uint8_t zero[8] = {};
    EXPECT_EQ(std::memcmp(falloff->opsBytes, zero, 8), 0);
}

// Covers a point field without and with an attachment. The centre is the local centre plus the
// owner's vector, refreshed by bind and update and put back by end.
TEST(EffectField, PointFollowsItsAttachment) {
    FieldTree tree;
    tree.record.kind = 4;
    tree.record.localCentre = {1, 0, 0, 1};
    tree.record.falloff = falloffPlan(1, 1, 2);
    FieldBlock loose = fieldBlock(tree);
    ASSERT_TRUE(loose.check());
    FieldOwner owner;
    S_EFFECT_FIELD* field = loose.rootField();
    field->bind(owner.bytes);
    EXPECT_EQ(field->boundOperations(), &mgfx::g_effectFieldOps[4]);
    EXPECT_EQ(field->falloff()->boundOperations(), &mgfx::g_effectFalloffOps[1]);
    EXPECT_EQ(field->centre().x, 1.0f);
    // The local centre is (1, 0, 0), so d = 2 - 1 = 1 and the weight is 1 - 1/2.
    EXPECT_FLOAT_EQ(field->evaluate({3, 0, 0, 1}), 0.5f);  // distance 2
    EXPECT_FLOAT_EQ(field->evaluate({1, 0, 3, 1}), 0.0f);  // distance 3 = r + w

    // The plan is written into a new block, so the field bound above keeps its own bytes and
    // 'field' moves on to the second block.
    tree.record.attachment = 32;
    FieldBlock attached = fieldBlock(tree);
    ASSERT_TRUE(attached.check());
    field = attached.rootField();
    // The sum with the local centre is (1, 0, 0, 1) + (0, 5, 0, 1) = (1, 5, 0, 2).
    owner.put(32, {0, 5, 0, 1});
    field->bind(owner.bytes);
    const Vector4 c = field->centre();
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.y, 5.0f);
    EXPECT_EQ(c.w, 2.0f);  // all four components
    // The distance is 2 along y. The centre's w of 2 against the sample's 1 must not count: it
    // would make the distance about 2.24 and the weight about 0.38.
    EXPECT_FLOAT_EQ(field->evaluate({1, 7, 0, 1}), 0.5f);
    // A change in the owner reaches the field through update. The centre then becomes (1, -5, 0),
    // and the sample is again 2 away.
    owner.put(32, {0, -5, 0, 0});
    field->update(owner.bytes);
    EXPECT_FLOAT_EQ(field->evaluate({1, -7, 0, 1}), 0.5f);
    field->end();
    EXPECT_EQ(field->boundOperations(), nullptr);
    EXPECT_EQ(field->falloff()->boundOperations(), nullptr);
    EXPECT_EQ(field->centre().y, 0.0f);  // back to the local centre
}

// The placement turns 90 degrees about z and moves by 10 along x: row 1 (the rest direction)
// is (-1, 0, 0), row 3 (the rest point) (10, 0, 0, 1).
z64test::FieldMatrix turnedPlacement() {
    // Points and directions multiply as row vectors: x goes to +y through row 0, y goes to -x
    // through row 1, and a point also gains row 3.
    return {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
}

TEST(EffectField, AxisDistanceAtRestAndAttached) {
    FieldTree tree;
    tree.record.kind = 5;
    tree.record.matrix = turnedPlacement();
    // With radius 0 and width 4 the weight is 1 - distance / 4, so each expected weight gives the
    // distance directly.
    tree.record.falloff = falloffPlan(1, 0, 4);
    FieldBlock rest = fieldBlock(tree);
    ASSERT_TRUE(rest.check());
    FieldOwner owner;
    S_EFFECT_FIELD* field = rest.rootField();
    field->bind(owner.bytes);
    EXPECT_EQ(field->centre().x, 10.0f);
    EXPECT_EQ(field->direction().x, -1.0f);
    // The axis runs along x through (10, 0, 0): (13, 2, 0) is 2 from it, (-50, 0, 1) is 1.
    EXPECT_FLOAT_EQ(field->evaluate({13, 2, 0, 1}), 0.5f);
    // This sample lies 60 units along the direction from the rest point and the one above 3 units
    // against it: the axis has no ends.
    EXPECT_FLOAT_EQ(field->evaluate({-50, 0, 1, 1}), 0.75f);

    // The two 16-byte vectors sit side by side, and the second ends exactly at the owner's 64
    // bytes.
    tree.record.pointAttachment = 32;
    tree.record.directionAttachment = 48;
    FieldBlock attached = fieldBlock(tree);
    ASSERT_TRUE(attached.check());
    field = attached.rootField();
    owner.put(32, {1, 0, 0, 1});  // through the placement: row 0 + row 3 = (10, 1, 0, 1)
    owner.put(48, {1, 0, 0, 7});  // direction row 0 = (0, 1, 0), w as given
    field->bind(owner.bytes);
    const Vector4 c = field->centre();
    const Vector4 d = field->direction();
    EXPECT_EQ(c.x, 10.0f);
    EXPECT_EQ(c.y, 1.0f);
    EXPECT_EQ(c.w, 1.0f);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 1.0f);
    EXPECT_EQ(d.w, 7.0f);
    // Now along y through (10, 1, 0): (12, 40, 0) is 2 from it.
    EXPECT_FLOAT_EQ(field->evaluate({12, 40, 0, 1}), 0.5f);
    // End restores the rest values from the placement: y = 0 from row 3, and direction x = -1 from
    // row 1.
    field->end();
    EXPECT_EQ(field->centre().y, 0.0f);
    EXPECT_EQ(field->direction().x, -1.0f);
}

TEST(EffectField, PlaneWithAStepFalloffOfRadiusZero) {
    FieldTree tree;
    tree.record.kind = 6;
    tree.record.matrix = turnedPlacement();  // normal (-1, 0, 0) through x = 10
    // A step of radius 0 turns the signed distance into a side test: 1 where it is below 0, else
    // 0.
    tree.record.falloff = falloffPlan(0, 0, 0);
    FieldBlock block = fieldBlock(tree);
    ASSERT_TRUE(block.check());
    FieldOwner owner;
    S_EFFECT_FIELD* field = block.rootField();
    field->bind(owner.bytes);
    struct Case {
        Vector4 sample;
        float weight;
    };
    // The signed distance is (x - 10) * -1, so x = 11 gives -1 and weight 1, and x = 9 gives 1 and
    // weight 0. The sample with w = 0 shows that w takes no part.
    const Case cases[] = {
        // Behind: x > 10.
        {{11, 0, 0, 1}, 1},
        {{1000, -5, 3, 1}, 1},
        {{10.5f, 9, 9, 0}, 1},
        // In front, and on the plane (distance 0 is not below the radius).
        {{9, 0, 0, 1}, 0},
        {{-1000, 5, 3, 1}, 0},
        {{10, 7, -7, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample.x);
        EXPECT_EQ(field->evaluate(c.sample), c.weight);
    }
}

TEST(EffectField, TimeWeighsTheOwnersElapsedTime) {
    FieldTree tree;
    tree.record.kind = 7;
    // The falloff receives the distance in time |elapsed - 2|. Time 3 gives 1 - 1/4 = 0.75 and
    // time 0 gives 1 - 2/4 = 0.5. A signed difference could not give both, since a negative input
    // to this falloff weighs 1.
    tree.record.referenceTime = 2;
    tree.record.falloff = falloffPlan(1, 0, 4);
    FieldBlock block = fieldBlock(tree);
    ASSERT_TRUE(block.check());
    FieldOwner owner;
    owner.putTime(3);
    S_EFFECT_FIELD* field = block.rootField();
    field->bind(owner.bytes);
    EXPECT_FLOAT_EQ(field->currentValue(), 0.75f);
    // A far sample gives the same weight, because the value was settled when the field was bound.
    EXPECT_FLOAT_EQ(field->evaluate({100, 100, 100, 1}), 0.75f);
    owner.putTime(0);
    field->update(owner.bytes);
    EXPECT_FLOAT_EQ(field->evaluate({0, 0, 0, 1}), 0.5f);
}

TEST(EffectField, CombinatorsPerKind) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        std::vector<float> children;
        float value;
    };
    // Kinds 1 and 2 compare magnitudes but return the child's signed value, so {0.5, -3, 2} gives
    // -3. On a tie the earlier child stays, which makes the order of the references part of the
    // result. Empty lists are accepted and give 1, 0, 0 / 0 for product, largest and mean.
    const Case cases[] = {
        {"0 product", 0, {0.5f, 4, -1}, -2},
        {"0 product with a 0", 0, {2, 0, 5}, 0},
        {"0 product of nothing", 0, {}, 1},
        {"1 largest magnitude", 1, {0.5f, -3, 2}, -3},
        {"1 an equal magnitude does not replace", 1, {0.5f, -3, 3}, -3},
        {"1 of nothing", 1, {}, 0},
        {"2 least magnitude", 2, {2, -0.5f, 0.75f}, -0.5f},
        {"2 an equal magnitude does not replace", 2, {3, 1, -1}, 1},
        {"3 mean", 3, {1, 2, 6}, 3},
        {"3 mean of nothing: 0 / 0", 3, {}, kNaN},
    };
    FieldOwner owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FieldTree> children;
        for (float v : c.children) children.push_back(constantField(v));
        FieldTree tree = combinator(c.kind, children);
        FieldBlock block = fieldBlock(tree);
        ASSERT_TRUE(block.check());
        S_EFFECT_FIELD* field = block.rootField();
        // The children need this as well as the root: a constant child has its value once the bind
        // has passed down to it.
        field->bind(owner.bytes);
        expectSameFloat(field->evaluate({0, 0, 0, 1}), c.value);
    }

    // Nested: the product of the mean of (1, 3) and 0.5.
    FieldBlock nested = fieldBlock(
        combinator(0, {combinator(3, {constantField(1), constantField(3)}), constantField(0.5f)}));
    ASSERT_TRUE(nested.check());
    nested.rootField()->bind(owner.bytes);
    // The mean is (1 + 3) / 2 = 2, and 2 * 0.5 = 1. These values are exact in binary, so plain
    // equality holds.
    EXPECT_EQ(nested.rootField()->evaluate({0, 0, 0, 1}), 1.0f);
}

// Once a product or a least magnitude has reached 0, later children cannot change it and are not
// evaluated. The test sees this through the V0 register that the second child writes.
TEST(EffectField, CombinatorsStopAtZero) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        float first;
        bool secondEvaluated;
    };
    const Case cases[] = {
        {"product: the first child gives 0", 0, 0, false},
        {"product: the first child gives 1", 0, 1, true},
        {"least magnitude: the first child gives 0", 2, 0, false},
        {"least magnitude: the first child gives 2", 2, 2, true},
    };
    FieldOwner owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldBlock block = fieldBlock(combinator(c.kind, {constantField(c.first), markingField()}));
        ASSERT_TRUE(block.check());
        block.rootField()->bind(owner.bytes);
        // Cleared after bind and before evaluate, so that neither a program run while binding nor
        // the mark of an earlier case can pass for this evaluation.
        mgfx::g_effectExprVec[0] = {0, 0, 0, 0};
        block.rootField()->evaluate({0, 0, 0, 1});
        // The marker writes 4 into w, so 0 here means that the second child was never reached.
        EXPECT_EQ(mgfx::g_effectExprVec[0].w, c.secondEvaluated ? 4.0f : 0.0f);
    }
    // The registers are process-wide, so the last mark is removed before other tests run.
    mgfx::g_effectExprVec[0] = {0, 0, 0, 0};
}

// Uses three levels, the largest of (a product over a point field) and 0.25, so that bind and end
// have to pass through an inner combinator and reach the embedded falloffs.
TEST(EffectField, BindReachesEveryChildAndEndReleasesThem) {
    FieldTree point;
    point.record.kind = 4;
    point.record.falloff = falloffPlan(0, 1, 0);
    point.record.operationWord = 0xDEADBEEF;
    FieldBlock block = fieldBlock(combinator(1, {combinator(0, {point}), constantField(0.25f)}));
    ASSERT_TRUE(block.check());
    S_EFFECT_FIELD* root = block.rootField();
    // The child pointers lead into the same block as the root, so they can be taken before bind
    // and still show the changes that bind and end make.
    S_EFFECT_FIELD* inner = root->child(0);
    S_EFFECT_FIELD* leaf = inner->child(0);
    EXPECT_EQ(leaf->boundOperations(), nullptr);
    FieldOwner owner;
    root->bind(owner.bytes);
    EXPECT_EQ(root->boundOperations(), &mgfx::g_effectFieldOps[1]);
    EXPECT_EQ(inner->boundOperations(), &mgfx::g_effectFieldOps[0]);
    EXPECT_EQ(leaf->boundOperations(), &mgfx::g_effectFieldOps[4]);
    EXPECT_EQ(leaf->falloff()->boundOperations(), &mgfx::g_effectFalloffOps[0]);
    EXPECT_EQ(root->child(1)->boundOperations(), &mgfx::g_effectFieldOps[7]);
    // The point at the origin with radius 1: the largest magnitude of 1 and 0.25.
    EXPECT_EQ(root->evaluate({0.5f, 0, 0, 1}), 1.0f);
    // The sample is outside the radius, so the point and the product over it give 0, and the
    // largest magnitude is 0.25.
    EXPECT_EQ(root->evaluate({5, 0, 0, 1}), 0.25f);
    // Ending the root must release the whole tree; no child is ended here by itself.
    root->end();
    EXPECT_EQ(root->boundOperations(), nullptr);
    EXPECT_EQ(inner->boundOperations(), nullptr);
    EXPECT_EQ(leaf->boundOperations(), nullptr);
    EXPECT_EQ(leaf->falloff()->boundOperations(), nullptr);
    EXPECT_EQ(root->child(1)->falloff()->boundOperations(), nullptr);
}

TEST(EffectFalloff, CheckRefusesWhatTheOperationsCannotRead) {
    FalloffRecord badProgram;
    badProgram.kind = 5;
    badProgram.program = z64test::assembleExpr(z64test::exprRaw(z64test::ExprSection::Scalar, 48));
    FalloffRecord longProgram = programFalloff(z64test::exprConst(1));
    longProgram.programSize = 24;  // one word past the falloff
    // Twenty bytes hold the 16-byte head and the radius but not the width, so the record falls
    // short of the 24 bytes kind 1 needs.
    FalloffRecord shortRecord = falloffPlan(1, 1, 2);
    shortRecord.size = 20;
    shortRecord.recordBytes = 20;
    struct Case {
        const char* what;
        FalloffRecord falloff;
        bool accepted;
    };
    const Case cases[] = {
        {"kind 4", falloffPlan(4, 1, 2), true},
        {"kind 5 with a program", programFalloff(z64test::exprConst(1)), true},
        {"kind 6", falloffPlan(6, 1, 2), false},
        {"kind 0xFFFFFFFF", falloffPlan(0xFFFFFFFFu, 1, 2), false},
        {"20 bytes", shortRecord, false},
        {"a refused program", badProgram, false},
        {"a program past the falloff", longProgram, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = z64test::falloffRecord(c.falloff);
        EXPECT_EQ(mgfx::checkEffectFalloff(bytes.data(), static_cast<std::uint32_t>(bytes.size())),
                  c.accepted);
    }
    // The record is a good one of 24 bytes. One byte less is offered, so the refusal must come
    // from comparing the size word with 'available'.
    const std::vector<std::uint8_t> bytes = z64test::falloffRecord(falloffPlan(0, 1, 2));
    EXPECT_FALSE(mgfx::checkEffectFalloff(bytes.data(), 23));
}

// A chain of 'levels' fields: product combinators, each over the next, ending in a point field.
// With 'fanOut' references each, to the same next level.
FieldBlock fieldChain(std::uint32_t levels, std::uint32_t fanOut) {
    FieldBlock block;
    block.writer.reserve(8);
    std::vector<std::size_t> at;
    // Written as i + 1 < levels so that an unsigned 0 cannot wrap round; 0 and 1 both give the
    // leaf alone.
    for (std::uint32_t i = 0; i + 1 < levels; ++i) {
        FieldRecord r;
        r.kind = 0;
        // Zeros hold the places of the references, since each target is written after its parent.
        // The links below replace them, as a zero reference is refused.
        r.childReferences.assign(fanOut, 0);
        at.push_back(block.writer.place(z64test::fieldRecord(r)));
    }
    FieldRecord leaf;
    leaf.kind = 4;
    leaf.falloff = falloffPlan(0, 1, 0);
    at.push_back(block.writer.place(z64test::fieldRecord(leaf)));
    // With two references each, n levels write n records but reach 2^n - 1, counted with repeats:
    // 255 for 8 levels, within the limit of 256, and 511 for 9.
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
        for (std::uint32_t k = 0; k < fanOut; ++k) {
            block.writer.link(at[i] + z64test::kFieldRecordChildrenAt + 4 * k, at[i + 1]);
        }
    }
    block.root = at[0];
    return block;
}

TEST(EffectField, CheckRefusesTreesTheOperationsCannotWalk) {
    struct Case {
        const char* what;
        std::function<FieldBlock()> build;
        std::uint32_t ownerBytes;
        bool accepted;
    };
    // Returns a builder. The edit changes the plan before it is written, so each case differs from
    // an accepted point field by the words it names.
    auto point = [](auto edit) {
        return [edit] {
            FieldTree t;
            t.record.kind = 4;
            t.record.falloff = falloffPlan(1, 1, 2);
            edit(t.record);
            return fieldBlock(t);
        };
    };
    // A product over the given raw child references (counted from each reference word).
    auto references = [](std::vector<std::int32_t> refs, std::optional<std::uint32_t> count) {
        // The list and the count are captured by value, because the builder runs later, in the
        // loop, when the arguments are gone.
        return [refs, count] {
            FieldBlock block;
            block.writer.reserve(8);
            FieldRecord r;
            r.kind = 0;
            r.childReferences = refs;
            // With no value given, the record counts the references it was given. A value
            // overrides that, so the count word can claim more children than were written.
            r.childCount = count;
            block.root = block.writer.place(z64test::fieldRecord(r));
            block.writer.reserve(16);
            return block;
        };
    };
    // A product over a point field placed behind it, and over that field's falloff as well,
    // which reads as a 24-byte combinator of no children lying inside the point field.
    auto overlapping = [](bool alsoTheFalloff) {
        // The falloff passes as a field because its radius at byte 16 is where a combinator keeps
        // its count, and 0.0f has all bits zero. Kind and size fit too, so the refusal must come
        // from the overlap rule.
        return [alsoTheFalloff] {
            FieldBlock block;
            FieldRecord r;
            r.kind = 0;
            r.childReferences.assign(alsoTheFalloff ? 2 : 1, 0);
            block.root = block.writer.place(z64test::fieldRecord(r));
            FieldRecord leaf;
            leaf.kind = 4;
            leaf.falloff = falloffPlan(1, 0, 2);
            const std::size_t at = block.writer.place(z64test::fieldRecord(leaf));
            block.writer.link(block.root + 20, at);
            // The second reference word is at 24, and a point field embeds its falloff at byte 64.
            if (alsoTheFalloff) block.writer.link(block.root + 24, at + 64);
            return block;
        };
    };
    // An attachment needs 16 bytes: 48 + 16 = 64 just fits the owner, 52 + 16 = 68 does not. A
    // point field needs 64 + 24 = 88 bytes, so a size of 80 cuts its falloff. The elapsed time
    // ends at 16 + 4 = 20. The first reference word is at byte 20, so -20 leads back to the
    // record's own start, and 6 leads to byte 26, which is not a multiple of 4.
    const Case cases[] = {
        {"a point field", point([](FieldRecord&) {}), 64, true},
        {"kind 8", point([](FieldRecord& r) { r.kind = 8; }), 64, false},
        {"falloff kind 6", point([](FieldRecord& r) { r.falloff.kind = 6; }), 64, false},
        {"falloff larger than its field", point([](FieldRecord& r) { r.falloff.size = 28; }), 64,
         false},
        {"field size ends inside its falloff", point([](FieldRecord& r) { r.size = 80; }), 64,
         false},
        {"field size past the block", point([](FieldRecord& r) { r.size = 4096; }), 64, false},
        {"attachment inside the owner", point([](FieldRecord& r) { r.attachment = 48; }), 64, true},
        {"attachment past the owner", point([](FieldRecord& r) { r.attachment = 52; }), 64, false},
        {"a negative attachment is none", point([](FieldRecord& r) { r.attachment = -8; }), 0,
         true},
        {"axis direction past the owner", point([](FieldRecord& r) {
             r.kind = 5;
             r.directionAttachment = 60;
         }),
         64, false},
        {"plane point past the owner", point([](FieldRecord& r) {
             r.kind = 6;
             r.pointAttachment = 56;
         }),
         64, false},
        {"time field with its owner's time", point([](FieldRecord& r) { r.kind = 7; }), 20, true},
        {"time field, owner without a time", point([](FieldRecord& r) { r.kind = 7; }), 16, false},
        {"three children counted, two written", references({28, 24}, 3), 64, false},
        {"a count of 0xFFFFFFFF", references({}, 0xFFFFFFFFu), 64, false},
        {"a zero reference", references({0}, std::nullopt), 64, false},
        {"a reference past the block", references({4000}, std::nullopt), 64, false},
        {"a reference before the block", references({-40}, std::nullopt), 64, false},
        {"a reference off the word grid", references({6}, std::nullopt), 64, false},
        {"a field that holds itself", references({-20}, std::nullopt), 64, false},
        {"a point field behind its parent", overlapping(false), 64, true},
        {"a child inside another child", overlapping(true), 64, false},
        {"16 levels", [] { return fieldChain(16, 1); }, 64, true},
        {"17 levels", [] { return fieldChain(17, 1); }, 64, false},
        {"255 records reached", [] { return fieldChain(8, 2); }, 64, true},
        {"511 records reached", [] { return fieldChain(9, 2); }, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own block, and a refused one is checked but never bound or
        // evaluated.
        FieldBlock block = c.build();
        EXPECT_EQ(block.check(c.ownerBytes), c.accepted);
    }

    // Two products that hold each other.
    FieldBlock cycle;
    FieldRecord r;
    r.kind = 0;
    r.childReferences = {0};
    const std::size_t a = cycle.writer.place(z64test::fieldRecord(r));
    const std::size_t b = cycle.writer.place(z64test::fieldRecord(r));
    // Each product's single reference word, at byte 20, leads to the other. The walk gains a level
    // with every step, so the depth limit ends it although just two records exist.
    cycle.writer.link(a + 20, b);
    cycle.writer.link(b + 20, a);
    cycle.root = a;
    EXPECT_FALSE(cycle.check());

    // A root outside the bounds it is checked against.
    FieldBlock outside = point([](FieldRecord&) {})();
    // The field itself is the accepted point field with its full 88 bytes. The block is said to
    // begin 4 bytes after it, so the refusal must come from the root lying partly outside the
    // block.
    const std::uint8_t* begin = outside.writer.bytes().data();
    EXPECT_FALSE(mgfx::checkEffectField(
        begin + outside.root, 88, {begin + outside.root + 4, begin + outside.writer.size(), 64}));
}

}  // namespace scalar_field_test
