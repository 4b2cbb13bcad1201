// Particle forces: the kinds' vectors, weights, groups in their frames, reset, updates, messages
// and the check of a force tree.
#include "gfx/effect/particle/particle_force.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_effect.h"
#include "testing/failing_allocator.h"
#include "testing/particle_curve_records.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_force_records.h"
#include "testing/particle_operator_records.h"

namespace mgfx {
namespace particle_force_test {

using Bytes = std::vector<std::uint8_t>;
using z64test::ParticleForcePlan;

// A force tree in 4-byte aligned memory of its own, as a block would hold it.
class ForceRecord {
public:
    // Builds the plan's bytes and hands them to the constructor below. A given layout receives the
    // offsets of the children and the transform, which the tests use to address them.
    explicit ForceRecord(const ParticleForcePlan& plan,
                         z64test::ParticleForceLayout* layout = nullptr)
        : ForceRecord(
              z64test::particleForceRecord(plan, z64test::kParticleSystemHeadBytes, layout)) {}
    // Rounds up to whole words, so 61 bytes take 16 words, while m_size keeps the exact length and
    // copy() leaves the padding out of comparisons.
    explicit ForceRecord(const Bytes& bytes)
        : m_words((bytes.size() + 3) / 4), m_size(bytes.size()) {
        std::memcpy(m_words.data(), bytes.data(), bytes.size());
    }
    S_PARTICLE_FORCE* force() { return reinterpret_cast<S_PARTICLE_FORCE*>(m_words.data()); }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(m_words.data()); }
    // A snapshot by value: tests compare one taken before a call with one taken after it to show
    // which bytes changed.
    Bytes copy() const {
        const auto* p = reinterpret_cast<const std::uint8_t*>(m_words.data());
        return Bytes(p, p + m_size);
    }
    // 'at' is a byte offset from the start of the record, not a word index.
    float real(std::size_t at) const {
        float v;
        std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(m_words.data()) + at, 4);
        return v;
    }
    std::uint32_t word(std::size_t at) const {
        std::uint32_t v;
        std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(m_words.data()) + at, 4);
        return v;
    }
    void setReal(std::size_t at, float v) { std::memcpy(bytes() + at, &v, 4); }

private:
    std::vector<std::uint32_t> m_words;
    std::size_t m_size;
};

Vector4 evaluateAt(S_PARTICLE_FORCE* f, float x, float y, float z, float w = 0.0f,
                   const S_EFFECT_TRANSFORM* frame = nullptr) {
    const float sample[4] = {x, y, z, w};
    // Filled with a value none of the cases expects, so a component that evaluate leaves unwritten
    // shows up.
    Vector4 out{-7.0f, -7.0f, -7.0f, -7.0f};
    f->evaluate(sample, &out, frame);
    return out;
}

