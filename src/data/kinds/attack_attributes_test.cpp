// Attack attributes and the defence table: collecting, merging by group, and the combined
// multiplier and bonus of a defence list against one attack.
#include "data/kinds/attack_attributes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vantor::mergeResistance;
using AttributeList = std::vector<std::int32_t>;

AttributeList mergedAttributes(std::initializer_list<std::int32_t> ids) {
    AttributeList list;
    for (const std::int32_t id : ids) mergeResistance(id, list);
    return list;
}

TEST(AttackAttributes, KindsAndAttackCollection) {
    EXPECT_TRUE(vantor::isAttackAttribute(0));
    EXPECT_TRUE(vantor::isAttackAttribute(17));
    EXPECT_FALSE(vantor::isAttackAttribute(18));
    EXPECT_FALSE(vantor::isAttackAttribute(-1));
    EXPECT_TRUE(vantor::isResistanceKind(18));
    EXPECT_FALSE(vantor::isResistanceKind(17));

    AttributeList list;
    for (const std::int32_t id : {-1, 0, 17, 18, 53, 4}) vantor::addAttackAttribute(id, list);
    EXPECT_EQ(list, (AttributeList{0, 17, 4}));
}

TEST(AttackAttributes, MergeKeepsOnePerGroup) {
    struct Case {
        std::initializer_list<std::int32_t> merged;
        AttributeList expected;
    };
    const Case cases[] = {
        {{18, 19}, {19}},              // super guard replaces guard
        {{19, 18}, {19}},              // and is never replaced by it
        {{18, 37}, {18}},              // fire guard 0.7 does not beat element guard 0.7
        {{18, 27}, {27}},              // fire tenth 0.5 replaces it
        {{26, 28}, {26}},              // a weakness does not replace a reduction
        {{28, 26}, {26}},              // a reduction replaces a weakness
        {{26, 27, 35, 38}, {38, 35}},  // fire: drain wins; attack immune in its own group
        {{20, 23, 26, 29}, {20, 23, 26, 29}},
        {{-1, 0, 17, 54, 200}, {}},  // attacks and ids past the table
        {{43, 53, 43}, {43, 53}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mergedAttributes(c.merged), c.expected);
    }
}

TEST(AttackAttributes, SingleRowFactors) {
    EXPECT_FLOAT_EQ(vantor::resistanceMultiplier(4, 18), 0.7f);
    EXPECT_FLOAT_EQ(vantor::resistanceMultiplier(6, 19), 0.5f);
    EXPECT_FLOAT_EQ(vantor::resistanceMultiplier(0, 18), 1.0f);  // not among its attacks
    EXPECT_FLOAT_EQ(vantor::resistanceMultiplier(4, 38), -0.5f);
    EXPECT_EQ(vantor::resistanceBonus(4, 38), 100);
    EXPECT_FLOAT_EQ(vantor::resistanceMultiplier(1, 36), 0.0f);
    EXPECT_EQ(vantor::resistanceBonus(1, 36), -100);
    EXPECT_FLOAT_EQ(vantor::resistanceMultiplier(14, 50), 1.5f);
    EXPECT_EQ(vantor::resistanceBonus(17, 53), 100);
    EXPECT_FLOAT_EQ(vantor::resistanceMultiplier(18, 18), 1.0f);
    EXPECT_FLOAT_EQ(vantor::resistanceMultiplier(4, 54), 1.0f);
    EXPECT_FLOAT_EQ(vantor::resistanceMultiplier(-1, 26), 1.0f);
    EXPECT_EQ(vantor::resistanceBonus(4, 17), 0);
}

TEST(AttackAttributes, StrongestOfAList) {
    struct Case {
        std::int32_t attack;
        AttributeList list;
        float multiplier;
        std::int32_t bonus;
    };
    const Case cases[] = {
        {4, {28, 26}, 1.5f, 100},  // a weakness overrides a reduction in either order
        {4, {26, 28}, 1.5f, 100},  {4, {26, 27, 18}, 0.5f, 0},  // the lowest reduction
        {4, {38}, -0.5f, 100},     {0, {35}, 0.0f, -100},
        {0, {35, 22}, 1.5f, 100},  // a positive bonus overrides a negative one
        {0, {22, 35}, 1.5f, 100},  {5, {26, 28, 38}, 1.0f, 0},  // nothing applies to ice
        {4, {}, 1.0f, 0},          {-3, {26}, 1.0f, 0},
        {4, {-1, 3, 99}, 1.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(vantor::strongestResistanceMultiplier(c.attack, c.list), c.multiplier)
            << c.attack << " list of " << c.list.size();
        EXPECT_EQ(vantor::strongestResistanceBonus(c.attack, c.list), c.bonus)
            << c.attack << " list of " << c.list.size();
    }
}

}  // namespace
