// The tone map: the creator's settings rules, the parameter objects with the shared constant
// block, the constant table and the accessory's texture binding at commit.
#include "gfx/shader/tone_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/shader/shader_accessory_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

using testing::accessoryRecord;

// Exercises the tone map at two levels. The first fixture works on the settings rules, the
// parameter objects and the shared constant block alone; the second commits decorated shaders on a
// test device and reads back which texture records sit in the sampler registers. Type, exposure
// mode and current parameter are process-wide, so both fixtures unset the settings before and
// after a test and drop the current parameter at the end. Reference counts and live allocations
// show who owns what.
class ToneMapStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerToneMapAccessory();
        // Settings left by an earlier test would decide which records this one accepts.
        tone_map_testing::resetSettings();
    }
    void TearDown() override {
        // The current parameter holds a reference, and would stay current for the next test if an
        // ASSERT ended this one early.
        setCurrentToneMapParameter(nullptr);
        tone_map_testing::resetSettings();
    }
    // Answers whether the creator accepts the record (the accessory is destroyed at once).
    static bool accepts(const std::vector<std::pair<std::string, std::uint32_t>>& settings) {
        const auto record = accessoryRecord("ToneMap", 0, settings);
        CShaderAccessoryCreator* creator = findAccessoryCreator(record.data());
        EXPECT_NE(creator, nullptr);
        if (!creator) return false;
        // 64-bit words keep the storage aligned to 8 bytes, and the extra words cover the rounding
        // down: a size of 20 gives 20 / 8 + 2 = 4 words, 32 bytes.
        std::vector<std::uint64_t> memory(creator->getAccessorySize(record.data()) / 8 + 2);
        CShaderAccessory* a = creator->createAccessory(memory.data(), record.data());
        // The accessory lives in the vector's memory, so only its destructor is run; the vector
        // frees the storage.
        if (a) a->~CShaderAccessory();
        return a != nullptr;
    }
    // Points into the block itself, so it shows the constants as they are at the call; null
    // without a block or slot.
    static const float* value(std::uint32_t slot) {
        CShaderParameterBlock* block = existingToneMapConstantBlock();
        return block && block->slot(slot) ? block->slot(slot)->value.f : nullptr;
    }
    z64test::FailingAllocator allocator;
};

// The steps build on each other: type 4 and mode 2, once taken, turn away type 3 and mode 1. Type
// 0 still passes after 4 is set and does not replace it. The two settings may come in either
// order, but a record lacking one is rejected. The rejected records leave both values as they
// were.
TEST_F(ToneMapStateTest, TypeAndExposureRules) {
    EXPECT_TRUE(accepts({{"Type", 0}, {"Exposure", 2}}));
    EXPECT_EQ(toneMapType(), -1);  // 0 leaves the type unset
    EXPECT_EQ(toneMapExposureMode(), 2);
    EXPECT_TRUE(accepts({{"Type", 4}, {"Exposure", 2}}));
    EXPECT_EQ(toneMapType(), 4);
    EXPECT_FALSE(accepts({{"Type", 3}, {"Exposure", 2}}));
    EXPECT_FALSE(accepts({{"Type", 4}, {"Exposure", 1}}));
    EXPECT_TRUE(accepts({{"Exposure", 2}, {"Type", 0}}));
    EXPECT_FALSE(accepts({{"Exposure", 2}}));
    EXPECT_FALSE(accepts({{"Type", 4}}));
    EXPECT_EQ(toneMapType(), 4);
    EXPECT_EQ(toneMapExposureMode(), 2);
}