void expectVector(const Vector4& v, float x, float y, float z, float w) {
    // The comparison allows a few units in the last place and fails on NaN, so a zero expected
    // here also rules out a NaN result.
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

ParticleForcePlan kindPlan(std::uint32_t kind) {
    ParticleForcePlan p;
    // The other fields keep the plan's defaults; a test sets just the values its numbers depend
    // on.
    p.kind = kind;
    return p;
}

// A point field of step falloff radius 1 about the origin: 1 inside, exactly 0 outside.
z64test::FieldTree unitStepField() {
    z64test::FieldTree t;
    t.record.kind = 4;
    t.record.falloff = {.kind = 0, .radius = 1.0f, .width = 1.0f};
    return t;
}

z64test::EmitterNodePlan quarterTurnAboutZ() {
    z64test::EmitterNodePlan node;
    // The first row sends local x to world y. The inverse is the transpose, because the matrix is
    // a pure rotation without translation.
    node.matrix = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    node.inverse = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return node;
}

TEST(ParticleForceTest, KindsGiveTheirVectors) {
    struct Case {
        const char* what;
        ParticleForcePlan plan;
        float at[4];
        float expect[4];
    };
    auto plan = [](std::uint32_t kind, auto edit) {
        ParticleForcePlan p = kindPlan(kind);
        edit(p);
        return p;
    };
    // Outside the core the push is k / d^2, 2 / 4 = 0.5 at distance 2; inside it grows with the
    // distance, 2 * 0.5 / 1^3 = 1 at 0.5, and so falls to zero at the centre.
    auto point = plan(2, [](ParticleForcePlan& p) {
        p.radius = 1.0f;
        p.strength = 2.0f;
    });
    // At distance 2 along x the push is 1 / 2 and points along y, at right angles to both the axis
    // and the arm.
    auto vortex = plan(6, [](ParticleForcePlan& p) {
        p.radius = 1.0f;
        p.strength = 1.0f;
    });
    // The core is 0.5 here so that the case on the axis shows the radius dividing: its w of 1.5
    // gives 1.5 * 2 / 0.5 = 6.
    auto line = plan(4, [](ParticleForcePlan& p) {
        p.radius = 0.5f;
        p.strength = 2.0f;
    });
    // A sample at distance 2 lies outside this core, and the push is q / d = 2 / 2 = 1; the height
    // of 5 along the axis adds nothing.
    auto farLine = plan(4, [](ParticleForcePlan& p) {
        p.radius = 1.0f;
        p.strength = 2.0f;
    });
    // On the moment's own line the force is 2 k / d^3, so 2 / 8 = 0.25 at distance 2. Inside the
    // core the radius stands in for the distance, which gives 2 / 1 = 2.
    auto dipole = plan(3, [](ParticleForcePlan& p) {
        p.moment = {0.0f, 0.0f, 1.0f, 0.0f};
        p.radius = 1.0f;
        p.strength = 1.0f;
    });
    // Falls with the square of the distance from the line: 1 / 4 = 0.25 at distance 2 along the
    // moment.
    auto lineDipole = plan(5, [](ParticleForcePlan& p) {
        p.moment = {1.0f, 0.0f, 0.0f, 0.0f};
        p.radius = 1.0f;
        p.strength = 1.0f;
    });
    // Three parts, each divided by the distance 2 from the axis: outward 2 / 2 = 1, around 1 / 2 =
    // 0.5 and along the axis 3 / 2 = 1.5.
    auto swirl = plan(9, [](ParticleForcePlan& p) {
        p.radius = 1.0f;
        p.strength = 1.0f;
        p.radial = 2.0f;
        p.axial = 3.0f;
    });
    auto constant = plan(1, [](ParticleForcePlan& p) { p.vector = {1.0f, 2.0f, 3.0f, 4.0f}; });
    auto shifted = point;
    // The centre's w takes part as well: 2.5 - 0.5 = 2 is scaled by the same k / d^3 = 2 / 8 as x
    // and gives 0.5, yet it does not count towards the distance.
    shifted.centre = {1.0f, 0.0f, 0.0f, 0.5f};
    const Case cases[] = {
        {"point at distance 2", point, {2, 0, 0, 0}, {0.5f, 0, 0, 0}},
        {"point inside its core", point, {0.5f, 0, 0, 0}, {1.0f, 0, 0, 0}},
        {"point at its centre", point, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"point with w, off the origin", shifted, {3, 0, 0, 2.5f}, {0.5f, 0, 0, 0.5f}},
        {"vortex", vortex, {2, 0, 0, 0}, {0, 0.5f, 0, 0}},
        {"line on its axis", line, {0, 0, 3, 1.5f}, {0, 0, 0, 6.0f}},
        {"line off its axis", farLine, {2, 0, 5, 0}, {1.0f, 0, 0, 0}},
        {"dipole outside", dipole, {0, 0, 2, 0}, {0, 0, 0.25f, 0}},
        {"dipole inside", dipole, {0, 0, 0.5f, 0}, {0, 0, 2.0f, 0}},
        {"line dipole", lineDipole, {2, 0, 0, 0}, {0.25f, 0, 0, 0}},
        {"swirl", swirl, {2, 0, 1, 0}, {1.0f, 0.5f, 1.5f, 0}},
        {"constant", constant, {9, 9, 9, 9}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForceRecord r(c.plan);
        const Bytes before = r.copy();
        expectVector(evaluateAt(r.force(), c.at[0], c.at[1], c.at[2], c.at[3]), c.expect[0],
                     c.expect[1], c.expect[2], c.expect[3]);
        // Evaluation must leave the record untouched, down to the last byte.
        EXPECT_EQ(r.copy(), before);
        // Weighted by a field that gives 1 at the sample: the same.
        ParticleForcePlan weighted = c.plan;
        // Adding 10 turns a base kind into its weighted twin; the values stay the same.
        weighted.kind += 10;
        weighted.weight = unitStepField();
        // The field is centred on the sample, where its weight is 1. Both centre values are set
        // because this test evaluates without a reset or an update first.
        weighted.weight->record.localCentre = {c.at[0], c.at[1], c.at[2], 0.0f};
        weighted.weight->record.runtime = {c.at[0], c.at[1], c.at[2], 0.0f};
        ForceRecord w(weighted);
        expectVector(evaluateAt(w.force(), c.at[0], c.at[1], c.at[2], c.at[3]), c.expect[0],
                     c.expect[1], c.expect[2], c.expect[3]);
    }
}

// Pins down that degenerate radii are not caught by evaluate: at the centre at least one component
// comes out infinite or NaN. Callers cannot count on finite results from such records.
TEST(ParticleForceTest, ZeroRadiiGiveNonFiniteValues) {
    ParticleForcePlan point = kindPlan(2);
    point.radius = 0.0f;
    ParticleForcePlan line = kindPlan(4);
    line.radius = 0.0f;
    ParticleForcePlan vortex = kindPlan(6);
    vortex.radius = -1.0f;
    for (const ParticleForcePlan& p : {point, line, vortex}) {
        ForceRecord r(p);
        const Vector4 v = evaluateAt(r.force(), 0.0f, 0.0f, 0.0f);
        // One non-finite component is enough to pass, since which ones are affected may differ
        // between kinds.
        EXPECT_FALSE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) &&
                     std::isfinite(v.w))
            << p.kind;
    }
}

