// Provisional: least per-map field camera settings, a record tests fill (map files later).
//
// The field's camera settings of one map: areas (each a position and its record), the boundary
// box, the zoom mode and the map-wide flags. A lookup answers the record of the nearest area
// (the defaults without areas). A per-map store holds what tests fill; a map nobody filled
// behaves as a map without a file: no areas. Game thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "camera/camera/field_camera_settings.h"

struct FMCameraArea {
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    FieldCameraRecord record;
};

// What one map's settings hold.
struct FMCameraSettingsData {
    std::vector<FMCameraArea> areas;
    Vector4 boundaryMin{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 boundaryMax{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t zoomMode = 0;
    bool freeCamera = true;
    bool trackingY = false;
    float userZoomLimit = FieldCameraSettings::kDefaultUserZoomLimit;
};

class FMCameraSettings final : public FieldCameraSettings {
public:
    FMCameraSettings(std::int32_t mapId, FMCameraSettingsData data)
        : m_mapId(mapId), m_data(std::move(data)) {}

    std::int32_t mapId() const override { return m_mapId; }
    std::int32_t areaCount() const override {
        return static_cast<std::int32_t>(m_data.areas.size());
    }
    FieldCameraRecord lookup(const Vector4& position) const override;
    void boundaryBox(Vector4& min, Vector4& max) const override {
        min = m_data.boundaryMin;
        max = m_data.boundaryMax;
    }
    std::int32_t zoomMode() const override { return m_data.zoomMode; }
    float userZoomLimit() const override { return m_data.userZoomLimit; }
    bool freeCamera() const override { return m_data.freeCamera; }
    bool trackingY() const override { return m_data.trackingY; }

private:
    std::int32_t m_mapId;
    FMCameraSettingsData m_data;
};

// The store: what a map's settings will hold from now on.
void setFieldCameraSettingsData(std::int32_t mapId, const FMCameraSettingsData& data);
void clearFieldCameraSettingsData();
// New settings of the map (vantor::newObject; delete with vantor::deleteObject); null without
// memory.
FMCameraSettings* createFieldCameraSettings(std::int32_t mapId);
