// The pattern projection (worked cases, a light parallel to the plane), and the pattern-map and
// ambient-occlusion accessories on decorated shaders: creation rules, parameters and start
// values, "fPtn1" following "fPtnPlSub", and the pattern texture's binding.
#include "gfx/shader/pattern_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_state_manager.h"
#include "testing/code_blob_writer.h"

namespace pattern_map_test {

using Settings = std::vector<std::pair<std::string, std::uint32_t>>;

// The field's look-down view: from (0, 1000, 0) to the origin, up +z.
void lookDown(float view[16]) {
    const float eye[3] = {0.0f, 1000.0f, 0.0f};
    const float target[3] = {0.0f, 0.0f, 0.0f};
    // Up has to differ from the viewing axis, which is the world's y here; +z is perpendicular to
    // it. The view then maps a world point to (-x, z, y - 1000), the form the worked numbers below
    // start from.
    const float up[3] = {0.0f, 0.0f, 1.0f};
    mgfx::makeLookAt(view, eye, target, up);
}

// (u, v) of a world point through the matrix.
void apply(const float m[16], float x, float y, float z, float& u, float& v) {
    // Row-vector product with the translation in elements 12 and 13. The w term is left out
    // because the pattern matrix is affine: its fourth column is 0, 0, 0, 1.
    u = x * m[0] + y * m[4] + z * m[8] + m[12];
    v = x * m[1] + y * m[5] + z * m[9] + m[13];
}

// A plan whose pixel code declares the pattern values (with "fPtn1" only when asked) and whose
// technique routes texture kind 7 to stage 'patternStage' (none when negative).
z64test::ShaderFilePlan patternPlan(const std::vector<z64test::ShaderAccessory>& accessories,
                                    bool declaresFirst = true, int patternStage = 6) {
    z64test::ShaderFilePlan plan;
    plan.name = "patterned";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"mW2Pt", 2, 3, 3, 20, 4, 4, 4}})};
    std::vector<z64test::BlobConstant> pixel = {{"fPtn", 2, 0, 3, 3, 1, 1, 1},
                                                {"fPtnPlSub", 2, 1, 3, 4, 2, 1, 4, 2}};
    // Leaving the constant out of the pixel code keeps "fPtn1" from being marked as used, while
    // the accessory still declares its slot.
    if (declaresFirst) pixel.push_back({"fPtn1", 2, 1, 3, 6, 1, 1, 2});
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, pixel)};
    plan.accessories = accessories;
    std::vector<z64test::ShaderSamplerBinding> bindings = {{0, 0, 0, 0, "sColor"}};
    if (patternStage >= 0)
        bindings.push_back({7, 0, static_cast<std::int16_t>(patternStage), 1, "sPattern"});
    z64test::fillShaderTechniques(plan, bindings);
    return plan;
}

// A "MapType" of 0 is enough, since creation asks only that the setting exists.
const z64test::ShaderAccessory kPatternMap{"PatternMap", 2, {{"MapType", 0}}};

class PatternMapTest : public mgfx::testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        // The creators must be registered before a test makes a decorated shader, or the records
        // would find none. Repeating this for each test adds nothing to the registry.
        mgfx::registerPatternMapAccessory();
        mgfx::registerAmbientOcclusionAccessory();
    }
    void releaseExtras() override {
        // The test's own reference has to be the last one, so a reference still held by an
        // accessory makes this fail.
        for (mgfx::CDX9Texture* t : textures) EXPECT_EQ(t->release(), 0);
        textures.clear();
    }
    mgfx::CDX9Texture* texture() {
        mgfx::CDX9Texture* t = device->createTexture(4, 4, 1, 1, 0, 0);
        // A failed creation is not recorded, so the release loop meets no null; callers assert on
        // the result.
        if (t) textures.push_back(t);
        return t;
    }
    // A decorated base shader from the plan (every map made), kept until the end of the test.
    mgfx::CShader* make(const z64test::ShaderFilePlan& plan) { return makeDecoratedShader(plan); }
    static const float* values(mgfx::CShader* s, const char* name) {
        // An unknown name gives a negative index and a null result. Otherwise the pointer leads to
        // wherever the value lives, bound memory or the slot itself, so tests can compare
        // addresses as well as numbers.
        const std::int32_t n = s->ownParameterIndex(name);
        if (n < 0) return nullptr;
        const mgfx::SShaderParamSlot* slot = s->ownBlock()->slot(static_cast<std::uint32_t>(n));
        return mgfx::isBoundToCallerData(*slot) ? static_cast<const float*>(slot->value.ref.data)
                                                : slot->value.f;
    }
    static mgfx::CPatternMapAccessory* accessoryOf(mgfx::CShader* s) {
        // The cast holds because the creator registered under this name builds exactly this type;
        // a shader without the accessory gives null.
        return static_cast<mgfx::CPatternMapAccessory*>(s->findAccessory("PatternMap"));
    }
    std::vector<mgfx::CDX9Texture*> textures;
};