TEST(ParticleForceTest, NoiseTakesTheMaskedCoordinatesAndTheAge) {
    // Set up before either side is computed, since the expected sums and the force must draw on
    // the same table.
    initNoiseVectorTable(0);
    ParticleForcePlan p = kindPlan(7);
    p.scales = {2.0f, 3.0f, 4.0f};
    p.offsets = {0.5f, 0.25f, 0.125f, 1.0f};
    p.amplitude = 1.5f;
    p.timeScale = 0.5f;
    p.octaves = 3;
    p.age = 3.0f;
    // Bits 0 and 3 are set, 1 + 8.
    p.mask = 0x9;  // x and time
    ForceRecord r(p);
    Vector4 expected;
    // The selected coordinates are packed to the front, so time takes the second place: x is (0.7
    // - 0.5) * 2 = 0.4, time is (3 - 1) * 0.5 = 1. The last argument is the number of coordinates
    // in use.
    vectorNoiseSum(expected, {(0.7f - 0.5f) * 2.0f, (3.0f - 1.0f) * 0.5f, 0.0f, 0.0f}, 1.5f, 3, 2);
    const Vector4 v = evaluateAt(r.force(), 0.7f, 0.9f, 1.1f);
    expectVector(v, expected.x, expected.y, expected.z, expected.w);

    // With no coordinate selected the result is the zero vector, not the noise at the origin.
    p.mask = 0;
    ForceRecord none(p);
    expectVector(evaluateAt(none.force(), 0.7f, 0.9f, 1.1f), 0, 0, 0, 0);

    p.kind = 8;  // all four, whatever the mask
    ForceRecord four(p);
    // The mask is still 0 here and is ignored. The coordinates come to 0.4, 1.95, 3.9 and 1, with
    // time now in the fourth place.
    latticeVectorNoiseSum(expected, {0.4f, (0.9f - 0.25f) * 3.0f, (1.1f - 0.125f) * 4.0f, 1.0f},
                          1.5f, 3);
    const Vector4 w = evaluateAt(four.force(), 0.7f, 0.9f, 1.1f);
    expectVector(w, expected.x, expected.y, expected.z, expected.w);
}

TEST(ParticleForceTest, AZeroWeightGivesZeroAndEvaluatesNothingFurther) {
    // Unweighted, both would answer at (5, 0, 0): the point a push, the degenerate one NaN.
    ParticleForcePlan point = kindPlan(12);
    point.radius = 1.0f;
    point.strength = 2.0f;
    ParticleForcePlan degenerate = kindPlan(12);
    // The centre lies on the sample and the radius is 0, so evaluating it would give NaN, and NaN
    // times a zero weight is still NaN. A zero result therefore proves that the kind was never
    // evaluated.
    degenerate.centre = {5.0f, 0.0f, 0.0f, 0.0f};
    degenerate.radius = 0.0f;
    for (ParticleForcePlan p : {point, degenerate}) {
        p.weight = unitStepField();
        ForceRecord r(p);
        expectVector(evaluateAt(r.force(), 5.0f, 0.0f, 0.0f), 0, 0, 0, 0);
    }
    // The same proof for a group: at (5, 0, 0) the unweighted child would answer NaN, so a zero
    // shows that the group did not visit its children.
    ParticleForcePlan nan = degenerate;
    nan.kind = 2;
    nan.strength = 1.0f;
    ParticleForcePlan group = z64test::particleForceGroup({nan});
    group.kind = 10;
    group.weight = unitStepField();
    ForceRecord g(group);
    expectVector(evaluateAt(g.force(), 5.0f, 0.0f, 0.0f), 0, 0, 0, 0);
    // Inside the field the child is evaluated: -5 / 125 along x at the origin.
    expectVector(evaluateAt(g.force(), 0.0f, 0.0f, 0.0f), -0.04f, 0, 0, 0);
}

