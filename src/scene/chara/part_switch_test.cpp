// The part switch: which bone values show or hide the bound part, and what keeps the state.
#include "scene/chara/part_switch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/chara_test_support.h"

namespace vantor {
namespace {

using PartSwitchTest = chara_test::CharaResourceTest;

TEST_F(PartSwitchTest, BoneScaleForcedAndBindingDecideThePart) {
    // Parts "ps/hat_a" (0) and "ps/cape_b" (1); the main model has nodes 0 to 2.
    VNCharacterBase character;
    CharacterResourceSet set;
    set.package = standardPackage("ps", 6, {"hat_a", "cape_b"});
    character.createModelObject(set);
    character.update(nullptr);
    ASSERT_TRUE(character.active);
    character.updateWorldMatrix();
    ASSERT_EQ(character.parts.size(), 2u);
    ASSERT_NE(character.model->boneMatrices, nullptr);
    constexpr std::int32_t kNodes = 3;

    struct Case {
        const char* what;
        const char* partName;
        std::int32_t bone;
        float scale;  // the bone's first matrix element (every other node has 1.0)
        std::uint8_t forced;
        std::uint8_t before;  // the stored state before evaluate
        std::int32_t part;
        bool state;  // evaluate's answer and the stored state after it
        bool shown;  // the part's flag after apply (the other part and, without a part, both
                     // keep theirs)
    };
    const Case cases[] = {
        {"bone 0 keeps the state of init", "hat", 0, 0.0f, 0, 1, 0, true, true},
        {"bone 0 never reads its matrix", "hat", 0, 1.0f, 0, 0, 0, false, false},
        {"no bone", "cape", -1, 0.0f, 0, 1, 1, true, true},
        {"0.5 shows", "cape", 2, 0.5f, 0, 0, 1, true, true},
        {"0.49 hides", "cape", 2, 0.49f, 0, 1, 1, false, false},
        {"negative scale hides", "hat", 1, -1.0f, 0, 1, 0, false, false},
        {"forced shows a hiding bone", "hat", 2, 0.0f, 1, 0, 0, true, true},
        {"forced shows with bone 0", "cape", 0, 0.0f, 1, 0, 1, false, true},
        {"no part contains the name", "boots", 2, 0.0f, 0, 1, -1, false, false},
        {"a bone past the nodes keeps the state", "hat", kNodes, 0.0f, 0, 0, 0, false, false},
        {"a far bone keeps the state", "cape", 0x7FFFFFFF, 0.0f, 0, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::int32_t node = 0; node < kNodes; ++node) {
            character.model->boneMatrices[node].m[0] = node == c.bone ? c.scale : 1.0f;
        }
        VNPartSwitch sw;
        sw.name = "stale";
        sw.state = 0;
        sw.forced = 1;
        sw.init();
        EXPECT_TRUE(sw.name.empty());
        EXPECT_EQ(sw.state, 1);
        EXPECT_EQ(sw.forced, 0);
        EXPECT_EQ(sw.character, nullptr);
        EXPECT_EQ(sw.bone, -1);
        EXPECT_EQ(sw.part, -1);

        sw.bone = c.bone;
        sw.forced = c.forced;
        sw.state = c.before;
        EXPECT_EQ(sw.bind(&character, c.partName), c.part);
        EXPECT_EQ(sw.part, c.part);
        EXPECT_EQ(sw.character, &character);
        EXPECT_EQ(sw.evaluate(), c.state);
        EXPECT_EQ(sw.state, c.state ? 1 : 0);

        // Every part starts the opposite of what apply should leave on the bound one.
        for (CharacterPart& part : character.parts) part.visible = !c.shown;
        sw.apply();
        for (std::int32_t k = 0; k < 2; ++k) {
            EXPECT_EQ(character.isPartVisible(k), k == c.part ? c.shown : !c.shown) << k;
        }
    }

    // Unbound: nothing to read and nothing to switch.
    VNPartSwitch unbound;
    unbound.init();
    unbound.bone = 1;
    unbound.state = 0;
    EXPECT_EQ(unbound.bind(nullptr, "hat"), -1);
    EXPECT_FALSE(unbound.evaluate());
    unbound.apply();
    character.releaseResources();
}

}  // namespace
}  // namespace vantor
