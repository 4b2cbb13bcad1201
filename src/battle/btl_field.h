// The battle's stage: the field map of a battle field number with its sky sphere, the map's
// light presets and placed effects, the rain or storm effect, a colour the whole field fades to,
// and the base camera values, tuned by the map's file "Saves/field/" + map name + ".xml" (plain
// XML, under "ROOT:").
//
// create builds a field of number 0..31 with its stage loaded at once; a number without a map
// row, or a map whose stage package cannot be read, gives a field without stage contents. The
// field is loaded from creation on. The parts it is given (scene, camera, effect and post-effect
// managers) belong to the battle and outlive the field; any may be null, which skips what would
// go to it. The field does not make its stage the scene's field model: its owner does. A settings
// file that is missing or does not parse changes nothing and is named on standard error once.
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"
#include "ui/node/scene_light.h"

class EffectManager;
class EffectPlacementSet;
class PostEffectManager;
class SkyPresetTable;
struct LightSet;

namespace mgfx {
class CCamera;
}
namespace tinyxml2 {
class XMLElement;
}
namespace vantor {
class VNFieldStage;
class VNModelLayerSet;
class VNSceneManager;
template <class T>
class VNCurve;
}  // namespace vantor

// What the field takes from the battle; none owned.
struct BtlFieldLinks {
    vantor::VNSceneManager* scene = nullptr;   // where the stage, the sky and the lights go
    mgfx::CCamera* camera = nullptr;           // the battle camera the stage loads with
    EffectManager* effects = nullptr;          // the placed and the weather effects
    PostEffectManager* postEffects = nullptr;  // the glow the file tunes
};

class BtlField {
    struct CreateKey {
        explicit CreateKey() = default;
    };

public:
    static constexpr std::int32_t kRainEffect = 684;
    static constexpr std::int32_t kStormEffect = 685;
    static constexpr const char* kSettingsFolder = "Saves/field/";
    // The most of a settings file that is read.
    static constexpr std::uint32_t kSettingsLimit = 0x40000;

    // A field of number 0..31 on the engine's default heap (vantor::deleteObject frees it), its
    // table values stored and its settings applied (applySettings); null for any other number.
    static BtlField* create(const BtlFieldLinks& links, std::int32_t number,
                            std::int32_t presetIndex);
    // Made only by create.
    BtlField(CreateKey, const BtlFieldLinks& links, std::int32_t number, std::int32_t presetIndex);
    // Removes the placed and the weather effects, takes the stage's parts and the sky out of the
    // scene and releases them.
    virtual ~BtlField();
    BtlField(const BtlField&) = delete;
    BtlField& operator=(const BtlField&) = delete;

    // True for every created field.
    bool pollLoaded() const { return m_loaded; }
    // Reads the map's settings file, then applies the preset index (setPreset).
    void applySettings();
    // Stores the index; when the map's preset list has that preset, it becomes the light preset,
    // is applied to the scene and the sky, and the effects are removed and placed again.
    void setPreset(std::int32_t presetIndex);
    // With the map's environment: its placed effects, and for a preset of weather 2 (rain) or 4
    // (thunder storm) without a running weather effect, effect 684 or 685 at the origin with
    // its own scale, its handle kept.
    void placeEffects();
    void removeEffects();
    // Starts the colour from the current one toward colour over the time, eased by the curve
    // kind (0..30; the easing base is added); a time of 0 or less sets it at once.
    void fadeTo(const Vector4& colour, float time, std::int32_t curveKind);
    // Colour to (1, 1, 1, 1) over the time, then placeEffects.
    void brighten(float time);
    // Colour to (0.7, 0.7, 0.7, 1) over the time, then removeEffects.
    void dim(float time);
    // The camera values the settings file gave; the fixed flag cleared.
    void resetCamera();
    void setCamera(const Vector4& direction, const Vector4& offset, bool fixed);
    // The stage and the sky take the colour, and the scene's fog set 0 is applied with both its
    // colours times the colour's red (the stored set unchanged); the colour is kept.
    void setColor(const Vector4& colour);
    // The stage, the sky and the colour curve; false while the field is not loaded.
    bool update(float dt);

    // ---- What the battle, its camera and the tests read --------------------------------------
    std::int32_t number() const { return m_number; }
    std::int32_t mapIndex() const { return m_mapIndex; }
    const std::string& mapName() const { return m_mapName; }
    std::int32_t firstValue() const { return m_firstValue; }
    std::int32_t secondValue() const { return m_secondValue; }
    std::int32_t presetIndex() const { return m_presetIndex; }
    // The rain or storm effect's handle; -1 none.
    std::int32_t weatherEffect() const { return m_weatherEffect; }
    const Vector4& color() const { return m_color; }
    bool isFading() const;
    const Vector4& cameraDirection() const { return m_cameraDirection; }  // radians
    const Vector4& cameraOffset() const { return m_cameraOffset; }
    bool isCameraFixed() const { return m_cameraFixed; }
    // The stage with its contents; null without them.
    vantor::VNFieldStage* stage() const { return m_hasStage ? m_stage.get() : nullptr; }
    // Null without a map row.
    vantor::VNModelLayerSet* skySphere() const { return m_sky.get(); }
    // Null for a map without environment (or without a map row).
    const LightSet* lightPreset() const { return m_lightPreset.get(); }
    const SkyPresetTable* presets() const { return m_presets.get(); }
    EffectPlacementSet* placements() const { return m_placements.get(); }
    // The spot lights of the settings file, which the field keeps: the scene's light list has
    // no place for them.
    const std::vector<SceneLightParam>& spotLights() const { return m_spotLights; }

private:
    void loadStage();
    // The settings file's elements (btl_field_settings.cpp).
    void readSettings();
    void applySettingsRoot(const tinyxml2::XMLElement* root);
    void applyLightSection(const tinyxml2::XMLElement* light);

    BtlFieldLinks m_links;
    std::int32_t m_number;
    std::int32_t m_mapIndex = -1;
    std::int32_t m_firstValue = 0;
    std::int32_t m_secondValue = 0;
    std::int32_t m_presetIndex;
    std::int32_t m_weatherEffect = -1;
    std::string m_mapName;
    std::unique_ptr<vantor::VNFieldStage> m_stage;
    std::unique_ptr<vantor::VNModelLayerSet> m_sky;
    std::unique_ptr<LightSet> m_lightPreset;
    std::unique_ptr<SkyPresetTable> m_presets;
    std::unique_ptr<EffectPlacementSet> m_placements;
    std::unique_ptr<vantor::VNCurve<Vector4>> m_colorCurve;
    std::vector<SceneLightParam> m_spotLights;
    Vector4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_cameraDirection{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_cameraOffset{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_settingsCameraDirection{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_settingsCameraOffset{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_cameraFixed = false;
    bool m_hasStage = false;
    bool m_loaded = false;
};
