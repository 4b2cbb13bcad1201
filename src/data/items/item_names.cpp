// The readers of the naming tables (tables 6 to 9 of the store) and the name composition over
// them.
#include "data/items/item_names.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_records.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace vantor {

namespace {

// Fills four naming tables of the item store from XML and answers name lookups from them. Each
// reader declares its columns, loads into a local vector and only then hands the rows to the
// store, so a failed load leaves that table empty. A lookup goes from the item id to its record,
// from the record's type number to a row, and ends in an empty string when a step finds nothing.
// The char pointers handed out point into the rows, so they must not be kept across a reload.
// Joining and line layout build new strings instead.
constexpr const char* kMixNameTableFile = "Saves/item/item_mixname.xml";
constexpr const char* kNameConventionTableFile = "Saves/item/nameConvention.xml";
constexpr const char* kQualityNameTableFile = "Saves/item/item_quality_name_type.xml";
constexpr const char* kSizeNameTableFile = "Saves/item/item_size_name_type.xml";
// Counted in UTF-8 characters, not bytes. itemNameLines compares with <=, so a line of exactly ten
// still fits.
constexpr std::int32_t kNameLineCharacters = 10;

// Keeps the tag as text for the load, because the stored ItemMixName holds an item index instead;
// readMixNames converts between the two.
struct MixNameRowText {
    std::string itemTag, name1, name2;
};

// Reads the table's rows of the record type straight into the table.
template <class Record>
bool readNameTable(const char* file, const VNXMLFieldDescList<Record>& columns,
                   std::vector<Record>& table) {
    // Swapping with a temporary gives up the old storage as well as the rows. It comes before the
    // load, so a failed read leaves an empty table rather than old rows.
    std::vector<Record>().swap(table);
    VNXMLTableReader<Record> reader;
    reader.fields = columns;
    // Rows from a load that fails halfway stay in this local vector and never reach the table.
    std::vector<Record> rows;
    if (!reader.load(file, rows, ItemData::kTableDecodeSlack)) return false;
    table = std::move(rows);
    return true;
}

}  // namespace

bool ItemData::readMixNames() {
    std::vector<ItemMixName>().swap(mixNameRows);
    VNXMLTableReader<MixNameRowText> reader;
    reader.fields.add<XML_FIELD_STRING>(&MixNameRowText::itemTag, "itemTag");
    reader.fields.add<XML_FIELD_STRING>(&MixNameRowText::name1, "name1");
    reader.fields.add<XML_FIELD_STRING>(&MixNameRowText::name2, "name2");
    std::vector<MixNameRowText> rows;
    if (!reader.load(kMixNameTableFile, rows, ItemData::kTableDecodeSlack)) return false;
    mixNameRows.reserve(rows.size());
    for (MixNameRowText& row : rows) {
        // Each row is kept, even one whose tag names no item, so a row's position here equals its
        // position among the loaded rows. The strings can be moved because rows is not used again.
        mixNameRows.push_back(
            {itemTagToIndex(row.itemTag.c_str()), std::move(row.name1), std::move(row.name2)});
    }
    return true;
}

bool ItemData::readNameConventions() {
    VNXMLFieldDescList<ItemNameConvention> c;
    c.add<XML_FIELD_STRING>(&ItemNameConvention::prefix, "prefix");
    c.add<XML_FIELD_STRING>(&ItemNameConvention::suffix, "suffix");
    return readNameTable(kNameConventionTableFile, c, nameConventionRows);
}

// The columns form five pairs: ptn00 goes with Th0, up to ptn04 with Th4. text and threshold
// address a pair by the same number.
bool ItemData::readQualityNameTypes() {
    using Q = ItemQualityNameType;
    VNXMLFieldDescList<Q> c;
    c.add<XML_FIELD_STRING>(&Q::ptn00, "ptn00");
    c.add<XML_FIELD_INT>(&Q::Th0, "Th0");
    c.add<XML_FIELD_STRING>(&Q::ptn01, "ptn01");
    c.add<XML_FIELD_INT>(&Q::Th1, "Th1");
    c.add<XML_FIELD_STRING>(&Q::ptn02, "ptn02");
    c.add<XML_FIELD_INT>(&Q::Th2, "Th2");
    c.add<XML_FIELD_STRING>(&Q::ptn03, "ptn03");
    c.add<XML_FIELD_INT>(&Q::Th3, "Th3");
    c.add<XML_FIELD_STRING>(&Q::ptn04, "ptn04");
    c.add<XML_FIELD_INT>(&Q::Th4, "Th4");
    return readNameTable(kQualityNameTableFile, c, qualityNameTypeRows);
}

bool ItemData::readSizeNameTypes() {
    using S = ItemSizeNameType;
    VNXMLFieldDescList<S> c;
    c.add<XML_FIELD_STRING>(&S::size0, "size0");
    c.add<XML_FIELD_STRING>(&S::size1, "size1");
    c.add<XML_FIELD_STRING>(&S::size2, "size2");
    c.add<XML_FIELD_STRING>(&S::size3, "size3");
    c.add<XML_FIELD_STRING>(&S::size4, "size4");
    c.add<XML_FIELD_STRING>(&S::size5, "size5");
    c.add<XML_FIELD_STRING>(&S::size6, "size6");
    c.add<XML_FIELD_STRING>(&S::size7, "size7");
    c.add<XML_FIELD_STRING>(&S::size8, "size8");
    return readNameTable(kSizeNameTableFile, c, sizeNameTypeRows);
}

