// Placeholder until the store is written.
#include "data/items/item_data.h"

namespace vantor {

std::int32_t ItemData::findItemTag(const char*) { return -1; }
std::int32_t ItemData::findCategoryTag(const char*) { return -1; }
std::int32_t ItemData::findEspTypeTag(const char*) { return -1; }
std::int32_t ItemData::findRevClassTag(const char*) { return -1; }
std::int32_t ItemData::findUseTag(const char*) { return -1; }

}  // namespace vantor
