// The checked-in item tables of sample-data/: all ten load through the store's readers with
// their full row counts, and no tag column that the sample writer filled came out -1.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/items/item_data.h"
#include "data/items/item_data_test_support.h"
#include "data/items/item_instance.h"
#include "data/items/recipe_table.h"
#include "testing/known_answer.h"

namespace {

using vantor::ItemData;

// The effects of the field's use items and of the collapse protection, the first effect of each:
// supplement, tent, living cart, clear drop, protection. They have one line but the supplement's.
constexpr std::int32_t kFieldItemEffects[] = {1471, 1472, 1473, 1474, 1475};
bool isOneLineFieldItemEffect(std::int32_t id) { return id >= 1472 && id <= 1475; }

constexpr const char* kSampleDataItemFiles[] = {
    "itemData.xml.e",           "item_status.xml.e",    "item_effect.xml.e",
    "item_potential.xml.e",     "item_mat_pot.xml.e",   "item_book.xml.e",
    "item_mixname.xml.e",       "nameConvention.xml.e", "item_quality_name_type.xml.e",
    "item_size_name_type.xml.e"};

// A "ROOT:" folder holding a copy of the checked-in item files, loaded into the store.
class ItemSampleDataTest : public item_data_test::ItemStoreTest {
protected:
    void SetUp() override {
        item_data_test::ItemStoreTest::SetUp();
        const std::filesystem::path from = z64test::sourceRoot() / "sample-data/Saves/item";
        const std::filesystem::path to = folder / "Saves/item";
        std::filesystem::create_directories(to);
        for (const char* name : kSampleDataItemFiles) {
            std::error_code error;
            std::filesystem::copy_file(from / name, to / name, error);
            ASSERT_FALSE(error) << name << ": " << error.message();
        }
        ASSERT_TRUE(ItemData::loadAll());
    }
    static ItemData& store() { return vantor::itemData(); }
};

TEST_F(ItemSampleDataTest, AllTenTablesLoadWithTheirFullRowCounts) {
    ItemData& d = store();
    EXPECT_EQ(d.items.size(), 947u);
    EXPECT_EQ(d.defaultTraitTable().size(), 947u);
    EXPECT_EQ(d.effects.size(), 1481u);
    EXPECT_EQ(d.traits.size(), 733u);
    EXPECT_EQ(d.espRows.size(), 90u);
    EXPECT_EQ(d.books.size(), 99u);
    EXPECT_EQ(d.mixNames().size(), 20u);
    EXPECT_EQ(d.nameConventions().size(), 456u);
    EXPECT_EQ(d.qualityNameTypes().size(), 18u);
    EXPECT_EQ(d.sizeNameTypes().size(), 2u);
    // The last row of each fixed range is there.
    EXPECT_NE(ItemData::getItem(946), nullptr);
    EXPECT_NE(ItemData::getDefaultTraits(946), nullptr);
    EXPECT_NE(ItemData::getEffect(1480), nullptr);
    EXPECT_NE(ItemData::getTrait(732), nullptr);
    EXPECT_NE(ItemData::getEsp(89), nullptr);
    EXPECT_NE(ItemData::getBook(98), nullptr);
    EXPECT_NE(ItemData::getNameConvention(455), nullptr);
    EXPECT_NE(ItemData::getQualityNameType(17), nullptr);
    EXPECT_NE(ItemData::getSizeNameType(1), nullptr);
}

TEST_F(ItemSampleDataTest, ItemsAndDefaultTraitsHoldConvertedTags) {
    for (std::int32_t id = 0; id < ItemData::kItems; ++id) {
        SCOPED_TRACE("item " + std::to_string(id));
        const vantor::ItemRecord& r = *ItemData::getItem(id);
        EXPECT_FALSE(r.ItemName.empty());
        // Names are unique, so the name finds the item.
        EXPECT_EQ(ItemData::findItemByName(r.ItemName.c_str()), id);
        EXPECT_GE(r.UseType, 0);
        EXPECT_GE(r.base, 0);
        EXPECT_GE(r.rarity, 0);
        EXPECT_GE(r.shapeType, 0);
        EXPECT_GE(r.qualityName, 0);
        EXPECT_GE(r.sizeName, 0);
        EXPECT_GE(r.nameConventionTag, 0);
        EXPECT_GE(r.color, 0);
        for (std::int32_t slot = 0; slot < 4; ++slot) EXPECT_GE(r.category(slot), 0);
        // Important items and books carry no default traits; every other item three that fit
        // its kind.
        const vantor::ItemDefaultTraits& t = *ItemData::getDefaultTraits(id);
        for (std::int32_t slot = 0; slot < 3; ++slot) {
            if (r.base == 7 || r.base == 8) {
                EXPECT_EQ(t.trait(slot), -1);
            } else {
                EXPECT_GE(t.trait(slot), 0);
                EXPECT_TRUE(vantor::traitAllowedForItem(t.trait(slot), id));
            }
        }
    }
    // The item runs: materials, synthesised items, weapons, armour, accessories, important
    // items and books.
    EXPECT_EQ(ItemData::getItem(0)->base, 0);
    EXPECT_EQ(ItemData::getItem(576)->base, 10);
    EXPECT_EQ(ItemData::getItem(825)->base, 7);
    EXPECT_EQ(ItemData::getItem(946)->base, 8);
}

// Each item's picture number follows its kind and stays within the eight item pictures the
// sample styles hold: materials cycle over 0..3, then one picture per later run.
TEST_F(ItemSampleDataTest, PictureNumbersFollowTheItemKind) {
    const struct {
        std::int32_t id, picture;
    } cases[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 0},   {141, 1},
                 {142, 4}, {575, 4}, {576, 5}, {685, 5}, {686, 6}, {759, 6},
                 {760, 7}, {824, 7}, {825, 7}, {886, 7}, {887, 7}, {946, 7}};
    for (const auto& c : cases) EXPECT_EQ(ItemData::getItem(c.id)->ImageNo, c.picture) << c.id;
    for (std::int32_t id = 0; id < ItemData::kItems; ++id) {
        const std::int32_t picture = ItemData::getItem(id)->ImageNo;
        EXPECT_GE(picture, 0) << id;
        EXPECT_LE(picture, 7) << id;
    }
}

