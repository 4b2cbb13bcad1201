// The content lists: the ids of the game's own content (events, characters, items, quests,
// messages ...), built once on first use from the rules in tag_content.cpp. A content set
// replaces this one module; the sample data is written from the same lists, so the item tags
// match the item file's row order.
//
// contentTags(list) (declared in tag_tables.h) answers the list for every TagList whose
// kTagListInfo entry is content, and null for the others. The lists are immutable once built
// and live until releaseContentTags; any thread may read them.
#pragma once

#include <cstdint>

#include "data/tables/tag_tables.h"

namespace vantor {

// The total number of rows of a content list over all its tables; 0 for other lists.
std::int32_t contentTagCount(TagList list);

// Frees the lists (at shut-down, once no loader runs); the next use builds them again. Every
// pointer into them is invalid afterwards.
void releaseContentTags();

}  // namespace vantor