TEST(ParticleForceTest, AGroupSumsItsChildrenInItsFrame) {
    ParticleForcePlan east = kindPlan(1);
    east.vector = {1.0f, 0.0f, 0.0f, 0.25f};
    ParticleForcePlan point = kindPlan(2);  // about the origin, r = 1, k = 1
    ParticleForcePlan plain = z64test::particleForceGroup({east, east});
    ForceRecord sum(plain);
    // Two equal children add up in all four components, w included: 0.25 + 0.25 = 0.5.
    expectVector(evaluateAt(sum.force(), 3, 4, 5), 2, 0, 0, 0.5f);

    ParticleForcePlan turned = z64test::particleForceGroup({east});
    turned.transform = quarterTurnAboutZ();
    ForceRecord t(turned);
    // Taken before the first evaluation, so the comparison further down covers both the evaluation
    // in the group's own frame and the bound one.
    const Bytes before = t.copy();
    const Vector4 v = evaluateAt(t.force(), 3, 4, 5);
    // The child's push along local x leaves the group along world y.
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_FLOAT_EQ(v.w, 0.25f);  // w is kept

    // The sample goes into the frame: world (0, 2, 0) is local (2, 0, 0).
    ParticleForcePlan turnedPoint = z64test::particleForceGroup({point});
    turnedPoint.transform = quarterTurnAboutZ();
    ForceRecord tp(turnedPoint);
    const Vector4 u = evaluateAt(tp.force(), 0, 2, 0);
    EXPECT_NEAR(u.x, 0.0f, 1e-6f);
    // At local distance 2 the push is 1 / 4 along local x, and turning it back puts it on world y.
    // Skipping either turn would put it on another axis.
    EXPECT_FLOAT_EQ(u.y, 0.25f);

    // A bound evaluation uses the frame given in place of the group's own, and leaves the
    // record (its transform reference included) as it was.
    S_EFFECT_TRANSFORM identity{};
    // The diagonal of a 4 by 4 matrix stored in a row sits at 0, 5, 10 and 15.
    for (int i = 0; i < 4; ++i) identity.matrix[5 * i] = identity.inverse[5 * i] = 1.0f;
    expectVector(evaluateAt(t.force(), 3, 4, 5, 0, &identity), 1, 0, 0, 0.25f);
    EXPECT_EQ(t.copy(), before);
    // The link is self-relative, so the expected address is the field's own place plus the word
    // stored in it.
    EXPECT_EQ(t.force()->transform(), reinterpret_cast<S_EFFECT_TRANSFORM*>(
                                          t.bytes() + z64test::kForceTransformAt + t.word(32)));
    const Vector4 again = evaluateAt(t.force(), 3, 4, 5);
    EXPECT_FLOAT_EQ(again.y, 1.0f);
    // A group without a transform of its own, bound.
    ForceRecord p(plain);
    // Borrows the other record's quarter turn: two pushes along local x become 2 along world y.
    const Vector4 bound = evaluateAt(p.force(), 3, 4, 5, 0, t.force()->transform());
    EXPECT_NEAR(bound.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(bound.y, 2.0f);
    EXPECT_EQ(p.force()->transform(), nullptr);
    // Only groups take a frame.
    ForceRecord c(east);
    expectVector(evaluateAt(c.force(), 3, 4, 5, 0, t.force()->transform()), 1, 0, 0, 0.25f);
}

// Sets every animated value of a child to 99, resets the root and compares the whole tree with one
// that was never disturbed. This catches values left behind as well as bytes the reset should not
// touch.
TEST(ParticleForceTest, ResetRestoresEveryAnimatedValue) {
    struct Kind {
        std::uint32_t kind;
        std::vector<std::uint32_t> values;  // offsets of the current floats
    };
    // Lists the word offsets of [begin, end) and appends the extra ones: span(32, 48, {64, 68})
    // gives 32, 36, 40, 44, 64 and 68.
    auto span = [](std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t> more = {}) {
        std::vector<std::uint32_t> v;
        for (std::uint32_t at = begin; at < end; at += 4) v.push_back(at);
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    // These offsets match the spans that operators may write in the check. A value added to one
    // list belongs in the other, or it could be animated without a test of its reset.
    const Kind kinds[] = {
        {1, span(32, 48)},
        {2, span(32, 48, {64, 68})},
        {3, span(32, 64, {96, 100})},
        {4, span(32, 64, {96, 100})},
        {5, span(32, 80, {128, 132})},
        {6, span(32, 64, {96, 100})},
        {7, span(48, 64, {32, 36, 40, 96, 100})},
        {8, span(48, 64, {32, 36, 40, 96, 100})},
        {9, span(32, 64, {96, 100, 104, 108})},
    };
    for (const Kind& k : kinds) {
        for (const std::uint32_t weighted : {0u, 10u}) {
            SCOPED_TRACE(k.kind + weighted);
            ParticleForcePlan child = kindPlan(k.kind + weighted);
            // Given values of their own, so that a reset restoring some fixed default instead of
            // the record's initial copy would not pass unnoticed.
            child.centre = {1, 2, 3, 4};
            child.axis = {0, 1, 0, 0};
            child.moment = {5, 6, 7, 8};
            child.offsets = {0.5f, 0.25f, 0.75f, 1.5f};
            ParticleForcePlan root = z64test::particleForceGroup({child});
            root.transform = z64test::EmitterNodePlan{};
            z64test::ParticleForceLayout layout;
            // Built before the damage and never reset, so it holds the expected bytes; its layout
            // also fits the damaged record, whose shape is the same.
            ForceRecord pristine(root, &layout);
            // Overwrites the current values only; the initial copies in the same record stay as
            // they were, and the reset has to read from those.
            for (std::uint32_t at : k.values) root.children[0].recordFloats.emplace_back(at, 99.0f);
            // Ages are made non-zero on both levels, to show that the reset reaches the root as
            // well as the child.
            root.children[0].age = 4.0f;
            root.age = 2.0f;
            ForceRecord r(root);
            const std::size_t c = layout.children[0];
            // Confirms that the offsets really hit the child, since otherwise the test could pass
            // without having disturbed anything.
            for (std::uint32_t at : k.values) ASSERT_EQ(r.real(c + at), 99.0f);
            r.force()->resetRoot();
            Bytes expect = pristine.copy();
            for (std::size_t at : {std::size_t{0}, c}) {
                expect[at + 8] = 1;  // prepared
            }
            // The transform's use word is 1 after a reset.
            expect[layout.transform + 8] = 1;
            EXPECT_EQ(r.copy(), expect);
        }
    }
}

// Operator kind 0: D[out] = 10 clamp01(0.1 S[in]), the source's value itself up to 10.
Bytes ageCopyOperator(std::int32_t out, std::int32_t in = 16) {
    // The default input, 16, is the source's age. An age of 5 gives 10 * clamp01(0.1 * 5) = 5,
    // while ages above 10 stay at 10.
    return z64test::operatorRecord(z64test::curveOperator(0, out, in, 0.0f, 10.0f, 0.1f));
}

TEST(ParticleForceTest, UpdatesAgeTheTreeAndRunChildOperatorsOnTheParentsAge) {
    ParticleForcePlan child = kindPlan(2);
    // Offset 68 is a point's k, one of the words the point's operators may write.
    child.operators = {ageCopyOperator(68)};  // k from the parent's age
    ParticleForcePlan inner = z64test::particleForceGroup({child});
    ParticleForcePlan root = z64test::particleForceGroup({inner});
    z64test::ParticleForceLayout rootLayout, innerLayout;
    ForceRecord r(root, &rootLayout);
    // The root's layout gives the inner group's place only, so the inner group is laid out once
    // more on its own; the point's place is the sum of the two offsets.
    z64test::particleForceRecord(inner, 0, &innerLayout);
    const std::size_t innerAt = rootLayout.children[0];
    const std::size_t childAt = innerAt + innerLayout.children[0];
    r.force()->resetRoot();
    EXPECT_EQ(r.word(childAt + 8), 1u);
    // The parent (inner group) is older than the child: the child's k follows the parent.
    r.setReal(innerAt + 16, 5.0f);
    // No operator in this tree needs the owning block, so null will do.
    r.force()->updateRoot(0.5f, nullptr);
    // Exactly 5 and not 5.5: the child's operator reads the parent's age before this update
    // advances it. Ageing the parent first would shift every animated value by one step.
    EXPECT_FLOAT_EQ(r.real(childAt + 68), 5.0f);
    EXPECT_FLOAT_EQ(r.real(childAt + 16), 0.5f);
    // Each level adds the step to its own age: 5 + 0.5 here, 0 + 0.5 for the root and the point.
    EXPECT_FLOAT_EQ(r.real(innerAt + 16), 5.5f);
    EXPECT_FLOAT_EQ(r.real(16), 0.5f);
    r.force()->resetRoot();
    EXPECT_FLOAT_EQ(r.real(childAt + 68), 1.0f);  // restored from its copy
    EXPECT_FLOAT_EQ(r.real(innerAt + 16), 0.0f);
}

// The four value types 17 to 20 land in four consecutive source words of the root's transform.
// Other types, a null record and other message numbers must change nothing, and neither may any of
// them on a locked group.
TEST(ParticleForceTest, MessageSixSetsTheTransformSourcesUnlessLocked) {
    ParticleForcePlan root = z64test::particleForceGroup({kindPlan(1)});
    root.transform = z64test::EmitterNodePlan{};
    z64test::ParticleForceLayout layout;
    ForceRecord r(root, &layout);
    auto message = [&](std::uint32_t type, std::int32_t value) {
        // Lives only for the length of the call, so the force has to take the integer out of it
        // and not keep the pointer.
        S_EFFECT_VALUE v;
        v.id = type;
        v.format = kEffectValueIntFormat;
        v.value.i = value;
        r.force()->onMessage(6, reinterpret_cast<std::uintptr_t>(&v));
    };
    const std::size_t slots = layout.transform + offsetof(S_EFFECT_TRANSFORM, source1Slot);
    for (std::uint32_t type = 17; type <= 20; ++type) {
        message(type, static_cast<std::int32_t>(type) + 100);
        // Type 17 goes to the first word and type 20 to the fourth, 12 bytes on. Each value
        // differs, so a swapped slot would show.
        EXPECT_EQ(r.word(slots + 4 * (type - 17)), type + 100);
    }
    const Bytes set = r.copy();
    // 16 and 21 are the neighbours on either side of the accepted range; the largest value covers
    // a range test done by unsigned subtraction.
    for (const std::uint32_t type : {0u, 16u, 21u, 0xFFFFFFFFu}) message(type, 7);
    r.force()->onMessage(6, 0);
    r.force()->onMessage(2, 0);
    EXPECT_EQ(r.copy(), set);

    root.transformLocked = 1;
    ForceRecord locked(root);
    const Bytes before = locked.copy();
    // Runs one past the range on both sides; with the lock set, even the four accepted types leave
    // the record as it was.
    for (std::uint32_t type = 16; type <= 21; ++type) {
        S_EFFECT_VALUE v;
        v.id = type;
        v.format = kEffectValueIntFormat;
        v.value.i = 3;
        locked.force()->onMessage(6, reinterpret_cast<std::uintptr_t>(&v));
    }
    EXPECT_EQ(locked.copy(), before);
    // Message 1 is the root reset.
    locked.setReal(16, 3.0f);
    locked.force()->onMessage(1, 0);
    EXPECT_EQ(locked.real(16), 0.0f);
    EXPECT_EQ(locked.word(8), 1u);
}

TEST(ParticleForceTest, AttachStoresAReferenceToTheRecord) {
    ParticleForcePlan root = z64test::particleForceGroup({});
    // Leaves room behind the empty group, so the attached address lies inside this record's own
    // memory.
    root.tailBytes = 64;
    ForceRecord r(root);
    std::uint8_t* header = r.bytes() + 48;  // any record; holds no effect
    r.force()->attach(header);
    // The offset counts from the attachment field at 36 and not from the record's start, so it is
    // 12.
    EXPECT_EQ(static_cast<std::int32_t>(r.word(36)), 48 - 36);
    // Must cope with a target that holds no effect.
    r.force()->reapplyAttachment();
    r.force()->attach(nullptr);
    // Attaching null stores 0, the value that stands for no attachment.
    EXPECT_EQ(r.word(36), 0u);
}

// --- The check --------------------------------------------------------------------------------

class RecordedSpans final : public S_BLOCK_SPANS {
public:
    // The span's size, and the kind and child count words of a force record's head.
    struct Span {
        std::uint64_t bytes;
        std::uint32_t kind;
        std::uint32_t children;
    };
    void written(const std::uint8_t* begin, std::uint64_t bytes) override {
        // The two words are read only when the span is long enough to hold them. A shorter span
        // gets a kind outside the table, so it cannot be mistaken for a force.
        m_written.push_back({bytes, bytes >= 8 ? recordKind(begin) : ~0u,
                             bytes >= 48 ? recordWord(begin, 44) : 0u});
    }
    void readOnly(const std::uint8_t*, std::uint64_t) override {}
    std::vector<Span> m_written;
};

// Wraps the root in a complete block, as the check measures links and sizes against the block's
// limits and not the record's.
z64test::BuiltParticleBlock forceBlock(const ParticleForcePlan& root) {
    z64test::ParticleBlockPlan plan;
    plan.forces = {z64test::particleForceRecord(root)};
    return z64test::buildParticleBlock(plan);
}

bool checkForceOf(const ParticleForcePlan& root, RecordedSpans* spans = nullptr) {
    z64test::BuiltParticleBlock built = forceBlock(root);
    // Copied into word-aligned memory, because the records are then read in place.
    ForceRecord block(built.bytes);
    return checkParticleForce(block.bytes() + built.forces.at(0), block.bytes(),
                              block.bytes() + built.bytes.size(), spans);
}

ParticleForcePlan everyKindTree() {
    std::vector<ParticleForcePlan> kinds;
    for (std::uint32_t k = 1; k < 20; ++k) {
        // Kind 10 is a group and gets its own set-up after the loop, with a child, a weight and a
        // transform.
        if (k == 10) continue;
        ParticleForcePlan p = kindPlan(k);
        if (k > 10) p.weight = unitStepField();
        // Offset 32 is an animated value in each of the kinds used here, and 16 is the age, so
        // both writes are allowed throughout.
        p.operators = {ageCopyOperator(32), ageCopyOperator(16)};
        kinds.push_back(p);
    }
    ParticleForcePlan weighted = z64test::particleForceGroup({kindPlan(1)});
    weighted.kind = 10;
    weighted.weight = unitStepField();
    weighted.transform = quarterTurnAboutZ();
    kinds.push_back(weighted);
    ParticleForcePlan root = z64test::particleForceGroup(kinds);
    root.transform = z64test::EmitterNodePlan{};
    root.attached = true;
    return root;
}

ParticleForcePlan chain(std::uint32_t levels) {
    ParticleForcePlan p = kindPlan(1);
    // chain(1) is a lone constant force; each further level wraps a group around it, so chain(8)
    // is seven groups around one constant.
    for (std::uint32_t i = 1; i < levels; ++i) p = z64test::particleForceGroup({p});
    return p;
}

TEST(ParticleForceCheckTest, AcceptsTreesAndTellsWhatTheRuntimeWrites) {
    RecordedSpans spans;
    EXPECT_TRUE(checkForceOf(everyKindTree(), &spans));
    // The root, its transform, 19 children (one a group with its transform and child), and the
    // weight fields with their records.
    std::size_t forces = 0, transforms = 0;
    for (const RecordedSpans::Span& s : spans.m_written) {
        // Transforms are told apart by their size alone, one for the root and one for the weighted
        // group.
        if (s.bytes == kEffectTransformBytes) ++transforms;
        const bool group = s.kind == 0 || s.kind == 10;
        // A force's span is its head and values plus, for a group, 4 bytes per child entry; a
        // group with 19 children spans 48 + 76 = 124.
        if (s.bytes == particleForceSize(s.kind) + 4 * (group ? s.children : 0)) ++forces;
    }
    EXPECT_EQ(transforms, 2u);
    // The root, its 19 children and the weighted group's child make 21. It is a lower bound, since
    // a field's span whose words happen to fit the formula would be counted too.
    EXPECT_GE(forces, 21u);
    EXPECT_TRUE(checkForceOf(chain(kParticleForceMaxDepth)));
    EXPECT_TRUE(checkForceOf(z64test::particleForceGroup({})));
    // 255 children and the root come to exactly 256 records, the largest number accepted.
    EXPECT_TRUE(checkForceOf(z64test::particleForceGroup(
        std::vector<ParticleForcePlan>(kParticleForceMaxRecords - 1, kindPlan(1)))));

    // A child shared by two entries is accepted and told twice.
    ParticleForcePlan shared = z64test::particleForceGroup({kindPlan(1), kindPlan(1)});
    z64test::ParticleForceLayout layout;
    z64test::particleForceRecord(shared, 0, &layout);
    // The second entry sits at 48 + 4 = 52, so the first child's offset less 52 leads it to that
    // same child. The second child's record is then reached by no entry.
    shared.childEntries = {{1, static_cast<std::int32_t>(layout.children[0]) - 52}};
    RecordedSpans twice;
    EXPECT_TRUE(checkForceOf(shared, &twice));
    std::size_t childSpans = 0;
    for (const RecordedSpans::Span& span : twice.m_written)
        childSpans += span.bytes == 64 && span.kind == 1 ? 1 : 0;
    EXPECT_EQ(childSpans, 2u);
}

// Each case breaks one rule in a tree that otherwise passes, so a refusal can be traced to that
// rule. A new rule in the check calls for a new case here.
TEST(ParticleForceCheckTest, RefusesWhatCannotBeUsed) {
    struct Case {
        const char* what;
        ParticleForcePlan root;
    };
    auto edited = [](auto edit) {
        // One point below a group is the common starting point; the last expectation of the test
        // shows that it is accepted unedited.
        ParticleForcePlan p = z64test::particleForceGroup({kindPlan(2)});
        edit(p);
        return p;
    };
    auto child = [&](auto edit) {
        return edited([&](ParticleForcePlan& p) { edit(p.children[0]); });
    };
    // One level more than the deepest accepted chain.
    ParticleForcePlan deep = chain(kParticleForceMaxDepth + 1);
    ParticleForcePlan noise = kindPlan(7);
    noise.octaves = kParticleForceMaxOctaves + 1;
    // With the root this makes 257 records, one above the bound.
    std::vector<ParticleForcePlan> many(kParticleForceMaxRecords, kindPlan(1));
    // The size cases sit just below their limits: a root with one entry needs 52 bytes and is
    // given 48, a point needs 80 and is given 76.
    const Case cases[] = {
        {"a root that is not a group", kindPlan(1)},
        {"a root of kind 12", kindPlan(12)},
        {"a child of kind 20", child([](ParticleForcePlan& c) { c.kindWord = 20; })},
        {"a child of kind 0xFFFFFFFF", child([](ParticleForcePlan& c) { c.kindWord = ~0u; })},
        {"a root size below its entries", edited([](ParticleForcePlan& p) { p.size = 48; })},
        {"a child size below its kind's", child([](ParticleForcePlan& c) { c.size = 76; })},
        {"a root size past the block", edited([](ParticleForcePlan& p) { p.size = 0x10000; })},
        {"a child count past the bytes",
         edited([](ParticleForcePlan& p) { p.childCount = 0x40000000; })},
        {"a child outside the block", edited([](ParticleForcePlan& p) {
             p.childEntries = {{0, 0x7FFFFF00}};
         })},
        {"a child before the block", edited([](ParticleForcePlan& p) {
             p.childEntries = {{0, -0x1000}};
         })},
        {"a zero child entry", edited([](ParticleForcePlan& p) {
             p.childEntries = {{0, 0}};
         })},
        {"a misaligned child", edited([](ParticleForcePlan& p) {
             // The entry is at 48, so the target is 62 bytes from the root and no multiple of 4.
             p.childEntries = {{0, 14}};
         })},
        {"a group that contains itself", edited([](ParticleForcePlan& p) {
             // The entry at 48 leads back to the root itself, which is already on the path.
             p.childEntries = {{0, -48}};
         })},
        {"a child group that contains its parent",
         [] {
             // Builds a cycle over two levels. The inner group is laid out empty, then its words
             // are changed to claim one child and 52 bytes, with 4 tail bytes to hold the entry.
             // That entry, at the inner group's offset plus 48, gets the negative of its own place
             // and so points at the root.
             ParticleForcePlan inner = z64test::particleForceGroup({});
             ParticleForcePlan p = z64test::particleForceGroup({inner});
             z64test::ParticleForceLayout layout;
             z64test::particleForceRecord(p, 0, &layout);
             p.children[0].childCount = 1;
             p.children[0].size = 52;
             p.recordWords = {
                 {static_cast<std::uint32_t>(layout.children[0] + 48),
                  static_cast<std::uint32_t>(-static_cast<std::int64_t>(layout.children[0] + 48))}};
             p.children[0].tailBytes = 4;
             return p;
         }()},
        {"a tree deeper than the bound", deep},
        {"more records than the bound", z64test::particleForceGroup(many)},
        {"too many octaves", z64test::particleForceGroup({noise})},
        {"an operator writing past the force",
         child([](ParticleForcePlan& c) { c.operators = {ageCopyOperator(2000)}; })},
        {"an operator writing the operator count",
         child([](ParticleForcePlan& c) { c.operators = {ageCopyOperator(20)}; })},
        {"an operator writing an initial copy",
         child([](ParticleForcePlan& c) { c.operators = {ageCopyOperator(72)}; })},
        {"a group's operator writing its child count",
         edited([](ParticleForcePlan& p) { p.operators = {ageCopyOperator(44)}; })},
        {"a root's operator reading past the root",
         edited([](ParticleForcePlan& p) { p.operators = {ageCopyOperator(16, 4000)}; })},
        {"an operator table outside the block", child([](ParticleForcePlan& c) {
             // The operator itself is acceptable; only the link to its table is spoiled.
             c.operators = {ageCopyOperator(68)};
             c.operatorTableLink = 0x7FFFFF00;
         })},
        {"a weight field outside the block",
         child([](ParticleForcePlan& c) { c.weightLink = 0x7FFFFF00; })},
        {"a weight field the check refuses", child([](ParticleForcePlan& c) {
             // The link and the force are in order here; it is the field's own check that must
             // refuse, and its answer has to reach the root.
             c.kind = 12;
             c.weight = unitStepField();
             c.weight->record.kind = 9;
         })},
        {"a transform crossing the block's end",
         edited([](ParticleForcePlan& p) { p.transformLink = 16; })},
        {"a transform with a pointer in its run-time slots", edited([](ParticleForcePlan& p) {
             // The transform lies wholly inside the block, so the non-zero source word is the only
             // thing wrong.
             p.transform = z64test::EmitterNodePlan{};
             p.transform->sourceWords[0] = 0x1000;
         })},
        {"an attachment that is not the block's start",
         edited([](ParticleForcePlan& p) { p.attachmentLink = -4; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(checkForceOf(c.root));
    }
    // The same roots pass without their fault.
    EXPECT_TRUE(checkForceOf(edited([](ParticleForcePlan&) {})));
}

// --- In the block -----------------------------------------------------------------------------

CParticleEffect* forceEffect(const Bytes& block, z64test::FailingAllocator& allocator) {
    Bytes record(84, 0);
    record.insert(record.end(), block.begin(), block.end());
    // The cursor starts four bytes into the record, and the size handed over is reduced by the
    // same four.
    const std::uint8_t* cursor = record.data() + 4;
    return CParticleEffect::createFromMemory(&cursor, record.size() - 4, &allocator, nullptr,
                                             nullptr);
}

// Follows a force through an effect's life: creation resets it, each advance ages the tree, a
// message resets it again, and release returns all memory.
TEST(ParticleForceBlockTest, TheBlockResetsAndUpdatesItsForces) {
    ParticleForcePlan root = everyKindTree();
    z64test::BuiltParticleBlock built = forceBlock(root);
    EXPECT_TRUE(checkParticleSystemBlock(built.bytes.data(), built.bytes.size()));
    z64test::FailingAllocator allocator;
    CParticleEffect* e = forceEffect(built.bytes, allocator);
    ASSERT_NE(e, nullptr);
    S_PARTICLE_FORCE* f = e->force(0);
    ASSERT_NE(f, nullptr);
    // The prepared word is already set, so creating the effect has reset the force without any
    // message.
    EXPECT_EQ(recordWord(f->bytes(), 8), 1u);
    e->advance(0.25f);
    e->advance(0.25f);
    EXPECT_FLOAT_EQ(recordFloat(f->bytes(), 16), 0.5f);
    // Two steps of 0.25 reach the child as well as the root.
    EXPECT_FLOAT_EQ(recordFloat(f->child(0)->bytes(), 16), 0.5f);
    // The low half of the number carries the class, 0x94, and then the message, 1, which is the
    // root reset.
    e->sendMessage(0xFFFF9401u, 0, 0);
    EXPECT_FLOAT_EQ(recordFloat(f->bytes(), 16), 0.0f);
    e->release();
    EXPECT_EQ(allocator.live(), 0);

    // A block whose force is refused gives no effect and allocates nothing.
    for (ParticleForcePlan bad : {kindPlan(1), chain(kParticleForceMaxDepth + 1)}) {
        z64test::FailingAllocator none;
        EXPECT_EQ(forceEffect(forceBlock(bad).bytes, none), nullptr);
        // The check has to come before the first request for memory, so the allocator must not
        // have been asked at all.
        EXPECT_EQ(none.requests(), 0);
    }
}

// Every byte of a force tree written as 0x00, 0x7F, 0x80 and 0xFF: refused without an
// allocation, or created, stepped, messaged, cloned and released without a fault.
TEST(ParticleForceBlockTest, DamagedForceBytesAreRefusedOrRunSafely) {
    ParticleForcePlan point = kindPlan(12);
    point.weight = unitStepField();
    // The operator, the weight, both transforms and the attachment are there so that the damaged
    // bytes cover links and counts of each sort, not just plain values.
    point.operators = {ageCopyOperator(68)};
    ParticleForcePlan noise = kindPlan(7);
    ParticleForcePlan inner = z64test::particleForceGroup({noise, kindPlan(9)});
    inner.kind = 10;
    inner.transform = quarterTurnAboutZ();
    ParticleForcePlan root = z64test::particleForceGroup({point, inner});
    root.attached = true;
    root.transform = z64test::EmitterNodePlan{};
    const z64test::BuiltParticleBlock built = forceBlock(root);
    const std::size_t begin = built.forces.at(0);
    // The force's length comes from building the same plan again; bytes of the block outside the
    // force are left alone.
    const std::size_t end = begin + z64test::particleForceRecord(root).size();
    std::size_t created = 0;
    for (std::size_t at = begin; at < end; ++at) {
        for (const std::uint8_t v : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes b = built.bytes;
            // One byte is changed at a time, in a fresh copy, so the damage does not add up.
            b[at] = v;
            z64test::FailingAllocator allocator;
            CParticleEffect* e = forceEffect(b, allocator);
            if (e == nullptr) {
                // A refusal must come before any allocation; there would be no effect to release
                // it through.
                EXPECT_EQ(allocator.requests(), 0);
                continue;
            }
            ++created;
            e->advance(1.0f / 60.0f);
            S_EFFECT_VALUE value;
            // Type 17 with message 6 writes the first source word of the root's transform, unless
            // the damaged byte happens to be the lock.
            value.id = 17;
            value.format = kEffectValueIntFormat;
            value.value.i = 3;
            e->sendMessage(0xFFFF9406u, reinterpret_cast<std::uintptr_t>(&value), 0);
            e->sendMessage(0xFFFF9401u, 0, 0);
            // Cloned after the record has been stepped, messaged and reset, so the copy starts
            // from run-time state and not from fresh data.
            CEffect* copy = e->clone(nullptr, &allocator, nullptr);
            e->advance(0.5f);
            // The original goes first, so the copy's step would expose a link that still leads
            // into the original's memory.
            e->release();
            // A clone may fail and give null; the test accepts that and still requires all memory
            // to be returned.
            if (copy != nullptr) {
                copy->advance(1.0f / 60.0f);
                copy->release();
            }
            EXPECT_EQ(allocator.live(), 0);
        }
    }
    // Without this, a check that refused every variant would pass the loop and the run-time half
    // would never be exercised.
    EXPECT_GT(created, 0u);
}

}  // namespace particle_force_test
}  // namespace mgfx
