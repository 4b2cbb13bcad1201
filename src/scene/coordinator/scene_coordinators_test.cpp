// Scene coordinator kinds: the device states each kind's passes send, as one call-log table,
// and passes over empty partitions that send nothing.
#include "scene/coordinator/scene_coordinators.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "gfx/shader/shader_state_manager.h"
#include "testing/test_model_builder.h"
#include "testing/test_shader.h"

namespace {

using mgfx::S_SG_MODEL_RECORD;
using z64test::simpleModel;
using z64test::TestModel;

// Checks the coordinators through the call log of a test device. This fixture fills a coordinator
// with one record, puts the device into a known baseline and returns the render states a pass sent
// as one string, which the tests compare with expected text. The derived fixture further down adds
// an open scene, a shader and a model with distinct start indices, so that its log shows which
// partition was drawn. Both depend on clearing the log after the set-up and before the pass being
// measured.
class SceneCoordinatorsTest : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        scene = mgfx::createScene(device, nullptr);
        ASSERT_NE(scene, nullptr);
        model = std::make_unique<TestModel>(simpleModel({0}, {0}));
    }
    // Runs even when an assertion stopped SetUp, hence the test on scene. The model goes before
    // the scene, and a release result of 0 shows that nothing still holds a reference to the
    // scene.
    void TearDown() override {
        model.reset();
        if (scene) {
            EXPECT_EQ(scene->release(), 0);
        }
        DeviceTest::TearDown();
    }

    // One record split between the partitions (or all in one with mode 1 or 2).
    template <class C>
    void fill(C& c, std::int16_t mode = mgfx::RECORD_SPLIT) {
        // A failed assertion here leaves only fill, not the calling test.
        ASSERT_TRUE(c.init(nullptr, 4, 8, 4));
        ASSERT_TRUE(c.begin(nullptr));
        record = S_SG_MODEL_RECORD{};
        record.mode = mode;
        record.model = &model->object();
        record.color = vantor::defaultPrimSetDrawState().color;
        // Links the record at the head of bucket 1. The coordinator is given a pointer to the
        // fixture's single record, so filling a second coordinator rewrites what the first one
        // points at; finish using one before filling the next.
        record.next = c.buckets()[1];
        c.buckets()[1] = &record;
        c.countRecord(record);
        c.finish();
    }

    // A baseline every pass changes from: depth test off, always, no culling, no writes, no
    // alpha test (always, 0), no blending, blend word 0.
    void baseline() {
        // Only changes reach the log, so an expected string lists just what differs from these
        // values. A second pass asks for no depth writes, which is already so here, and state 14
        // is therefore missing from its string.
        mgfx::setZEnableCached(device, false);
        device->setDepthFunc(7);
        device->setCullMode(1);
        device->setZWriteEnable(false);
        device->setAlphaTestEnable(false);
        device->setAlphaTest(7, 0);
        mgfx::setAlphaBlendEnableCached(device, 0, false);
        device->setBlendMode(0);
        // Cleared last, so that the baseline's own calls are not counted as the pass's.
        clearLog();
    }

    // Render states sent since the last clear, as "state,value" separated by spaces.
    std::string states() const {
        std::string out;
        for (const std::string& line : calls("SetRenderState(")) {
            if (!out.empty()) out += ' ';
            // The prefix "SetRenderState(" is 15 characters and the closing bracket one more:
            // "SetRenderState(7,1)" has 19, so 3 are kept from position 15, giving "7,1".
            out += line.substr(15, line.size() - 16);
        }
        return out;
    }

    mgfx::CScene* scene = nullptr;
    std::unique_ptr<TestModel> model;
    S_SG_MODEL_RECORD record{};
};

