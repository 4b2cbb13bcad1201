// Lookups drawing makes in a model object: draw headers, materials, light-map samplers and pages.
#include "gfx/model/model_draw.h"

#include "gfx/device/device_resources.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_object.h"

namespace mgfx {

// Answers drawing's lookups by reading tables that a model object, its data or a texture set
// already holds. The model lookups go from the object to its data and then to a table, checking
// pointers and index on the way, so an absent piece gives null or -1 instead of a bad read.
// Nothing is changed or allocated, and a returned pointer comes straight out of the table, so the
// caller does not own it.
IModelInstancing::~IModelInstancing() = default;

const S_MODEL_MESH_GROUP* modelDrawHeaders(const CModelObject& model, bool caster,
                                           std::uint32_t materialIndex) {
    const CModelData* data = model.modelData;
    if (data == nullptr || data->meshGroups == nullptr) return nullptr;
    const S_MODEL_MESH_GROUP_TABLE& table = *data->meshGroups;
    // The set and its count are chosen by the same flag, so an index that is valid in set zero can
    // still give null in set one.
    S_MODEL_MESH_GROUP* const* set = caster ? table.setOne : table.setZero;
    const std::uint32_t count = caster ? table.setOneCount : table.setZeroCount;
    if (set == nullptr || materialIndex >= count) return nullptr;
    return set[materialIndex];
}

const S_MODEL_MATERIAL* modelMaterialByNumber(const CModelObject& model, std::uint16_t number) {
    const CModelData* data =
        (number & kModelSecondaryMaterial) != 0 ? model.auxiliaryData : model.modelData;
    if (data == nullptr) return nullptr;
    // Bit 15 is cleared before the table is chosen: 0x8000 + 10000 becomes 10000, which is entry 0
    // of the secondary data's extended table.
    const std::uint32_t n = number & ~std::uint32_t{kModelSecondaryMaterial};
    const S_MODEL_TABLE<S_MODEL_MATERIAL*>* table =
        n < kModelExtendedMaterial ? data->materials : data->extendedMaterials;
    const std::uint32_t i = n < kModelExtendedMaterial ? n : n - kModelExtendedMaterial;
    if (table == nullptr || i >= table->count) return nullptr;
    return (*table)[i];
}

std::int32_t modelLightMapSampler(const CModelObject& model) {
    const CModelData* data = model.modelData;
    if (data == nullptr || data->kind2 == nullptr) return -1;
    for (std::uint32_t r = 0; r < data->kind2->count; ++r) {
        const S_MODEL_KIND2_ENTRY& record = (*data->kind2)[r];
        const std::uint32_t n = record.itemCount < 16 ? record.itemCount : 16;
        for (std::uint32_t i = 0; i < n; ++i) {
            const S_MODEL_LAYOUT_ENTRY e = record.entry(i);
            // Index 0xFFFF is passed over, so the result lies between 0 and 65534 and cannot be
            // confused with -1.
            if (e.kind == kModelLightMapEntry && e.index != 0xFFFF) return e.index;
        }
    }
    return -1;
}

const S_DX9_GD_TEXTURE* lightMapPage(const CDX9TexContext* set, std::int32_t value) {
    if (set == nullptr || set->m_textures == nullptr || value < 0 ||
        static_cast<std::uint32_t>(value) >= set->m_count)
        return nullptr;
    return set->m_textures[value];
}

}  // namespace mgfx
