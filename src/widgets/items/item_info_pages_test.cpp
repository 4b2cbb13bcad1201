// The item detail window's pages: the upper block (name lines, icon, picture, decorations, tint,
// quality, uses, rarity, shape), the effects and traits with the mark flag, the categories and
// the party row, the equipment values and raise marks, the recipe book and the combined page.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/memory/text.h"
#include "data/items/item_box.h"
#include "data/items/item_builtin_tables.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_info_test_support.h"

namespace item_info_test {
namespace {

// The id indexes both the item table and the knowledge table, and its remainder by kStyleImages is
// the picture number the tests expect for the item's image and mask.
constexpr std::int32_t kPagItem = 40;
constexpr std::int32_t kPagOther = 41;
// Held as a string at namespace scope because a case table below keeps its c_str() pointers, which
// stay valid as long as this object lives unchanged.
const std::string kMasked = ItemInfo::kMaskedText;

// The helpers write into the shared item tables, so a test has to call them before the window is
// built, or force a rebuild afterwards for the change to show.
class ItemInfoPagesTest : public ItemInfoTest {
protected:
    // Replaces the whole table with two equal rows. Index 0 and index 1 therefore give the same
    // pair, and rows from an earlier case cannot linger.
    static void nameConventions(const char* prefix, const char* suffix) {
        vantor::ItemNameConvention row;
        row.prefix = prefix;
        row.suffix = suffix;
        vantor::itemData().nameConventionRows.assign(2, row);
    }
    // The id indexes the trait table unchecked, so it must lie inside it. The change value picks
    // the decoration: here 1 is kira, 3 feather, 5 red, 6 rainbow and 7 tremble, while 0 and -1
    // decorate nothing.
    static vantor::ItemTraitRecord& trait(std::int32_t id, const char* name, std::int32_t change) {
        vantor::ItemTraitRecord& t = vantor::itemData().traits[static_cast<std::size_t>(id)];
        t.PotName = name;
        t.changeGraphicsTag = change;
        return t;
    }
};

// Prefix, suffix and name share the last line while they come to ten characters or fewer.
// Otherwise the suffix joins the prefix if that pair fits, else the name if that pair fits, and
// failing both each part takes its own line.
TEST_F(ItemInfoPagesTest, NameLinesCountUtf8Characters) {
    // "BigRedRock" has 3 + 3 + 4 = 10 characters and stays whole, while "Rocks" makes 11 and
    // splits. "Enormously" and "Red" would make 13, so "Red" moves down to "Rock" for 7.
    // "Enormous", "Scarlet" and "Boulder" make 15 and 14 in pairs, so all three lines fill.
    const struct Case {
        const char* prefix;
        const char* suffix;
        const char* name;
        const char* lines[3];
    } cases[] = {
        {"", "", "LongBaseNameHere", {"", "", "LongBaseNameHere"}},
        {"Big", "Red", "Rock", {"", "", "BigRedRock"}},
        // Ten characters of which three take three bytes each.
        {"\xE3\x81\x82t\xE3\x81\x82",
         "ab",
         "c\xE3\x81\x82"
         "def",
         {"", "",
          "\xE3\x81\x82t\xE3\x81\x82"
          "abc\xE3\x81\x82"
          "def"}},
        {"Big", "Red", "Rocks", {"", "BigRed", "Rocks"}},
        {"Enormously", "Red", "Rock", {"", "Enormously", "RedRock"}},
        {"Enormous", "Scarlet", "Boulder", {"Enormous", "Scarlet", "Boulder"}},
    };
    defineItem(kPagItem, 0, "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantor::itemData().items[kPagItem].ItemName = c.name;
        nameConventions(c.prefix, c.suffix);
        vantor::ItemInstance item = instance(kPagItem);
        // These are row indexes into the name convention table, one for each part, and not text.
        // Both rows hold the same pair, so the prefix is read from row 0 and the suffix from row
        // 1.
        item.namePrefix = 0;
        item.nameSuffix = 1;
        auto info = window(item);
        for (int i = 0; i < 3; ++i) {
            const std::string line = "name" + std::to_string(i);
            // The text nodes hold code page 932.
            EXPECT_EQ(textOf(*info, (line + "/item_name").c_str()),
                      vantor::utf8ToShiftJis(c.lines[i]))
                << i;
            // An empty line must also be hidden, not just blank. The last line is left out because
            // the name fills it in every case.
            if (i < 2) {
                EXPECT_EQ(visible(*info, line.c_str()), c.lines[i][0] != '\0') << i;
            }
        }
    }
    // Without name parts the name alone takes the last line, however short.
    nameConventions("Big", "Red");
    vantor::itemData().items[kPagItem].ItemName = "Rock";
    // The table still holds "Big" and "Red", so a bare "Rock" shows that an instance's initial
    // name fields select no row.
    vantor::ItemInstance plain = instance(kPagItem);
    auto info = window(plain);
    EXPECT_EQ(textOf(*info, "name2/item_name"), "Rock");
    EXPECT_FALSE(visible(*info, "name1"));
}

// Each row sets kind, size, use type and quality together, so one window checks several
// independent mappings. The record is redefined before each window is built, because the window
// reads it while filling its nodes.
TEST_F(ItemInfoPagesTest, UpperBlockSizeIconUsesRarityShapeAndLevel) {
    // Sizes 0, 1 to 4, and 5 and up give the scales 0.24, 0.6 and 1.0. Rarity pictures count down
    // as quality rises: 10 gives 5, 30 and 50 give 4, 70 gives 3 and 100 gives 2.
    const struct Case {
        std::int32_t kind;
        std::int32_t size;
        std::int32_t useType;
        float quality;
        float scale;
        std::int32_t icon;  // -1 hidden
        bool useBg;
        std::int32_t rarity;
    } cases[] = {
        {0, 0, 0, 10.0f, 0.24f, 5, true, 5},   {2, 1, 2, 30.0f, 0.6f, 0, false, 4},
        {3, 4, 6, 50.0f, 0.6f, 0, false, 4},   {4, 5, 8, 70.0f, 1.0f, 0, false, 3},
        {12, 8, 9, 100.0f, 1.0f, 0, false, 2}, {5, 2, 1, 10.0f, 0.6f, 4, true, 5},
        {10, 3, 3, 10.0f, 0.6f, 1, true, 5},   {11, 6, 10, 10.0f, 1.0f, 2, true, 5},
        {1, 0, 0, 10.0f, 0.24f, -1, true, 5},  {6, 0, 0, 10.0f, 0.24f, -1, true, 5},
        {7, 0, 0, 10.0f, 0.24f, -1, true, 5},  {13, 0, 0, 10.0f, 0.24f, -1, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        vantor::ItemRecord& record = defineItem(kPagItem, c.kind, "Thing");
        record.UseType = c.useType;
        // The level differs from kind to kind, for example 22 for kind 10, so text left from
        // another case could not pass.
        record.level = 12 + c.kind;
        record.color = 3;
        vantor::ItemInstance item = instance(kPagItem, c.quality);
        item.size = static_cast<std::int16_t>(c.size);
        item.uses = 7;
        // Cell n is bit 15 - n, counted from the top of the 16-bit mask. 0xA080 has bits 15, 13
        // and 7 set, which are cells 0, 2 and 8.
        item.shapeMask = 0xA080;  // cells 0, 2 and 8
        auto info = window(item);
        vantor::UIImage* picture = imageAt(*info, "item_image");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->scale.x, c.scale);
        EXPECT_EQ(picture->scale.y, c.scale);
        EXPECT_EQ(picture->scale.z, c.scale);
        EXPECT_EQ(visible(*info, "item_name_group/icon"), c.icon >= 0);
        // A hidden icon has no expected picture, so its number and size are checked just for the
        // kinds that show one.
        if (c.icon >= 0) {
            // Picture n of the test style is 2 * (n + 1) wide, so icon 5 must come out 12 wide. A
            // node that changed its picture but kept its old size would fail here.
            EXPECT_EQ(imageNo(*info, "item_name_group/icon"), c.icon);
            // Resized to the style's picture.
            EXPECT_EQ(imageAt(*info, "item_name_group/icon")->getImageParams().width,
                      static_cast<float>((c.icon + 1) * 2));
        }
        EXPECT_EQ(visible(*info, "item_use_bg"), c.useBg);
        EXPECT_EQ(textOf(*info, "item_use"), "7");
        EXPECT_EQ(imageNo(*info, "rarity"), c.rarity);
        EXPECT_EQ(imageNo(*info, "mat_color"), 3);
        EXPECT_EQ(textOf(*info, "lv"), std::to_string(12 + c.kind));
        EXPECT_EQ(imageNo(*info, "item_image"), kPagItem % kStyleImages);
        // The mask must carry the same picture number as the image, or it would cut out another
        // item's outline.
        EXPECT_EQ(imageNo(*info, "item_mask"), kPagItem % kStyleImages);
        // All nine cells are checked, so a cell that should be dark is caught as surely as one
        // that should be lit.
        for (int cell = 0; cell < 9; ++cell) {
            EXPECT_EQ(visible(*info, ("block_bg/cell" + std::to_string(cell)).c_str()),
                      cell == 0 || cell == 2 || cell == 8)
                << cell;
        }
    }
}

// Kira and feather compete for one place and red and rainbow for another, while tremble stands
// apart. The trait slots are walked in order and the first match in each group holds it.
TEST_F(ItemInfoPagesTest, TheFirstTraitWinsAmongPartsAndColoursAndTrembleStartsOnce) {
    trait(1, "Sparkle", 1);
    trait(2, "Feather", 3);
    trait(3, "Red", 5);
    trait(4, "Rainbow", 6);
    trait(5, "Shaky", 7);
    trait(6, "Plain", 0);
    defineItem(kPagItem, 0, "Stone");
    // With {1, 2, 3} trait 1 takes the parts, so feather loses, and trait 3 still colours the item
    // red. {5, 5, 1} asks for tremble twice but may start it once. Negative ids and trait 6, whose
    // change is 0, are passed over without ending the walk.
    const struct Case {
        std::int16_t traits[3];
        bool kira, feather, red, rainbow, tremble;
    } cases[] = {
        {{2, 1, -1}, false, true, false, false, false},
        {{1, 2, 3}, true, false, true, false, false},
        {{4, 3, -2}, false, false, false, true, false},
        {{5, 5, 1}, true, false, false, false, true},
        {{6, -1, 5}, false, false, false, false, true},
        {{-1, -2, 6}, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.traits[0] << "," << c.traits[1] << "," << c.traits[2]);
        vantor::ItemInstance item = instance(kPagItem);
        for (int i = 0; i < 3; ++i) item.traits[i] = c.traits[i];
        auto info = window(item);
        EXPECT_EQ(visible(*info, "parts_kira"), c.kira);
        EXPECT_EQ(visible(*info, "parts_feather"), c.feather);
        EXPECT_EQ(visible(*info, "color_red"), c.red);
        EXPECT_EQ(visible(*info, "color_rainbow"), c.rainbow);
        EXPECT_EQ(info->isAnimPlaying("behavior_tremble"), c.tremble);
        if (c.tremble) {
            // Started once: one frame of the loop has run.
            EXPECT_FLOAT_EQ(info->getAnimCtrl("behavior_tremble")->time, kFrame);
        }
    }
    // A rebuild for an item without decorations hides and stops everything again.
    vantor::ItemInstance shaky = instance(kPagItem);
    shaky.traits[0] = 5;
    shaky.traits[1] = 1;
    auto info = window(shaky);
    // The animation must be running first, otherwise finding it stopped after the next item would
    // prove nothing.
    ASSERT_TRUE(info->isAnimPlaying("behavior_tremble"));
    const vantor::ItemInstance plain = instance(kPagItem);
    // The same window is reused on purpose: a fresh one would start with its decorations off and
    // could not show that a rebuild clears them.
    info->setItem(&plain);
    info->update(kFrame);
    EXPECT_FALSE(info->isAnimPlaying("behavior_tremble"));
    // Time 0 means the animation was rewound and not merely paused.
    EXPECT_EQ(info->getAnimCtrl("behavior_tremble")->time, 0.0f);
    EXPECT_FALSE(visible(*info, "parts_kira"));
}

// Two conditions must meet: the window's tintUnknown flag and a knowledge value below 10. The pair
// 9 and 10 pins that limit from both sides.
TEST_F(ItemInfoPagesTest, ThePictureIsTintedOnlyForUnknownItemsWhenAsked) {
    defineItem(kPagItem, 0, "Stone");
    const struct Case {
        bool tintUnknown;
        std::int32_t knowledge;
        bool tinted;
    } cases[] = {{false, 0, false}, {true, 0, true}, {true, 9, true}, {true, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tintUnknown << " " << c.knowledge);
        // Set before the window is built, because knowledge is read when the picture is filled in.
        userDataKnowledge().item[kPagItem] = c.knowledge;
        const vantor::ItemInstance item = instance(kPagItem);
        auto info = window(item);
        info->tintUnknown = c.tintUnknown;
        // The window was already built once inside window() with the flag unset, so a rebuild has
        // to be forced for the new value to reach the picture.
        info->markDirty();
        info->update(kFrame);
        vantor::UIImage* picture = imageAt(*info, "item_image");
        ASSERT_NE(picture, nullptr);
        // Colour and mask flag change together. The untinted case expects full white, which leaves
        // the picture's own colours as they are.
        EXPECT_EQ(picture->color.word(), c.tinted ? 0xFF58718Bu : 0xFFFFFFFFu);
        EXPECT_EQ(picture->getImageParams().maskFlag, c.tinted);
    }
}

// The number and the quality name are both written every time, and the item's presence decides
// which of the two is visible. Lying in the basket does not count, but any of the container's
// three boxes does.
TEST_F(ItemInfoPagesTest, QualityShowsItsNumberOnceItem522LiesInTheWorkshopContainer) {
    defineItem(kPagItem, 0, "Stone");
    defineItem(ItemInfo::kQualityNumberItem, 7, "Eye");
    vantor::ItemQualityNameType names;
    names.ptn00 = "Poor";
    names.ptn01 = "Fine";
    // Quality 45 reaches the first threshold, 40, and stays below the second, 1000, so the second
    // name, "Fine", applies. The high remaining thresholds keep the later names out of play.
    names.Th1 = 40;
    names.Th2 = names.Th3 = names.Th4 = 1000;
    vantor::itemData().qualityNameTypeRows.push_back(names);
    vantor::itemData().items[kPagItem].qualityName = 0;
    const vantor::ItemInstance eye = instance(ItemInfo::kQualityNumberItem);
    enum Where { kNowhere, kBasket, kOwn, kMaterial, kImportant };
    for (const Where where : {kNowhere, kBasket, kOwn, kMaterial, kImportant}) {
        SCOPED_TRACE(where);
        // The basket and the container are shared state, so each place is tested from a fresh
        // start. Otherwise an item added for one case could decide the next.
        resetItemState();
        vantor::ItemContainer& container = vantor::itemContainer();
        // Starting at 0 lets the case that adds nothing pass the check below, where a negative
        // slot means that an add failed.
        std::int32_t slot = 0;
        if (where == kBasket) slot = vantor::itemBasket().add(eye, 1, false);
        // The qualified call names the base class's add, so the item goes into the container's own
        // box and not through an add of the derived class.
        if (where == kOwn) slot = container.ItemBox::add(eye, 1, false);
        if (where == kMaterial) slot = container.material.add(eye, 1, false);
        if (where == kImportant) slot = container.important.add(eye, 1, false);
        ASSERT_GE(slot, 0);
        const vantor::ItemInstance item = instance(kPagItem, 45.7f);
        auto info = window(item);
        const bool number = where != kNowhere && where != kBasket;
        // 45.7 is cut to 45 and not rounded to 46.
        EXPECT_EQ(textOf(*info, "text_quality_number"), "45");
        EXPECT_EQ(textOf(*info, "text_quality_name"), "Fine");
        EXPECT_EQ(visible(*info, "text_quality_number"), number);
        EXPECT_EQ(visible(*info, "text_quality_name"), !number);
    }
}

// The mark masks every effect but just the unknown traits, so "Known" stays readable. On the
// combined page the same mark hides the known trait as well.
TEST_F(ItemInfoPagesTest, MarkedItemsMaskEffectsAndUnknownTraitsAndTheCombinedPageMasksAllTraits) {
    defineItem(kPagItem, 0, "Stone");
    // Ids 1 and 3 are used below, so the table needs at least four entries.
    vantor::itemData().effects.resize(4);
    vantor::itemData().effects[1].ItemEffectName = "Burn";
    vantor::itemData().effects[3].ItemEffectName = "Heal";
    trait(1, "Known", -1);
    trait(2, "Secret", -1);
    // Trait 1 counts as known through this entry. Trait 2 is left without one and so falls under
    // the mask.
    userDataKnowledge().potential[1] = 1;
    vantor::ItemInstance item = instance(kPagItem);
    item.effects[0] = 3;
    item.effects[2] = 1;
    item.traits[0] = 1;
    item.traits[2] = 2;
    const struct Case {
        bool marked;
        int combined;
        // The combined cases hold a null pointer here because their branch does not read the
        // effect texts. It must not be turned into a string.
        const char* effects[4];
        std::string traits[3];
    } cases[] = {
        {false, 0, {"Heal", "Burn", "", ""}, {"Known", "", "Secret"}},
        {true, 0, {kMasked.c_str(), kMasked.c_str(), "", ""}, {"Known", "", kMasked}},
        {false, 1, {nullptr}, {"Known", "", "Secret"}},
        {true, 1, {nullptr}, {kMasked, "", kMasked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.marked << " " << c.combined);
        item.mark = c.marked ? 1 : 0;
        // Built by hand and not through window(), since the combined flag and the faded text must
        // be in place before the first update fills the page.
        auto info = std::make_unique<ItemInfo>(&item, 0, false, ItemInfo::kLayoutPath);
        info->enabled = true;
        info->combinedPage = c.combined;
        // The traits' texts start faded: a shown name is drawn at full opacity.
        find(*info, "text_toku1")->color.a = 0;
        info->update(kFrame);
        for (int i = 0; i < 3; ++i) {
            const std::string path = "text_toku" + std::to_string(i + 1);
            EXPECT_EQ(textOf(*info, path.c_str()), c.traits[i]) << i;
        }
        if (c.traits[0] == "Known") {
            EXPECT_EQ(find(*info, "text_toku1")->color.a, 255);
        }
        if (c.combined == 0) {
            EXPECT_EQ(shownDownside(*info), 1);
            for (int n = 0; n < 4; ++n) {
                const std::string path = "text_kouka" + std::to_string(n + 1);
                EXPECT_EQ(textOf(*info, path.c_str()), c.effects[n]) << n;
            }
            EXPECT_TRUE(visible(*info, "effect_1"));
        } else {
            // An item of this kind normally has two pages. Combined, it has one, with the first
            // and third panels shown together and the effect lines and the party row hidden.
            EXPECT_EQ(info->pageCount(), 1);
            EXPECT_EQ(textOf(*info, "page_text"), "1/1");
            EXPECT_TRUE(visible(*info, "downside1"));
            EXPECT_TRUE(visible(*info, "downside3"));
            EXPECT_FALSE(visible(*info, "downside2"));
            EXPECT_FALSE(visible(*info, "downside4"));
            EXPECT_FALSE(visible(*info, "effect_1"));
            EXPECT_FALSE(visible(*info, "equip_chara"));
        }
    }
}

// The party row is built from two sources: who has joined decides which portraits show, and the
// record's equip flags decide which of those are lit.
TEST_F(ItemInfoPagesTest, CategoriesFillTheirRowsAndThePartyRowFollowsTheEquipFlags) {
    CostumeServices costume;
    // Declared after the costume object, so it is destroyed first and the registered service
    // outlives its registration.
    ScopedWidgetEventServices scoped(&costume);
    vantor::ItemRecord& record = defineItem(kPagItem, 0, "Stone");
    record.category_00 = 4;
    record.reasonable_00 = 30;
    // Slot 1 is left empty on purpose. The rows are packed, so the category of slot 2 appears in
    // the second row.
    record.category_02 = 9;
    record.reasonable_02 = 12;
    vantor::ItemInstance item = instance(kPagItem);
    item.size = 5;
    auto info = window(item);
    // Mode 1 makes the window take input, and the press then turns from the first page to the
    // categories.
    info->setMode(1);
    frame(*info, true);
    ASSERT_EQ(shownDownside(*info), 3);
    const std::int32_t categories[2] = {4, 9};
    for (int k = 0; k < kCategoryRows; ++k) {
        SCOPED_TRACE(k);
        const std::string row = "list/row" + std::to_string(k);
        EXPECT_EQ(visible(*info, row.c_str()), k < 2);
        if (k >= 2) continue;
        EXPECT_EQ(textOf(*info, (row + "/text_category").c_str()),
                  vantor::itemCategoryName(categories[k]));
        // The expected points come from categoryValue, so this checks what is displayed and not
        // the formula behind it.
        EXPECT_EQ(textOf(*info, (row + "/text_category_point").c_str()),
                  std::to_string(item.categoryValue(categories[k])));
        EXPECT_EQ(imageNo(*info, (row + "/category_image").c_str()),
                  vantor::itemCategoryOrder(categories[k]));
    }
    // The two rows must differ, or a window that wrote one value into both could still pass.
    EXPECT_NE(textOf(*info, "list/row0/text_category_point"),
              textOf(*info, "list/row1/text_category_point"));
    // No equip flags: the whole party row is hidden and nobody is asked about costumes.
    EXPECT_FALSE(visible(*info, "equip_chara"));
    EXPECT_TRUE(costume.asked.empty());

    // Members 0, 2 and 3 joined; 0 and 3 may equip it; 0 wears another costume.
    record.PC00 = true;
    // Member 2 joins below without an equip flag, so that portrait must show but stay unlit.
    record.PC03 = true;
    for (const int m : {0, 2, 3}) userDataParty().members[m].newMark = 1;
    costume.wearingDefault = false;
    info->markDirty();
    info->update(kFrame);
    EXPECT_TRUE(visible(*info, "equip_chara"));
    for (int m = 0; m < 9; ++m) {
        SCOPED_TRACE(m);
        // Member numbers have two digits, as in "chara08", which fits the buffer with room to
        // spare.
        char name[16];
        std::snprintf(name, sizeof name, "chara%02d", m);
        const std::string member = name;
        EXPECT_EQ(visible(*info, name), m == 0 || m == 2 || m == 3);
        EXPECT_EQ(visible(*info, (member + "/on").c_str()), m == 0 || m == 3);
        // Member 0 switches to picture 16 while wearing another costume. The other members keep
        // their own number, even though the service gives the same answer for all of them.
        const std::int32_t picture = m == 0 ? 16 : m;
        EXPECT_EQ(imageNo(*info, (member + "/off").c_str()), picture);
        EXPECT_EQ(imageNo(*info, (member + "/on").c_str()), picture);
    }
    EXPECT_FALSE(costume.asked.empty());
    // Back in the default costume the portrait returns to picture 0, but only after a rebuild,
    // since the costume is asked about while the page is filled.
    costume.wearingDefault = true;
    info->markDirty();
    info->update(kFrame);
    EXPECT_EQ(imageNo(*info, "chara00/off"), 0);
}

// Every base value is different, so two values written into each other's node would be noticed.
TEST_F(ItemInfoPagesTest, EquipmentValuesStrengtheningMarksAndRaises) {
    vantor::ItemRecord& record = defineItem(kPagItem, 10, "Sword");
    record.strengthening = 4;
    record.UseType = 2;
    record.HP = 10;
    record.MP = 20;
    record.LP = 30;
    record.ATK = 40;
    record.DEF = 50;
    record.SPD = 60;
    record.DamageMin = 70;
    record.DamageMax = 80;
    vantor::ItemInstance item = instance(kPagItem, 100.0f);
    item.strengthenCount = 2;
    auto info = window(item);
    info->setMode(1);
    frame(*info, true);
    ASSERT_EQ(shownDownside(*info), 2);
    const char* params[8] = {"hp", "mp", "lp", "atk", "def", "spd", "dmg_min", "dmg_max"};
    for (int i = 0; i < 8; ++i) {
        const std::string path = std::string("text_param_") + params[i];
        // The position in the list is also the parameter index given to equipParam, so the order
        // of the names matters.
        EXPECT_EQ(textOf(*info, path.c_str()), std::to_string(item.equipParam(i, 0))) << path;
    }
    // Each value in its own node.
    EXPECT_NE(textOf(*info, "text_param_atk"), textOf(*info, "text_param_def"));
    EXPECT_NE(textOf(*info, "text_param_hp"), "0");
    for (int i = 0; i < 6; ++i) {
        // The record's strengthening of 4 lights frames 0 to 3, and the instance's count of 2
        // lights icons 0 and 1. The icon path starts at the panel because the name group has a
        // node called icon too.
        EXPECT_EQ(visible(*info, ("frame/f" + std::to_string(i)).c_str()), i < 4) << i;
        EXPECT_EQ(visible(*info, ("downside2/icon/i" + std::to_string(i)).c_str()), i < 2) << i;
    }

    // A raise shows from 1 upward, so 0 and -1 must stay hidden. There are seven marks for eight
    // values, as both damage values share one mark.
    const std::int32_t raises[ItemInfo::kRaiseCount] = {3, 0, -1, 1, 12, 0, 5};
    info->showParamRaises(raises);
    const char* marks[ItemInfo::kRaiseCount] = {"hp", "mp", "lp", "atk", "def", "spd", "dmg"};
    for (int i = 0; i < ItemInfo::kRaiseCount; ++i) {
        const std::string mark = std::string("up_param_") + marks[i];
        EXPECT_EQ(visible(*info, mark.c_str()), raises[i] >= 1) << mark;
        if (raises[i] >= 1) {
            EXPECT_EQ(textOf(*info, ("text_" + mark).c_str()), std::to_string(raises[i]));
        }
    }
    // Hiding must clear the marks that were shown without being told which ones they were.
    info->hideParamRaises();
    for (const char* m : marks) {
        EXPECT_FALSE(visible(*info, (std::string("up_param_") + m).c_str())) << m;
    }
}

// The list is found by matching BookTag with the shown item's id, and its position in the book
// table plays no part.
TEST_F(ItemInfoPagesTest, TheRecipePageListsTheBooksItems) {
    defineItem(kPagItem, 8, "Recipes");
    defineItem(kPagOther, 3, "Salve");
    defineItem(7, 2, "Bomb");
    vantor::ItemBookRecord unrelated;
    unrelated.BookTag = 3;
    unrelated.ItemTag = kPagOther;
    vantor::ItemBookRecord book;
    book.BookTag = kPagItem;
    book.ItemTag = kPagItem;
    book.ItemTag2 = kPagOther;
    book.ItemTag3 = -1;
    book.ItemTag4 = 7;
    // The unrelated book comes first, so taking the first entry without comparing its tag would
    // list the wrong items.
    vantor::itemData().books = {unrelated, book};
    const vantor::ItemInstance item = instance(kPagItem);
    auto info = window(item);
    EXPECT_EQ(shownDownside(*info), 4);
    // Unlike the category rows, recipe rows are not packed: the -1 in third place leaves row 2
    // hidden and "Bomb" stays in row 3. The last two tags were not set and count as empty.
    const std::int32_t listed[6] = {kPagItem, kPagOther, -1, 7, -1, -1};
    const char* names[6] = {"Recipes", "Salve", "", "Bomb", "", ""};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string row = "recipe" + std::to_string(i);
        EXPECT_EQ(visible(*info, row.c_str()), listed[i] >= 0);
        if (listed[i] < 0) continue;
        EXPECT_EQ(textOf(*info, (row + "/text_recipe").c_str()), names[i]);
        EXPECT_EQ(imageNo(*info, (row + "/image_item").c_str()), listed[i] % kStyleImages);
    }

    // A book item without a book fills no page: the last page stays as it was.
    defineItem(kPagOther, 8, "Blank");
    const vantor::ItemInstance blank = instance(kPagOther);
    info->setItem(&blank);
    info->update(kFrame);
    EXPECT_EQ(shownDownside(*info), 4);
    // Item 41 has just been renamed "Blank", so the old "Salve" shows that the row was left alone
    // and not filled again.
    EXPECT_EQ(textOf(*info, "recipe1/text_recipe"), "Salve");
    EXPECT_EQ(textOf(*info, "page_text"), "1/1");
}

}  // namespace
}  // namespace item_info_test
