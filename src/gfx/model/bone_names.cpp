// Bone lookups by name.
#include "gfx/model/bone_names.h"

#include <utility>
#include <vector>

#include "system/files/resource_objects.h"

std::int32_t findBoneIndex(const vantor::VNResourceOid* table, const std::string& name) {
    if (table == nullptr || name.empty()) return 0;
    // The table's own index lookup adds missing names; a search by pattern leaves it alone.
    std::vector<std::pair<std::string, std::int32_t>> found;
    table->collectNames(found, name);
    for (const auto& entry : found) {
        if (entry.first == name) return entry.second;
    }
    return 0;
}
