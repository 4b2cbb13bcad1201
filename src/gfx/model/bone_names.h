// Bone lookups by name in a model's bone-name table (the character's extra data: names with
// their bone indices). Read-only; any thread that owns the table.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {
class VNResourceOid;
}

// The index of the bone named exactly `name`; 0 when the table has no such name or there is no
// table. The table is not changed.
std::int32_t findBoneIndex(const vantor::VNResourceOid* table, const std::string& name);
