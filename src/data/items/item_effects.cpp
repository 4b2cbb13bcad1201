// The effect table's reader (table 2 of the store) and the effect record's lines.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_records.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace vantor {

namespace {

// Loads the effect table into the store's effects vector and splits a record into its two lines.
// readEffects has the reader fill rows that are mostly raw text, then effectRecordOf turns every
// row into a record whose tags and ranges are numbers. Records keep the order of the rows. Other
// code reads a record through line(n), which fixes the ranges that belong to each action tag.
constexpr const char* kEffectTableFile = "Saves/item/item_effect.xml";

// One row as read: every column but the value is text.
struct EffectRowText {
    std::string ItemEffectName, HitSE, g_tag;
    std::int32_t value = 0;
    std::string actTag, actTag2, attributeTag, attributeTag2;
    // Kept as text because effectCellValue passes these cells through the tag converter instead of
    // a plain integer read.
    std::string min_1, max_1, min_2, max_2, min_3, max_3, min_4, max_4;
};

// Clearing first keeps a list that is described twice from holding each column twice.
void describeEffectColumns(VNXMLFieldDescList<EffectRowText>& c) {
    c.clear();
    c.add<XML_FIELD_STRING>(&EffectRowText::ItemEffectName, "ItemEffectName");
    c.add<XML_FIELD_STRING>(&EffectRowText::HitSE, "HitSE");
    c.add<XML_FIELD_STRING>(&EffectRowText::g_tag, "g_tag");
    c.add<XML_FIELD_INT>(&EffectRowText::value, "value");
    c.add<XML_FIELD_STRING>(&EffectRowText::actTag, "actTag");
    c.add<XML_FIELD_STRING>(&EffectRowText::actTag2, "actTag2");
    c.add<XML_FIELD_STRING>(&EffectRowText::attributeTag, "attributeTag");
    c.add<XML_FIELD_STRING>(&EffectRowText::attributeTag2, "attributeTag2");
    c.add<XML_FIELD_STRING>(&EffectRowText::min_1, "min_1");
    c.add<XML_FIELD_STRING>(&EffectRowText::max_1, "max_1");
    c.add<XML_FIELD_STRING>(&EffectRowText::min_2, "min_2");
    c.add<XML_FIELD_STRING>(&EffectRowText::max_2, "max_2");
    c.add<XML_FIELD_STRING>(&EffectRowText::min_3, "min_3");
    c.add<XML_FIELD_STRING>(&EffectRowText::max_3, "max_3");
    c.add<XML_FIELD_STRING>(&EffectRowText::min_4, "min_4");
    c.add<XML_FIELD_STRING>(&EffectRowText::max_4, "max_4");
}

std::int32_t effectCellValue(const std::string& cell) { return tagValueFromString(cell.c_str()); }

// Moves the name out of the row, so the row's name must not be read afterwards.
ItemEffectRecord effectRecordOf(EffectRowText& row) {
    ItemEffectRecord record;
    record.ItemEffectName = std::move(row.ItemEffectName);
    record.HitSE = seTagToIndex(row.HitSE.c_str());
    record.g_tag = itemEffectGroupTagToIndex(row.g_tag.c_str());
    record.value = row.value;
    record.actTag = actTagToIndex(row.actTag.c_str());
    record.attributeTag = attributeTagToIndex(row.attributeTag.c_str());
    record.min_1 = effectCellValue(row.min_1);
    record.max_1 = effectCellValue(row.max_1);
    record.min_2 = effectCellValue(row.min_2);
    record.max_2 = effectCellValue(row.max_2);
    record.actTag2 = actTagToIndex(row.actTag2.c_str());
    record.attributeTag2 = attributeTagToIndex(row.attributeTag2.c_str());
    record.min_3 = effectCellValue(row.min_3);
    record.max_3 = effectCellValue(row.max_3);
    record.min_4 = effectCellValue(row.min_4);
    record.max_4 = effectCellValue(row.max_4);
    return record;
}

}  // namespace

bool ItemData::readEffects() {
    // Swapping with an empty vector drops the old records before the load, so a failed load leaves
    // the table empty and not stale.
    std::vector<ItemEffectRecord>().swap(effects);
    VNXMLTableReader<EffectRowText> reader;
    describeEffectColumns(reader.fields);
    std::vector<EffectRowText> rows;
    if (!reader.load(kEffectTableFile, rows, ItemData::kTableDecodeSlack)) return false;
    effects.reserve(rows.size());
    for (EffectRowText& row : rows) effects.push_back(effectRecordOf(row));
    return true;
}

ItemEffectEntry ItemEffectRecord::line(std::int32_t n) const {
    switch (n) {
        case 0:
            return {actTag, attributeTag, min_1, max_1, min_2, max_2};
        case 1:
            return {actTag2, attributeTag2, min_3, max_3, min_4, max_4};
        default:
            return {};
    }
}

}  // namespace vantor
