// Writer of the ten item tables of the sample data: XML texts with full-size made-up content
// whose tag columns use only rows of the enumeration lists (the content module's item, effect,
// trait, name-convention and sound lists and the vocabulary lists), so every tag converts.
// Every tag column of every row holds a tag, except the default traits of important items and
// recipe books, which carry none, and the missing second line of the one-line effects. Effects
// 1471 to 1475, which no recipe names, are what the field's use items and the collapse
// protection read: 1471 actions 331 (3) and 330 (10), the supplement; 1472 action 332 with
// "min_1" 8, the tent's rest hours; 1473 action 333 (10), the living cart's capacity; 1474 action
// 334 (3 hours, 50 per cent), the clear drop; 1475 action 319 (1), the collapse protection.
// Names are made-up syllable words. Deterministic.
//
// Built into the sample-data generator, which links the data library for the lists.
#pragma once

#include <string>
#include <vector>

namespace z64test {

struct ItemTableText {
    std::string file;  // "Saves/item/itemData.xml" ..., the name the store reads (without ".e")
    std::string text;  // the XML text
};

// The ten tables in the store's loading order.
std::vector<ItemTableText> itemSampleTables();

}  // namespace z64test
