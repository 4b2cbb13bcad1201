// Fuzz target of a field map's settings file: the input is the decoded document, loaded onto a
// fixture field (scene, sky with one model, stage, stage core, wind, display distances and the
// element core's attached-light index). Whatever the text, the light list keeps its capacities,
// the stage core copies exactly the point lights the scene took, the attached index names one of
// them or none, a second load adds no fog and no light, and the camera point is answered at the
// corners and the middle of the first areas.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "field/element/fm_wind.h"
#include "field/env/field_camera_settings.h"
#include "field/world/fm_portal_core.h"
#include "fuzz_decode.h"
#include "scene/chara/chara_base.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_field_settings {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::int32_t kMap = 20;
// Each lookup walks the areas: only the first ones are asked, so an input stays quick.
constexpr std::int32_t kAreasAsked = 16;

using z64test::fuzzCheck;

struct Field {
    Field() { sky.layerCharacters[0].push_back(&skyModel); }
    ~Field() { sky.layerCharacters[0].clear(); }
    FieldSettingsTargets targets() {
        return {&scene, &sky, &stage, &core, &wind, distances, &attached};
    }

    vantor::VNSceneManager scene;
    vantor::VNModelLayerSet sky;
    vantor::VNFieldStage stage;
    FMPortalCore core;
    FMWind wind;
    vantor::VNCharacterBase skyModel;
    float distances[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    std::int32_t attached = 7;
};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void askCameraPoints(const FieldCameraSettings& settings) {
    std::int32_t asked = 0;
    for (const auto& [number, area] : settings.areas()) {
        static_cast<void>(number);
        if (asked++ == kAreasAsked) break;
        const Vector4& a = area.cornerOne;
        const Vector4& b = area.cornerTwo;
        const Vector4 places[] = {a, b, {(a.x + b.x) * 0.5f, 0.0f, (a.z + b.z) * 0.5f, 0.0f}};
        for (const Vector4& p : places) {
            const CameraPoint point = settings.cameraPointAt(p);
            const FieldCameraRecord record = settings.lookup(p);
            fuzzCheck(record.flag == (point.blended ? 1 : 0));
        }
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(field_settings)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    Field field;
    FieldCameraSettings settings(kMap, FieldCameraSettings::Unloaded{});
    if (!settings.loadDocument(text, size, field.targets())) {
        fuzzCheck(settings.areaCount() == 0);
        fuzzCheck(field.scene.lightRegistry.empty());
        fuzzCheck(field.scene.lightList.pointCount() == 0);
        fuzzCheck(field.attached == 7);
        return 0;
    }
    const vantor::VNLightList& list = field.scene.lightList;
    fuzzCheck(list.ambientCount() >= 0 && list.ambientCount() <= 1);
    fuzzCheck(list.directionalCount() >= 0 &&
              list.directionalCount() <= vantor::VNLightList::kDirectionalCapacity);
    fuzzCheck(list.pointCount() >= 0 && list.pointCount() <= vantor::VNLightList::kPointCapacity);
    fuzzCheck(field.core.storedLights().points.size() ==
              static_cast<std::size_t>(list.pointCount()));
    fuzzCheck(field.attached == -1 || (field.attached >= 0 && field.attached < list.pointCount()));
    const std::int32_t mode = settings.centreMode();
    fuzzCheck(mode >= FieldCameraSettings::kCentreNone &&
              mode <= FieldCameraSettings::kCentrePivot);
    fuzzCheck(settings.zoomMode() >= 0 && settings.zoomMode() <= 2);
    for (const auto& [number, area] : settings.areas()) {
        static_cast<void>(number);
        fuzzCheck(area.kind >= CLOSELY_X && area.kind <= VERTEX_LENGTH);
    }
    askCameraPoints(settings);

    // The same document again onto the same scene: no second fog entry, no second set of lights.
    const std::int32_t ambient = list.ambientCount();
    const std::int32_t directional = list.directionalCount();
    const std::int32_t points = list.pointCount();
    const vantor::VNLightParam* fog = field.scene.lightRegistry.findLight(0);
    const bool hadFog = fog != nullptr;
    const float fogStart = hadFog ? fog->start : 0.0f;
    FieldCameraSettings again(kMap, FieldCameraSettings::Unloaded{});
    fuzzCheck(again.loadDocument(text, size, field.targets()));
    fuzzCheck(again.areaCount() == settings.areaCount());
    fuzzCheck(list.ambientCount() == ambient);
    fuzzCheck(list.directionalCount() == directional);
    fuzzCheck(list.pointCount() == points);
    fog = field.scene.lightRegistry.findLight(0);
    fuzzCheck((fog != nullptr) == hadFog);
    if (hadFog) fuzzCheck(sameBits(fog->start, fogStart));
    return 0;
}

// No payload of its own: the replay only runs the inputs.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_field_settings
