// The scene manager's frame: the order of the shadow pass, the stage, both sweeps, the effects
// and the post-effect steps, and the shader-state refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/light_map.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_kind_factory.h"
#include "scene/coordinator/scene_coordinators.h"
#include "scene/effect/effect_manager.h"
#include "scene/manager/scene_manager_test_support.h"
#include "scene/posteffect/post_effect_manager.h"
#include "scene/stage/field_stage.h"
#include "system/mgfx/debug_log.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace vantor {
namespace scene_manager_draw_test {

using Log = std::vector<std::string>;

// Both state arguments of each logging coordinator point at this one object, so it needs static
// storage: the bases are handed its address, not a temporary.
constexpr VNPassStates kDrawTestStates{true, false, -1, false, -1, false};

// A coordinator that logs its passes as "<name> main" / "<name> second" (and "<name>" for a
// whole draw) and draws nothing.
template <class Base>
class DrawLogCoordinator : public Base {
public:
    DrawLogCoordinator(Log* log, std::string name)
        : Base(&kDrawTestStates, &kDrawTestStates), m_log(log), m_name(std::move(name)) {}
    // The bare name tells a whole draw from a split one. In the expected logs only S28 appears
    // without a suffix, while P and L slots must be drawn through the two pass methods below.
    void draw(mgfx::CScene&) override { m_log->push_back(m_name); }
    void drawMainPass(mgfx::CScene&) override { m_log->push_back(m_name + " main"); }
    void drawSecondPass(mgfx::CScene&) override { m_log->push_back(m_name + " second"); }

private:
    Log* m_log;
    std::string m_name;
};

class DrawLogMapper : public mgfx::CShadowMapper {
public:
    explicit DrawLogMapper(Log* log) : CShadowMapper(nullptr, nullptr), m_log(log) {}
    // The mapper is a member of the fixture, so a reference count that reaches zero must not
    // delete it.
    void onFinalRelease() override {}
    // Begins every pass whose bit is not in declined.
    bool beginShadowPass(mgfx::CDX9GraphicsDevice*, std::uint32_t pass) override {
        // Logged before the answer is worked out, so a declined pass still leaves its "shadow
        // begin" line and the test can see that it was tried.
        m_log->push_back("shadow begin " + std::to_string(pass));
        // The range test comes first because shifting a 32-bit one by 32 or more is undefined;
        // such passes always begin. With declined = 2, pass 0 gives 2 & 1 = 0 and begins, pass 1
        // gives 2 & 2 = 2 and is declined, pass 2 gives 2 & 4 = 0 and begins.
        return pass >= 32 || (declined & (1u << pass)) == 0;
    }
    // Also notes whether the pass made this mapper the library's current one.
    void endShadowPass(mgfx::CDX9GraphicsDevice*) override {
        m_log->push_back(mgfx::currentShadowMapperSlot() == this ? "shadow end"
                                                                 : "shadow end, not current");
    }

