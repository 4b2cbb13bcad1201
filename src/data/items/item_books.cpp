// The recipe book table's reader (table 5 of the store) and the book lookups by item.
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

// Loads the recipe book rows from an XML table into ItemData's `books` and answers which book row
// belongs to an item. Loading goes through two forms: each row is first read as plain text, then
// converted to a record whose tags are item indexes. Both lookups run a test over the loaded rows
// in table order, so they need readBooks to have succeeded first. When several rows match, the
// lowest row number wins.
constexpr const char* kBookTableFile = "Saves/item/item_book.xml";

// One table row as text. It exists so that the reader can fill strings by member pointer before
// the tags are turned into indexes.
struct BookRowText {
    std::string BookName, BookTag, ItemTag, ItemTag2, ItemTag3, ItemTag4, ItemTag5, ItemTag6;
};

void describeBookColumns(VNXMLFieldDescList<BookRowText>& c) {
    // Starts from an empty list so that a second call on the same list does not add the columns
    // twice.
    c.clear();
    c.add<XML_FIELD_STRING>(&BookRowText::BookName, "BookName");
    c.add<XML_FIELD_STRING>(&BookRowText::BookTag, "BookTag");
    c.add<XML_FIELD_STRING>(&BookRowText::ItemTag, "ItemTag");
    c.add<XML_FIELD_STRING>(&BookRowText::ItemTag2, "ItemTag2");
    c.add<XML_FIELD_STRING>(&BookRowText::ItemTag3, "ItemTag3");
    c.add<XML_FIELD_STRING>(&BookRowText::ItemTag4, "ItemTag4");
    c.add<XML_FIELD_STRING>(&BookRowText::ItemTag5, "ItemTag5");
    c.add<XML_FIELD_STRING>(&BookRowText::ItemTag6, "ItemTag6");
}

// Takes the row by non-const reference because the name is moved out of it; the row's BookName
// must not be read afterwards.
ItemBookRecord bookRecordOf(BookRowText& row) {
    ItemBookRecord record;
    record.BookName = std::move(row.BookName);
    record.BookTag = itemTagToIndex(row.BookTag.c_str());
    record.ItemTag = itemTagToIndex(row.ItemTag.c_str());
    record.ItemTag2 = itemTagToIndex(row.ItemTag2.c_str());
    record.ItemTag3 = itemTagToIndex(row.ItemTag3.c_str());
    record.ItemTag4 = itemTagToIndex(row.ItemTag4.c_str());
    record.ItemTag5 = itemTagToIndex(row.ItemTag5.c_str());
    record.ItemTag6 = itemTagToIndex(row.ItemTag6.c_str());
    return record;
}

// The first book 0..98 for which the test holds, or -1.
template <class Test>
std::int32_t firstBookWhere(Test test) {
    for (std::int32_t row = 0; row < ItemData::kBooks; ++row) {
        const ItemBookRecord* book = ItemData::getBook(row);
        // A null record ends the search, so a table with fewer rows than kBooks is searched up to
        // its last available row.
        if (book == nullptr) break;
        if (test(*book)) return row;
    }
    return -1;
}

}  // namespace

bool ItemData::readBooks() {
    // Swapping with an empty vector also releases the old storage. It happens before loading, so a
    // failed load leaves no books rather than the previous ones.
    std::vector<ItemBookRecord>().swap(books);
    VNXMLTableReader<BookRowText> reader;
    // The columns must be described before load, which uses them to fill the rows.
    describeBookColumns(reader.fields);
    std::vector<BookRowText> rows;
    if (!reader.load(kBookTableFile, rows, ItemData::kTableDecodeSlack)) return false;
    books.reserve(rows.size());
    for (BookRowText& row : rows) books.push_back(bookRecordOf(row));
    return true;
}

// Maps slots 0..5 to the separate ItemTag fields so that callers can loop over them; slot 0 is
// ItemTag and slot 5 is ItemTag6.
std::int32_t ItemBookRecord::item(std::int32_t slot) const {
    switch (slot) {
        case 0:
            return ItemTag;
        case 1:
            return ItemTag2;
        case 2:
            return ItemTag3;
        case 3:
            return ItemTag4;
        case 4:
            return ItemTag5;
        case 5:
            return ItemTag6;
        default:
            return -1;
    }
}

std::int32_t ItemData::findBookByItem(std::int32_t item) {
    // Rejecting negative ids here keeps a search for -1 from matching a record whose tag index is
    // -1.
    if (item < 0 || item >= kItems) return -1;
    return firstBookWhere([item](const ItemBookRecord& book) { return book.BookTag == item; });
}

std::int32_t ItemData::findBookTeachingItem(std::int32_t item) {
    if (item < 0 || item >= kItems) return -1;
    // Compares against the six ItemTag fields and not BookTag, so a book's own item id does not
    // count as something it teaches.
    return firstBookWhere([item](const ItemBookRecord& book) {
        for (std::int32_t slot = 0; slot < 6; ++slot) {
            if (book.item(slot) == item) return true;
        }
        return false;
    });
}

}  // namespace vantor
