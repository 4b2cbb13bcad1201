// The stream water shader: the flow scroll from the shared timer, its two extra textures and
// the texture compatibility tests.
#include "gfx/shader/stream_water_shader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace stream_water_test {

// Variations with key 2 = 0, 1 and 4 (keys 0, 1, 3 zero); two material stages, so the extra
// stages start at 2.
z64test::ShaderFilePlan streamPlan() {
    z64test::ShaderFilePlan plan;
    plan.name = "stream";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    z64test::ShaderStageConfig stages;
    stages.stageCount = 2;
    plan.table4 = {z64test::shaderStageEntry(stages)};
    // A variation is four 32-bit keys. The bytes start at zero and the copy at offset 8 fills the
    // third word, which is key 2, so variation index 2 is the one that carries the value 4.
    plan.variationBytes = 16;
    for (std::uint32_t key2 : {0u, 1u, 4u}) {
        std::vector<std::uint8_t> bytes(16, 0);
        std::memcpy(bytes.data() + 8, &key2, 4);
        plan.variations.push_back(bytes);
    }
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

// Counts the final release and does nothing else, so a texture can be a local of the test and can
// still be inspected after its last reference is gone.
class StreamTexture : public CDX9Texture {
public:
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

// A frame with a user record of kind 3 (an integer), as texture files tag them.
struct StreamFrame {
    explicit StreamFrame(std::int32_t kind3) {
        const std::uint16_t key = 3;
        std::memcpy(tagged, &key, 2);
        tagged[2] = 1;  // one word
        tagged[3] = 1;  // the last record
        std::memcpy(tagged + 4, &kind3, 4);
        // This points into the object itself. A copied frame would still refer to the array of the
        // frame it was copied from, so each frame is used where it was built.
        record.taggedRecords = tagged;
    }
    S_DX9_GD_TEXTURE record{};
    std::uint8_t tagged[8] = {};
};

// A texture set that lives as a local: m_textures points into the vector's storage, so the vector
// must not grow after construction, and the empty final release leaves the object to its scope.
class StreamSet : public CDX9TexContext {
public:
    explicit StreamSet(std::vector<S_DX9_GD_TEXTURE*> frames) : pointers(std::move(frames)) {
        m_count = static_cast<std::uint32_t>(pointers.size());
        m_textures = pointers.data();
    }
    void onFinalRelease() override {}
    std::vector<S_DX9_GD_TEXTURE*> pointers;
};

// Looks through every block it frees for the given pointer values.
class ScanningAllocator : public z64test::FailingAllocator {
public:
    // The scan has to come before the block is handed on, while its bytes may still be read.
    // Stepping by the alignment of a pointer reaches every offset at which an aligned pointer
    // member can lie.
    void free(void* p) override {
        if (p) {
            const std::size_t size = getBlockSize(p);
            for (std::size_t at = 0; at + sizeof(void*) <= size; at += alignof(void*)) {
                const void* word;
                std::memcpy(&word, static_cast<const unsigned char*>(p) + at, sizeof word);
                for (const void* sought : sought)
                    if (word == sought) ++found;
            }
        }
        FailingAllocator::free(p);
    }
    std::vector<const void*> sought;
    int found = 0;
};

class StreamWaterTest : public testing::ShaderFixture {
protected:
    // Current with technique 0, so that each commit uploads and clears the changed marks.
    CStreamWaterShader* make() {
        CStreamWaterShader* s = makeShader<CStreamWaterShader>(streamPlan());
        if (s && !(s->activate() && s->setTechnique(0))) return nullptr;
        return s;
    }
    // Lets the shader go while the test's textures still live.
    void releaseShaders() {
        // The reference dropped here must be the last one. The list is then emptied so that it
        // keeps no pointer to a destroyed shader.
        for (CShader* s : shaders) EXPECT_EQ(s->release(), 0);
        shaders.clear();
        for (std::uint32_t i = 0; i < CShader::kTextureSlots; ++i)
            device->setTextureStage(i, nullptr);
    }
    void setTimer(float x, float y, float z) {
        const float timer[4] = {x, y, z, 0};
        manager->block(CShaderStateManager::BLOCK_GLOBAL)
            ->setValue(CShaderStateManager::G_TIMER, SHADER_PARAM_FLOAT4, timer);
    }
    static std::vector<float> translation(const CStreamWaterShader* s) {
        const float* f = s->ownBlock()->slot(STREAM_TRANSLATION)->value.f;
        return {f[0], f[1], f[2], f[3]};
    }
};

TEST_F(StreamWaterTest, FlowScrollsWithTheTimerWhenTheSpeedChanges) {
    struct Case {
        const char* what;
        float x, y, z;  // "vTimer"
        float speed[4];
        std::vector<float> want;
    };
    // Speeds x and y pass through unchanged; z and w become phases. For 7201.5 s the timer is 1.5
    // s plus 2 periods of 3600 s: speed 0.25 gives frac(900) = 0, then 0 * 2 + 1.5 * 0.25 = 0.375.
    // In the last case 3600 * 0.0001 = 0.36 is the part of one period, and y = 1 counts it once.
    // For the negative speed, -1.5 keeps its sign and leaves -0.5.
    const std::vector<Case> cases = {
        {"3 s", 3.0f, 0.0f, 3600.0f, {0.1f, 0.2f, 0.5f, 0.0f}, {0.1f, 0.2f, 0.5f, 0.0f}},
        {"7201.5 s: frac(3600.75)",
         1.5f,
         2.0f,
         3600.0f,
         {1, 2, 0.5f, 0.25f},
         {1, 2, 0.75f, 0.375f}},
        {"a negative speed keeps its sign",
         3.0f,
         0.0f,
         3600.0f,
         {0, 0, -0.5f, 0},
         {0, 0, -0.5f, 0}},
        {"a non-whole period part", 0.0f, 1.0f, 3600.0f, {0, 0, 0.0001f, 0}, {0, 0, 0.36f, 0}},
    };
    CStreamWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    // Both vectors were zeroed when the shader became ready, so the translation is defined before
    // a speed is written.
    EXPECT_EQ(translation(s), (std::vector<float>{0, 0, 0, 0}));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        setTimer(k.x, k.y, k.z);
        // Writing the speed marks its slot as changed, and the commit computes a new translation
        // only for a marked slot. The timer must therefore be set first.
        ASSERT_TRUE(s->setParameterByName("swSpd", SHADER_PARAM_FLOAT4, 1, k.speed));
        s->commit();
        const std::vector<float> got = translation(s);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], k.want[i], 2e-5f) << i;
    }
    // A new time alone changes nothing: the flow is taken when the speed is written.
    const std::vector<float> before = translation(s);
    setTimer(0.125f, 0.0f, 3600.0f);
    s->commit();
    EXPECT_EQ(translation(s), before);
}