    std::uint32_t declined = 0;

private:
    Log* m_log;
};

class DrawLogStage : public VNFieldStage {
public:
    explicit DrawLogStage(Log* log) : m_log(log) {}
    void drawTerrain(mgfx::CDX9GraphicsDevice*) override {
        // Reads the shared table at the moment the terrain is drawn, so the log line proves which
        // colour was set by then. With the stage colour of makeLoggingManager it reads "stage
        // terrain 0.250000".
        const Vector4 v = getShaderConstantTable()->diffuseScaler(3);
        m_log->push_back("stage terrain " + std::to_string(v.x));
    }
    void drawShadowCasters(mgfx::CDX9GraphicsDevice*) override {
        m_log->push_back("stage casters");
    }

private:
    Log* m_log;
};

class DrawLogEffects : public VNEffectManager {
public:
    explicit DrawLogEffects(Log* log) : m_log(log) {}
    void update(float dt, const mgfx::CCamera*) override {
        // std::to_string prints six decimals, which is why a step of 0.5 is expected as
        // "0.500000".
        m_log->push_back("effects update " + std::to_string(dt));
    }
    void buildDrawList(const mgfx::CCamera*, const mgfx::SFogRecord*,
                       mgfx::CSceneContext*) override {
        m_log->push_back("effects build");
    }
    void draw(mgfx::CDX9GraphicsDevice*) override { m_log->push_back("effects draw"); }

private:
    Log* m_log;
};

class DrawLogPostEffects : public VNPostEffectManager {
public:
    explicit DrawLogPostEffects(Log* log) : m_log(log) {}
    // Neither this nor afterResolve sets the resolved flag, so the tests that read isSceneResolved
    // see a value that did not come from these overrides.
    void resolveSceneTarget(mgfx::CDX9GraphicsDevice*) override { m_log->push_back("resolve"); }
    void afterResolve() override { m_log->push_back("after resolve"); }
    void applyList(mgfx::CDX9GraphicsDevice*, int list) override {
        m_log->push_back("apply " + std::to_string(list));
    }
    bool beginSecondTarget(mgfx::CDX9GraphicsDevice*, bool clear) override {
        m_log->push_back(clear ? "second target clear" : "second target");
        return true;
    }

private:
    Log* m_log;
};

class DrawLogListener : public IVNSceneManagerListener {
public:
    explicit DrawLogListener(Log* log) : m_log(log) {}
    void onBeforeDraw() override { m_log->push_back("before draw"); }

private:
    Log* m_log;
};

class SceneManagerDrawTest : public scene_test::SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        table = mgfx::createLightMapParameter(nullptr);
        ASSERT_NE(table, nullptr);
        setShaderConstantTable(table);
        setShadowMapper(&mapper);
    }
    void TearDown() override {
        // The mapper and the table are reachable through global setters, so both are unregistered
        // first; otherwise the globals would still point at a released table and at a member that
        // dies with the fixture.
        setShadowMapper(nullptr);
        setShaderConstantTable(nullptr);
        mgfx::safeRelease(table);
        SceneFrameTest::TearDown();
    }

    // Set up, then every coordinator slot logs instead of drawing; the stage, effects, post
    // effects and listener log too.
    VNSceneManager& makeLoggingManager() {
        VNSceneManager& m = makeManager();
        mgfx::IMemoryAllocator* const objectHeap = heapForType(HEAP_DEFAULT);
        for (std::uint32_t slot = 0; slot < VNSceneManager::kSlots; ++slot) {
            // Empty slots stay empty, so the logging manager has coordinators in exactly the slots
            // the real one filled.
            if (m.coordinators[slot] == nullptr) continue;
            defaultHeapDestroy(m.coordinators[slot], objectHeap);
            mgfx::IMemoryAllocator* heap = nullptr;
            // Slots 0 to 13 are named P0 to P13, slots 14 to 27 are named L0 to L13, and slot 28
            // is S28. Slot 17, for example, becomes "L3" and slot 3 becomes "P3".
            const bool lightMap = slot >= 14 && slot < 28;
            const std::string name = slot == 28 ? "S28"
                                     : lightMap ? "L" + std::to_string(slot - 14)
                                                : "P" + std::to_string(slot);
            // The replacement derives from the light-map coordinator class in the light-map slots
            // and from the plain one elsewhere, so that each slot keeps the kind of object its
            // range calls for.
            if (lightMap) {
                auto* c =
                    defaultHeapNew<DrawLogCoordinator<VNSceneCoordinatorLM>>(heap, &log, name);
                c->init(heapForType(HEAP_MAIN), 128, 16, 16);
                m.coordinators[slot] = c;
            } else {
                auto* c = defaultHeapNew<DrawLogCoordinator<VNSceneCoordinator>>(heap, &log, name);
                c->init(heapForType(HEAP_MAIN), 128, 16, 16);
                m.coordinators[slot] = c;
            }
        }
        // The manager gets plain pointers to fixture members here; the fixture keeps owning them.
        m.fieldStage = &stage;
        m.effectManager = &effects;
        m.setPostEffectManager(&postEffects);
        m.listener = &listener;
        // The two colours differ on purpose: 0.25 read from the table means the stage colour was
        // in force, 0.75 means the scene colour.
        m.stageColor = {0.25f, 0.25f, 0.25f, 1.0f};
        m.sceneColor = {0.75f, 0.75f, 0.75f, 1.0f};
        return m;
    }

    // Declared before the loggers that keep its address, so it is built before them and destroyed
    // after them.
    Log log;
    mgfx::CLightMapParameter* table = nullptr;
    DrawLogMapper mapper{&log};
    DrawLogStage stage{&log};
    DrawLogEffects effects{&log};
    DrawLogPostEffects postEffects{&log};
    DrawLogListener listener{&log};
};

const Log kDrawFrameStart = {"effects update 0.500000", "effects build", "before draw"};
// One shadow pass is expected while passCount is left as constructed. The casters of the stage
// come before those of the S28 coordinator, and the terrain waits until the pass has ended.
const Log kDrawShadowAndStage = {"shadow begin 0", "stage casters", "S28", "shadow end",
                                 "stage terrain 0.250000"};
const Log kDrawFrameEnd = {"resolve", "after resolve", "apply 1", "second target"};