// ---- Projection ---------------------------------------------------------------------------------

TEST(PatternProjection, StraightDownScalesAndOffsetsGroundPositions) {
    float view[16];
    lookDown(view);
    const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    float m[16];
    // Here d x M is (0, 0, -1), so there is no shear and a point's height cannot reach u or v. The
    // offset 0.25 plus the built-in 0.5 gives the 0.75.
    mgfx::buildPatternProjection(m, down, view, 100.0f, 50.0f, 0.25f, 0.0f);
    struct Case {
        float x, y, z, u, v;
    };
    // The view maps world x to view -x and world z to view y; the projection mirrors both, so
    // u = x / 100 + 0.75 and v = -z / 50 + 0.5, whatever the height.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.75f, 0.5f},
        {100.0f, 0.0f, 0.0f, 1.75f, 0.5f},
        {0.0f, 0.0f, 50.0f, 0.75f, -0.5f},
        {20.0f, 300.0f, -25.0f, 0.95f, 1.0f},
    };
    // The last case by hand: 20 / 100 + 0.75 = 0.95 and 25 / 50 + 0.5 = 1, with the height of 300
    // dropping out.
    for (const Case& c : cases) {
        float u = 0.0f;
        float v = 0.0f;
        apply(m, c.x, c.y, c.z, u, v);
        EXPECT_NEAR(u, c.u, 1e-5f) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(v, c.v, 1e-5f) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(PatternProjection, ADirectionAlongTheViewZOnlyMirrors) {
    // Any view: d x M = (0, 0, r), so px = py = 0 and out = M with x and y negated and z by
    // the sign of r (unit scale, no offset).
    const float view[16] = {0.6f, 0.0f, -0.8f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            0.8f, 0.0f, 0.6f,  0.0f, 5.0f, 7.0f, 9.0f, 1.0f};
    // Both signs of r are run because the third projection row takes its z from that sign.
    for (const float sign : {1.0f, -1.0f}) {
        // This is the view's third column times 2 and the sign, so d x M is (0, 0, 2) or (0, 0,
        // -2). The length of 2 shows that the direction need not be normalised: only ratios to r
        // enter the matrix.
        const float d[4] = {-0.8f * sign * 2.0f, 0.0f, 0.6f * sign * 2.0f, 0.0f};
        float m[16];
        // Offsets of -0.5 cancel the built-in 0.5, leaving the bare projection to compare.
        mgfx::buildPatternProjection(m, d, view, 1.0f, 1.0f, -0.5f, -0.5f);
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(m[4 * row + 0], -view[4 * row + 0], 1e-6f) << row;
            EXPECT_NEAR(m[4 * row + 1], -view[4 * row + 1], 1e-6f) << row;
            EXPECT_NEAR(m[4 * row + 2], sign * view[4 * row + 2], 1e-6f) << row;
            // Compared exactly, since this column is only multiplied by ones and zeros on its way
            // through.
            EXPECT_EQ(m[4 * row + 3], view[4 * row + 3]) << row;
        }
    }
}