TEST_F(ItemSampleDataTest, EffectsAndTraitsHoldConvertedTags) {
    for (std::int32_t id = 0; id < ItemData::kEffects; ++id) {
        SCOPED_TRACE("effect " + std::to_string(id));
        const vantor::ItemEffectRecord& e = *ItemData::getEffect(id);
        EXPECT_FALSE(e.ItemEffectName.empty());
        EXPECT_GE(e.HitSE, 0);
        EXPECT_GE(e.g_tag, 0);
        for (std::int32_t n = 0; n < 2; ++n) {
            const vantor::ItemEffectEntry line = e.line(n);
            if (n == 1 && isOneLineFieldItemEffect(id)) {
                EXPECT_EQ(line.kind, -1);
                EXPECT_EQ(line.min, -1);
                EXPECT_EQ(line.max2, -1);
                continue;
            }
            EXPECT_GE(line.kind, 0);
            EXPECT_GE(line.attribute, 0);
            EXPECT_GE(line.min, 0);
            EXPECT_GE(line.max, line.min);
            EXPECT_GE(line.min2, 0);
            EXPECT_GE(line.max2, line.min2);
        }
    }
    for (std::int32_t id = 0; id < 733; ++id) {
        SCOPED_TRACE("trait " + std::to_string(id));
        const vantor::ItemTraitRecord& t = *ItemData::getTrait(id);
        EXPECT_FALSE(t.PotName.empty());
        EXPECT_GE(t.PotGrpTag, 0);
        EXPECT_GE(t.PotBase, 0);
        EXPECT_GE(t.PotBase2, 0);
        EXPECT_GE(t.min, 0);
        EXPECT_GE(t.max, t.min);
        EXPECT_GE(t.min2, 0);
        EXPECT_GE(t.max2, t.min2);
        EXPECT_GE(t.changeGraphicsTag, 0);
        EXPECT_GE(t.exerciseParam, 0);
    }
}