// Takes pointers so that the shared fragments are not copied into the initializer list; the parts
// are joined in the order given.
Log drawConcat(std::initializer_list<const Log*> parts) {
    Log out;
    for (const Log* part : parts) out.insert(out.end(), part->begin(), part->end());
    return out;
}

TEST_F(SceneManagerDrawTest, EveryBitSetDrawsBothSweepsInTheirFixedOrder) {
    VNSceneManager& m = makeLoggingManager();
    // One drawable for each kind, 14 in list 0 and 5 in list 1, so that every bit of both masks is
    // set. The log then shows the order of the sweeps with nothing left out for want of a
    // drawable.
    for (std::int32_t kind = 0; kind < 14; ++kind) add(0, 0.0f, kind);
    for (std::int32_t kind = 0; kind < 5; ++kind) add(1, 0.0f, kind);
    m.update(0.5f);
    m.draw(device);

    // The order is neither numeric nor the same in both sweeps. P7 and L2 appear only in the
    // second sweep, and kinds 10 to 13 run both passes back to back between the sweeps, so they
    // are in neither.
    const Log sweeps = {// first sweep
                        "L0 main", "L1 main", "P0 main", "P2 main", "P1 main", "P5 main", "P6 main",
                        "P8 main", "P3 main", "L3 main", "P9 main", "P4 main", "L4 main",
                        // the normal kinds, main then second
                        "P10 main", "P10 second", "P11 main", "P11 second", "P12 main",
                        "P12 second", "P13 main", "P13 second",
                        // second sweep
                        "P0 second", "L0 second", "P2 second", "L2 second", "P1 second",
                        "L1 second", "P5 second", "P6 second", "P7 second", "P8 second",
                        "P3 second", "L3 second", "P9 second", "P4 second", "L4 second",
                        // effects
                        "effects draw"};
    EXPECT_EQ(log, drawConcat({&kDrawFrameStart, &kDrawShadowAndStage, &sweeps, &kDrawFrameEnd}));
    // 14 kinds give 2^14 - 1 = 0x3FFF, and the 5 light-mapped ones give 2^5 - 1 = 0x1F.
    EXPECT_EQ(m.passMask.to_ulong(), 0x3FFFu);
    EXPECT_EQ(m.lightMapPassMask.to_ulong(), 0x1Fu);
    EXPECT_FLOAT_EQ(m.frameValue, 0.0f);
    EXPECT_TRUE(postEffects.isSceneResolved());
    // Everything but the stage sees the scene colour.
    EXPECT_FLOAT_EQ(table->diffuseScaler(3).x, 0.75f);
    EXPECT_FALSE(stateManager->view() == &m.scene->viewRecord());  // the scene is closed
}

TEST_F(SceneManagerDrawTest, AnEmptySceneRunsOnlyShadowStageEffectsAndPostEffects) {
    VNSceneManager& m = makeLoggingManager();
    m.update(0.5f);
    m.draw(device);
    // With no drawable added there is no P or L line, yet S28 is still drawn within the shadow
    // pass.
    const Log effectsDraw = {"effects draw"};
    EXPECT_EQ(log,
              drawConcat({&kDrawFrameStart, &kDrawShadowAndStage, &effectsDraw, &kDrawFrameEnd}));
}

TEST_F(SceneManagerDrawTest, EveryPassOfTheMapperBeginsAndADeclinedOneDrawsNothing) {
    VNSceneManager& m = makeLoggingManager();
    mapper.passCount = 3;
    mapper.declined = 2;  // pass 1: nothing to draw
    m.update(0.5f);
    m.draw(device);
    // Pass 1 leaves a begin line without casters and without an end line: a declined pass must not
    // be ended, and the passes after it still run.
    const Log passes = {"shadow begin 0", "stage casters",         "S28",           "shadow end",
                        "shadow begin 1", "shadow begin 2",        "stage casters", "S28",
                        "shadow end",     "stage terrain 0.250000"};
    const Log effectsDraw = {"effects draw"};
    EXPECT_EQ(log, drawConcat({&kDrawFrameStart, &passes, &effectsDraw, &kDrawFrameEnd}));
    EXPECT_EQ(mgfx::currentShadowMapperSlot(), nullptr);  // cleared at each pass's end

    // A mapper without passes draws no casters at all.
    log.clear();
    // The log gathers lines across frames, hence the clear before this second frame. The declined
    // bits are still set but play no part, as no pass is begun.
    mapper.passCount = 0;
    m.update(0.5f);
    m.draw(device);
    const Log stageOnly = {"stage terrain 0.250000"};
    EXPECT_EQ(log, drawConcat({&kDrawFrameStart, &stageOnly, &effectsDraw, &kDrawFrameEnd}));
}

