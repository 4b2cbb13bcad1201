// The item table's reader (table 0 of the store) and the item record's slot accessors.
#include "data/items/item_records.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace vantor {

namespace {

// Loads the item table into the store's item list and answers slot lookups on a finished record.
// One function binds each XML column name to a member of a row type that extends the record with
// text fields. The reader fills such rows using those bindings and is given a converter that turns
// the tag texts into numbers. The load then keeps just the record part of each row, so the texts
// never reach the store. The accessors at the end map a slot number to the separately named
// fields.
constexpr const char* kItemTableFile = "Saves/item/itemData.xml";

// One row as read: the record's plain columns, plus the texts of its tag columns.
struct ItemRowText : ItemRecord {
    // The record's tag fields are integers, so the tag's spelling needs a place of its own until
    // convertItemRow has run. A further tag column needs a text here, a binding in
    // describeItemColumns and a conversion in convertItemRow.
    std::string useTypeText, baseText, rarityText, shapeTypeText, qualityNameText, sizeNameText,
        nameConventionText, colorText;
    std::string category00Text, category01Text, category02Text, category03Text;
};

using ItemRowColumns = VNXMLFieldDescList<ItemRowText>;

// Member is deduced from the pointer, but Kind is chosen by the caller and nothing here checks
// that the two agree: pair INT with std::int32_t, BOOL with bool and STRING with std::string. The
// cast turns a pointer to a base-class member into one for the row type, which the column list is
// built on.
template <VNXMLFieldKind Kind, class Member>
void addItemColumn(ItemRowColumns& columns, Member ItemRecord::*member, const char* name) {
    columns.add<Kind, Member>(static_cast<Member ItemRowText::*>(member), name);
}

// The texts are members of the row type itself, so no cast is needed, and the column kind is fixed
// to string.
void addItemText(ItemRowColumns& columns, std::string ItemRowText::*member, const char* name) {
    columns.add<XML_FIELD_STRING, std::string>(member, name);
}

void describeItemColumns(ItemRowColumns& c) {
    // Starts from an empty list, so describing the same list again does not bind a column twice.
    c.clear();
    addItemColumn<XML_FIELD_STRING>(c, &ItemRecord::ItemName, "ItemName");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::ImageNo, "ImageNo");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::AbcOrder, "AbcOrder");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::cost, "cost");
    addItemColumn<XML_FIELD_STRING>(c, &ItemRecord::indeterminacyName, "indeterminacyName");
    // Tag columns bind to the row's text, not to the number of the same name. UseType itself is
    // set later, in convertItemRow.
    addItemText(c, &ItemRowText::useTypeText, "UseType");
    addItemText(c, &ItemRowText::baseText, "base");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::level, "level");
    addItemText(c, &ItemRowText::rarityText, "rarity");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::potentialCount, "potentialCount");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::equipCost, "equipCost");
    addItemText(c, &ItemRowText::shapeTypeText, "shapeType");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::baseSize, "baseSize");
    addItemText(c, &ItemRowText::qualityNameText, "qualityName");
    addItemText(c, &ItemRowText::sizeNameText, "sizeName");
    addItemText(c, &ItemRowText::nameConventionText, "nameConventionTag");
    addItemText(c, &ItemRowText::colorText, "color");
    addItemText(c, &ItemRowText::category00Text, "category_00");
    addItemText(c, &ItemRowText::category01Text, "category_01");
    addItemText(c, &ItemRowText::category02Text, "category_02");
    addItemText(c, &ItemRowText::category03Text, "category_03");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::reasonable_00, "reasonable_00");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::reasonable_01, "reasonable_01");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::reasonable_02, "reasonable_02");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::reasonable_03, "reasonable_03");
    addItemColumn<XML_FIELD_BOOL>(c, &ItemRecord::PC00, "PC00");
    addItemColumn<XML_FIELD_BOOL>(c, &ItemRecord::PC01, "PC01");
    addItemColumn<XML_FIELD_BOOL>(c, &ItemRecord::PC02, "PC02");
    addItemColumn<XML_FIELD_BOOL>(c, &ItemRecord::PC03, "PC03");
    addItemColumn<XML_FIELD_BOOL>(c, &ItemRecord::PC04, "PC04");
    addItemColumn<XML_FIELD_BOOL>(c, &ItemRecord::PC05, "PC05");
    addItemColumn<XML_FIELD_BOOL>(c, &ItemRecord::PC06, "PC06");
    addItemColumn<XML_FIELD_BOOL>(c, &ItemRecord::PC07, "PC07");
    addItemColumn<XML_FIELD_BOOL>(c, &ItemRecord::PC08, "PC08");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::strengthening, "strengthening");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::HP, "HP");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::MP, "MP");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::LP, "LP");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::ATK, "ATK");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::DEF, "DEF");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::SPD, "SPD");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::DamageMin, "DamageMin");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::DamageMax, "DamageMax");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::DOLL_TENDENCY_WISE, "DOLL_TENDENCY_WISE");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::DOLL_TENDENCY_CUTE, "DOLL_TENDENCY_CUTE");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::DOLL_TENDENCY_BRAVE, "DOLL_TENDENCY_BRAVE");
    addItemColumn<XML_FIELD_INT>(c, &ItemRecord::DOLL_TENDENCY_FOOL, "DOLL_TENDENCY_FOOL");
}

