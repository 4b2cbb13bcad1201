// The battle field: its construction, presets, effects, colour and camera values, and its frame.
#include "battle/btl_field.h"

#include "app/framework/locks.h"
#include "app/modes/core/object_heap.h"
#include "battle/btl_field_table.h"
#include "camera/effect/effect_manager.h"
#include "event/services/event_area_services.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/effect_placement.h"
#include "field/env/environment_manager.h"
#include "field/env/light_set.h"
#include "scene/curve/curve_file.h"
#include "scene/curve/envelope.h"
#include "scene/light/light_registry.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "system/files/resource_service.h"

namespace {

constexpr const char* kBtlFieldSkyPrefix = "Field/C_SPHERE/";
constexpr Vector4 kBtlFieldWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Only red, green and blue drop to 0.7. Alpha stays 1, and setColor passes the red value on to the
// fog as its factor.
constexpr Vector4 kBtlFieldDimmed{0.7f, 0.7f, 0.7f, 1.0f};
constexpr Vector4 kBtlFieldOrigin{0.0f, 0.0f, 0.0f, 0.0f};
// Brighten and dim ease linearly.
constexpr std::int32_t kBtlFieldLinear = 0;

// Scales w along with the other three, so the fourth component of a fog colour shrinks too.
Vector4 btlFieldScaled(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }

}  // namespace

// The row check has to come before the allocation, because the constructor reads the row without
// testing it. A number without a row therefore costs nothing and gives null.
BtlField* BtlField::create(const BtlFieldLinks& links, std::int32_t number,
                           std::int32_t presetIndex) {
    if (btlFieldRow(number) == nullptr) return nullptr;
    BtlField* field = vantor::newObject<BtlField>(CreateKey{}, links, number, presetIndex);
    if (field == nullptr) return nullptr;
    // Settings can only follow construction: they need the map name, and they write to the stage
    // and sky the constructor made. m_loaded is set last, so update refuses to run until then.
    field->applySettings();
    field->m_loaded = true;
    return field;
}

// The stage object and the colour curve exist for every field, so other methods use them without a
// null test. The sky, light preset, preset table and placements depend on the map entry and must
// be tested.
BtlField::BtlField(CreateKey, const BtlFieldLinks& links, std::int32_t number,
                   std::int32_t presetIndex)
    : m_links(links),
      m_number(number),
      m_presetIndex(presetIndex),
      m_stage(std::make_unique<vantor::VNFieldStage>()),
      m_colorCurve(std::make_unique<vantor::VNCurve<Vector4>>()) {
    const BtlFieldRow* row = btlFieldRow(number);
    m_mapIndex = row->mapIndex;
    m_firstValue = row->first;
    m_secondValue = row->second;
    const FMDataInfomation* table = FMDataInfomation::instance();
    // Without the table or the entry, m_mapName stays empty. loadStage and readSettings both
    // return early on that, and the sky stays null.
    const FMMapEntryRow* entry = table != nullptr ? table->getMapEntry(m_mapIndex) : nullptr;
    if (entry != nullptr) {
        m_sky = std::make_unique<vantor::VNModelLayerSet>();
        const char* const* names = entry->skySets;
        m_sky->load(kBtlFieldSkyPrefix, names[0], names[1], names[2], names[3], m_links.scene);
        m_mapName = entry->name != nullptr ? entry->name : "";
        // An indoor map has no environment.
        if (entry->indoor == 0) {
            m_lightPreset = std::make_unique<LightSet>();
            m_presets = std::make_unique<SkyPresetTable>();
            m_presets->load(m_mapIndex);
            m_placements = std::make_unique<EffectPlacementSet>();
            m_placements->load(m_mapIndex);
        }
    }
    // Comes last because it needs the map name stored above.
    loadStage();
}

BtlField::~BtlField() {
    // Effects go first, while m_placements can still name what it started; the members themselves
    // are destroyed only after this body.
    removeEffects();
    vantor::VNSceneManager* scene = m_links.scene;
    // Clears the scene's pointer only if it is this stage, which would otherwise dangle. A
    // different stage set there meanwhile is left alone.
    if (scene != nullptr && scene->fieldStage == m_stage.get()) scene->fieldStage = nullptr;
    // A stage that failed to load was already taken out and released by loadStage, so only a kept
    // one is undone here.
    if (m_hasStage) {
        m_stage->removePartsFromScene(scene);
        m_stage->clearLightMapTextures();
        m_stage->release();
    }
    if (m_sky != nullptr) m_sky->release();
}

// A stage whose map package could not be read answers loaded without contents: the field goes
// on without it.
void BtlField::loadStage() {
    if (m_mapName.empty()) return;
    vantor::VNSceneManager* scene = m_links.scene;
    const bool loaded = m_stage->load(m_mapName.c_str(), scene, m_links.camera,
                                      vantor::getGraphicsDevice(), nullptr, true);
    const vantor::VNResourceHandle* package = m_stage->mapPackage();
    // A true result from load is not enough: the package must also exist and have reached the
    // loaded state.
    if (loaded && package != nullptr && package->state() == vantor::RESOURCE_LOADED) {
        m_hasStage = true;
        return;
    }
    // Takes back what the attempt may have put in the scene. m_hasStage stays false, so update and
    // setColor pass the stage by and stage() answers null.
    m_stage->removePartsFromScene(scene);
    m_stage->release();
}

void BtlField::applySettings() {
    // The file is read before the preset is applied, so where both write the same scene or sky
    // value the preset's one stays.
    readSettings();
    setPreset(m_presetIndex);
}

