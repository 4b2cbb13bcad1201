// The concrete shader classes: each made from data, plain and decorated, with its own
// parameters; the environment texture and the shadow mapper they keep.
#include "gfx/shader/shader_classes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader_accessory_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

using testing::AccessoryLog;
using testing::RecordingAccessoryCreator;

// Builds shader objects from small shader files written in memory and checks their exact type, own
// parameters and reference counts. A plan becomes bytes, the fixture loads them into a file
// object, and createFromData turns that into a shader, which is decorated when the plan names an
// accessory with a registered creator. Creation consumes one reference on the file, so a test adds
// one first and the fixture keeps its own. Shaders and their blocks use one counting allocator and
// files another, and the teardown expects both to be empty, so a leaked reference fails the test
// that caused it.
z64test::ShaderFilePlan classesPlan(std::vector<z64test::ShaderAccessory> accessories = {}) {
    z64test::ShaderFilePlan plan;
    plan.name = "classes";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    plan.accessories = std::move(accessories);
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

// A texture that counts its final releases.
class ClassesTexture : public CDX9Texture {
public:
    // Overrides the final release with a counter, so a texture that is a local variable can still
    // be inspected after its count has dropped to zero.
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

class ShaderClassesTest : public testing::DeviceTest {
protected:
    // The base set-up comes first because the state manager is made for its device.
    void SetUp() override {
        DeviceTest::SetUp();
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        // The manager is given the address of a fixture member, so the view stays valid until the
        // teardown has released the manager.
        manager->setView(&view);
    }
    // Takes things down in reverse: the file, then the manager, then the device. A result of 0
    // from the manager's release proves that the fixture held the last reference, and the live
    // counts prove that the test gave back what it allocated.
    void TearDown() override {
        if (file) file->release();
        EXPECT_EQ(manager->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(fileAllocator.live(), 0);
        DeviceTest::TearDown();
    }
    // Loads the plan as the fixture's current file and drops the previous one. The returned
    // pointer is borrowed: the single reference stays with the fixture, which releases it at the
    // next load or in the teardown. A failed load leaves null, which both places accept.
    CShaderFile* load(const z64test::ShaderFilePlan& plan) {
        // The stream is set on this buffer, so the vector has to stay alive until loading has
        // finished.
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        if (file) file->release();
        file = loadShaderFile(&stream, &fileAllocator, &fileAllocator);
        return file;
    }

    CShaderStateManager* manager = nullptr;
    SViewRecord view{};
    CShaderFile* file = nullptr;
    z64test::FailingAllocator allocator;
    z64test::FailingAllocator fileAllocator;
    AccessoryLog log;
};

// ---- Every class from data -------------------------------------------------------------------

using ClassesMake = CShader* (*)(CDX9GraphicsDevice*, CShaderFile*, IMemoryAllocator*,
                                 CShaderStateManager*);
using ClassesIs = bool (*)(CShader*);

// Gives the differently typed creation calls one signature, so that a table row can hold them as
// plain function pointers. No external blocks are passed, and the true flag asks for the maps to
// be made at once, which the main test relies on when it expects the code to be gone.
template <class T>
CShader* classesMake(CDX9GraphicsDevice* device, CShaderFile* data, IMemoryAllocator* allocator,
                     CShaderStateManager* manager) {
    return createFromData<T>(device, data, 0, nullptr, allocator, true, manager);
}
// The waving shadow-map shader is never ready without a wave block: it is given one, which
// it keeps.
template <>
CShader* classesMake<CWavingAnimationShadowMapShader>(CDX9GraphicsDevice* device, CShaderFile* data,
                                                      IMemoryAllocator* allocator,
                                                      CShaderStateManager* manager) {
    CShaderParameterBlock* wave = createWaveBlock(allocator);
    if (!wave) return nullptr;
    CShader* s = createFromData<CWavingAnimationShadowMapShader>(device, data, 1, &wave, allocator,
                                                                 true, manager);
    // The shader holds its own reference by now, so the local one is given up. This also runs when
    // creation failed, where it frees the block.
    wave->release();
    return s;
}
// Compares the exact dynamic type. A dynamic_cast would also accept a class derived from T, so it
// could not tell a class from a more special one.
template <class T>
bool classesIsPlain(CShader* s) {
    return typeid(*s) == typeid(T);
}
// The same exact comparison against the decorator around T, so a decorator around a base or
// sibling class fails as well.
template <class T>
bool classesIsDecorated(CShader* s) {
    return typeid(*s) == typeid(CShaderDecorator<T>);
}

// One expected result per shader class. The order of params matters, since a name's position is
// compared with its index in the block's table; itemMajor is the expected state of the ITEM_MAJOR
// status bit.
struct ClassesRow {
    const char* name;
    ClassesMake make;
    ClassesIs plain;
    ClassesIs decorated;
    std::vector<std::string> params;  // own parameters, in index order
    bool itemMajor = false;
};

// The variable arguments are needed because braces do not protect commas from the preprocessor:
// {"clSp2", "spShif"} arrives as two arguments and is put together again by __VA_ARGS__. They also
// let a row add the itemMajor flag. #T supplies the name shown in a failure trace.
#define CLASSES_ROW(T, ...)                                                                \
    ClassesRow {                                                                           \
#T, &classesMake < T>, &classesIsPlain < T>, &classesIsDecorated < T>, __VA_ARGS__ \
    }

// Takes the first list by value, so the shared list of the caller stays unchanged. The order puts
// the family's common parameters first: the 15 water names take indices 0 to 14 and "cwScl" gets
// 15.
std::vector<std::string> classesJoin(std::vector<std::string> a,
                                     const std::vector<std::string>& b) {
    for (const std::string& name : b) a.push_back(name);
    return a;
}

// Lists shared by several classes are named once, so the rows show which classes must agree on
// their parameters, such as the two waving forms or the three environment map classes.
std::vector<ClassesRow> classesRows() {
    const std::vector<std::string> ndf = {"Nsc", "NDFNum"};
    const std::vector<std::string> env = {"cRefl",   "cF0",     "mW2E", "cRefr",
                                          "rRefIdx", "cRefIdx", "cRl"};
    const std::vector<std::string> skin = {"gbDis", "gbPix", "gbOff", "gbW", "vLMOf"};
    const std::vector<std::string> brdf = {"MBNum", "MBIdx", "rDirt", "MBOff",
                                           "MBSiz", "MBsc",  "MBAmb"};
    const std::vector<std::string> waving = {"waTatt", "waLatt", "waUV",   "waMrg",
                                             "waWNum", "waTrnk", "waLeaf", "waTex"};
    const std::vector<std::string> water = {"wtCol0", "wtCol1", "wtCol2",  "wtFad", "wtFDif",
                                            "wtFAmb", "wtF0",   "wtF1",    "wtW2T", "wtW2E",
                                            "wtAmp",  "wtRGBS", "wtRfIdx", "wtDep", "wtRfCol"};
    const std::vector<std::string> twinkle = {"mTwinkleW2V", "spMax", "prvSpMax"};
    return {
        CLASSES_ROW(CStandardShader, {}),
        CLASSES_ROW(CConstantColorShader, {}),
        CLASSES_ROW(CHairShader, {"clSp2", "spShif"}),
        CLASSES_ROW(CGlowBladeShader,
                    {"g_fAmplitude", "alpha_offset", "threshold", "params", "pulse"}),
        CLASSES_ROW(CNDFShader, ndf),
        CLASSES_ROW(CNDFNormalMapShader, ndf),
        CLASSES_ROW(CTwinkleEyeShader, twinkle),
        CLASSES_ROW(CTwinkleEyeTranslucenceShader,
                    classesJoin(twinkle, {"mTwinkleRGBScale", "mTwinkleAlphaScale"})),
        CLASSES_ROW(CNormalMapShader, {}),
        CLASSES_ROW(CStandardEnvMapShader, env),
        CLASSES_ROW(CPerPixelEnvMapShader, env),
        CLASSES_ROW(CNormalMapEnvMapShader, env),
        CLASSES_ROW(CSkinShader, skin, true),
        CLASSES_ROW(CSkinNormalMapShader, skin, true),
        CLASSES_ROW(CMultiBRDFShader, brdf),
        CLASSES_ROW(CMultiBRDFNormalMapShader, brdf),
        CLASSES_ROW(CShadowMapShader, {}),
        CLASSES_ROW(CWavingAnimationShader, waving),
        CLASSES_ROW(CWavingAnimationShadowMapShader, waving),
        CLASSES_ROW(CCalmWaterShader, classesJoin(water, {"cwScl"})),
        CLASSES_ROW(CCalmWaterShader2, classesJoin(water, {"cwTrs", "cwCyc"})),
        CLASSES_ROW(CStreamWaterShader, classesJoin(water, {"swTrs", "swSpd"})),
        CLASSES_ROW(CMotionBlurShader, {"mPrevL2W", "mPrevW2P", "mCurW2V", "mPrevW2V"}),
        CLASSES_ROW(CPoreFurShader,
                    {"furEm", "furRt", "furEnd", "PoreSc", "PoreIndSR", "PoreIndT", "mIndPore",
                     "lLen", "nLayer", "bEqInt", "RoC", "vFur"},
                    true),
        CLASSES_ROW(CFurUtilShader,
                    {"vTF", "vOmega", "vASp", "FurUV", "EndDif", "EndAmb", "lLen", "nLayer", "RoC",
                     "Offset", "vOfSc", "curDif", "curSpc", "curAmb"},
                    true),
    };
}

TEST_F(ShaderClassesTest, EveryClassFromDataWithItsOwnParameters) {
    // Must exist before the decorated shaders are made, since an accessory is created only through
    // a registered creator. The null log is allowed: the recording accessory then notes nothing.
    RecordingAccessoryCreator creator("ClassesAcc", nullptr);
    const auto rows = classesRows();
    // Catches a row lost from the table; the creator count at the end depends on the same number.
    ASSERT_EQ(rows.size(), 25u);
    for (bool decorated : {false, true}) {
        for (const ClassesRow& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (decorated ? " decorated" : " plain"));
            // A file per shader: making every map drops the file's code.
            ASSERT_NE(load(decorated ? classesPlan({{"ClassesAcc", 0, {}}}) : classesPlan()),
                      nullptr);
            file->addRef();  // the creation consumes one
            CShader* s = row.make(device, file, &allocator, manager);
            ASSERT_NE(s, nullptr);
            // Creation took over the added reference instead of adding another: 1 from the load
            // plus 1 from addRef stays 2.
            EXPECT_EQ(file->getRefCount(), 2);  // the test's and the shader's
            EXPECT_TRUE(decorated ? row.decorated(s) : row.plain(s));
            EXPECT_EQ(s->getRefCount(), 1);
            // Compared in both directions, so a class that sets the bit without being marked in
            // its row fails too.
            EXPECT_EQ((s->status() & CShader::ITEM_MAJOR) != 0, row.itemMajor);
            EXPECT_EQ((s->status() & CShader::IN_DECORATED_COMMIT), 0u);
            EXPECT_FALSE(s->data()->hasCode());  // every map made, the code dropped
            CShaderParameterBlock* own = s->ownBlock();
            if (row.params.empty()) {
                EXPECT_EQ(own, nullptr);
            } else {
                ASSERT_NE(own, nullptr);
                // The count catches surplus parameters, which the lookup by name below would miss.
                // It is the same for decorated shaders because this creator adds 0 slots.
                EXPECT_EQ(own->m_slotCount, row.params.size());
                for (std::size_t i = 0; i < row.params.size(); ++i)
                    EXPECT_EQ(findShaderParameterIndex(own->m_table, row.params[i].c_str()),
                              static_cast<std::int32_t>(i))
                        << row.params[i];
            }
            EXPECT_EQ(s->release(), 0);
            // Destroying the shader gave back its reference on the file, leaving the fixture's.
            EXPECT_EQ(file->getRefCount(), 1);
        }
    }
    // One accessory for each of the 25 decorated shaders; the plain round names no accessory and
    // adds none.
    EXPECT_EQ(creator.created, 25);
}

TEST_F(ShaderClassesTest, CreationConsumesTheDataReferenceOnFailure) {
    ASSERT_NE(load(classesPlan()), nullptr);
    file->addRef();
    // The number of requests made so far is the index of the next one, so the first allocation of
    // the creation fails.
    allocator.failAt(allocator.requests());
    EXPECT_EQ(createFromData<CCalmWaterShader>(device, file, 0, nullptr, &allocator, true, manager),
              nullptr);
    // Back from 2 to 1: the reference is consumed on failure too, so a caller must not release it
    // again after a null result.
    EXPECT_EQ(file->getRefCount(), 1);
    // Switches the failure off again; the blocks below come from the same allocator.
    allocator.failAt(-1);
    // More external blocks than a shader holds.
    CShaderParameterBlock* five[5] = {};
    for (auto*& b : five) b = createParameterBlock(&allocator, &kWaterDepthRangeTable, 0);
    file->addRef();
    EXPECT_EQ(createFromData<CStandardShader>(device, file, 5, five, &allocator, false, manager),
              nullptr);
    EXPECT_EQ(file->getRefCount(), 1);
    for (CShaderParameterBlock* b : five) {
        // A count of 1 shows that the refused creation left no reference of its own on the blocks,
        // so the release that follows frees them.
        EXPECT_EQ(b->m_refCount, 1);
        b->release();
    }
    // No data at all.
    EXPECT_EQ(createFromData<CHairShader>(device, nullptr, 0, nullptr, &allocator, true, manager),
              nullptr);
}

// ---- What the classes keep --------------------------------------------------------------------

TEST_F(ShaderClassesTest, EnvironmentTextureIsCountedAndLetGoWithTheShader) {
    ASSERT_NE(load(classesPlan()), nullptr);
    // Both textures are declared before the shader is made and start with a count of 0, so the
    // shader's reference is the only one and losing it triggers the final release.
    ClassesTexture first, second;
    file->addRef();
    CStandardEnvMapShader* s =
        createFromData<CStandardEnvMapShader>(device, file, 0, nullptr, &allocator, false, manager);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->envTexture, nullptr);
    s->onSetParameter(6, &first.m_record, &first);
    EXPECT_EQ(first.getRefCount(), 1);
    EXPECT_EQ(s->envTexture, &first.m_record);
    // Replacing the texture takes first from 1 to 0 and second from 0 to 1.
    s->onSetParameter(6, &second.m_record, &second);
    EXPECT_EQ(first.finalReleases, 1);
    EXPECT_EQ(second.getRefCount(), 1);
    EXPECT_EQ(s->envTextureObject, &second);
    // Destroying the shader drops the texture it still holds, so second reaches its final release
    // here.
    EXPECT_EQ(s->release(), 0);
    EXPECT_EQ(second.finalReleases, 1);
}

TEST_F(ShaderClassesTest, ShadowMapperOutlivesTheBlockTheShaderHolds) {
    RecordingAccessoryCreator creator("ClassesAcc", nullptr);
    // Both forms are run because the decorator is a different class, and the order of destruction
    // has to hold there as well.
    for (bool decorated : {false, true}) {
        SCOPED_TRACE(decorated ? "decorated" : "plain");
        ASSERT_NE(load(decorated ? classesPlan({{"ClassesAcc", 0, {}}}) : classesPlan()), nullptr);
        CShadowMapper* mapper = createShadowMapper(2, &allocator);
        ASSERT_NE(mapper, nullptr);
        // This pointer is borrowed from the mapper; the test takes no reference on the block and
        // must not release it.
        CShaderParameterBlock* block = mapper->parameterBlock();
        CShaderParameterBlock* wave = createWaveBlock(&allocator);
        ASSERT_NE(wave, nullptr);
        // The mapper's block goes into slot 0, and the wave block that this class needs to become
        // ready into slot 1.
        CShaderParameterBlock* blocks[] = {block, wave};
        file->addRef();
        CWavingAnimationShadowMapShader* s = createFromData<CWavingAnimationShadowMapShader>(
            device, file, 2, blocks, &allocator, false, manager);
        wave->release();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->externalBlock(0), block);
        // One reference is the mapper's, the other was added by the shader.
        EXPECT_EQ(block->m_refCount, 2);
        // Brings the mapper's count from 1 to 2. Without this reference the mapper would be gone
        // at the test's release below, while the shader still had its block.
        s->attachShadowMapper(mapper);
        EXPECT_EQ(s->shadowMapper(), mapper);
        EXPECT_EQ(mapper->getRefCount(), 2);
        // The shader holds the last reference: its block goes after the shader let go of it.
        EXPECT_EQ(mapper->release(), 1);
        // Destroys the shader and with it the mapper. The base part has to release the block
        // before the mapper goes, as the block belongs to the mapper.
        EXPECT_EQ(s->release(), 0);
        // Checked within the loop so that a leak is reported for the form that caused it; the file
        // does not count here because it has an allocator of its own.
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST_F(ShaderClassesTest, AttachingAgainReleasesTheMapperHeldBefore) {
    ASSERT_NE(load(classesPlan()), nullptr);
    CShadowMapper* a = createShadowMapper(0, &allocator);
    CShadowMapper* b = createShadowMapper(1, &allocator);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    file->addRef();
    CShadowMapShader* s =
        createFromData<CShadowMapShader>(device, file, 0, nullptr, &allocator, false, manager);
    ASSERT_NE(s, nullptr);
    s->attachShadowMapper(a);
    // Takes b from 1 to 2 and gives back the reference on a, which drops from 2 to 1.
    s->attachShadowMapper(b);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 2);
    EXPECT_EQ(a->release(), 0);
    // Released before b, so that the shader's reference on b is gone and the test's own release is
    // the last one, answering 0.
    EXPECT_EQ(s->release(), 0);
    EXPECT_EQ(b->release(), 0);
}

}  // namespace
}  // namespace mgfx
