// The words shown around an item's plain name: its quality and size names, its two extra name
// parts, the composed name, the detail window's line layout and two items' joined mix name.
// Pure lookups over the item data store's tables (no player knowledge); same threading as the
// store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/items/item_records.h"

namespace vantor {

// The pair 0..4 that quality q selects: pairs are passed in order while q is at least their
// threshold; pair 0 when threshold 0 is already above q.
std::int32_t qualityNamePair(const ItemQualityNameType& type, float quality);
// The quality name of the item (0..946) at the quality; empty without an item or type row.
const char* itemQualityName(std::int32_t item, float quality);
// Text s (size 0..8) of the item's size-name type; empty outside or without rows.
const char* itemSizeName(std::int32_t item, std::int32_t size);

// The prefix / suffix of a name-convention row; empty for a negative or unknown row.
const char* nameConventionPrefix(std::int32_t row);
const char* nameConventionSuffix(std::int32_t row);
// First part, second part, then the item's name, with nothing between them.
std::string composedItemName(std::int32_t prefixRow, std::int32_t suffixRow, std::int32_t item);

// Characters of UTF-8 text (bytes that do not continue a sequence).
std::int32_t utf8CharacterCount(std::string_view text);
// The detail window's lines (one to three, at most 10 characters where the texts allow): all on
// one line when they fit; else the two parts, then the name; else, when the second part and the
// name together exceed 10, each on its own line; else the first part, then the second part with
// the name.
std::vector<std::string> itemNameLines(std::string_view first, std::string_view second,
                                       std::string_view name);

// name1 of the first item's mix-name row followed by name2 of the second's; false (and the text
// left empty) when either row is missing.
bool mixNameOfPair(std::int32_t firstItem, std::int32_t secondItem, std::string& text);

}  // namespace vantor