TEST_F(ToneMapStateTest, ConstantBlockMadeOnceAndReleasedWithTheLastParameter) {
    CToneMapParameter* p1 = createToneMapParameter(&allocator);
    CToneMapParameter* p2 = createToneMapParameter(&allocator);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(liveToneMapParameters(), 2u);
    CShaderParameterBlock* block = toneMapConstantBlock(&allocator);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(toneMapConstantBlock(&allocator), block);
    EXPECT_EQ(findShaderParameterIndex(block->m_table, "vExposureRange"), 2);
    setCurrentToneMapParameter(p1);
    EXPECT_EQ(p1->getRefCount(), 2);
    // The counts run 1 at creation, 2 while current, and 1 again once another parameter takes
    // over.
    setCurrentToneMapParameter(p2);  // p1 is let go and marked changed
    EXPECT_EQ(p1->getRefCount(), 1);
    EXPECT_TRUE(p1->changed);
    EXPECT_EQ(p1->release(), 0);
    // p2 is still alive, so the block outlives p1.
    EXPECT_EQ(existingToneMapConstantBlock(), block);
    setCurrentToneMapParameter(nullptr);
    EXPECT_EQ(p2->release(), 0);
    EXPECT_EQ(liveToneMapParameters(), 0u);
    EXPECT_EQ(existingToneMapConstantBlock(), nullptr);
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ToneMapStateTest, SetValueMarksOnlyARealChangeAndReachesTheConstants) {
    CToneMapParameter* p = createToneMapParameter(&allocator);
    ASSERT_NE(p, nullptr);
    setCurrentToneMapParameter(p);
    // The block has to exist before the update; without one the values would stay pending and the
    // flag set.
    ASSERT_NE(toneMapConstantBlock(&allocator), nullptr);
    updateToneMapConstants(1, 1);
    ASSERT_FALSE(p->changed);
    EXPECT_EQ(value(0)[0], 1.0f);

    p->setValue(1.0f);  // the value it has
    EXPECT_FALSE(p->changed);
    p->setValue(10.0f);
    EXPECT_EQ(p->curve, 10.0f);
    EXPECT_TRUE(p->changed);
    updateToneMapConstants(1, 1);
    EXPECT_FALSE(p->changed);
    // Type 1 uploads the reciprocal of w, so 10 arrives as 0.1.
    EXPECT_EQ(value(0)[0], 1.0f / 10.0f);
    p->setValue(10.0f);
    EXPECT_FALSE(p->changed);

    setCurrentToneMapParameter(nullptr);
    EXPECT_EQ(p->release(), 0);
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ToneMapStateTest, UpdateConstantsOverTypesAndExposureModes) {
    CToneMapParameter* p = createToneMapParameter(&allocator);
    ASSERT_NE(p, nullptr);
    setCurrentToneMapParameter(p);  // type unset: nothing written yet
    EXPECT_TRUE(p->changed);
    updateToneMapConstants(0, 0);  // no block yet: the values stay pending
    EXPECT_TRUE(p->changed);
    ASSERT_NE(toneMapConstantBlock(&allocator), nullptr);

    // Defaults, mode 0.
    updateToneMapConstants(0, 0);
    EXPECT_FALSE(p->changed);
    // Key over average, with a small term added to the average: 0.18 / 0.18001, about 0.99994.
    // Default key and average are both 0.18.
    const float e = 0.18f / (0.18f + 0.00001f);
    const float fmax = std::numeric_limits<float>::max();
    EXPECT_EQ(std::vector<float>(value(1), value(1) + 4),
              (std::vector<float>{0.18f, e, 1.0f / 0.18f, 1.0f / e}));
    EXPECT_EQ(value(2)[0], 0.0f);
    EXPECT_EQ(value(2)[1], fmax);
    // The third and fourth components are the reciprocals of the limits, and the default minimum
    // of 0 gives infinity.
    EXPECT_TRUE(std::isinf(value(2)[2]));
    EXPECT_EQ(value(2)[3], 1.0f / fmax);
    EXPECT_EQ(value(0)[0], 1.0f);
    EXPECT_EQ(value(0)[1], 1.0f);

    struct Row {
        std::int32_t type, mode;
        float x, y, exposure;
    };
    // With w = 2, types 1 and 4 expect 1/2 and type 3 expects 1/4; type 2 expects about 0.631 with
    // 3 beside it, where the other types carry w. In mode 0 the exposure is 0.5 / 0.1, about 5,
    // cut to 1.25. Mode 2 expects that same 1.25 and not the fixed 0.75.
    const Row rows[] = {
        {0, 0, 2.0f, 2.0f, 1.25f},  // key 0.5 / average: clamped to the maximum 1.25
        {1, 1, 0.5f, 2.0f, 0.75f},  // fixed exposure
        {2, 0, 0.30103f / std::log10(3.0f), 3.0f, 1.25f},
        {3, 1, 0.25f, 2.0f, 0.75f},
        {4, 2, 0.5f, 2.0f, 1.25f},
        {5, 1, 2.0f, 2.0f, 0.75f},
    };
    for (const Row& r : rows) {
        p->curve = 2.0f;
        p->fixedExposure = 0.75f;
        p->key = 0.5f;
        p->averageLuminance = 0.1f;
        p->minExposure = 0.5f;
        p->maxExposure = 1.25f;
        // The update clears the flag, and writing the fields directly does not set it. Without
        // this line each row after the first would read the constants of the row before.
        p->changed = true;
        updateToneMapConstants(r.type, r.mode);
        // Compared with a tolerance of a few units in the last place, since the logarithm quotient
        // of type 2 may round differently.
        EXPECT_FLOAT_EQ(value(0)[0], r.x) << r.type;
        EXPECT_EQ(value(0)[1], r.y) << r.type;
        EXPECT_EQ(value(1)[1], r.exposure) << r.type;
        EXPECT_EQ(value(1)[3], 1.0f / r.exposure) << r.type;
        EXPECT_EQ(std::vector<float>(value(2), value(2) + 4),
                  (std::vector<float>{0.5f, 1.25f, 2.0f, 0.8f}));
    }
    // Below the minimum.
    p->fixedExposure = 0.25f;
    p->changed = true;
    updateToneMapConstants(1, 1);
    // The fixed exposure of mode 1 is clamped as well: 0.25 rises to the minimum of 0.5.
    EXPECT_EQ(value(1)[1], 0.5f);
    // Unchanged, or a negative type: nothing happens.
    p->curve = 8.0f;
    updateToneMapConstants(1, 1);
    // Had the new w of 8 been taken up, this would be 0.125.
    EXPECT_EQ(value(0)[0], 0.5f);
    p->changed = true;
    updateToneMapConstants(-1, 1);
    EXPECT_EQ(value(0)[0], 0.5f);
    // A negative type leaves the flag set, so the values are still due at the next valid update.
    EXPECT_TRUE(p->changed);

    setCurrentToneMapParameter(nullptr);
    EXPECT_EQ(p->release(), 0);
    EXPECT_EQ(allocator.live(), 0);
}