TEST(PatternProjection, TheFieldStagesInputsGiveTheHandWorkedMatrix) {
    float view[16];
    lookDown(view);
    // d x M = (-1, 0.5, -2): px = 0.5, py = -0.25, s = -1. Width 5000, the negated height,
    // offsets 0.25 + 0.5 and 0.125 + 0.5 as the stage passes them.
    const float d[4] = {1.0f, -2.0f, 0.5f, 0.0f};
    float m[16];
    // The negative height turns v over: the view's y, already negated by the projection, comes out
    // positive again.
    mgfx::buildPatternProjection(m, d, view, 5000.0f, -5000.0f, 0.75f, 0.625f);
    // The last row starts from the view's (0, 0, -1000). For u, -1000 * 0.5 / 5000 = -0.1, and
    // adding 0.75 + 0.5 gives 1.15. For v, -1000 * -0.25 / -5000 = -0.05, and adding 0.625 + 0.5
    // gives 1.075. The z of 1000 is -1000 times the sign -1.
    const float expected[16] = {0.0002f, 0.0f,    0.0f, 0.0f, 0.0001f, 0.00005f, -1.0f,   0.0f,
                                0.0f,    0.0002f, 0.0f, 0.0f, 1.15f,   1.075f,   1000.0f, 1.0f};
    // The tolerance has to stay well below 0.00005, the smallest non-zero entry, or a missing term
    // could pass.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
}

TEST(PatternProjection, ASlantedLightShiftsHigherPointsAlongIt) {
    float view[16];
    lookDown(view);
    // Down and toward +x at 45 degrees: a point 10 up casts its pattern 10 further along +x.
    // The projection plane is the view's z = 0, 1000 above the ground: the shear of those 1000
    // moves every u by -1000.
    const float slant[4] = {1.0f, -1.0f, 0.0f, 0.0f};
    float m[16];
    // d x M is (-1, 0, -1), so px = 1 and py = 0, which makes u = x + (y - 1000) and v = -z.
    mgfx::buildPatternProjection(m, slant, view, 1.0f, 1.0f, -0.5f, -0.5f);
    float groundU = 0.0f;
    float groundV = 0.0f;
    float raisedU = 0.0f;
    float raisedV = 0.0f;
    apply(m, 3.0f, 0.0f, 4.0f, groundU, groundV);
    // Both points lie on one light ray: 3 + (0 - 1000) and -7 + (10 - 1000) are both -997.
    apply(m, -7.0f, 10.0f, 4.0f, raisedU, raisedV);
    // The tolerance is wider for u than for v because floats near 1000 are spaced about 6e-5
    // apart.
    EXPECT_NEAR(groundU, 3.0f - 1000.0f, 1e-3f);
    EXPECT_NEAR(groundV, -4.0f, 1e-4f);
    EXPECT_NEAR(raisedU, groundU, 1e-3f);
    EXPECT_NEAR(raisedV, groundV, 1e-4f);
}