// Render states: 7 depth test, 14 depth write, 15 alpha test, 19/20 source/destination blend,
// 22 cull, 23 depth function, 24/25 alpha reference/function, 27 blending, 171 blend operation,
// 207/208/209 the alpha channel's source, destination and operation.
// Comparisons arrive as Direct3D values (greater 5, less-or-equal 4).
TEST_F(SceneCoordinatorsTest, PassStatesOfEveryKind) {
    // The order matters as well as the values: depth test, depth function and culling come first
    // because coordApplyStates sends them first.
    const std::string common = "7,1 23,4 22,2 ";
    const std::string normalSecond = common + "27,1 19,5 20,6 207,5 208,6";
    const std::string add = common + "27,1 19,5 20,2 207,5 208,2";
    // The part from "171,1" on is the reset after drawing. Source factors 19 and 207 are 5 in both
    // blend words, so they are not sent a second time.
    const std::string sub =
        common + "27,1 171,3 19,5 20,2 209,3 207,5 208,2 171,1 20,6 209,1 208,6";
    // An empty main or second string stands for a pass that must send nothing.
    struct Row {
        const char* kind;
        std::function<std::unique_ptr<mgfx::ISceneCoordinator>()> make;
        bool lightMap;
        std::string main, second;
    };
    auto plain = [](auto* c) { return std::unique_ptr<mgfx::ISceneCoordinator>(c); };
    // The Opaque and Transparent rows have 24 and 25 but no "15,1": their alpha reference and
    // function are loaded while the alpha test stays off.
    const std::vector<Row> rows = {
        {"Normal", [&] { return plain(new vantor::VNSceneCoordinatorNormal); }, false,
         common + "14,1 15,1 25,5 24,50 19,5 20,6 207,5 208,6", normalSecond},
        {"Opaque", [&] { return plain(new vantor::VNSceneCoordinatorOpaque); }, false,
         common + "14,1 25,5 24,50", normalSecond},
        {"AlphaTest", [&] { return plain(new vantor::VNSceneCoordinatorAlphaTest); }, false,
         common + "14,1 15,1 25,5 24,200", normalSecond},
        {"Transparent", [&] { return plain(new vantor::VNSceneCoordinatorTransparent); }, false,
         common + "14,1 25,5 24,200", normalSecond},
        {"AlphaAdd", [&] { return plain(new vantor::VNSceneCoordinatorAlphaAdd); }, false, add,
         add},
        {"AlphaSub", [&] { return plain(new vantor::VNSceneCoordinatorAlphaSub); }, false, sub,
         sub},
        {"OpaqueLM", [&] { return plain(new vantor::VNSceneCoordinatorOpaqueLM); }, true,
         common + "14,1 25,5 24,50", normalSecond},
        {"AlphaTestLM", [&] { return plain(new vantor::VNSceneCoordinatorAlphaTestLM); }, true,
         common + "14,1 15,1 25,5 24,50", ""},
        {"TransparentLM", [&] { return plain(new vantor::VNSceneCoordinatorTransparentLM); }, true,
         "", normalSecond},
        {"AlphaAddLM", [&] { return plain(new vantor::VNSceneCoordinatorAlphaAddLM); }, true, "",
         add},
        {"AlphaSubLM", [&] { return plain(new vantor::VNSceneCoordinatorAlphaSubLM); }, true, "",
         sub},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        std::unique_ptr<mgfx::ISceneCoordinator> c = row.make();
        std::string main, second, both;
        // Generic because the plain and the light-mapped bases are unrelated template
        // instantiations, and the single passes are called on those bases rather than through the
        // interface.
        auto passes = [&](auto& k) {
            fill(k);
            baseline();
            k.drawMainPass(*scene);
            main = states();
            // Back to the baseline, so that the second pass is measured alone; otherwise the
            // states it shares with the main pass would already be set and drop out of the log.
            baseline();
            k.drawSecondPass(*scene);
            second = states();
        };
        // The cast is unchecked, so the row's lightMap value must match the class that make
        // creates.
        if (row.lightMap)
            passes(static_cast<vantor::VNSceneCoordinatorLM&>(*c));
        else
            passes(static_cast<vantor::VNSceneCoordinator&>(*c));
        EXPECT_EQ(main, row.main);
        EXPECT_EQ(second, row.second);
        // draw is the main pass, then the second.
        baseline();
        c->draw(*scene);
        both = states();
        EXPECT_EQ(both.empty(), row.main.empty() && row.second.empty());
        // Just the start is compared with the main string. What the second pass adds depends on
        // what the main pass left set, so its part of the log is shorter than row.second when both
        // passes run.
        EXPECT_EQ(both.compare(0, row.main.size(), row.main), 0) << both;
    }
}

TEST_F(SceneCoordinatorsTest, EmptyPartitionsSetNoState) {
    vantor::VNSceneCoordinatorNormal mainOnly;
    fill(mainOnly, mgfx::RECORD_ALL_MAIN);
    baseline();
    // The unused partition is tried first and the main one after it, which shows that the silence
    // comes from the empty range and not from a coordinator that failed to fill.
    mainOnly.drawSecondPass(*scene);
    EXPECT_EQ(states(), "");
    mainOnly.drawMainPass(*scene);
    EXPECT_NE(states(), "");

    vantor::VNSceneCoordinatorAlphaSubLM secondOnly;
    fill(secondOnly, mgfx::RECORD_ALL_MAIN);  // nothing in its one pass's partition
    baseline();
    secondOnly.draw(*scene);
    EXPECT_EQ(states(), "");

    vantor::VNSceneCoordinatorAlphaSub never;  // never began a frame
    // Initialised but without begin, countRecord or finish, so both ranges must still be empty and
    // draw must send nothing.
    ASSERT_TRUE(never.init(nullptr, 4, 8, 4));
    baseline();
    never.draw(*scene);
    EXPECT_EQ(states(), "");

    // A range set past the partition draws nothing either.
    vantor::VNSceneCoordinatorAlphaAdd clipped;
    fill(clipped);
    // One record gives one main entry, at index 0, so a range starting at 1 holds nothing even
    // with a count of 8. The second range is emptied too, because this kind uses both passes and
    // draw runs both.
    clipped.setMainRange(1, 8);
    clipped.setSecondRange(0, 0);
    baseline();
    clipped.draw(*scene);
    EXPECT_EQ(states(), "");
}