// ---- The accessory on a decorated shader -------------------------------------------------------

class ToneMapShaderTest : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        registerToneMapAccessory();
        tone_map_testing::resetSettings();
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
        parameter = createToneMapParameter(&allocator);
        ASSERT_NE(parameter, nullptr);
    }
    // The order matters: the shader goes first because it may hold captured textures and uses the
    // manager, and the current parameter is dropped so that the fixture's own reference is the
    // last. The allocation count is checked once shader, parameter and file are gone, and the
    // device goes last.
    void TearDown() override {
        if (shader) {
            EXPECT_EQ(shader->release(), 0);
        }
        setCurrentToneMapParameter(nullptr);
        if (parameter) {
            EXPECT_EQ(parameter->release(), 0);
        }
        tone_map_testing::resetSettings();
        if (file) file->release();
        EXPECT_EQ(manager->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
        DeviceTest::TearDown();
    }
    // A shader whose technique routes entries 13, 14 and 15 to registers 2, 4 and 3.
    CShader* make(std::uint32_t type, std::uint32_t exposure) {
        z64test::ShaderFilePlan plan;
        plan.name = "tonemapped";
        plan.vertexProfile = 32;
        plan.pixelProfile = 65568;
        plan.techniqueCount = 1;
        plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
        plan.pixelCode = {
            z64test::codeBlob(true, 3, 0, {{"vExposureParams", 2, 1, 3, 5, 1, 1, 4}})};
        plan.accessories = {{"ToneMap", 2, {{"Type", type}, {"Exposure", exposure}}}};
        z64test::fillShaderTechniques(
            plan, std::vector<z64test::ShaderSamplerBinding>{{13, 0, 2, -1, "sToneCurveA"},
                                                             {14, 0, 4, -1, "sToneCurveB"},
                                                             {15, 0, 3, -1, "sLuminance"}});
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        if (file) file->release();
        file = loadShaderFile(&stream, &allocator, &allocator);
        if (!file) return nullptr;
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = file;
        info.stateManager = manager;
        return createDecoratedShader<CShader>(info);
    }
    // The vector keeps the creation reference.
    CDX9Texture* texture() {
        CDX9Texture* t = device->createTexture(4, 4, 1, 1, 0, 0);
        textures.push_back(t);
        return t;
    }
    // Tests that make textures call this themselves, after shader and parameter have let go of
    // theirs.
    void TearDownTextures() {
        for (CDX9Texture* t : textures) t->release();
        textures.clear();
    }

    CShaderStateManager* manager = nullptr;
    SViewRecord view{};
    CShaderFile* file = nullptr;
    CShader* shader = nullptr;
    CToneMapParameter* parameter = nullptr;
    z64test::FailingAllocator allocator;
    std::vector<CDX9Texture*> textures;
};

