// The readers of the default-trait and trait tables (tables 1 and 3 of the store), the kind
// flags and the trait-on-item test.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_kind_columns.h"
#include "data/items/item_queries.h"
#include "data/items/item_records.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace vantor {

namespace {

constexpr const char* kDefaultTraitTableFile = "Saves/item/item_status.xml";
constexpr const char* kTraitTableFile = "Saves/item/item_potential.xml";

// The cells stay tag text until readDefaultTraits converts them to trait indices.
struct DefaultTraitRowText {
    std::string POT_00, POT_01, POT_02;
};

// One trait row as read: flags, level and power as they are, tag and parameter cells as text.
struct TraitRowText : ItemKindFlags {
    std::string PotName, PotGrpTag, PotBase, PotBase2;
    std::int32_t potLv = 0;
    // The limits are read as text because a cell may hold a number or a tag; traitRecordOf
    // resolves both through tagValueFromString.
    std::string min, max, min2, max2;
    std::string changeGraphicsTag, exerciseParam;
    float exercisePower = 0.0f;
};

void describeTraitColumns(VNXMLFieldDescList<TraitRowText>& c) {
    // Starting from an empty list keeps a second call on the same list from adding the columns
    // twice.
    c.clear();
    c.add<XML_FIELD_STRING>(&TraitRowText::PotName, "PotName");
    c.add<XML_FIELD_STRING>(&TraitRowText::PotGrpTag, "PotGrpTag");
    c.add<XML_FIELD_STRING>(&TraitRowText::PotBase, "PotBase");
    c.add<XML_FIELD_STRING>(&TraitRowText::PotBase2, "PotBase2");
    c.add<XML_FIELD_INT>(&TraitRowText::potLv, "potLv");
    c.add<XML_FIELD_STRING>(&TraitRowText::min, "min");
    c.add<XML_FIELD_STRING>(&TraitRowText::max, "max");
    c.add<XML_FIELD_STRING>(&TraitRowText::min2, "min2");
    c.add<XML_FIELD_STRING>(&TraitRowText::max2, "max2");
    addItemKindFlagColumns(c);
    c.add<XML_FIELD_STRING>(&TraitRowText::changeGraphicsTag, "changeGraphicsTag");
    c.add<XML_FIELD_STRING>(&TraitRowText::exerciseParam, "exerciseParam");
    c.add<XML_FIELD_FLOAT>(&TraitRowText::exercisePower, "exercisePower");
}

// Converts one row and uses it up: the name is moved out, so the row must not be read for its name
// afterwards. A tag that the converters do not know becomes -1 and the record is still returned.
ItemTraitRecord traitRecordOf(TraitRowText& row) {
    ItemTraitRecord record;
    // Both sides are narrowed to their common base, so this one assignment copies the kind flags
    // and touches no other member.
    static_cast<ItemKindFlags&>(record) = static_cast<const ItemKindFlags&>(row);
    record.PotName = std::move(row.PotName);
    record.potLv = row.potLv;
    record.PotGrpTag = itemEffectGroupTagToIndex(row.PotGrpTag.c_str());
    record.PotBase = itemSubTagToIndex(row.PotBase.c_str());
    record.min = tagValueFromString(row.min.c_str());
    record.max = tagValueFromString(row.max.c_str());
    record.PotBase2 = itemSubTagToIndex(row.PotBase2.c_str());
    record.min2 = tagValueFromString(row.min2.c_str());
    record.max2 = tagValueFromString(row.max2.c_str());
    record.changeGraphicsTag = changeGraphicsTagToIndex(row.changeGraphicsTag.c_str());
    record.exerciseParam = paramTagToIndex(row.exerciseParam.c_str());
    record.exercisePower = row.exercisePower;
    return record;
}

}  // namespace

bool ItemData::readDefaultTraits() {
    // Swapping with an empty temporary also gives the memory back, which clear() need not do. As
    // it comes before the load, a failed read leaves the table empty and not filled with old rows.
    std::vector<ItemDefaultTraits>().swap(defaultTraitRows);
    VNXMLTableReader<DefaultTraitRowText> reader;
    reader.fields.add<XML_FIELD_STRING>(&DefaultTraitRowText::POT_00, "POT_00");
    reader.fields.add<XML_FIELD_STRING>(&DefaultTraitRowText::POT_01, "POT_01");
    reader.fields.add<XML_FIELD_STRING>(&DefaultTraitRowText::POT_02, "POT_02");
    std::vector<DefaultTraitRowText> rows;
    if (!reader.load(kDefaultTraitTableFile, rows, ItemData::kTableDecodeSlack)) return false;
    defaultTraitRows.reserve(rows.size());
    for (const DefaultTraitRowText& row : rows) {
        // One record is added for each row in file order, even when its tags are unknown, because
        // the row number is the index that getDefaultTraits looks up.
        defaultTraitRows.push_back({traitTagToIndex(row.POT_00.c_str()),
                                    traitTagToIndex(row.POT_01.c_str()),
                                    traitTagToIndex(row.POT_02.c_str())});
    }
    return true;
}

bool ItemData::readTraits() {
    std::vector<ItemTraitRecord>().swap(traits);
    VNXMLTableReader<TraitRowText> reader;
    describeTraitColumns(reader.fields);
    std::vector<TraitRowText> rows;
    if (!reader.load(kTraitTableFile, rows, ItemData::kTableDecodeSlack)) return false;
    traits.reserve(rows.size());
    // The loop variable is not const because traitRecordOf moves each name out; rows is dropped
    // right after.
    for (TraitRowText& row : rows) traits.push_back(traitRecordOf(row));
    return true;
}

// A slot outside 0..2 gives -1, the same answer as a tag that was missing or unknown.
std::int32_t ItemDefaultTraits::trait(std::int32_t slot) const {
    switch (slot) {
        case 0:
            return POT_00;
        case 1:
            return POT_01;
        case 2:
            return POT_02;
        default:
            return -1;
    }
}

// The positions are a fixed numbering shared with traitFlagItemKind: allowsKind passes the same
// position to both. Changing the order here alone would pair flags with the wrong item kinds, for
// example supEne at position 3.
bool ItemKindFlags::flag(std::int32_t position) const {
    switch (position) {
        case 0:
            return mix;
        case 1:
            return atk;
        case 2:
            return heal;
        case 3:
            return supEne;
        case 4:
            return supPar;
        case 5:
            return wep;
        case 6:
            return arm;
        case 7:
            return acc;
        case 8:
            return mat;
        case 9:
            return etc;
        default:
            return false;
    }
}

// Each set flag stands for one item kind, and one match is enough. If mix and supEne are set, the
// kinds of positions 0 and 3 are accepted. With no flag set the answer is false for every kind.
bool ItemKindFlags::allowsKind(std::int32_t kind) const {
    for (std::int32_t position = 0; position < 10; ++position) {
        if (flag(position) && traitFlagItemKind(position) == kind) return true;
    }
    return false;
}

bool traitAllowedForItem(std::int32_t trait, std::int32_t item) {
    const ItemTraitRecord* record = ItemData::getTrait(trait);
    const ItemRecord* itemRecord = ItemData::getItem(item);
    // Both lookups can give null, for example for a trait id out of range or past the rows read.
    // Such a pair counts as not allowed, and the null tests must stay ahead of the dereferences.
    return record != nullptr && itemRecord != nullptr && record->allowsKind(itemRecord->base);
}

}  // namespace vantor