TEST_F(SceneCoordinatorsTest, SharedDrawStateIsWhiteAndNormalKeepsItsFlag) {
    const vantor::S_VN_PRIMSET_DRAW_STATE& white = vantor::defaultPrimSetDrawState();
    for (float v : white.color) EXPECT_EQ(v, 1.0f);
    // The same address on each call matters because records keep a pointer to the colour, as fill
    // does, and not a copy.
    EXPECT_EQ(&white, &vantor::defaultPrimSetDrawState());
    vantor::VNSceneCoordinatorNormal normal;
    EXPECT_TRUE(normal.flag);
}

// An open scene with a shader in slot 0 and a model whose main header draws index 1 and whose
// second header draws index 2: which partition each pass hands to the scene.
class SceneCoordinatorsDrawTest : public SceneCoordinatorsTest {
protected:
    void SetUp() override {
        SceneCoordinatorsTest::SetUp();
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        base = mgfx::createSceneContext(0x8082, nullptr);
        ASSERT_NE(base, nullptr);
        base->setMode(mgfx::CSceneContext::MODE_REPLACE);
        // The scene stays open for the whole test and is closed in TearDown.
        ASSERT_TRUE(scene->beginScene(mgfx::SSceneState{}, nullptr, base));
        shader = z64test::TestShader::create(device, manager, nullptr, nullptr, 1, nullptr);
        ASSERT_NE(shader, nullptr);
        scene->setShader(0, shader);
        z64test::TestModelSpec spec = simpleModel({0}, {0});
        // Different start indices let the draw log tell the two headers apart: 1 is the main
        // partition, 2 the second.
        spec.submeshes[0].ranges[0].startIndex = 1;
        spec.submeshes[1].ranges[0].startIndex = 2;
        spec.streams.vertexStrides = {12};
        spec.streams.indexCounts = {16};
        spec.streams.attributeSets = {{0}};
        for (z64test::TestSubmesh& sub : spec.submeshes) sub.boneList = 1;  // no bones
        // Replaces the model made by the base SetUp, this time built with the device; fill picks
        // it up through the same member.
        model = std::make_unique<TestModel>(spec, device);
    }
    // Undoes SetUp in reverse dependency order: the scene is closed and its shader slot emptied
    // before the shader's release is expected to return 0, and the scene itself goes last, in the
    // base TearDown.
    void TearDown() override {
        model.reset();
        if (scene) scene->endScene();
        if (shader) {
            scene->setShader(0, nullptr);
            EXPECT_EQ(shader->release(), 0);
        }
        if (base) {
            EXPECT_EQ(base->release(), 0);
        }
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        SceneCoordinatorsTest::TearDown();
    }
    // Joins the start index of each logged draw in call order, so "12" means the main header and
    // then the second. This reads clearly only while the start indices are single digits.
    std::string drawn() const {
        std::string out;
        for (const std::string& line : calls("DrawIndexedPrimitive(")) {
            unsigned type = 0, min = 0, vertices = 0, start = 0, count = 0;
            int baseVertex = 0;
            // The start index is the fifth argument; a line counts only when all six were parsed.
            if (std::sscanf(line.c_str(), "DrawIndexedPrimitive(%u,%d,%u,%u,%u,%u)", &type,
                            &baseVertex, &min, &vertices, &start, &count) == 6)
                out += std::to_string(start);
        }
        return out;
    }

    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::CSceneContext* base = nullptr;
    z64test::TestShader* shader = nullptr;
};

TEST_F(SceneCoordinatorsDrawTest, PassesHandTheirPartitionToTheScene) {
    struct Row {
        const char* kind;
        mgfx::ISceneCoordinator* coordinator;
        bool lightMap;
        const char* main;
        const char* second;
    };
    vantor::VNSceneCoordinatorNormal normal;
    vantor::VNSceneCoordinatorAlphaSub alphaSub;
    vantor::VNSceneCoordinatorOpaqueLM opaqueLM;
    vantor::VNSceneCoordinatorAlphaTestLM alphaTestLM;
    vantor::VNSceneCoordinatorTransparentLM transparentLM;
    const Row rows[] = {
        {"Normal", &normal, false, "1", "2"},
        {"AlphaSub", &alphaSub, false, "1", "2"},
        {"OpaqueLM", &opaqueLM, true, "1", "2"},
        {"AlphaTestLM", &alphaTestLM, true, "1", ""},
        {"TransparentLM", &transparentLM, true, "", "2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        std::string main, second;
        auto passes = [&](auto& c) {
            fill(c);
            // Drops whatever filling logged, so that only the pass's own draws are read.
            clearLog();
            c.drawMainPass(*scene);
            main = drawn();
            clearLog();
            c.drawSecondPass(*scene);
            second = drawn();
        };
        if (row.lightMap)
            passes(static_cast<vantor::VNSceneCoordinatorLM&>(*row.coordinator));
        else
            passes(static_cast<vantor::VNSceneCoordinator&>(*row.coordinator));
        EXPECT_EQ(main, row.main);
        EXPECT_EQ(second, row.second);
        clearLog();
        row.coordinator->draw(*scene);
        // Draws again without refilling: a pass does not use up its partition. Normal gives "12"
        // here, AlphaTestLM just "1".
        EXPECT_EQ(drawn(), std::string(row.main) + row.second);
    }
}

}  // namespace
