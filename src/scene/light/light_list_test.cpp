// The light list: the enabled point lights packed into the scene context, the capacity limits,
// and the nearest-light keys (truncated toward zero, equal keys in list order).
#include "scene/light/light_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "testing/failing_allocator.h"

namespace {

using vantor::VNDirectionalLight;
using vantor::VNLightList;
using vantor::VNPointLight;

// A point light told apart by its x; y, z and the range as given.
VNPointLight pointLightAt(float x, float y = 0.0f, float z = 0.0f, float range = 0.0f) {
    // The colours carry x as well, so a record can be traced to its light by more than its
    // position. The range is stored squared, as the list expects when it takes the root.
    VNPointLight light{};
    light.position = {x, y, z, 1.0f};
    light.color = {x, 0.5f, 0.25f, 1.0f};
    light.color2 = {0.0f, x, 0.0f, 1.0f};
    light.attenuation = {1.0f, 0.001f, 0.5f, range * range};
    return light;
}

// The tag is the first float of the record, which lets the tests read it straight from the
// context's directional records.
VNDirectionalLight directionalLight(float tag) {
    return VNDirectionalLight{{tag, 0.0f, 1.0f, 0.0f}, {1.0f, tag, 1.0f, 1.0f}};
}

class LightListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Made from the fixture's allocator, which is a member and so outlives the release in
        // TearDown.
        context = mgfx::createSceneContext(mgfx::kEngineSceneContextCapacity, &allocator);
        ASSERT_NE(context, nullptr);
        // Replaces the default list with one bound to the new context; the list only borrows the
        // pointer.
        list = VNLightList(context);
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, and then there is no context
        // to release.
        if (context) context->release();
    }

    // The x of each point light record in the context, in context order.
    std::vector<float> contextPointXs() const {
        std::vector<float> xs;
        // Kind 1 holds the point lights and kind 0 the directional ones. The position comes first
        // in a record, so its x is at the record's start.
        const float* records = context->records(1);
        for (std::uint32_t i = 0; i < context->count(1); ++i)
            xs.push_back(records[i * mgfx::kPointLightFloats]);
        return xs;
    }

    z64test::FailingAllocator allocator;
    mgfx::CSceneContext* context = nullptr;
    VNLightList list;
};

// Switches lights by parts of their names and checks after each step which ones reach the context,
// in slot order.
TEST_F(LightListTest, NameSwitchesPackEnabledPointLights) {
    const char* names[] = {"room_a", "xCL_lamp", "hall", "xCL_door"};
    for (int i = 0; i < 4; ++i) {
        // Named before the append; x is the slot number plus 1, so a value seen in the context
        // leads back to its slot.
        list.pointLightName(i)->name = names[i];
        list.setPointLight(pointLightAt(static_cast<float>(i + 1)), -1);
    }
    ASSERT_EQ(contextPointXs(), (std::vector<float>{1, 2, 3, 4}));

    // One switching step and the x values that should be in the context after it.
    struct NameCase {
        const char* text;
        bool enable;
        std::vector<float> expected;
    };
    // The steps build on each other: "xCL_" takes out slots 1 and 3, leaving 1 and 3 as x values,
    // then "lamp" brings back slot 1 with x = 2. Reordering the rows changes what they should
    // give. "none" matches nothing, as the four counted slots have been renamed.
    const NameCase cases[] = {
        {"xCL_", false, {1, 3}},   {"lamp", true, {1, 2, 3}},
        {"", false, {}},           // every name contains the empty text
        {"a", true, {1, 2, 3}},    // room_a, xCL_lamp, hall
        {"zzz", true, {1, 2, 3}},  // no match: unchanged
        {"none", true, {1, 2, 3}}, {"door", true, {1, 2, 3, 4}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        list.enablePointLightsByName(c.text, c.enable);
        EXPECT_EQ(contextPointXs(), c.expected);
        // The packed records are whole copies of their slots.
        const float* records = context->records(1);
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            // Undoes the slot plus 1 rule: x = 3 is slot 2, wherever it sits among the packed
            // records.
            const VNPointLight* slot = list.pointLight(static_cast<int>(c.expected[k]) - 1);
            // A record is four groups of four floats, so float 9 is y of the third group, color2,
            // and float 13 is y of the fourth, attenuation.
            EXPECT_EQ(records[k * mgfx::kPointLightFloats + 9], slot->color2.y);
            EXPECT_EQ(records[k * mgfx::kPointLightFloats + 13], slot->attenuation.y);
        }
    }
    // The list keeps its slots throughout.
    EXPECT_EQ(list.pointCount(), 4);
    // Packing works on a copy, so slot 1 still holds its own light.
    EXPECT_EQ(list.pointLight(1)->position.x, 2.0f);
}

