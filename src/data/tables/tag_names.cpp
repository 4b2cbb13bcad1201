// Placeholder until the vocabulary lists are written.
#include "data/tables/tag_tables.h"

namespace vantor {

const TagEnumeration* vocabularyTags(TagList) { return nullptr; }

}  // namespace vantor