// The tag columns to their numbers (empty or unknown: -1).
void convertItemRow(ItemRowText& row) {
    // Each column has its own converter because each tag family has its own numbering;
    // "ITEM_USE_CATALYST" becomes 10 here. The result replaces the field's default in any case,
    // and a column missing from the row leaves its text empty, which gives -1 again.
    row.UseType = itemUseTagToIndex(row.useTypeText.c_str());
    row.base = itemKindTagToIndex(row.baseText.c_str());
    row.rarity = rarityTagToIndex(row.rarityText.c_str());
    row.shapeType = shapeTypeTagToIndex(row.shapeTypeText.c_str());
    row.qualityName = qualityNameTypeTagToIndex(row.qualityNameText.c_str());
    row.sizeName = sizeNameTypeTagToIndex(row.sizeNameText.c_str());
    row.nameConventionTag = nameConventionTagToIndex(row.nameConventionText.c_str());
    row.color = matColorTagToIndex(row.colorText.c_str());
    // The four slots share one converter, so a tag has the same number in whichever slot it
    // stands: "ITEM_CATEGORY_ORE" is 4.
    row.category_00 = itemCategoryTagToIndex(row.category00Text.c_str());
    row.category_01 = itemCategoryTagToIndex(row.category01Text.c_str());
    row.category_02 = itemCategoryTagToIndex(row.category02Text.c_str());
    row.category_03 = itemCategoryTagToIndex(row.category03Text.c_str());
}

}  // namespace

// Rows keep their file order, and the position in the list is the item id. The old list is dropped
// before loading, so a failed load returns false with no items rather than with the previous ones.
bool ItemData::readItems() {
    // Swapping with a temporary also releases the old storage, which clear() would keep.
    std::vector<ItemRecord>().swap(items);
    VNXMLTableReader<ItemRowText> reader;
    // Columns and converter must both be set before load() runs, since it takes them from the
    // reader.
    describeItemColumns(reader.fields);
    reader.converter = &convertItemRow;
    std::vector<ItemRowText> rows;
    if (!reader.load(kItemTableFile, rows, ItemData::kTableDecodeSlack)) return false;
    items.reserve(rows.size());
    // The cast cuts the row down to its record part on purpose. Names are moved instead of copied,
    // and the tag texts are destroyed together with rows.
    for (ItemRowText& row : rows) items.push_back(std::move(static_cast<ItemRecord&>(row)));
    return true;
}

// A result of -1 has two sources: a slot outside 0..3, or a slot whose tag was empty or unknown.
std::int32_t ItemRecord::category(std::int32_t slot) const {
    switch (slot) {
        case 0:
            return category_00;
        case 1:
            return category_01;
        case 2:
            return category_02;
        case 3:
            return category_03;
        default:
            return -1;
    }
}

// Zero is also a valid stored value, so it does not tell whether the slot is in use; category()
// for the same slot does.
std::int32_t ItemRecord::reasonable(std::int32_t slot) const {
    switch (slot) {
        case 0:
            return reasonable_00;
        case 1:
            return reasonable_01;
        case 2:
            return reasonable_02;
        case 3:
            return reasonable_03;
        default:
            return 0;
    }
}

// Callers may pass an unchecked number: -1 or 9 is simply a member who cannot equip the item.
bool ItemRecord::equippableBy(std::int32_t member) const {
    switch (member) {
        case 0:
            return PC00;
        case 1:
            return PC01;
        case 2:
            return PC02;
        case 3:
            return PC03;
        case 4:
            return PC04;
        case 5:
            return PC05;
        case 6:
            return PC06;
        case 7:
            return PC07;
        case 8:
            return PC08;
        default:
            return false;
    }
}

}  // namespace vantor