TEST_F(ToneMapShaderTest, TypeFourBindsTheCurrentParametersTexturesUnlessCaptured) {
    shader = make(4, 3);
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(dynamic_cast<CShaderDecorator<CShader>*>(shader), nullptr);
    EXPECT_EQ(shader->externalBlock(0), existingToneMapConstantBlock());
    // Neither a capture nor a current parameter: the slots are left alone.
    EXPECT_TRUE(shader->commit());
    for (std::uint32_t r : {2u, 3u, 4u}) EXPECT_EQ(shader->textureSlot(r), CShader::unmanaged());

    CDX9Texture* curveA = texture();
    CDX9Texture* luminance = texture();
    ASSERT_TRUE(curveA && luminance);
    CToneMapParameter::setTexture(parameter->textureA, curveA);
    CToneMapParameter::setTexture(parameter->luminance3, luminance);
    setCurrentToneMapParameter(parameter);
    // Type and block exist by now, so making the parameter current can already have written the
    // constants. The flag is raised again to show that commit writes them too.
    parameter->changed = true;
    EXPECT_TRUE(shader->commit());
    EXPECT_EQ(shader->textureSlot(2), &curveA->m_record);
    EXPECT_EQ(shader->textureSlot(4), CShader::unmanaged());  // no texture B anywhere
    EXPECT_EQ(shader->textureSlot(3), &luminance->m_record);
    EXPECT_FALSE(parameter->changed);  // the constants were brought up to date

    // A captured curve texture wins; id 15 is not captured with type 4.
    CDX9Texture* captured = texture();
    const std::int32_t before = captured->getRefCount();
    shader->notifySetParameter(13, &captured->m_record, captured);
    shader->notifySetParameter(15, &captured->m_record, captured);
    // Two calls but one more reference: only the curve capture was kept.
    EXPECT_EQ(captured->getRefCount(), before + 1);
    EXPECT_TRUE(shader->commit());
    EXPECT_EQ(shader->textureSlot(2), &captured->m_record);
    EXPECT_EQ(shader->textureSlot(3), &luminance->m_record);
    EXPECT_EQ(shader->release(), 0);
    // Keeps TearDown from releasing the shader a second time.
    shader = nullptr;
    EXPECT_EQ(captured->getRefCount(), before);
    setCurrentToneMapParameter(nullptr);
    CToneMapParameter::setTexture(parameter->textureA, nullptr);
    CToneMapParameter::setTexture(parameter->luminance3, nullptr);
    TearDownTextures();
}

// No parameter is current here, so the record in register 3 can only come from the capture.
TEST_F(ToneMapShaderTest, OtherTypesCaptureTheLuminanceForModesThreeAndFour) {
    shader = make(1, 4);
    ASSERT_NE(shader, nullptr);
    CDX9Texture* captured = texture();
    shader->notifySetParameter(13, &captured->m_record, captured);  // ignored: not type 4
    // Read after the call for 13, so the +1 below belongs to 15 alone; register 2 shows that 13
    // was ignored.
    const std::int32_t before = captured->getRefCount();
    shader->notifySetParameter(15, &captured->m_record, captured);
    EXPECT_EQ(captured->getRefCount(), before + 1);
    EXPECT_TRUE(shader->commit());
    EXPECT_EQ(shader->textureSlot(2), CShader::unmanaged());
    EXPECT_EQ(shader->textureSlot(3), &captured->m_record);
    EXPECT_EQ(shader->release(), 0);
    shader = nullptr;
    TearDownTextures();
}

TEST_F(ToneMapShaderTest, DisagreeingSettingsFailTheCreation) {
    shader = make(4, 3);
    ASSERT_NE(shader, nullptr);
    CShaderFile* first = file;
    // Takes the first file out of the fixture, since make would release it and upset the count.
    file = nullptr;
    const long live = allocator.live();
    EXPECT_EQ(make(2, 3), nullptr);
    // The file loaded for the failed shader stays in the fixture and accounts for both
    // allocations.
    EXPECT_EQ(allocator.live(), live + 2) << "only the file";
    EXPECT_EQ(make(4, 1), nullptr);
    first->release();
}

}  // namespace
}  // namespace mgfx
