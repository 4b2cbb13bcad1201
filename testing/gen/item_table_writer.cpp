/*
 * Builds the ten XML tables of the sample item data from row numbers and fixed arithmetic, with no
 * random source, so every run gives the same text. itemSampleTables calls one builder a table;
 * each collects rows of column and value pairs and hands them to xmlTableText. Tag columns take
 * their words from sampleTag or the lists of ItemData. The tables refer to one another by row
 * number, so row counts, the first ids of the item runs and the kind arrays must be changed
 * together. The builders share only constants and can run in any order.
 */
#include "testing/gen/item_table_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <stdexcept>

#include "data/items/item_data.h"
#include "data/tables/tag_tables.h"
#include "testing/coded_file_writer.h"
#include "testing/gen/sample_tags.h"

namespace z64test {

namespace {

using vantor::TagList;

// Sizes both the item table and the default trait table, which pair up row by row, and through
// kFirstBook the number of recipe-book items: 947 - 887 = 60.
constexpr int kItemCount = 947;
// Must stay above the highest id in kFieldItemEffects, 1475, or that row would not be written.
constexpr int kEffectCount = 1481;
constexpr int kTraitCount = 733;
constexpr int kEspCount = 90;
constexpr int kBookCount = 99;
constexpr int kMixNameCount = 20;
constexpr int kNameConventionCount = 456;
constexpr int kQualityNameTypeCount = 18;
constexpr int kSizeNameTypeCount = 2;

// First ids of the item runs.
constexpr int kFirstMix = 142;
// The runs follow one another without gaps and must ascend, since the functions below test only
// where each one ends. Weapons are 576 to 685, which is 110 items.
constexpr int kFirstWeapon = 576;
constexpr int kFirstArmour = 686;
constexpr int kFirstAccessory = 760;
constexpr int kFirstKey = 825;
constexpr int kFirstBook = 887;
// 576 - 142 = 434 synthesised items, the range over which the recipes of the books wrap.
constexpr int kMixItems = kFirstWeapon - kFirstMix;

// A made-up word of three syllables, different for each n below 4096 under one salt.
std::string sampleWord(int n, int salt) {
    static constexpr std::array<const char*, 16> kSyllables = {
        "ka", "lo",  "mi",   "ren", "tos", "vel", "dar", "nim",
        "su", "pra", "quel", "bo",  "fen", "ist", "ur",  "zai"};
    // The base-16 digits of n pick the syllables, and the salt shifts each digit by a different
    // amount so that tables get different words. With salt 0, 0 gives "Kalomi" and 18, with digits
    // 0, 1, 2, gives "Kamitos". n must not be negative, as the remainder would then index before
    // the array.
    const int d0 = n % 16, d1 = (n / 16) % 16, d2 = (n / 256) % 16;
    std::string word = std::string(kSyllables[(d2 + salt) % 16]) +
                       kSyllables[(d1 + 3 * salt + 1) % 16] + kSyllables[(d0 + 7 * salt + 2) % 16];
    // Relies on every syllable starting with a small ASCII letter.
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

std::string num(int n) { return std::to_string(n); }

// Appends (name, value) when the value is not 0: a missing number reads as 0.
void addNumber(XmlRow& row, const char* name, int value) {
    if (value != 0) row.emplace_back(name, num(value));
}
// A false flag leaves its column out, just as addNumber does with a zero.
void addFlag(XmlRow& row, const char* name, bool value) {
    if (value) row.emplace_back(name, "true");
}

// Item kind of an id: materials 0, synthesised items cycle over 1..5, weapons 10, armour 11,
// accessories 12, important items 7, books 8.
int sampleItemKind(int id) {
    // Each test relies on those above it having failed, so their order matters. In the second run
    // id 142 gives kind 1, 146 gives 5 and 147 gives 1 again.
    if (id < kFirstMix) return 0;
    if (id < kFirstWeapon) return 1 + (id - kFirstMix) % 5;
    if (id < kFirstArmour) return 10;
    if (id < kFirstAccessory) return 11;
    if (id < kFirstKey) return 12;
    if (id < kFirstBook) return 7;
    return 8;
}

// The item's picture number by its kind, as the item picture lists hold 0..7: materials cycle
// over herb, ore, flask and gem; synthesised items 4 (a bottle), weapons 5 (a blade), armour 6
// (a shield), accessories, important items and books 7 (a ring).
int sampleItemPicture(int id) {
    if (id < kFirstMix) return id % 4;
    if (id < kFirstWeapon) return 4;
    if (id < kFirstArmour) return 5;
    if (id < kFirstAccessory) return 6;
    return 7;
}

// The use of each item kind 0..13: materials and synthesised materials none, attack and
// support items battle, recovery always, exploration field, equipment equip, important items
// and books menu.
constexpr std::array<int, 14> kSampleUseOfKind = {6, 6, 0, 1, 0, 3, 2, 4, 4, 6, 2, 2, 2, 6};
// The result is a position in ItemData::useTags(), so the numbers above depend on that list's
// order. kind must lie in 0..13, since the index is not checked.
int sampleItemUse(int kind) { return kSampleUseOfKind[static_cast<std::size_t>(kind)]; }

std::string itemsText() {
    std::vector<std::string> names;
    names.reserve(kItemCount);
    for (int i = 0; i < kItemCount; ++i) names.push_back(sampleWord(i, 0));
    std::vector<int> byName(kItemCount);
    std::iota(byName.begin(), byName.end(), 0);
    // Sorts ids, not names, and leaves equal names in id order.
    std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) {
        return names[static_cast<std::size_t>(a)] < names[static_cast<std::size_t>(b)];
    });
    std::vector<int> abcOrder(kItemCount);
    // Turns the sorted list round: byName gives the id at a rank, abcOrder the rank of an id. If
    // item 40 sorts first, byName[0] is 40 and abcOrder[40] is 0, and addNumber then omits the
    // column.
    for (int r = 0; r < kItemCount; ++r) abcOrder[static_cast<std::size_t>(byName[r])] = r;

