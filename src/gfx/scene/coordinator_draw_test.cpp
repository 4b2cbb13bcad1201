// Coordinator drawing: the generic draw's states, and the ranges handed to the scene with the
// pass of each partition.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/scene/coordinator.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_draw_test_support.h"

namespace {

using mgfx::S_SG_MODEL_RECORD;

// One main-pass header (index range at base + 1) and one second-pass header (base + 2, alpha
// reference 77), both for scene slot 1, on one vertex and index buffer.
z64test::TestModelSpec coordDrawSpec(std::uint32_t base) {
    z64test::TestModelSpec s;
    s.casters[0].resize(1);
    for (std::uint32_t n = 0; n < 2; ++n) {
        z64test::TestDrawHeader h;
        h.shaderOffset = 1;
        h.submeshes = {n};
        (n == 0 ? s.casters[0][0].main : s.casters[0][0].second).push_back(h);
        z64test::TestSubmesh sub;
        sub.flags = n == 1 ? 77u << 16 : 0u;
        sub.ranges[0].startIndex = base + n + 1;
        s.submeshes.push_back(sub);
    }
    mgfx::testing::withSharedStreams(s);
    return s;
}

class CoordinatorDrawTest : public mgfx::testing::OpenSceneTest {
protected:
    void SetUp() override {
        OpenSceneTest::SetUp();
        shaderInSlot(1, &shaderLog);
    }

    // A near model in bucket 3 and a far one in bucket 9, both split.
    template <class C>
    void fill(C& c, z64test::TestModel& nearModel, z64test::TestModel& farModel) {
        ASSERT_TRUE(c.init(nullptr, 16, 8, 4));
        ASSERT_TRUE(c.begin(nullptr));
        records[0] = S_SG_MODEL_RECORD{};
        records[0].model = &farModel.object();
        records[1] = S_SG_MODEL_RECORD{};
        records[1].model = &nearModel.object();
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::uint32_t bucket = i == 0 ? 9 : 3;
            records[i].boneRows = 3;
            records[i].next = c.buckets()[bucket];
            c.buckets()[bucket] = &records[i];
            c.countRecord(records[i]);
        }
        c.finish();
    }

    std::size_t begins() const {
        std::size_t n = 0;
        for (const std::string& l : shaderLog) n += l == "begin";
        return n;
    }

    std::vector<std::string> shaderLog;
    S_SG_MODEL_RECORD records[2]{};
};

// The main partition near to far, the second far to near; the second pass's material step loads
// the submesh's alpha reference, which only a pass flag of 1 does.
TEST_F(CoordinatorDrawTest, GenericDrawHandsBothPartitionsToTheScene) {
    z64test::TestModel nearModel(coordDrawSpec(10), device), farModel(coordDrawSpec(20), device);
    {
        mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry> c;
        fill(c, nearModel, farModel);
        device->setAlphaTestEnable(true);
        mgfx::setAlphaBlendEnableCached(device, 0, true);
        clearLog();
        c.draw(*scene);
        EXPECT_EQ(drawnStarts(), (std::vector<unsigned>{11, 21, 22, 12}));
        EXPECT_GE(begins(), 1u);
        EXPECT_EQ(device->getCachedAlphaTestEnable(), 1);
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 1);
        EXPECT_EQ(device->getCachedAlphaFunc(), 4u);
        EXPECT_EQ(device->getCachedAlphaRef(), 77u);
        const std::vector<std::string> states = calls("SetRenderState(");
        ASSERT_GE(states.size(), 2u);
        EXPECT_EQ(states[0], "SetRenderState(15,0)");  // main: alpha test and blending off
        EXPECT_EQ(states[1], "SetRenderState(27,0)");

        // Only the main partition: the second pass sends nothing.
        c.setSecondRange(2, 8);
        clearLog();
        c.draw(*scene);
        EXPECT_EQ(drawnStarts(), (std::vector<unsigned>{11, 21}));
    }
    {
        mgfx::CSceneCoordinatorLightMap<mgfx::SLightMapPrimSetEntry> c;
        fill(c, nearModel, farModel);
        clearLog();
        c.draw(*scene);
        EXPECT_EQ(drawnStarts(), (std::vector<unsigned>{11, 21, 22, 12}));
    }
}

}  // namespace
