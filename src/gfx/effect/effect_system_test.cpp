// The in-memory effect system: display-list buffers and limits, and creation failures.
#include "gfx/effect/effect_system.h"

#include <gtest/gtest.h>

#include <thread>

namespace mgfx {
namespace {

TEST(EffectDisplayListTest, FillsOneBufferWhileTheOtherIsDrawn) {
    CEffectContainer first, second, third;
    CEffectDisplayList list(2, 16, 2, 0);
    EXPECT_EQ(list.vertexRoom(), 64u);
    S_CAMERA camera;
    EXPECT_FALSE(list.add(&first));  // no fill open
    ASSERT_TRUE(list.begin(camera, nullptr, nullptr));
    EXPECT_FALSE(list.begin(camera, nullptr, nullptr));
    EXPECT_TRUE(list.isFilling());
    EXPECT_TRUE(list.add(&first));
    EXPECT_TRUE(list.add(&second));
    EXPECT_FALSE(list.add(&third));          // every entry used
    EXPECT_TRUE(list.drawBuffer().empty());  // still the previous buffer
    list.end();
    EXPECT_FALSE(list.isFilling());
    ASSERT_EQ(list.drawBuffer().size(), 2u);

    ASSERT_TRUE(list.begin(camera, nullptr, nullptr));
    list.add(&third);
    EXPECT_EQ(list.drawBuffer().size(), 2u);
    list.end();
    ASSERT_EQ(list.drawBuffer().size(), 1u);
    EXPECT_EQ(list.drawBuffer()[0], &third);
}

TEST(EffectDisplayListTest, WaitIdleReturnsOnceTheFillEnds) {
    CEffectDisplayList list(4, 4, 2, 0);
    list.waitIdle();  // idle: returns at once
    ASSERT_TRUE(list.begin(S_CAMERA{}, nullptr, nullptr));
    std::thread filler([&list] { list.end(); });
    list.waitIdle();
    filler.join();
    EXPECT_FALSE(list.isFilling());
}

TEST(EffectSystemCreationTest, RefusesWithoutDeviceOrBudgetAndRejectsEmptyLists) {
    EXPECT_EQ(createEffectSystem(nullptr, {0x200000}, nullptr), nullptr);
    auto* fakeDevice = reinterpret_cast<CDX9GraphicsDevice*>(&effectScreenKinds);  // never used
    EXPECT_EQ(createEffectSystem(fakeDevice, {0}, nullptr), nullptr);
    CEffectSystem* system = createEffectSystem(fakeDevice, {0x200000}, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(effectScreenKinds.test(kEffectKindScreenCopy));
    EXPECT_FALSE(effectScreenKinds.test(0));
    EXPECT_EQ(system->createDisplayList(0, 8, 2, nullptr, 0, 0), nullptr);
    EXPECT_EQ(system->createDisplayList(8, 0, 2, nullptr, 0, 0), nullptr);
    EXPECT_EQ(system->createDisplayList(8, 8, 0, nullptr, 0, 0), nullptr);
    CEffectDisplayList* list = system->createDisplayList(8, 8, 2, nullptr, 100, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->vertexRoom(), 100u);
    system->drawDisplayList(nullptr, nullptr, 3);
    EXPECT_EQ(system->drawCount(), 0u);
    system->drawDisplayList(list, nullptr, 3);
    EXPECT_EQ(system->drawCount(), 1u);
    EXPECT_EQ(system->lastDraw().flags, 3u);
    EXPECT_EQ(list->release(), 0);
    EXPECT_EQ(system->release(), 0);
}

}  // namespace
}  // namespace mgfx
