// The scene light records: their initial values, the light set's slots in a light list, and the
// turn about an axis that gives a parallel light its direction.
#include "ui/node/scene_light.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/light/light_list.h"

namespace scene_light_test {
namespace {

void expectNear(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
    EXPECT_EQ(v.w, w);
}

TEST(SceneLightRecords, StartAsTheReadersExpect) {
    const LightSlot slot;
    EXPECT_EQ(slot.kind, 0);
    EXPECT_EQ(slot.name, "none");
    EXPECT_TRUE(slot.enabled);
    const SceneLightParam param;
    EXPECT_EQ(param.type, 0);
    expectNear(param.position, 0, 0, 0, 0);
    expectNear(param.color, 0, 0, 0, 0);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(param.orientation(r, c), r == c ? 1.0f : 0.0f);
    }
    EXPECT_EQ(param.name, "none");
    EXPECT_FALSE(param.registered);
}

TEST(SceneLightSet, StoresSlotsZeroToSevenInTheList) {
    vantor::VNLightList list;
    SceneLightSet set(list);
    EXPECT_TRUE(set.setLight(LightSlot(2, "lamp_xCL_a", false), 0));
    EXPECT_TRUE(set.setLight(LightSlot(), 7));
    EXPECT_FALSE(set.setLight(LightSlot(0, "beyond", true), 8));
    EXPECT_FALSE(set.setLight(LightSlot(0, "before", true), -1));
    ASSERT_NE(list.pointLightName(0), nullptr);
    EXPECT_EQ(list.pointLightName(0)->name, "lamp_xCL_a");
    EXPECT_EQ(list.pointLightName(0)->id, 2);
    EXPECT_FALSE(list.pointLightName(0)->enabled);
    EXPECT_EQ(list.pointLightName(7)->name, "none");
    EXPECT_EQ(list.pointCount(), 0) << "a slot adds no light";
}

TEST(RotateAroundAxis, TurnsRightHandedAboutTheNormalisedAxis) {
    const Vector4 forward{0.0f, 0.0f, 1.0f, 0.0f};
    // About X by x, then about Y by y: (cos x sin y, -sin x, cos x cos y).
    for (const float x : {0.0f, 0.5235988f, -1.2f}) {
        for (const float y : {0.0f, 0.7853982f, 2.5f}) {
            const Vector4 d =
                rotateAroundAxis(rotateAroundAxis(forward, {1, 0, 0, 0}, x), {0, 3, 0, 0}, y);
            expectNear(d, std::cos(x) * std::sin(y), -std::sin(x), std::cos(x) * std::cos(y), 0);
        }
    }
    expectNear(rotateAroundAxis({1.0f, 2.0f, 3.0f, 0.5f}, {0, 0, 0, 0}, 1.0f), 1, 2, 3, 0.5f);
    expectNear(rotateAroundAxis({1.0f, 0.0f, 0.0f, 7.0f}, {0, 0, 2, 0}, 1.5707964f), 0, 1, 0, 7);
}

}  // namespace
}  // namespace scene_light_test