TEST_F(SceneManagerDrawTest, ARefusedSceneStillRunsThePostEffectSteps) {
    VNSceneManager& m = makeLoggingManager();
    // A drawable is present, so the missing pass lines below come from the refused scene and not
    // from an empty one.
    add(0);
    m.update(0.5f);
    // An additive base context cannot open a scene.
    m.sceneContext->setMode(mgfx::CSceneContext::MODE_ADDITIVE);
    m.draw(device);
    // The shadow pass, the stage, the sweeps and "effects draw" all drop out, while the resolve
    // and the second target still happen.
    EXPECT_EQ(log, drawConcat({&kDrawFrameStart, &kDrawFrameEnd}));
    EXPECT_FLOAT_EQ(m.frameValue, 0.0f);
}

TEST_F(SceneManagerDrawTest, WithoutAMapperOrStageThereIsNoShadowPass) {
    VNSceneManager& m = makeLoggingManager();
    // Undoes part of what the helper and SetUp installed. The draw must cope with all three being
    // null, and without a mapper S28 is not drawn either.
    setShadowMapper(nullptr);
    m.fieldStage = nullptr;
    m.effectManager = nullptr;
    add(0, 0.0f, 3);
    m.draw(device);
    const Log expected = {"before draw",   "P3 main", "P3 second",    "resolve",
                          "after resolve", "apply 1", "second target"};
    EXPECT_EQ(log, expected);
}

TEST_F(SceneManagerDrawTest, TheDebugLogMaskIsZeroWhileDrawingAndRestoredAfter) {
    VNSceneManager& m = makeLoggingManager();
    struct MaskListener : IVNSceneManagerListener {
        void onBeforeDraw() override { seen = mgfx::getDebugLogMask(); }
        // Starts at a value other than 0, so the test also fails if the callback is never run.
        std::uint32_t seen = 99;
    } maskListener;
    m.listener = &maskListener;
    // The mask is global, so the value found here is put back at the end. The checks in between
    // are EXPECTs, which do not leave the function, so a failed check cannot skip that last step.
    const std::uint32_t before = mgfx::getDebugLogMask();
    mgfx::setDebugLogMask(0x55u);
    m.draw(device);
    EXPECT_EQ(maskListener.seen, 0u);
    EXPECT_EQ(mgfx::getDebugLogMask(), 0x55u);
    mgfx::setDebugLogMask(before);
}

TEST_F(SceneManagerDrawTest, RefreshSelectsTheStateSetOfTheLightCounts) {
    VNSceneManager& m = makeManager();
    z64test::ShaderFilePlan plan;
    plan.name = "refresh";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    // The shader gets two state sets: index 0 for no lights, index 1 for one directional and two
    // point lights.
    z64test::ShaderLightingConfig none;
    z64test::ShaderLightingConfig lit;
    lit.directional = 1;
    lit.point = 2;
    plan.table0 = {z64test::shaderLightEntry(none), z64test::shaderLightEntry(lit)};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
    mgfx::CByteArrayInputStream stream;
    // The stream is given the address of the bytes, so the vector has to stay alive and unchanged
    // until the shader has been created.
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    mgfx::CStandardShader* shader = mgfx::createFromFile<mgfx::CStandardShader>(
        device, &stream, 0, nullptr, heapForType(HEAP_MAIN), true, stateManager, nullptr);
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->selectStateSetIndex(0, 0));
    EXPECT_EQ(shader->state0().counts[0], 0u);

    m.refreshShaderState(shader);  // the counts already match: nothing changes
    EXPECT_EQ(shader->state0().counts[1], 0u);

    // One directional and two point lights now match the second table entry, so the refresh must
    // move from set 0 to set 1, seen as counts 1 and 2.
    m.lightList.setDirectionalLight({}, -1);
    m.lightList.setPointLight({}, -1);
    m.lightList.setPointLight({}, -1);
    m.refreshShaderState(shader);
    EXPECT_EQ(shader->state0().counts[0], 1u);
    EXPECT_EQ(shader->state0().counts[1], 2u);

    const std::int32_t unknown[] = {-5, 100000};
    m.refreshShaderStates(unknown, 2);  // no such shaders: skipped
    // A null shader must be accepted as well. These last calls have no check of their own; it is
    // enough that they return.
    m.refreshShaderState(nullptr);
    shader->release();
}

}  // namespace scene_manager_draw_test
}  // namespace vantor