// An item of the field's use-item states carrying its effect gives each state its value: the
// supplement's two gathering bonuses, the tent's rest hours ("min_1"), the living cart's
// capacity, the clear drop's hours and percent and the collapse protection; sums are exact (equal
// bounds), so no other line or trait adds to them.
TEST_F(ItemSampleDataTest, FieldUseItemEffectsGiveTheStatesTheirValues) {
    const struct {
        std::int32_t item, effect, action, mode, value;
    } cases[] = {{356, 1471, 331, 0, 3},  {356, 1471, 330, 0, 10}, {356, 1471, 330, 1, 0},
                 {357, 1472, 332, 0, 8},  {359, 1473, 333, 0, 10}, {360, 1474, 334, 0, 3},
                 {360, 1474, 334, 1, 50}, {364, 1475, 319, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item) + " effect " + std::to_string(c.effect));
        vantor::ItemInstance item(c.item);
        ASSERT_EQ(item.addEffect(c.effect), 0);
        EXPECT_TRUE(item.hasEffectAction(c.action));
        for (std::int32_t roll = 0; roll < 3; ++roll)
            EXPECT_EQ(item.sumEffectParam(c.action, c.mode), c.value);
    }
    // The tent reads its first effect slot's record directly.
    vantor::ItemInstance tent(357);
    tent.addEffect(1472);
    EXPECT_EQ(ItemData::getEffect(tent.nthEffect(0))->min_1, 8);
    // Without its effect the clear drop gives nothing, and one effect does not feed another state.
    EXPECT_EQ(vantor::ItemInstance(360).sumEffectParam(334, 0), 0);
    vantor::ItemInstance drop(360);
    drop.addEffect(1474);
    for (const std::int32_t action : {319, 330, 331, 332, 333})
        EXPECT_EQ(drop.sumEffectParam(action, 0), 0) << action;
}

// No recipe names the field item effects, so synthesis never hands them out by chance.
TEST_F(ItemSampleDataTest, NoRecipeNamesTheFieldItemEffects) {
    for (std::int32_t r = 0; r < vantor::kRecipeCount; ++r) {
        const vantor::RecipeRecord* recipe = vantor::recipeByIndex(r);
        ASSERT_NE(recipe, nullptr) << r;
        for (const vantor::RecipeLine& line : recipe->lines)
            for (const vantor::RecipeStep& step : line.steps)
                for (const std::int32_t effect : kFieldItemEffects)
                    EXPECT_NE(step.effect, effect) << "recipe " << r;
    }
}

TEST_F(ItemSampleDataTest, SmallTablesHoldConvertedTagsAndTheirTexts) {
    for (std::int32_t row = 0; row < 90; ++row) {
        SCOPED_TRACE("material property " + std::to_string(row));
        const vantor::ItemEspRecord& e = *ItemData::getEsp(row);
        EXPECT_FALSE(e.EspName.empty());
        EXPECT_GE(e.condTag, 0);
        for (std::int32_t n = 0; n < 5; ++n) EXPECT_GE(e.result(n).kind, 0);
    }
    for (std::int32_t row = 0; row < 99; ++row) {
        SCOPED_TRACE("book " + std::to_string(row));
        const vantor::ItemBookRecord& b = *ItemData::getBook(row);
        EXPECT_FALSE(b.BookName.empty());
        EXPECT_GE(b.BookTag, 0);
        for (std::int32_t slot = 0; slot < 6; ++slot) EXPECT_GE(b.item(slot), 0);
        EXPECT_EQ(ItemData::findBookByItem(b.BookTag), row);
    }
    for (const vantor::ItemMixName& m : store().mixNames()) {
        EXPECT_GE(m.itemTag, 0);
        EXPECT_FALSE(m.name1.empty());
        EXPECT_FALSE(m.name2.empty());
    }
    // The last mix-name row names the first row's item again: the first one is found.
    const vantor::ItemMixName& first = store().mixNames().front();
    EXPECT_EQ(store().mixNames().back().itemTag, first.itemTag);
    EXPECT_EQ(ItemData::findMixName(first.itemTag), &first);

    EXPECT_TRUE(ItemData::getNameConvention(0)->prefix.empty());
    for (std::int32_t row = 1; row < 456; ++row) {
        EXPECT_FALSE(ItemData::getNameConvention(row)->prefix.empty()) << row;
        EXPECT_FALSE(ItemData::getNameConvention(row)->suffix.empty()) << row;
    }
    for (std::int32_t row = 0; row < 18; ++row) {
        const vantor::ItemQualityNameType& q = *ItemData::getQualityNameType(row);
        for (std::int32_t pair = 0; pair < 5; ++pair) {
            EXPECT_STRNE(q.text(pair), "") << row << "/" << pair;
            if (pair > 0) {
                EXPECT_GT(q.threshold(pair), q.threshold(pair - 1)) << row;
            }
        }
    }
    for (std::int32_t row = 0; row < 2; ++row) {
        for (std::int32_t size = 0; size < 9; ++size) {
            EXPECT_STRNE(ItemData::getSizeNameType(row)->text(size), "") << row << "/" << size;
        }
    }
}

}  // namespace