TEST(PatternProjection, ALightParallelToThePlaneLeavesTheOutputAsItWas) {
    float view[16];
    lookDown(view);
    // r = the y component here (view row 1 is (0, 0, 1, 0)).
    struct Case {
        float y;
        bool written;
    };
    // The limit itself is tried with both signs, as equality must still count as parallel, and NaN
    // must take the same early return. The values of 2.4e-05 lie just above the limit and have to
    // write finite terms.
    const Case cases[] = {
        {0.0f, false},          {1.1920929e-05f, false}, {-1.1920929e-05f, false},
        {std::nanf(""), false}, {2.4e-05f, true},        {-2.4e-05f, true},
    };
    for (const Case& c : cases) {
        // The x of 1 keeps the direction from being zero and gives the shear a numerator: with y =
        // 2.4e-05 its size is about 41667, large but finite.
        const float d[4] = {1.0f, c.y, 0.0f, 0.0f};
        float m[16];
        // A marker in each element shows a partial write too, not just a fully replaced matrix.
        for (float& v : m) v = 42.0f;
        mgfx::buildPatternProjection(m, d, view, 10.0f, 10.0f, 0.0f, 0.0f);
        for (int i = 0; i < 16; ++i) {
            if (c.written)
                EXPECT_TRUE(std::isfinite(m[i])) << c.y << " " << i;
            else
                EXPECT_EQ(m[i], 42.0f) << c.y << " " << i;
        }
    }
    // A zero direction gives r = 0 and has to leave by the same path instead of dividing 0 by 0.
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m[16] = {};
    m[5] = 3.0f;
    mgfx::buildPatternProjection(m, none, view, 1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(m[5], 3.0f);
}

// ---- Pattern-map accessory ----------------------------------------------------------------------

TEST_F(PatternMapTest, ARecordWithoutMapTypeFailsTheCreation) {
    // A setting under another name does not stand in for "MapType"; the refused accessory makes
    // the whole shader creation fail.
    EXPECT_EQ(make(patternPlan({{"PatternMap", 0, {{"Map", 1}}}})), nullptr);
    EXPECT_EQ(make(patternPlan({{"PatternMap", 0, {}}})), nullptr);
    // The value 9 is accepted like any other, because the creator does not look at it.
    mgfx::CShader* s = make(patternPlan({{"PatternMap", 0, {{"MapType", 9}}}}));
    ASSERT_NE(s, nullptr);
    EXPECT_NE(accessoryOf(s), nullptr);
}

TEST_F(PatternMapTest, DeclaresFourParametersWithTheirStartValues) {
    mgfx::CShader* s = make(patternPlan({kPatternMap}));
    ASSERT_NE(s, nullptr);
    mgfx::CPatternMapAccessory* a = accessoryOf(s);
    ASSERT_NE(a, nullptr);
    const char* names[] = {"mW2Pt", "fPtn", "fPtnPlSub", "fPtn1"};
    // Ties the name table to the position enum: index i must be the same slot whether it is found
    // by name or through slotOf.
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(s->ownParameterIndex(names[i]), static_cast<std::int32_t>(a->slotOf(i)));
    // The matrix and the plane values live in the accessory.
    EXPECT_EQ(values(s, "mW2Pt"), a->matrix());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a->matrix()[i], identity[i]) << i;
    EXPECT_EQ(values(s, "fPtn")[0], 1.0f);
    const mgfx::SShaderParamSlot* sub = s->ownBlock()->slot(a->slotOf(2));
    // Two float4 elements, matching the eight floats the accessory provides.
    EXPECT_EQ(sub->elementCount, 2u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(values(s, "fPtnPlSub")[i], 0.0f) << i;

    // The engine's matrix by name reaches the slot.
    float w2p[16];
    // Sixteen different values, each exact in a float, so a transposed or shifted copy could not
    // pass the exact comparison.
    for (int i = 0; i < 16; ++i) w2p[i] = static_cast<float>(i) * 0.5f;
    ASSERT_TRUE(s->setParameterByName("mW2Pt", mgfx::SHADER_PARAM_MATRIX, 1, w2p));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(values(s, "mW2Pt")[i], w2p[i]) << i;
}

TEST_F(PatternMapTest, FirstPlaneValueFollowsOnlyWhenUsedAndChanged) {
    // The two shaders differ only in whether the pixel code declares "fPtn1", which isolates the
    // used-bit condition of the copy in onCommit.
    mgfx::CShader* used = make(patternPlan({kPatternMap}, true));
    mgfx::CShader* unused = make(patternPlan({kPatternMap}, false));
    ASSERT_TRUE(used && unused);
    // All eight numbers differ, so taking the pair from the wrong element or the second plane
    // would show.
    const float sub[8] = {0.25f, -3.0f, 7.0f, 8.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    for (mgfx::CShader* s : {used, unused}) {
        ASSERT_TRUE(s->activate());
        ASSERT_TRUE(s->setParameterByName("fPtnPlSub", mgfx::SHADER_PARAM_FLOAT4, 2, sub));
        EXPECT_TRUE(s->commit());
    }
    EXPECT_EQ(values(used, "fPtn1")[0], 0.25f);
    EXPECT_EQ(values(used, "fPtn1")[1], -3.0f);
    // The slot exists here as well, because the accessory declares it; it keeps its zeros since
    // the pixel code does not use it.
    EXPECT_EQ(values(unused, "fPtn1")[0], 0.0f);
    EXPECT_EQ(values(unused, "fPtn1")[1], 0.0f);

    // Unchanged since the upload: a value set by hand stays.
    EXPECT_EQ(used->ownBlock()->m_dirty, 0u);
    const float own[2] = {9.0f, 10.0f};
    ASSERT_TRUE(used->setParameterByName("fPtn1", mgfx::SHADER_PARAM_FLOAT2, 1, own));
    // A copy made at each commit regardless of changes would put 0.25 and -3 back over the 9 and
    // 10.
    EXPECT_TRUE(used->commit());
    EXPECT_EQ(values(used, "fPtn1")[0], 9.0f);
    EXPECT_EQ(values(used, "fPtn1")[1], 10.0f);
}

TEST_F(PatternMapTest, KindSevenSetsThePatternTextureBoundAtCommit) {
    mgfx::CShader* s = make(patternPlan({kPatternMap}));
    mgfx::CShader* without = make(patternPlan({kPatternMap}, true, -1));
    ASSERT_TRUE(s && without);
    mgfx::CDX9Texture* first = texture();
    mgfx::CDX9Texture* second = texture();
    ASSERT_TRUE(first && second);
    // Taken before any accessory holds the texture, as the baseline for the counts below.
    const std::int32_t count = first->getRefCount();

    s->onSetParameter(6, &second->m_record, second);  // another kind: ignored
    s->onSetParameter(7, &first->m_record, first);
    s->onSetParameter(7, &first->m_record, first);
    // Setting the same texture twice adds one reference, not two: the second call takes a new one
    // and drops the old.
    EXPECT_EQ(first->getRefCount(), count + 1);
    EXPECT_EQ(second->getRefCount(), count);
    ASSERT_EQ(s->stageOfKind(7), 6);
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    // The stage holds the record passed as the value; the resource passed beside it serves only
    // for the reference.
    EXPECT_EQ(s->textureSlot(6), &first->m_record);

    s->onSetParameter(7, &second->m_record, second);  // replaced: the first is let go
    EXPECT_EQ(first->getRefCount(), count);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(6), &second->m_record);
    s->onSetParameter(7, nullptr, nullptr);  // cleared: the stage is unbound at commit
    EXPECT_EQ(second->getRefCount(), count);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(6), nullptr);

    // Without the kind in the technique no stage changes.
    without->onSetParameter(7, &first->m_record, first);
    ASSERT_TRUE(without->activate());
    // Recorded after activation and before the commit, so the comparison shows the commit's effect
    // alone.
    std::vector<const mgfx::S_DX9_GD_TEXTURE*> before;
    for (std::uint32_t i = 0; i < mgfx::CShader::kTextureSlots; ++i)
        before.push_back(without->textureSlot(i));
    EXPECT_TRUE(without->commit());
    for (std::uint32_t i = 0; i < mgfx::CShader::kTextureSlots; ++i)
        EXPECT_EQ(without->textureSlot(i), before[i]) << i;
    // The destruction releases the held texture.
    EXPECT_EQ(without->release(), 0);
    // The fixture keeps the shaders it made for teardown. This one was made second, so it is taken
    // out at index 1; otherwise it would be released again.
    shaders.erase(shaders.begin() + 1);
    EXPECT_EQ(first->getRefCount(), count);
}

