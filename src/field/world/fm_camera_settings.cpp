// The least per-map field camera settings and their store.
#include "field/world/fm_camera_settings.h"

#include <map>

#include "app/modes/core/object_heap.h"
#include "field/env/field_map_settings.h"

namespace {

// Builds a map's camera settings from a store keyed by map id and answers position lookups with
// the nearest area's record. Data has to be stored before the settings are created: the new object
// holds its own copy, so later changes to the store do not reach it.
std::map<std::int32_t, FMCameraSettingsData>& fieldCameraSettingsStore() {
    static std::map<std::int32_t, FMCameraSettingsData> store;
    return store;
}

}  // namespace

FieldCameraRecord FMCameraSettings::lookup(const Vector4& position) const {
    const FMCameraArea* nearest = nullptr;
    float best = 0.0f;
    for (const FMCameraArea& area : m_data.areas) {
        const float dx = area.position.x - position.x;
        const float dy = area.position.y - position.y;
        const float dz = area.position.z - position.z;
        const float d = dx * dx + dy * dy + dz * dz;
        // The null test takes the first area whatever best holds. The strict comparison keeps the
        // earlier area on a tie, and squared distances order the areas just as real ones would.
        if (nearest == nullptr || d < best) {
            nearest = &area;
            best = d;
        }
    }
    return nearest != nullptr ? nearest->record : FieldCameraRecord{};
}

void setFieldCameraSettingsData(std::int32_t mapId, const FMCameraSettingsData& data) {
    fieldCameraSettingsStore()[mapId] = data;
}

void clearFieldCameraSettingsData() { fieldCameraSettingsStore().clear(); }

FMCameraSettings* createFieldCameraSettings(std::int32_t mapId) {
    // The map's settings file is read when its camera settings are made.
    applyFieldMapSettings(mapId);
    const auto& store = fieldCameraSettingsStore();
    const auto found = store.find(mapId);
    // The lookup by find, unlike one by index, adds no entry for a map nobody filled.
    return vantor::newObject<FMCameraSettings>(
        mapId, found != store.end() ? found->second : FMCameraSettingsData{});
}
