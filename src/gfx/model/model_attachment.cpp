// The model record's mesh group lookup.
#include "gfx/model/model_attachment.h"

#include "gfx/model/model_data.h"

namespace mgfx {

// Looks up a group by an index that counts from the first set-0 entry.
S_MODEL_MESH_GROUP* S_MODEL_OBJECT::meshGroup() const {
    if (modelData == nullptr || modelData->meshGroups == nullptr) return nullptr;
    const S_MODEL_MESH_GROUP_TABLE* table = modelData->meshGroups;
    if (table->setZero == nullptr) return nullptr;
    const std::uint32_t before = static_cast<std::uint32_t>(table->setZero - table->groups());
    // With 5 groups and setZero at entry 2, indices 0 to 2 pass; testing before first keeps the
    // subtraction from wrapping.
    if (before > table->count || groupIndex >= table->count - before) return nullptr;
    return table->setZero[groupIndex];
}

}  // namespace mgfx