    std::vector<XmlRow> rows;
    rows.reserve(kItemCount);
    for (int i = 0; i < kItemCount; ++i) {
        const int kind = sampleItemKind(i);
        const bool equipment = kind >= 10 && kind <= 12;
        // Spreads levels 1 to 50 evenly over the ids: item 0 has 1, and item 946 has 1 + 47300 /
        // 947 = 50.
        const int level = 1 + (i * 50) / kItemCount;
        XmlRow row;
        row.emplace_back("ItemName", names[static_cast<std::size_t>(i)]);
        addNumber(row, "ImageNo", sampleItemPicture(i));
        addNumber(row, "AbcOrder", abcOrder[static_cast<std::size_t>(i)]);
        row.emplace_back("cost", num(10 + (i % 50) * 10 + level * 5));
        row.emplace_back(
            "UseType", vantor::ItemData::useTags()[static_cast<std::size_t>(sampleItemUse(kind))]);
        row.emplace_back("base", sampleTag(TagList::ItemKind, kind));
        row.emplace_back("level", num(level));
        // Multiples of 7 are tested before multiples of 3, so item 21 gets 2 and item 9 gets 1.
        row.emplace_back("rarity",
                         sampleTag(TagList::Rarity, i % 7 == 0 ? 2 : (i % 3 == 0 ? 1 : 0)));
        addNumber(row, "potentialCount", i % 4);
        if (equipment) row.emplace_back("equipCost", num(1 + i % 10));
        row.emplace_back("shapeType", sampleTag(TagList::ShapeType, i % 29));
        row.emplace_back("baseSize", num(1 + i % 8));
        // The moduli 18, 2 and 456 of these three columns equal the row counts of the quality
        // name, size name and name convention tables, and must change with those constants.
        row.emplace_back("qualityName", sampleTag(TagList::QualityNameType, i % 18));
        row.emplace_back("sizeName", sampleTag(TagList::SizeNameType, i % 2));
        row.emplace_back("nameConventionTag", sampleTag(TagList::NameConvention, i % 456));
        row.emplace_back("color", sampleTag(TagList::MatColor, i % 5));
        // The steps differ from one another modulo 30, so an item's four categories are distinct:
        // item 10 gets 10, 17, 23 and 2.
        static constexpr std::array<int, 4> kCategoryStep = {0, 7, 13, 22};
        for (int c = 0; c < 4; ++c) {
            const std::string slot = "_0" + num(c);
            row.emplace_back("category" + slot,
                             vantor::ItemData::categoryTags()[static_cast<std::size_t>(
                                 (i + kCategoryStep[static_cast<std::size_t>(c)]) % 30)]);
            row.emplace_back("reasonable" + slot, num(5 + (i * (c + 3)) % 40));
        }
        if (equipment) {
            // Weapons belong to one member; armour and accessories fit several.
            for (int m = 0; m < 9; ++m) {
                // Weapon 576 belongs to member 0, 577 to member 1, and 585 to member 0 again. For
                // armour and accessories the sum is a multiple of 3 for three of the nine members,
                // so six can wear the piece.
                const bool may = kind == 10 ? m == (i - kFirstWeapon) % 9 : (i + m) % 3 != 0;
                char name[16];
                std::snprintf(name, sizeof name, "PC%02d", m);
                addFlag(row, name, may);
            }
            row.emplace_back("strengthening", num(1 + i % 5));
            // A stat that does not suit the kind is passed as 0 and so leaves no column. LP can
            // also be missing on an accessory, when its id is a multiple of 3.
            addNumber(row, "HP", kind == 11 ? 10 + i % 40 : 0);
            addNumber(row, "MP", kind == 12 ? 5 + i % 20 : 0);
            addNumber(row, "LP", kind == 12 ? i % 3 : 0);
            addNumber(row, "ATK", kind == 10 ? 8 + (i - kFirstWeapon) : 0);
            addNumber(row, "DEF", kind == 11 ? 4 + (i - kFirstArmour) / 2 : 0);
            addNumber(row, "SPD", kind == 12 ? 1 + i % 7 : 0);
        }
        // Both bounds grow with the level and the maximum stays above the minimum: item 143 is
        // level 8 and does 42 to 68.
        if (kind == 2) {
            row.emplace_back("DamageMin", num(10 + level * 4));
            row.emplace_back("DamageMax", num(20 + level * 6));
        }
        // The four tendencies are the base-5 digits of the id, lowest first: item 137 gets 2, 2, 0
        // and 1. Combinations repeat from item 625, and zero digits leave no column.
        addNumber(row, "DOLL_TENDENCY_WISE", i % 5);
        addNumber(row, "DOLL_TENDENCY_CUTE", (i / 5) % 5);
        addNumber(row, "DOLL_TENDENCY_BRAVE", (i / 25) % 5);
        addNumber(row, "DOLL_TENDENCY_FOOL", (i / 125) % 5);
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "ItemData", "Item");
}

// The trait flag position that stands for each item kind 0..13, -1 when none does.
constexpr std::array<int, 14> kSampleTraitFlagOfKind = {8,  0,  1,  2, 4, 9, -1,
                                                        -1, -1, -1, 5, 6, 7, -1};
// The result is a position in kSampleKindFlags, so the two arrays must keep matching: kind 10
// gives 5, which is "wep". kind must lie in 0..13.
int sampleTraitFlagOfKind(int kind) {
    return kSampleTraitFlagOfKind[static_cast<std::size_t>(kind)];
}

// Trait t has flag positions t % 10 and (t / 10) % 10 set, so trait p + 10 m fits kind of p.
std::string defaultTraitsText() {
    std::vector<XmlRow> rows;
    rows.reserve(kItemCount);
    for (int i = 0; i < kItemCount; ++i) {
        XmlRow row;
        const int flag = sampleTraitFlagOfKind(sampleItemKind(i));
        if (flag >= 0) {
            for (int k = 0; k < 3; ++k) {
                // The factor stays below 73, so the highest trait is 9 + 720 = 729, inside the 733
                // rows. The steps 0, 37 and 74 are 0, 37 and 1 modulo 73, which makes the three
                // traits differ. Item 1 is a material with flag 8 and gets 38, 408 and 48, all
                // ending in 8.
                const int trait = flag + 10 * ((i * 3 + k * 37) % 73);
                row.emplace_back("POT_0" + num(k), sampleTag(TagList::Trait, trait));
            }
        }
        // Pushed even when empty, as for important items and books: the row number is the item id,
        // and a skipped row would shift all later ones.
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "ItemStatus", "Status");
}

// The effects of the field's use items and of the collapse protection: rows that no recipe
// names, one or two lines each with equal bounds, so every sum reads the same value.
struct FieldItemEffect {
    // Row number in the effect table; effectsText looks it up for each row.
    int id;
    struct Line {
        // first and second are each written as both minimum and maximum, which fixes the value.
        int act, first, second;
    };
    std::array<Line, 2> lines;  // act -1: no line
};
constexpr std::array<FieldItemEffect, 5> kFieldItemEffects = {{
    {1471, {{{331, 3, 0}, {330, 10, 0}}}},  // supplement: the two gathering bonuses
    {1472, {{{332, 8, 0}, {-1, 0, 0}}}},    // tent: rest hours in "min_1"
    {1473, {{{333, 10, 0}, {-1, 0, 0}}}},   // living cart: capacity
    {1474, {{{334, 3, 50}, {-1, 0, 0}}}},   // clear drop: hours, then percent
    {1475, {{{319, 1, 0}, {-1, 0, 0}}}},    // collapse protection: stacks kept
}};

// Null marks an ordinary row, whose lines effectsText computes itself. A hit points into the
// constant array and stays valid.
const FieldItemEffect* fieldItemEffect(int id) {
    for (const FieldItemEffect& e : kFieldItemEffects)
        if (e.id == id) return &e;
    return nullptr;
}

// A field item effect's lines; a missing line leaves its columns out, which reads as no line.
void addFieldItemEffectLines(XmlRow& row, const FieldItemEffect& effect, int i) {
    for (int line = 0; line < 2; ++line) {
        const FieldItemEffect::Line& l = effect.lines[static_cast<std::size_t>(line)];
        if (l.act < 0) continue;
        const std::string suffix = line == 0 ? "" : "2";
        row.emplace_back("actTag" + suffix, sampleTag(TagList::Act, l.act));
        row.emplace_back("attributeTag" + suffix,
                         sampleTag(TagList::Attribute, (i + line * 11) % 54));
        // Both lines share one numbering of the bounds: the first uses 1 and 2, the second 3 and
        // 4. Row 1474 thus gets 3 in min_1 and max_1, and 50 in min_2 and max_2.
        const std::string p = num(line * 2 + 1), q = num(line * 2 + 2);
        row.emplace_back("min_" + p, num(l.first));
        row.emplace_back("max_" + p, num(l.first));
        row.emplace_back("min_" + q, num(l.second));
        row.emplace_back("max_" + q, num(l.second));
    }
}

std::string effectsText() {
    std::vector<XmlRow> rows;
    rows.reserve(kEffectCount);
    for (int i = 0; i < kEffectCount; ++i) {
        XmlRow row;
        row.emplace_back("ItemEffectName", sampleWord(i, 1));
        row.emplace_back("HitSE", sampleTag(TagList::Se, i % 384));
        row.emplace_back("g_tag", sampleTag(TagList::ItemEffectGroup, i % 60));
        row.emplace_back("value", num(1 + i % 100));
        // A fixed row keeps the common columns above but takes its lines from the array. It is
        // pushed here because continue skips the push at the loop's end, and a missing row would
        // renumber the rest.
        if (const FieldItemEffect* fixed = fieldItemEffect(i)) {
            addFieldItemEffectLines(row, *fixed, i);
            rows.push_back(std::move(row));
            continue;
        }
        for (int line = 0; line < 2; ++line) {
            const std::string suffix = line == 0 ? "" : "2";
            // The first line steps through the actions one by one, the second in steps of 7 from
            // 3, so neighbouring rows pair different actions: row 10 gets 10 and 73.
            const int act = (i * (line * 6 + 1) + line * 3) % 341;
            row.emplace_back("actTag" + suffix, sampleTag(TagList::Act, act));
            row.emplace_back("attributeTag" + suffix,
                             sampleTag(TagList::Attribute, (i + line * 11) % 54));
            // The category actions read a category from the first maximum.
            const bool category = act == 338 || act == 339;
            // For a category action both bounds hold the same number, because a value between two
            // categories would name a third. Row 338 has action 338 in its first line and gets 8
            // and 8; row 10, an ordinary one, gets 11 and 21.
            const int min1 = category ? (i % 30) : 1 + (i + line) % 20;
            const int max1 = category ? (i % 30) : min1 + 10;
            const int min2 = (i + line) % 5;
            const std::string p = num(line * 2 + 1), q = num(line * 2 + 2);
            row.emplace_back("min_" + p, num(min1));
            row.emplace_back("max_" + p, num(max1));
            row.emplace_back("min_" + q, num(min2));
            row.emplace_back("max_" + q, num(min2 + 5));
        }
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "ItemEffect", "Effect");
}

// The order carries meaning: kSampleTraitFlagOfKind stores positions in this array, so moving a
// name changes which default traits suit an item. Trait and espText rows both take their flag
// columns from it.
constexpr std::array<const char*, 10> kSampleKindFlags = {"mix", "atk", "heal", "supEne", "supPar",
                                                          "wep", "arm", "acc",  "mat",    "etc"};

std::string traitsText() {
    std::vector<XmlRow> rows;
    rows.reserve(kTraitCount);
    for (int i = 0; i < kTraitCount; ++i) {
        XmlRow row;
        row.emplace_back("PotName", sampleWord(i, 2));
        row.emplace_back("PotGrpTag", sampleTag(TagList::ItemEffectGroup, i % 60));
        row.emplace_back("PotBase", sampleTag(TagList::ItemSub, i % 63));
        // The offset of 17 keeps the second base different from the first, also where the
        // remainder wraps.
        row.emplace_back("PotBase2", sampleTag(TagList::ItemSub, (i + 17) % 63));
        row.emplace_back("potLv", num(1 + i % 5));
        row.emplace_back("min", num(1 + i % 10));
        row.emplace_back("max", num(11 + i % 20));
        row.emplace_back("min2", num(i % 5));
        row.emplace_back("max2", num(5 + i % 15));
        // The last two decimal digits of the row choose the flags: trait 38 gets "mat" and
        // "supEne", while trait 11 names position 1 twice and gets "atk" alone.
        for (int f = 0; f < 10; ++f)
            addFlag(row, kSampleKindFlags[static_cast<std::size_t>(f)],
                    f == i % 10 || f == (i / 10) % 10);
        row.emplace_back("changeGraphicsTag", sampleTag(TagList::ChangeGraphics, i % 8));
        row.emplace_back("exerciseParam", sampleTag(TagList::Param, i % 8));
        char power[16];
        // Put together from two integers, so the decimal point does not depend on the locale. Row
        // 3 gives "1.5" and row 9 gives "2.5"; the largest value has one digit before the point.
        std::snprintf(power, sizeof power, "%d.%d", (i % 5) / 2, (i % 2) * 5);
        row.emplace_back("exercisePower", power);
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "ItemPotential", "Potential");
}

std::string espText() {
    std::vector<XmlRow> rows;
    rows.reserve(kEspCount);
    for (int i = 0; i < kEspCount; ++i) {
        XmlRow row;
        const int cond = i % 3;
        row.emplace_back("EspName", sampleWord(i, 3));
        row.emplace_back("TypeTag",
                         vantor::ItemData::espTypeTags()[static_cast<std::size_t>(i % 6)]);
        row.emplace_back("condTag", sampleTag(TagList::PropCond, cond));
        for (int f = 0; f < 10; ++f)
            addFlag(row, kSampleKindFlags[static_cast<std::size_t>(f)], f == i % 10);
        // A category match names two categories; the other conditions carry small values.
        row.emplace_back("prm", num(cond == 1 ? i % 30 : i % 4));
        // The shift by 5 makes the two categories of a match differ: row 28 names 28 and 3.
        row.emplace_back("prm2", num(cond == 1 ? (i + 5) % 30 : i % 3));
        // Five successive k cover each remainder modulo 5 once, so a row lists five different
        // results. The first tag column has no number, yet its value columns do: resultTag goes
        // with prm_re1 and prm_re12, resultTag2 with prm_re2 and prm_re22.
        for (int k = 1; k <= 5; ++k) {
            const std::string n = num(k);
            row.emplace_back(k == 1 ? std::string("resultTag") : "resultTag" + n,
                             sampleTag(TagList::PropResult, (i + k) % 5));
            row.emplace_back("prm_re" + n, num(1 + (i + k) % 9));
            row.emplace_back("prm_re" + n + "2", num((i * k) % 7));
        }
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "ItemMatPot", "MatPot");
}

// Books 0..59 are the recipe-book items, the rest important items; each teaches six
// synthesised items.
std::string booksText() {
    static constexpr std::array<const char*, 6> kSlots = {"ItemTag",  "ItemTag2", "ItemTag3",
                                                          "ItemTag4", "ItemTag5", "ItemTag6"};
    std::vector<XmlRow> rows;
    rows.reserve(kBookCount);
    for (int r = 0; r < kBookCount; ++r) {
        // Rows 0 to 59 name items 887 to 946; rows 60 to 98 go back to the important items and
        // name 825 to 863.
        const int book = r < kItemCount - kFirstBook ? kFirstBook + r
                                                     : kFirstKey + (r - (kItemCount - kFirstBook));
        XmlRow row;
        row.emplace_back("BookName", sampleWord(r, 4));
        row.emplace_back("BookTag", sampleTag(TagList::Item, book));
        // The 99 books ask for 594 items and there are 434, so the numbering wraps: book 72
        // teaches 574 and 575 and then 142 to 145. Items taught from there on already appear in an
        // earlier book.
        for (int k = 0; k < 6; ++k)
            row.emplace_back(kSlots[static_cast<std::size_t>(k)],
                             sampleTag(TagList::Item, kFirstMix + (r * 6 + k) % kMixItems));
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "ItemBook", "Book");
}

// A few rows; the last names the same item as the first.
std::string mixNamesText() {
    std::vector<XmlRow> rows;
    rows.reserve(kMixNameCount);
    for (int r = 0; r < kMixNameCount; ++r) {
        // Steps of 5 give 142, 147 and so on up to 232 in row 18. Row 19 returns to 142 but
        // carries other words, so the table holds two entries for one item.
        const int item = kFirstMix + (r == kMixNameCount - 1 ? 0 : r * 5);
        XmlRow row;
        row.emplace_back("itemTag", sampleTag(TagList::Item, item));
        row.emplace_back("name1", sampleWord(r, 5));
        row.emplace_back("name2", sampleWord(r, 6));
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "ItemMixName", "MixName");
}

// Row 0 is the plain convention with no name parts.
std::string nameConventionsText() {
    std::vector<XmlRow> rows;
    rows.reserve(kNameConventionCount);
    for (int r = 0; r < kNameConventionCount; ++r) {
        XmlRow row;
        // Row 0 is still pushed, without columns, so that the later conventions keep their
        // numbers. In the other rows the space at the end is part of the stored value.
        if (r > 0) {
            row.emplace_back("prefix", sampleWord(r, 7) + " ");
            row.emplace_back("suffix", sampleWord(r, 8) + " ");
        }
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "NameConvention", "Convention");
}

std::string qualityNameTypesText() {
    std::vector<XmlRow> rows;
    rows.reserve(kQualityNameTypeCount);
    for (int r = 0; r < kQualityNameTypeCount; ++r) {
        // The thresholds rise from left to right in every row, since each later one starts higher
        // and grows faster with r: row 17 has 0, 37, 84, 131 and 205.
        const std::array<int, 5> thresholds = {0, 20 + r, 50 + 2 * r, 80 + 3 * r, 120 + 5 * r};
        XmlRow row;
        for (int k = 0; k < 5; ++k) {
            // Numbering by r * 5 + k gives each name of the table its own number, 0 to 89, and so
            // its own word.
            row.emplace_back("ptn0" + num(k), sampleWord(r * 5 + k, 9));
            row.emplace_back("Th" + num(k), num(thresholds[static_cast<std::size_t>(k)]));
        }
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "QualityNameType", "Type");
}

std::string sizeNameTypesText() {
    std::vector<XmlRow> rows;
    for (int r = 0; r < kSizeNameTypeCount; ++r) {
        XmlRow row;
        // Nine size names a row, numbered on across the rows, so the second type starts at 9 and
        // shares no word number with the first.
        for (int s = 0; s < 9; ++s) row.emplace_back("size" + num(s), sampleWord(r * 9 + s, 10));
        rows.push_back(std::move(row));
    }
    return xmlTableText(rows, "SizeNameType", "Type");
}

}  // namespace

std::vector<ItemTableText> itemSampleTables() {
    std::vector<ItemTableText> tables;
    tables.push_back({"Saves/item/itemData.xml", itemsText()});
    tables.push_back({"Saves/item/item_status.xml", defaultTraitsText()});
    tables.push_back({"Saves/item/item_effect.xml", effectsText()});
    tables.push_back({"Saves/item/item_potential.xml", traitsText()});
    tables.push_back({"Saves/item/item_mat_pot.xml", espText()});
    tables.push_back({"Saves/item/item_book.xml", booksText()});
    tables.push_back({"Saves/item/item_mixname.xml", mixNamesText()});
    tables.push_back({"Saves/item/nameConvention.xml", nameConventionsText()});
    tables.push_back({"Saves/item/item_quality_name_type.xml", qualityNameTypesText()});
    tables.push_back({"Saves/item/item_size_name_type.xml", sizeNameTypesText()});
    return tables;
}

}  // namespace z64test