// ---- Presets and effects ------------------------------------------------------------------------

void BtlField::setPreset(std::int32_t presetIndex) {
    // Kept even when no such preset exists, because placeEffects later derives the weather from
    // this index.
    m_presetIndex = presetIndex;
    const LightSet* preset = m_presets != nullptr ? m_presets->get(presetIndex) : nullptr;
    // Leaving here keeps the previous light preset and the running effects. An indoor map has no
    // preset table and always ends here.
    if (preset == nullptr || m_lightPreset == nullptr) return;
    *m_lightPreset = *preset;
    // The sky is not null at this point: the constructor makes m_lightPreset only after m_sky.
    m_lightPreset->apply(m_links.scene, m_sky.get());
    // Must precede the placing, which leaves a running weather effect alone: going from rain to
    // storm would otherwise keep effect 684.
    removeEffects();
    placeEffects();
}

void BtlField::placeEffects() {
    EffectManager* effects = m_links.effects;
    if (m_placements == nullptr || effects == nullptr) return;
    m_placements->startAll(*effects);
    // A kept handle counts only while the manager still finds its effect. If it does not, the
    // handle is forgotten and a new effect may be made below.
    if (m_weatherEffect != -1 && effects->getEffect(m_weatherEffect) != nullptr) return;
    m_weatherEffect = -1;
    const std::int32_t weather = skyIndexToWeather(m_presetIndex);
    std::int32_t number = -1;
    if (weather == WEATHER_RAIN) number = kRainEffect;
    if (weather == WEATHER_THUNDER_STORM) number = kStormEffect;
    if (number < 0) return;
    const std::int32_t handle = effects->createEffect(number, EffectCreateParams());
    // A failed creation leaves m_weatherEffect at -1, so the next call tries again.
    if (handle < 0) return;
    // Its scale stays the effect's own (-1 is the default scale): a negative scale would
    // mirror the rain.
    effects->setPosition(handle, kBtlFieldOrigin);
    m_weatherEffect = handle;
}

void BtlField::removeEffects() {
    EffectManager* effects = m_links.effects;
    if (effects != nullptr) {
        if (m_placements != nullptr) m_placements->stopAll(*effects);
        if (m_weatherEffect != -1) effects->kill(m_weatherEffect);
    }
    // Reset even without an effect manager, so that no old handle holds back a later placeEffects.
    m_weatherEffect = -1;
}

// ---- Colour -------------------------------------------------------------------------------------

void BtlField::fadeTo(const Vector4& colour, float time, std::int32_t curveKind) {
    // A curve of no length would never run.
    if (!(time > 0.0f)) {
        // Drops the keys of an earlier fade, so that update does not go on writing its colours
        // over this one. A NaN time also lands here, since it does not compare greater than 0.
        m_colorCurve->clearKeys();
        setColor(colour);
        return;
    }
    // Starts from m_color, which update refreshes during a fade. Brightening when a dim has
    // reached 0.85 goes on from 0.85 without a jump.
    m_colorCurve->start(vantor::getCurveEasingBase() + curveKind, m_color, colour, time);
}

// The effects return as the fade begins, not when it ends.
void BtlField::brighten(float time) {
    fadeTo(kBtlFieldWhite, time, kBtlFieldLinear);
    placeEffects();
}

// The effects go at once while the colour still takes the whole time. A setPreset call on a dimmed
// field places them again.
void BtlField::dim(float time) {
    fadeTo(kBtlFieldDimmed, time, kBtlFieldLinear);
    removeEffects();
}

bool BtlField::isFading() const { return m_colorCurve->isRunning(); }

void BtlField::setColor(const Vector4& colour) {
    if (m_hasStage) m_stage->setColor(colour);
    if (m_sky != nullptr) m_sky->setColorScale(colour);
    if (vantor::VNSceneManager* scene = m_links.scene) {
        // The tint is worked out on a copy of the stored set, so calls do not add up: 0.7 set
        // twice gives 0.7 of the stored colours, not 0.49.
        if (const vantor::VNLightParam* stored = scene->lightRegistry.findLight(0)) {
            vantor::VNLightParam tinted = *stored;
            tinted.mieColor = btlFieldScaled(stored->mieColor, colour.x);
            tinted.rayleighColor = btlFieldScaled(stored->rayleighColor, colour.x);
            scene->lightRegistry.applyLight(tinted);
        }
    }
    // Stored even if no stage, sky or scene took it, as the next fadeTo starts from it.
    m_color = colour;
}

// ---- Camera and frame ---------------------------------------------------------------------------

void BtlField::resetCamera() {
    // Both values are zero vectors if the settings file gave no camera element.
    m_cameraDirection = m_settingsCameraDirection;
    m_cameraOffset = m_settingsCameraOffset;
    m_cameraFixed = false;
}

void BtlField::setCamera(const Vector4& direction, const Vector4& offset, bool fixed) {
    m_cameraDirection = direction;
    m_cameraOffset = offset;
    m_cameraFixed = fixed;
}

bool BtlField::update(float dt) {
    if (!m_loaded) return false;
    if (m_hasStage) m_stage->update(dt);
    if (m_sky != nullptr) m_sky->update(dt);
    m_colorCurve->advance(dt);
    // Writes the colour only while a fade runs, so one given directly through setColor is not
    // overwritten every frame.
    if (m_colorCurve->isRunning()) setColor(m_colorCurve->evaluate());
    return true;
}
