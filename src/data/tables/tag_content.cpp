// Placeholder until the content lists are written.
#include "data/tables/tag_tables.h"

namespace vantor {

const TagEnumeration* contentTags(TagList) { return nullptr; }

}  // namespace vantor