TEST_F(StreamWaterTest, ExtraTexturesReachTheirStagesAndAreReplaced) {
    CStreamWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    StreamTexture a, b, c;
    a.addRef();
    b.addRef();
    c.addRef();  // the test's own references
    s->setExtraTextures(&a, &b);
    EXPECT_EQ(a.getRefCount(), 2);
    EXPECT_EQ(b.getRefCount(), 2);
    s->commit();
    const std::uint32_t first = s->firstExtraStage();
    // The plan has two material stages, so the extra textures land at slots 4 and 5: commit passes
    // 2 and 3 as offsets from the first extra stage.
    ASSERT_EQ(first, 2u);
    EXPECT_EQ(s->textureSlot(first + 2), &a.m_record);
    EXPECT_EQ(s->textureSlot(first + 3), &b.m_record);
    // The replacing form moves every binding of an old texture to the new one.
    s->setTextureSlot(0, &a.m_record);
    s->replaceExtraTextures(&c, nullptr);
    // Slots 0 and 4 both held a and now hold c; slot 5 held b and is emptied, because a null
    // replacement clears the binding.
    EXPECT_EQ(s->textureSlot(0), &c.m_record);
    EXPECT_EQ(s->textureSlot(first + 2), &c.m_record);
    EXPECT_EQ(s->textureSlot(first + 3), nullptr);
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(b.getRefCount(), 1);
    EXPECT_EQ(c.getRefCount(), 2);
    EXPECT_EQ(s->extraTexture(0), &c);
    EXPECT_EQ(s->extraTexture(1), nullptr);
    // The plain form keeps the bindings until the stages are renewed.
    s->setExtraTextures(&a, &b);
    EXPECT_EQ(s->textureSlot(first + 2), &c.m_record);
    // A slot takes no reference on its texture. The shader has given up its reference on c, and
    // what remains is the test's own.
    EXPECT_EQ(c.getRefCount(), 1);
    // The shader still refers to a and b, which are locals that end with this test, so it has to
    // be destroyed before them.
    releaseShaders();
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(b.getRefCount(), 1);
    EXPECT_EQ(a.finalReleases + b.finalReleases + c.finalReleases, 0);
}

