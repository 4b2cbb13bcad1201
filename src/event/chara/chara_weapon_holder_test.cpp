/*
 * Checks the weapon holder against a real character built from a small resource package with five
 * named parts. The fixture puts weapon rows into the shared data table, and attaching the holder
 * turns them into part indices. A test then sets weapon number and mask, calls apply() and
 * compares the visibility of the five parts as a whole, so a part switched by mistake shows up as
 * well. Rows must be set before attach(), since records are built only there.
 */
#include "event/chara/chara_weapon_holder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "event/chara/chara_data_table.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/chara_test_support.h"

namespace chara_weapon_holder_test {

using vantor::CharacterResourceSet;
using vantor::VNCharacterBase;
using vantor::VNResourceHandle;

constexpr std::int32_t kModel = 7;

CharaWeaponEntry weaponRow(std::int32_t number, std::vector<std::string> nodes) {
    CharaWeaponEntry entry;
    entry.weaponNo = number;
    // Names past the eighth are dropped, and nodes not given stay empty, which the holder records
    // as 0.
    for (std::size_t k = 0; k < nodes.size() && k < 8; ++k) entry.nodes[k] = nodes[k];
    return entry;
}

// A loaded character whose parts are, in order: face, sword_R, sword_L, shield, bow.
class CharaWeaponHolderTest : public vantor::chara_test::CharaResourceTest {
protected:
    void SetUp() override {
        CharaResourceTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before its resources are used.
        if (HasFatalFailure()) return;
        ASSERT_NE(CharaDataTable::instance(), nullptr);
        // The table is shared through a global instance, so it is emptied to keep rows of another
        // test out.
        CharaDataTable::instance()->weapons.clear();
        VNResourceHandle* package =
            standardPackage("wpn", 3 + 5 + 1, {"face", "sword_R", "sword_L", "shield", "bow"});
        ASSERT_NE(package, nullptr);
        CharacterResourceSet set;
        set.package = package;
        owned = std::make_unique<VNCharacterBase>();
        owned->createModelObject(set);
        // The part list is checked only after this first update; the five parts and their order
        // are what the expected indices rest on.
        character().update(nullptr);
        ASSERT_EQ(character().parts.size(), 5u);
    }
    void TearDown() override {
        // The table, the character and the base fixture are torn down in this order, with the
        // character released before the resources it was built from.
        CharaDataTable::destroy();
        owned.reset();
        CharaResourceTest::TearDown();
    }
    // Call this before holder.attach(): a holder already attached keeps the records it built from
    // the earlier rows.
    void setRows(std::vector<CharaWeaponEntry> rows) {
        CharaDataTable::instance()->weapons[kModel] = std::move(rows);
    }
    std::vector<bool> visibility() {
        std::vector<bool> out;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(character().parts.size()); ++i)
            out.push_back(character().isPartVisible(i));
        return out;
    }
    void hideAll() {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(character().parts.size()); ++i)
            character().setPartVisibleByIndex(false, i);
    }

    std::unique_ptr<VNCharacterBase> owned;
    VNCharacterBase& character() { return *owned; }
    CharaWeaponHolder holder;
};

TEST_F(CharaWeaponHolderTest, RebuildMapsNodeNamesToTheFirstMatchingPart) {
    setRows({weaponRow(1, {"sword", "", "nothing", "shield", "bow", "face", "", "sword_L"}),
             weaponRow(3, {"bow"})});
    holder.attach(&character(), kModel);
    EXPECT_EQ(holder.owner(), &character());
    EXPECT_EQ(holder.modelId(), kModel);
    ASSERT_EQ(holder.records().size(), 2u);
    const CharaWeaponHolder::Record& first = holder.records()[0];
    EXPECT_EQ(first.weaponNo, 1);
    // "sword" matches no whole name and lands on sword_R, the first part it fits, at index 1.
    // "nothing" gives -1. "face" gives 0, the same value as the empty names in slots 1 and 6.
    const std::int32_t expected[8] = {1, 0, -1, 3, 4, 0, 0, 2};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(first.parts[k], expected[k]) << "node " << k + 1;
    const CharaWeaponHolder::Record& second = holder.records()[1];
    EXPECT_EQ(second.weaponNo, 3);
    EXPECT_EQ(second.parts[0], 4);
    for (int k = 1; k < 8; ++k) EXPECT_EQ(second.parts[k], 0);
    // The bow is part 4 and also sits in slot 4 of the first record; part 7 is in no slot.
    EXPECT_EQ(CharaWeaponHolder::slotOf(first, 4), 4);
    EXPECT_EQ(CharaWeaponHolder::slotOf(first, 7), -1);

    // A rebuild drops the old records; a model without rows leaves none.
    holder.attach(&character(), kModel + 1);
    EXPECT_TRUE(holder.records().empty());
}