// The pointer refers to this row's own string and ends with the row; a caller that needs the text
// longer has to copy it.
const char* ItemQualityNameType::text(std::int32_t pair) const {
    switch (pair) {
        case 0:
            return ptn00.c_str();
        case 1:
            return ptn01.c_str();
        case 2:
            return ptn02.c_str();
        case 3:
            return ptn03.c_str();
        case 4:
            return ptn04.c_str();
        default:
            return "";
    }
}

std::int32_t ItemQualityNameType::threshold(std::int32_t pair) const {
    switch (pair) {
        case 0:
            return Th0;
        case 1:
            return Th1;
        case 2:
            return Th2;
        case 3:
            return Th3;
        case 4:
            return Th4;
        default:
            return 0;
    }
}

const char* ItemSizeNameType::text(std::int32_t size) const {
    // An array of addresses, so choosing one text does not copy nine strings.
    const std::string* const texts[] = {&size0, &size1, &size2, &size3, &size4,
                                        &size5, &size6, &size7, &size8};
    if (size < 0 || size > 8) return "";
    return texts[size]->c_str();
}

// Stops at the first threshold missed and ignores the ones after it. With 0, 40, 80, 120, 200 a
// quality of 80 passes pairs 0 to 2, misses 120 and gives 2. With 50, 10, 10, 10, 10 a quality of
// 20 misses at once and gives 0, although it exceeds the later values.
std::int32_t qualityNamePair(const ItemQualityNameType& type, float quality) {
    std::int32_t chosen = 0;
    for (std::int32_t pair = 0; pair < 5; ++pair) {
        // A NaN quality passes no threshold.
        if (!(quality >= static_cast<float>(type.threshold(pair)))) break;
        chosen = pair;
    }
    return chosen;
}

const char* itemQualityName(std::int32_t item, float quality) {
    const ItemRecord* record = ItemData::getItem(item);
    if (record == nullptr) return "";
    const ItemQualityNameType* type = ItemData::getQualityNameType(record->qualityName);
    return type != nullptr ? type->text(qualityNamePair(*type, quality)) : "";
}

const char* itemSizeName(std::int32_t item, std::int32_t size) {
    const ItemRecord* record = ItemData::getItem(item);
    if (record == nullptr) return "";
    const ItemSizeNameType* type = ItemData::getSizeNameType(record->sizeName);
    // The size is not checked here, since text answers a size outside 0..8 with an empty string.
    return type != nullptr ? type->text(size) : "";
}

const char* nameConventionPrefix(std::int32_t row) {
    const ItemNameConvention* convention = ItemData::getNameConvention(row);
    return convention != nullptr ? convention->prefix.c_str() : "";
}

const char* nameConventionSuffix(std::int32_t row) {
    const ItemNameConvention* convention = ItemData::getNameConvention(row);
    return convention != nullptr ? convention->suffix.c_str() : "";
}

// The two parts may come from different rows: the prefix of row 0, "Big ", and the suffix of row
// 1, "Red ", make "Big Red Stone". Spaces have to be in the table texts. A missing part or item
// simply adds nothing.
std::string composedItemName(std::int32_t prefixRow, std::int32_t suffixRow, std::int32_t item) {
    std::string name = nameConventionPrefix(prefixRow);
    name += nameConventionSuffix(suffixRow);
    if (const ItemRecord* record = ItemData::getItem(item)) name += record->ItemName;
    return name;
}

std::int32_t utf8CharacterCount(std::string_view text) {
    std::int32_t count = 0;
    for (const char c : text) {
        // Continuation bytes have the form 10xxxxxx. Of the three bytes E5 A4 A7 only E5 differs
        // from that, so they count as one character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::vector<std::string> itemNameLines(std::string_view first, std::string_view second,
                                       std::string_view name) {
    // Lengths 4, 5, 6 give two lines, since 4 + 5 fits. Lengths 6, 5, 5 put the last two together,
    // and 6, 5, 6 need three lines. A single text longer than the limit is never split.
    const std::int32_t a = utf8CharacterCount(first);
    const std::int32_t b = utf8CharacterCount(second);
    const std::int32_t c = utf8CharacterCount(name);
    std::vector<std::string> lines;
    if (a + b + c <= kNameLineCharacters) {
        lines.emplace_back(std::string(first).append(second).append(name));
    } else if (a + b <= kNameLineCharacters) {
        lines.emplace_back(std::string(first).append(second));
        lines.emplace_back(name);
    } else if (b + c > kNameLineCharacters) {
        lines.emplace_back(first);
        lines.emplace_back(second);
        lines.emplace_back(name);
    } else {
        lines.emplace_back(first);
        lines.emplace_back(std::string(second).append(name));
    }
    return lines;
}

bool mixNameOfPair(std::int32_t firstItem, std::int32_t secondItem, std::string& text) {
    // Clearing first keeps the caller's old text from surviving a failure. Order matters
    // afterwards: swapping the two items uses the other halves of their rows.
    text.clear();
    const ItemMixName* first = ItemData::findMixName(firstItem);
    const ItemMixName* second = ItemData::findMixName(secondItem);
    if (first == nullptr || second == nullptr) return false;
    text = first->name1 + second->name2;
    return true;
}

}  // namespace vantor