TEST_F(StreamWaterTest, DestructionRemovesBothExtraTexturesFromTheBindings) {
    ScanningAllocator scanning;
    StreamTexture a, b;
    {
        CByteArrayInputStream stream;
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(streamPlan());
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* file = loadShaderFile(&stream, &allocator, &allocator);
        ASSERT_NE(file, nullptr);
        // The file's data uses the fixture's allocator and the shader gets the scanning one, so
        // the scan looks at blocks that belong to the shader.
        CStreamWaterShader* s =
            createFromData<CStreamWaterShader>(device, file, 0, nullptr, &scanning, true, manager);
        ASSERT_NE(s, nullptr);
        // The test takes no references of its own here: the shader's are the only ones, so its
        // destruction brings each texture to its final release.
        s->setExtraTextures(&a, &b);
        s->commit();
        // The manager lets go of the current shader first, otherwise the release below would not
        // be the last.
        manager->setShader(nullptr, {});
        // The two textures are also bound crosswise at the first slots, so the destructor has to
        // compare every slot with both handles and not just clear the two extra stages.
        s->setTextureSlot(0, &b.m_record);
        s->setTextureSlot(1, &a.m_record);
        ASSERT_EQ(s->textureSlot(s->firstExtraStage() + 2), &a.m_record);
        // The shader stores the object and the address of its record separately, so both forms are
        // sought.
        scanning.sought = {&a.m_record, &b.m_record, &a, &b};
        EXPECT_EQ(s->release(), 0);
    }
    EXPECT_EQ(scanning.found, 0);
    EXPECT_EQ(a.finalReleases, 1);
    EXPECT_EQ(b.finalReleases, 1);
    EXPECT_EQ(scanning.live(), 0);
    for (std::uint32_t i = 0; i < CShader::kTextureSlots; ++i) device->setTextureStage(i, nullptr);
}

TEST_F(StreamWaterTest, TexturesFitByKeyTwoAndTheirKindThreeValue) {
    CStreamWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    StreamFrame zero(0), one(1), two(2);
    // Indices 0 and 2 hold the value 1 and index 1 holds 2, which gives one matching pair and one
    // mixed pair.
    StreamSet set({&one.record, &two.record, &one.record});
    struct Case {
        std::uint32_t variation;  // key 2 = 0, 1, 4
        bool zero, one, two, pairSame, pairMixed;
    };
    const Case cases[] = {
        {0, true, false, false, false, false},
        {1, false, true, false, true, false},
        {2, true, true, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variation);
        ASSERT_TRUE(s->selectVariationIndex(k.variation));
        EXPECT_EQ(s->fitsTexture(&zero.record), k.zero);
        EXPECT_EQ(s->fitsTexture(&one.record), k.one);
        EXPECT_EQ(s->fitsTexture(&two.record), k.two);
        EXPECT_EQ(s->fitsTextures(&set, 0, 2), k.pairSame);
        EXPECT_EQ(s->fitsTextures(&set, 0, 1), k.pairMixed);
        // The set has three entries, so index 3 is the first one outside it.
        EXPECT_FALSE(s->fitsTextures(&set, 0, 3));
        EXPECT_FALSE(s->fitsTextures(nullptr, 0, 0));
        EXPECT_FALSE(s->fitsTexture(nullptr));
    }
}

}  // namespace stream_water_test
}  // namespace mgfx
