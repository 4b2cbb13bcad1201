// A field map's settings: its camera areas and points, centre or pivot, bounds, zoom mode and
// flags, which this object keeps and answers the field camera with, and the scene sections of
// the map's settings file ("Saves/field/" + map name + ".xml", in the coded form), which its load
// writes into the field's scene objects: fog, lights, sky placement, HDR and glow, character
// lights, pattern map, camera collision, wind, display ranges and light-map scalers.
//
// The field camera's map controller makes one per map (CameraFieldServices::createCameraSettings)
// and deletes it; the constructor loads the map's file into the field's objects reached through
// their singletons (FieldSettingsTargets::ofField). Each section is the root's first child of its
// name, applied in a fixed order whatever the document's; a missing one leaves its targets alone.
// The fog applies only to a scene without a fog entry and the lights only to one without an
// ambient colour, so loading a map again adds neither. Distances in the file are metres (x 100
// here), angles degrees (radians here). Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "camera/camera/camera_map_settings.h"
#include "field/env/camera_area.h"

class FMPortalCore;
class FMWind;
namespace tinyxml2 {
class XMLElement;
}
namespace vantor {
class VNFieldStage;
class VNModelLayerSet;
class VNSceneManager;
}  // namespace vantor

// Where a load writes; any may be null (what it would receive is then skipped).
struct FieldSettingsTargets {
    vantor::VNSceneManager* scene = nullptr;
    vantor::VNModelLayerSet* sky = nullptr;  // "sphere" applies only with sky layers
    vantor::VNFieldStage* stage = nullptr;
    FMPortalCore* stageCore = nullptr;  // the copies, HDR and glow, camera collision
    FMWind* wind = nullptr;
    float* displayDistances = nullptr;      // four: characters, objects 1 and 2, effects
    std::int32_t* attachedLight = nullptr;  // the element core's attached-light index

    // The stage core's scene, sky, stage and wind, the world's display distances and the element
    // core's index, as far as they exist.
    static FieldSettingsTargets ofField();
};

class FieldCameraSettings final : public CameraMapSettings {
public:
    static constexpr std::int32_t kMapCount = 336;
    // Where the file lies and the room its decode may take.
    static constexpr const char* kFolder = "Saves/field/";
    static constexpr std::uint32_t kDecodeSlack = 262144;

    enum CentreMode : std::int32_t { kCentreNone = 0, kCentrePosition = 1, kCentrePivot = 2 };

    // Loads the map's file into the field (load).
    explicit FieldCameraSettings(std::int32_t mapIndex);
    // Keeps the initial values; nothing is read.
    struct Unloaded {};
    FieldCameraSettings(std::int32_t mapIndex, Unloaded);

    // reset, then the map's file into the targets: false (nothing applied) for a map outside
    // 0..335, a map without a name, a file that is missing or does not decode, or a document
    // that does not parse (each file named once on standard error).
    bool load(std::int32_t mapIndex);
    bool load(std::int32_t mapIndex, const FieldSettingsTargets& targets);
    // reset, then the decoded text of a settings file into the targets, as load does after its
    // read (the plain-XML form of tests and of the fuzz target): false when it does not parse.
    bool loadDocument(const char* text, std::size_t length, const FieldSettingsTargets& targets);
    // The camera values back to their initial values and no areas; the stage core's copies of
    // directional and point lights emptied and its character-light copies at their defaults.
    void reset();
    void reset(FMPortalCore* stageCore);

    // The camera point at p: the first area (by number, 0 up to the area count - 1) that holds
    // p blends its points by its kind (VERTEX_LENGTH and unknown kinds: the empty point); no
    // area, the empty point. With a centre or pivot the yaw follows the heading toward it.
    CameraPoint cameraPointAt(const Vector4& p) const;
    // Replaces the area of that number with one without points.
    void addArea(std::int32_t number, const Vector4& cornerOne, const Vector4& cornerTwo,
                 std::int32_t kind);
    // Stores a point in an area that exists (nothing otherwise); angles in degrees, lengths as
    // given; not blended.
    void addPoint(std::int32_t area, std::int32_t number, float distance, float yawDegrees,
                  float lowestHeight, float lookDegrees, float lookOffsetMinDegrees,
                  float lookOffsetMaxDegrees, float pitchMaxDegrees, float pitchMinDegrees,
                  float fovDegrees, const Vector4& offset, const Vector4& position,
                  float bumperFollowSpeed, float bumperMaxDistance, float zoomTime,
                  float zoomDistance);
    void clearAreas() { m_areas.clear(); }

    const std::map<std::int32_t, CameraArea>& areas() const { return m_areas; }
    std::int32_t centreMode() const { return m_centreMode; }
    const Vector4& centre() const { return m_centre; }

    // What the field camera reads: the camera point at the position, and the map-wide values.
    std::int32_t mapId() const override { return m_mapIndex; }
    std::int32_t areaCount() const override { return static_cast<std::int32_t>(m_areas.size()); }
    FieldCameraRecord lookup(const Vector4& position) const override;
    void boundaryBox(Vector4& min, Vector4& max) const override {
        min = m_boundaryMin;
        max = m_boundaryMax;
    }
    std::int32_t zoomMode() const override { return m_zoomMode; }
    float userZoomLimit() const override { return m_userZoomLimit; }
    bool freeCamera() const override { return m_freeCamera; }
    bool trackingY() const override { return m_trackingY; }

private:
    // The sections of a parsed document's root, in their order; the camera section here.
    void applySections(const tinyxml2::XMLElement* root, const FieldSettingsTargets& targets);
    void readCameraSection(const tinyxml2::XMLElement* camera, const FieldSettingsTargets& targets);

    std::int32_t m_mapIndex;
    std::map<std::int32_t, CameraArea> m_areas;
    std::int32_t m_centreMode = kCentreNone;
    Vector4 m_centre{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_boundaryMin{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_boundaryMax{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_zoomMode = 0;
    float m_userZoomLimit = kDefaultUserZoomLimit;
    bool m_freeCamera = false;  // the file's default is true
    bool m_trackingY = false;
};