TEST_F(CharaWeaponHolderTest, CurrentWeaponAndMaskDecideWhichPartsShow) {
    setRows({weaponRow(1, {"sword_R", "sword_L"}), weaponRow(2, {"bow"})});
    holder.attach(&character(), kModel);

    holder.setWeaponNo(1);
    holder.setAllNodesVisible(false);
    holder.setNodeVisible(true, 0);
    EXPECT_EQ(holder.mask(), 0x01);
    holder.apply();
    // Only slot 0 is on, so sword_R stays and sword_L goes. The bow goes because its weapon is not
    // current. The face and the shield stay visible since no record switches them.
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, false, true, false}));

    // Starting from all hidden proves that apply() also shows parts, not just hides them.
    hideAll();
    holder.setAllNodesVisible(true);
    holder.setWeaponNo(2);
    holder.apply();
    // Part 0 is never switched.
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, false, false, true}));
}

TEST_F(CharaWeaponHolderTest, TheLastRecordDecidesASharedPart) {
    // sword_R is named by both records; weapon 2's record is current.
    setRows({weaponRow(1, {"sword_R", "sword_L"}), weaponRow(2, {"shield", "sword_R"})});
    holder.attach(&character(), kModel);
    holder.setWeaponNo(2);
    holder.setNodeVisible(false, 1);  // node 2 hidden: the last record hides sword_R
    holder.apply();
    // Record 1 shows sword_R through slot 0, as the current record names it too; record 2 then
    // hides it through slot 1, which is off. The bow is in neither record and keeps its state.
    EXPECT_EQ(visibility(), (std::vector<bool>{true, false, false, true, true}));

    // With the full mask both records show sword_R; sword_L belongs to weapon 1 only.
    holder.setAllNodesVisible(true);
    holder.apply();
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, false, true, true}));
}

TEST_F(CharaWeaponHolderTest, MaskSetters) {
    EXPECT_EQ(holder.mask(), 0xFF);
    EXPECT_EQ(holder.weaponNo(), -1);
    EXPECT_EQ(holder.modelId(), -1);
    holder.setAllNodesVisible(false);
    EXPECT_FALSE(holder.anyNodeVisible());
    holder.setNodeVisible(true, 7);
    holder.setNodeVisible(true, 2);
    // Bits 7 and 2 give 0x80 + 0x04 = 0x84.
    EXPECT_EQ(holder.mask(), 0x84);
    EXPECT_TRUE(holder.anyNodeVisible());
    EXPECT_TRUE(holder.isNodeVisible(7));
    EXPECT_FALSE(holder.isNodeVisible(0));
    holder.setNodeVisible(false, 7);
    EXPECT_EQ(holder.mask(), 0x04);
    // Nodes outside 0..7 change nothing and read as hidden.
    holder.setNodeVisible(true, 8);
    holder.setNodeVisible(true, -1);
    EXPECT_EQ(holder.mask(), 0x04);
    EXPECT_FALSE(holder.isNodeVisible(8));
    holder.setAllNodesVisible(true);
    EXPECT_EQ(holder.mask(), 0xFF);
    // The weapon number is kept as a signed byte.
    holder.setWeaponNo(0x1FE);
    // The low byte of 0x1FE is 0xFE, which reads as -2.
    EXPECT_EQ(holder.weaponNo(), -2);
}

TEST_F(CharaWeaponHolderTest, ApplyDoesNothingWithoutAModelRecordsOrTheCurrentWeapon) {
    struct Case {
        const char* what;
        std::int32_t model;
        bool rows;
        std::int32_t weapon;
    };
    // These cases cover the early returns of apply() that depend on model, records and weapon
    // number.
    const Case cases[] = {
        {"model -1", -1, true, 1},
        {"no records", kModel + 1, true, 1},
        {"no record with the weapon", kModel, true, 5},
        {"no weapon chosen", kModel, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRows({weaponRow(1, {"sword_R", "sword_L"})});
        holder.attach(&character(), c.model);
        holder.setWeaponNo(c.weapon);
        holder.setAllNodesVisible(false);
        hideAll();
        // With the mask at zero, an apply() that got past its checks would hide sword_L, part 2.
        // Finding it still visible shows that nothing was switched.
        character().setPartVisibleByIndex(true, 2);
        holder.apply();
        EXPECT_EQ(visibility(), (std::vector<bool>{false, false, true, false, false}));
    }
}

}  // namespace chara_weapon_holder_test
