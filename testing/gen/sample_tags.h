// The tag text of a value of a tag list, for the sample-data writers; throws when the list has
// no such row (a writer must only use tags that convert).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "data/tables/tag_tables.h"

namespace z64test {

inline std::string sampleTag(vantor::TagList list, int n) {
    const vantor::TagEnumeration& e = vantor::tagEnumeration(list);
    for (std::int32_t t = 0; t < e.tableCount; ++t) {
        const vantor::TagTable& table = e.tables[t];
        if (n >= table.base && n < table.base + table.count && table.rows[n - table.base])
            return table.rows[n - table.base];
    }
    throw std::runtime_error("no tag " + std::to_string(n) + " in list " +
                             std::to_string(static_cast<int>(list)));
}

}  // namespace z64test
