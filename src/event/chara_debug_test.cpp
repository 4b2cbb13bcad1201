// The development character services: the extended acquire shares the character of its id,
// every id names its enumeration entry, and the two costume-substitution switches.
#include "event/chara_debug.h"

#include <gtest/gtest.h>

#include <string>

#include "data/tables/tag_converters.h"
#include "event/chara.h"
#include "event/chara_services.h"

namespace {

TEST(CharaDebug, TheExtendedAcquireSharesTheCharacterOfItsId) {
    Chara* plain = acquireChara(7, nullptr);
    ASSERT_NE(plain, nullptr);
    Chara* extended = acquireCharaEx(0, true, 7, nullptr, 0, -1, false);
    EXPECT_EQ(extended, plain);
    EXPECT_EQ(charaHolders(7), 2);
    EXPECT_EQ(acquireCharaEx(0, true, -1, nullptr, 0, -1, false), nullptr);
    releaseChara(extended);
    releaseChara(plain);
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST(CharaDebug, EveryIdNamesItsEnumerationEntry) {
    for (std::int32_t id = 0; id < 678; ++id) {
        const std::string name = getCharaEnumName(id);
        ASSERT_EQ(name.rfind("CHARA_", 0), 0u) << id;
        EXPECT_EQ(vantor::charaTagToIndex(name.c_str()), id) << name;
    }
    EXPECT_STREQ(getCharaEnumName(-1), "");
    EXPECT_STREQ(getCharaEnumName(678), "");
    EXPECT_STREQ(getCharaEnumName(0x7FFFFFFF), "");
}

TEST(CharaDebug, TheCostumeSwitchesStartOnAndChangeOneByOne) {
    EXPECT_TRUE(isCostumeSubstitutionOn(0));
    EXPECT_TRUE(isCostumeSubstitutionOn(1));
    setCostumeSubstitution(1, false);
    EXPECT_TRUE(isCostumeSubstitutionOn(0));
    EXPECT_FALSE(isCostumeSubstitutionOn(1));
    setCostumeSubstitution(2, false);
    setCostumeSubstitution(-1, false);
    EXPECT_FALSE(isCostumeSubstitutionOn(2));
    EXPECT_TRUE(isCostumeSubstitutionOn(0));
    setCostumeSubstitution(1, true);
    EXPECT_TRUE(isCostumeSubstitutionOn(1));
}

}  // namespace