// ---- Ambient-occlusion accessory ----------------------------------------------------------------

TEST_F(PatternMapTest, AmbientOcclusionParametersFollowTheRecord) {
    struct Case {
        Settings settings;
        bool scaler, diffuse;
        std::int16_t usage;
    };
    // Settings are written as unsigned words and read back signed. 0xFFFFFFFF therefore is -1:
    // non-zero for "Scaler", so the flag is set, but the same as missing for "Pack", so the usage
    // is 5.
    const Case cases[] = {
        {{}, false, false, 5},
        {{{"Scaler", 0}, {"DiffuseOcclusionMain", 1}, {"DiffuseOcclusionSub", 3}}, false, false, 5},
        {{{"Scaler", 1}}, true, false, 5},
        {{{"Scaler", 0xFFFFFFFFu}, {"Pack", 0xFFFFFFFFu}}, true, false, 5},
        {{{"DiffuseOcclusionMain", 2}, {"Pack", 11}}, false, true, 11},
        {{{"DiffuseOcclusionMain", 1}, {"DiffuseOcclusionSub", 2}}, false, true, 5},
        // The sub value is not read once the main one has set the bit.
        {{{"DiffuseOcclusionMain", 2}, {"DiffuseOcclusionSub", 0}}, false, true, 5},
        {{{"Scaler", 3}, {"DiffuseOcclusionSub", 2}}, true, true, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        // The plain plan brings no parameters of its own, so slots in the own block come from the
        // accessory alone.
        z64test::ShaderFilePlan plan = z64test::plainShaderPlan("occluded");
        plan.accessories = {{"AmbientOcc", 0, c.settings}};
        mgfx::CShader* s = make(plan);
        ASSERT_NE(s, nullptr);
        auto* a = static_cast<mgfx::CAmbientOcclusionAccessory*>(s->findAccessory("AmbientOcc"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->usage(), c.usage);
        if (!c.scaler && !c.diffuse) {
            // With no flags the accessory links no node, and the shader gets no own block at all.
            // The remaining checks would read through that null pointer, hence the continue.
            EXPECT_EQ(s->ownBlock(), nullptr) << "no parameter added";
            continue;
        }
        ASSERT_NE(s->ownBlock(), nullptr);
        EXPECT_EQ(s->ownBlock()->m_slotCount, (c.scaler ? 1u : 0u) + (c.diffuse ? 1u : 0u));
        const std::int32_t scaler = s->ownParameterIndex("fOccScaler");
        const std::int32_t diffuse = s->ownParameterIndex("fDiffuseOcclusion");
        EXPECT_EQ(scaler, c.scaler ? 0 : -1);
        // The diffuse value takes slot 1 behind a scaler and slot 0 when it stands alone.
        EXPECT_EQ(diffuse, c.diffuse ? (c.scaler ? 1 : 0) : -1);
        if (c.scaler) {
            const mgfx::SShaderParamSlot* slot = s->ownBlock()->slot(0);
            // The start value has to be stored in the slot itself, since isReady hands it over
            // from a local variable.
            EXPECT_EQ(slot->storage, mgfx::SHADER_STORAGE_INLINE);
            EXPECT_EQ(slot->value.f[0], 1.0f);
        }
        if (c.diffuse) {
            const mgfx::SShaderParamSlot* slot =
                s->ownBlock()->slot(static_cast<std::uint32_t>(diffuse));
            EXPECT_EQ(slot->type, mgfx::SHADER_PARAM_FLOAT2);
            EXPECT_EQ(slot->storage, mgfx::SHADER_STORAGE_INLINE);
            EXPECT_EQ(slot->value.f[0], 0.0f);
            EXPECT_EQ(slot->value.f[1], 0.0f);
        }
    }
}

TEST_F(PatternMapTest, BothAccessoriesShareTheOwnBlockInChainOrder) {
    // The order of the records sets the slots. The scaler takes slot 0, so the pattern map's base
    // is 0 + 1 = 1 and its fourth name lands at 1 + 3 = 4.
    z64test::ShaderFilePlan plan = patternPlan({{"AmbientOcc", 0, {{"Scaler", 1}}}, kPatternMap});
    mgfx::CShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ownParameterIndex("fOccScaler"), 0);
    EXPECT_EQ(s->ownParameterIndex("mW2Pt"), 1);
    EXPECT_EQ(s->ownParameterIndex("fPtn1"), 4);
    // Each accessory must write its start value through its own base; one that assumed base 0
    // would overwrite the other's slot.
    EXPECT_EQ(values(s, "fPtn")[0], 1.0f);
    EXPECT_EQ(values(s, "fOccScaler")[0], 1.0f);
}

TEST(PatternMapRegistry, EachRegistrationAddsItsCreatorOnce) {
    // Two rounds make the second registration certain even when this test runs on its own.
    for (int round = 0; round < 2; ++round) {
        mgfx::registerPatternMapAccessory();
        mgfx::registerAmbientOcclusionAccessory();
    }
    for (const char* name : {"PatternMap", "AmbientOcc"}) {
        int found = 0;
        // Walks the whole registry without stopping at a match, so that a duplicate would be
        // counted.
        for (mgfx::CShaderAccessoryCreator* c = mgfx::accessoryCreatorHead(); c; c = c->next())
            found += std::string(c->name()) == name;
        EXPECT_EQ(found, 1) << name;
    }
}

}  // namespace pattern_map_test