// Slots 0 and 1 both have the default name "none", but just slot 0 is counted, so the switch must
// stop there.
TEST_F(LightListTest, NamesOfUncountedSlotsAreNotSwitched) {
    list.setPointLight(pointLightAt(1.0f), -1);
    list.enablePointLightsByName("none", false);
    EXPECT_FALSE(list.pointLightName(0)->enabled);
    EXPECT_TRUE(list.pointLightName(1)->enabled);
    // The switch refreshes the context by itself, with no setter call after it.
    EXPECT_EQ(context->count(1), 0u);
    // A later append into slot 1 shows at once.
    list.setPointLight(pointLightAt(2.0f), -1);
    // Slot 0 is still disabled, so the light in slot 1 is packed as the first record.
    EXPECT_EQ(contextPointXs(), (std::vector<float>{2}));
}

// Fills each kind to its capacity, then tries appends and indexes beyond it. Neither the counts,
// the slots nor the context may change.
TEST_F(LightListTest, SettersBeyondCapacityWriteNothing) {
    list.setAmbientLight({0.5f, 0.5f, 0.5f, 1.0f}, -1);
    for (int i = 0; i < 2; ++i) list.setDirectionalLight(directionalLight(float(i + 1)), -1);
    for (int i = 0; i < 8; ++i) list.setPointLight(pointLightAt(float(i + 1)), -1);

    // A write that must be turned down, with a name for the failure message.
    struct RejectedWrite {
        const char* what;
        std::function<void(VNLightList&)> write;
    };
    const RejectedWrite writes[] = {
        {"ambient append",
         [](VNLightList& l) {
             l.setAmbientLight({9, 9, 9, 9}, -1);
         }},
        {"ambient slot 1",
         [](VNLightList& l) {
             l.setAmbientLight({9, 9, 9, 9}, 1);
         }},
        {"directional append",
         [](VNLightList& l) { l.setDirectionalLight(directionalLight(9), -1); }},
        {"directional slot 2",
         [](VNLightList& l) { l.setDirectionalLight(directionalLight(9), 2); }},
        {"point append", [](VNLightList& l) { l.setPointLight(pointLightAt(9), -1); }},
        {"point slot 8", [](VNLightList& l) { l.setPointLight(pointLightAt(9), 8); }},
        {"point slot 1000", [](VNLightList& l) { l.setPointLight(pointLightAt(9), 1000); }},
    };
    // The same full list goes through every row, so a trace left by one write would also show in
    // the rows after it.
    for (const RejectedWrite& w : writes) {
        SCOPED_TRACE(w.what);
        w.write(list);
        EXPECT_EQ(list.ambientCount(), 1);
        EXPECT_EQ(list.directionalCount(), 2);
        EXPECT_EQ(list.pointCount(), 8);
        EXPECT_EQ(list.ambientLight().x, 0.5f);
        EXPECT_EQ(list.directionalLight(1)->direction.x, 2.0f);
        EXPECT_EQ(list.pointLight(7)->position.x, 8.0f);
        EXPECT_EQ(context->ambient()[0], 0.5f);
        EXPECT_EQ(context->count(0), 2u);
        // One record length into the array is the first float of the second light, its direction
        // x.
        EXPECT_EQ(context->records(0)[mgfx::kDirectionalLightFloats], 2.0f);
        EXPECT_EQ(contextPointXs(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    // An index equal to the capacity is already outside, for the readers as for the setters.
    EXPECT_EQ(list.directionalLight(2), nullptr);
    EXPECT_EQ(list.pointLight(8), nullptr);
    EXPECT_EQ(list.pointLightName(-1), nullptr);
}

// Writing by index and appending share the same slots but treat the count differently; this test
// mixes the two on one list.
TEST_F(LightListTest, IndexedSlotsKeepTheCountAppendsRaiseIt) {
    // A slot written by index reaches the context only once the count covers it.
    list.setDirectionalLight(directionalLight(5.0f), 1);
    // Slot 1 is filled, yet the count stays 0, so the refresh sends no directional lights.
    EXPECT_EQ(list.directionalCount(), 0);
    EXPECT_EQ(context->count(0), 0u);
    // The count is 0, so this append goes to slot 0 and not behind the slot written by index.
    list.setDirectionalLight(directionalLight(3.0f), -1);
    list.setDirectionalLight(directionalLight(4.0f), -1);  // second append overwrites slot 1
    ASSERT_EQ(context->count(0), 2u);
    EXPECT_EQ(context->records(0)[0], 3.0f);
    EXPECT_EQ(context->records(0)[mgfx::kDirectionalLightFloats], 4.0f);
    // Replaces a counted slot: the context is refreshed and the count stays 2.
    list.setDirectionalLight(directionalLight(6.0f), 0);
    EXPECT_EQ(context->records(0)[0], 6.0f);
    EXPECT_EQ(list.directionalCount(), 2);

    EXPECT_FALSE(context->hasAmbient());
    // The ambient colour reaches the context although its count stays 0, where the directional
    // light written by index above did not.
    list.setAmbientLight({0.25f, 0.5f, 0.75f, 1.0f}, 0);
    EXPECT_EQ(list.ambientCount(), 0);
    EXPECT_TRUE(context->hasAmbient());
    EXPECT_EQ(context->ambient()[2], 0.75f);

    // Counts drop; the records and the context stay until the next setter.
    list.resetCounts();
    EXPECT_EQ(list.directionalCount(), 0);
    EXPECT_EQ(list.directionalLight(0)->direction.x, 6.0f);
    EXPECT_EQ(context->count(0), 2u);
    // After the reset an append starts at slot 0 again, and this refresh brings the context from 2
    // lights down to 1.
    list.setDirectionalLight(directionalLight(7.0f), -1);
    EXPECT_EQ(context->count(0), 1u);
    EXPECT_EQ(context->records(0)[0], 7.0f);
}

// Moves one list from no context to a first, a second and back to none, checking that each write
// goes to the context bound at that moment.
TEST_F(LightListTest, BindingLaterSendsTheFollowingSettersToTheNewContext) {
    VNLightList late;
    // Stored and counted with nowhere to send it.
    late.setDirectionalLight(directionalLight(2.0f), -1);
    late.bindContext(context);
    EXPECT_EQ(late.sceneContext(), context);
    EXPECT_EQ(context->count(0), 0u);  // binding writes nothing
    late.setDirectionalLight(directionalLight(3.0f), -1);
    // Two records from one setter call, because the setter sends its whole kind, including the
    // light stored before the binding.
    ASSERT_EQ(context->count(0), 2u);
    EXPECT_EQ(context->records(0)[0], 2.0f);
    EXPECT_EQ(context->records(0)[mgfx::kDirectionalLightFloats], 3.0f);

    mgfx::CSceneContext* other =
        mgfx::createSceneContext(mgfx::kEngineSceneContextCapacity, &allocator);
    ASSERT_NE(other, nullptr);
    late.bindContext(other);
    late.setPointLight(pointLightAt(4.0f), -1);
    EXPECT_EQ(other->count(1), 1u);
    // The first context is no longer bound, so the point light must not show up there.
    EXPECT_EQ(context->count(1), 0u);

    late.bindContext(nullptr);
    late.setPointLight(pointLightAt(5.0f), -1);
    // The list goes on storing without a context, while the one bound before keeps the single
    // light it was given.
    EXPECT_EQ(late.pointCount(), 2);
    EXPECT_EQ(other->count(1), 1u);
    EXPECT_EQ(context->count(1), 0u);
    // The list neither owns nor still points to this context, so the test has to release it.
    other->release();
}

// The list must work as plain storage when no context was given at all.
TEST(LightListNoContext, SettersStoreWithoutAContext) {
    VNLightList list;
    EXPECT_EQ(list.sceneContext(), nullptr);
    // Slot 3 has not been written, so this is the name every slot starts with.
    EXPECT_EQ(list.pointLightName(3)->name, "none");
    list.setAmbientLight({1, 1, 1, 1}, -1);
    list.setDirectionalLight(directionalLight(2.0f), -1);
    list.setPointLight(pointLightAt(3.0f), -1);
    list.enablePointLightsByName("none", false);
    EXPECT_EQ(list.ambientCount(), 1);
    EXPECT_EQ(list.directionalCount(), 1);
    EXPECT_EQ(list.pointCount(), 1);
    // The switch is stored even though there is no context to repack.
    EXPECT_FALSE(list.pointLightName(0)->enabled);
}

// Lights on the x axis (or off it) seen from the origin; key = trunc(distance - range).
struct NearestCase {
    // Names the case in failure messages.
    const char* what;
    // Appended in this order to an empty list, so the two expected numbers below are both
    // positions here and slots in the list.
    std::vector<VNPointLight> lights;
    int nearest;  // -1: the out value stays
    int second;
};

// Covers ties, negative keys, all three axes, the effect of the range and lists with fewer than
// two lights.
TEST(LightListNearest, PicksTheTwoSmallestKeysStably) {
    const NearestCase cases[] = {
        // 5.9 - 2 = 3.9 and 3.2 - 0 = 3.2 both give 3: list order.
        {"3.9 and 3.2",
         {pointLightAt(5.9f, 0, 0, 2.0f), pointLightAt(3.2f), pointLightAt(5.0f)},
         0,
         1},
        {"later smaller key first",
         {pointLightAt(5.9f, 0, 0, 2.0f), pointLightAt(3.2f), pointLightAt(1.5f)},
         2,
         0},
        // -1.0 and -1.5 both truncate toward zero to -1 (a floor would put the second first).
        {"negative keys", {pointLightAt(1.0f, 0, 0, 2.0f), pointLightAt(0.5f, 0, 0, 2.0f)}, 0, 1},
        // y and z count: (0, 3, 4) is 5 away, so key 5 against 4.
        {"off axis",
         {pointLightAt(0.0f, 3.0f, 4.0f), pointLightAt(4.5f), pointLightAt(7.0f)},
         1,
         0},
        {"range decides", {pointLightAt(3.0f), pointLightAt(9.0f, 0, 0, 8.0f)}, 1, 0},
        // 1 is nearest; 5.2 and 5.7 tie at 5 for second place: the earlier one keeps it.
        {"tie for second", {pointLightAt(1.0f), pointLightAt(5.2f), pointLightAt(5.7f)}, 0, 1},
        {"one light", {pointLightAt(3.0f)}, 0, -1},
        {"no lights", {}, -1, -1},
    };
    // The out values start at its address, so a value left alone can be told from one set to null
    // or to a slot.
    const VNPointLight sentinel = pointLightAt(-99.0f);
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list per case, as lights kept from an earlier case would shift the slots and join
        // the search.
        VNLightList list;
        for (const VNPointLight& light : c.lights) list.setPointLight(light, -1);
        const VNPointLight* nearest = &sentinel;
        const VNPointLight* second = &sentinel;
        // The large w must have no effect: the expected keys come from x, y and z alone.
        list.findNearestPointLights({0.0f, 0.0f, 0.0f, 100.0f}, nearest, second);
        // Compares addresses, so the result has to be the list's own slot and not merely an equal
        // light.
        EXPECT_EQ(nearest, c.nearest < 0 ? &sentinel : list.pointLight(c.nearest));
        EXPECT_EQ(second, c.second < 0 ? &sentinel : list.pointLight(c.second));
    }
}

// The search goes over the counted slots without looking at their switches, unlike the copy to the
// context.
TEST(LightListNearest, DisabledLightsStillCount) {
    VNLightList list;
    list.setPointLight(pointLightAt(8.0f), -1);
    list.setPointLight(pointLightAt(2.0f), -1);
    list.pointLightName(1)->name = "off";
    list.enablePointLightsByName("off", false);
    const VNPointLight* nearest = nullptr;
    const VNPointLight* second = nullptr;
    // Seen from x = 1 the lights are 7 and 1 away with no range, so slot 1 comes first although it
    // is switched off.
    list.findNearestPointLights({1.0f, 0.0f, 0.0f, 1.0f}, nearest, second);
    EXPECT_EQ(nearest, list.pointLight(1));
    EXPECT_EQ(second, list.pointLight(0));
}

// Angles have their own store, with the directional capacity as its limit and no part in the light
// count.
TEST(LightListAngles, KeptBesideTheDirectionalSlotsOnly) {
    VNLightList list;
    list.setDirectionalAngles(1, {30.0f, 45.0f, 0.0f, 0.0f});
    // Index 2 is one past the last slot and -1 does not mean append here, so both writes are
    // dropped.
    list.setDirectionalAngles(2, {9.0f, 9.0f, 9.0f, 9.0f});
    list.setDirectionalAngles(-1, {9.0f, 9.0f, 9.0f, 9.0f});
    EXPECT_FLOAT_EQ(list.directionalAngles(1).y, 45.0f);
    // Slot 0 was not set and reads zero, which also shows that the two dropped writes did not land
    // there.
    EXPECT_FLOAT_EQ(list.directionalAngles(0).x, 0.0f);
    EXPECT_FLOAT_EQ(list.directionalAngles(2).x, 0.0f) << "past the capacity";
    EXPECT_EQ(list.directionalCount(), 0) << "angles add no light";
}

}  // namespace
