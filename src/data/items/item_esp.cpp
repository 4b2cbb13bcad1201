// The material property table's reader (table 4 of the store), its results, names and the
// condition test against an item.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_kind_columns.h"
#include "data/items/item_records.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace vantor {

namespace {

// Loads the material property table into espRows and answers questions about its rows. The row
// type extends the stored record with the texts of the tag columns: the reader fills both,
// convertEspRow writes the tag numbers into the record part, and readEsp keeps that part alone.
// Afterwards espName and espAppliesToItem look a row up through ItemData::getEsp and treat a
// missing row as an empty name or a condition that is not met.
constexpr const char* kEspTableFile = "Saves/item/item_mat_pot.xml";

// One row as read: the record's numbers and flags, plus the texts of its tag columns. The type
// tag is read but not kept.
struct EspRowText : ItemEspRecord {
    std::string typeText, condText;
    std::string result1Text, result2Text, result3Text, result4Text, result5Text;
};

using EspRowColumns = VNXMLFieldDescList<EspRowText>;

// The numbers are declared in the base record, so their member pointers have the base type. The
// cast makes them pointers to the same members seen through the row type that the column list
// expects.
void addEspNumber(EspRowColumns& c, std::int32_t ItemEspRecord::*member, const char* name) {
    c.add<XML_FIELD_INT, std::int32_t>(static_cast<std::int32_t EspRowText::*>(member), name);
}

void describeEspColumns(EspRowColumns& c) {
    c.clear();
    c.add<XML_FIELD_STRING, std::string>(
        static_cast<std::string EspRowText::*>(&ItemEspRecord::EspName), "EspName");
    c.add<XML_FIELD_STRING>(&EspRowText::typeText, "TypeTag");
    c.add<XML_FIELD_STRING>(&EspRowText::condText, "condTag");
    c.add<XML_FIELD_STRING>(&EspRowText::result1Text, "resultTag");
    c.add<XML_FIELD_STRING>(&EspRowText::result2Text, "resultTag2");
    c.add<XML_FIELD_STRING>(&EspRowText::result3Text, "resultTag3");
    c.add<XML_FIELD_STRING>(&EspRowText::result4Text, "resultTag4");
    c.add<XML_FIELD_STRING>(&EspRowText::result5Text, "resultTag5");
    addItemKindFlagColumns(c);
    addEspNumber(c, &ItemEspRecord::prm, "prm");
    addEspNumber(c, &ItemEspRecord::prm2, "prm2");
    // Each result owns two numbers: prm_re3 and prm_re32, for example, belong to resultTag3.
    addEspNumber(c, &ItemEspRecord::prm_re1, "prm_re1");
    addEspNumber(c, &ItemEspRecord::prm_re12, "prm_re12");
    addEspNumber(c, &ItemEspRecord::prm_re2, "prm_re2");
    addEspNumber(c, &ItemEspRecord::prm_re22, "prm_re22");
    addEspNumber(c, &ItemEspRecord::prm_re3, "prm_re3");
    addEspNumber(c, &ItemEspRecord::prm_re32, "prm_re32");
    addEspNumber(c, &ItemEspRecord::prm_re4, "prm_re4");
    addEspNumber(c, &ItemEspRecord::prm_re42, "prm_re42");
    addEspNumber(c, &ItemEspRecord::prm_re5, "prm_re5");
    addEspNumber(c, &ItemEspRecord::prm_re52, "prm_re52");
}

// The tag columns to their numbers (empty or unknown: -1).
void convertEspRow(EspRowText& row) {
    row.condTag = propCondTagToIndex(row.condText.c_str());
    row.resultTag = propResultTagToIndex(row.result1Text.c_str());
    row.resultTag2 = propResultTagToIndex(row.result2Text.c_str());
    row.resultTag3 = propResultTagToIndex(row.result3Text.c_str());
    row.resultTag4 = propResultTagToIndex(row.result4Text.c_str());
    row.resultTag5 = propResultTagToIndex(row.result5Text.c_str());
}

constexpr std::int32_t kEspConditionAlways = 0;
constexpr std::int32_t kEspConditionCategory = 1;

}  // namespace

bool ItemData::readEsp() {
    std::vector<ItemEspRecord>().swap(espRows);
    VNXMLTableReader<EspRowText> reader;
    describeEspColumns(reader.fields);
    // Must be set before load: the records moved out below take their tag numbers from this
    // conversion.
    reader.converter = &convertEspRow;
    std::vector<EspRowText> rows;
    if (!reader.load(kEspTableFile, rows, ItemData::kTableDecodeSlack)) return false;
    espRows.reserve(rows.size());
    // The cast to the base moves the record part only; the tag texts are discarded together with
    // rows.
    for (EspRowText& row : rows) espRows.push_back(std::move(static_cast<ItemEspRecord&>(row)));
    return true;
}

ItemEspResult ItemEspRecord::result(std::int32_t n) const {
    switch (n) {
        case 0:
            return {resultTag, prm_re1, prm_re12};
        case 1:
            return {resultTag2, prm_re2, prm_re22};
        case 2:
            return {resultTag3, prm_re3, prm_re32};
        case 3:
            return {resultTag4, prm_re4, prm_re42};
        case 4:
            return {resultTag5, prm_re5, prm_re52};
        default:
            return {};
    }
}

// The pointer is borrowed from the record's string, so it must not be kept across a reload of the
// table.
const char* espName(std::int32_t row) {
    const ItemEspRecord* record = ItemData::getEsp(row);
    return record != nullptr ? record->EspName.c_str() : "";
}

// With the category condition one match is enough: prm 12, prm2 -1 and item categories 3, 12, -1,
// -1 match at slot 1 and give true.
bool espAppliesToItem(std::int32_t row, std::int32_t item) {
    const ItemEspRecord* record = ItemData::getEsp(row);
    if (record == nullptr) return false;
    // Decided before the item is looked up, so such a row applies even to an item id without a
    // record.
    if (record->condTag == kEspConditionAlways) return true;
    if (record->condTag != kEspConditionCategory) return false;
    const ItemRecord* itemRecord = ItemData::getItem(item);
    if (itemRecord == nullptr) return false;
    for (const std::int32_t wanted : {record->prm, record->prm2}) {
        // -1 means no category is wanted here; comparing it would match an item's empty category
        // slots.
        if (wanted == -1) continue;
        for (std::int32_t slot = 0; slot < 4; ++slot) {
            if (itemRecord->category(slot) == wanted) return true;
        }
    }
    return false;
}

}  // namespace vantor
