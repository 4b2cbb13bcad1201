// The environment of one scene: the light blend, the sky preset and the weather, thunder, the
// part groups and the weather effects.
#include "field/env/environment_manager.h"

#include <algorithm>
#include <limits>

#include "app/memory/random.h"
#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_manager.h"
#include "data/party/party_services.h"
#include "event/services/event_area_services.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/env/effect_placement.h"
#include "field/env/weather_table.h"
#include "field/hud/fm_tweet.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "gfx/model/camera.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/party_accessors.h"
#include "scene/light/light_list.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"
#include "sound/calls/sound_calls.h"

namespace {

// Set by the constructor to the newest instance and cleared by the destructor only while it still
// points at the dying object, so destroying an older instance after a newer one was built leaves
// the newer one reachable.
EnvironmentManager* g_environment = nullptr;

constexpr std::int32_t kEnvironmentPresets = SkyPresetTable::kPresets;
constexpr std::int32_t kMinutesPerDay = 1440;
constexpr std::int32_t kMinutesPerHour = 60;
constexpr float kStormParallel = 4.0f;
constexpr float kStormChara = 0.94f;
// Sky layer colour multipliers at the first instant of a flash. They fade back to 1 as the flash
// dies down, so a value of 1 would leave that channel untouched.
constexpr float kStormPeak[3] = {2.0f, 2.0f, 2.0f};
constexpr float kCloudPeak[3] = {1.2f, 1.2f, 1.15f};
constexpr int kCloudLayer = 1;

// A group's pattern and the presets it is shown in.
struct PartGroupRow {
    const char* pattern;
    std::initializer_list<std::int32_t> shown;
};

// The row position is the group number, so reordering rows renumbers the groups. The pattern
// selects both map parts and point lights, and the list holds preset indices. An empty list means
// the group is hidden in every valid preset.
const PartGroupRow kPartGroupRows[MapPartGroup::kGroups] = {
    {"xOP_", {0, 1, 3, 5, 6, 7, 9, 11, 12, 13, 15, 17}},
    {"xCL_", {2, 4, 8, 10, 14, 16, 18, 19, 20, 21, 22, 23}},
    {"xRC_", {1, 7, 13, 19}},
    {"xRE_", {12, 13, 14, 15, 16, 17}},
    {"xOP_TW14", {0, 6}},
    {"xCL_TW14", {18}},
    {"xRC_TW14", {}},
    {"xRE_TW14", {12}},
    {"xOP_NL_TW14", {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}},
    {"xCL_NL_TW14", {19, 20, 21, 22, 23}},
    {"xRE_NL_TW14", {13, 14, 15, 16, 17}},
    {"xSO_", {0, 1, 3, 5, 6, 7, 9, 11, 12, 13, 15, 17}},
    {"xSC_", {2, 4, 8, 10, 14, 16, 18, 19, 20, 21, 22, 23}},
    {"xOP_TW01", {1, 2, 8}},
    {"xOP2_TW01", {6}},
    {"xOP3_TW01", {0, 5, 7, 11}},
    {"xOP4_TW01", {3, 4, 9, 10}},
    {"xRE_TW01", {12, 17}},
    {"xRE2_TW01", {13, 14}},
    {"xRE3_TW01", {15, 16}},
    {"xCL_TW01", {18, 23}},
    {"xCL2_TW01", {19, 20}},
    {"xCL3_TW01", {21, 22}},
};

bool environmentPresetInside(std::int32_t preset) {
    return preset >= 0 && preset < kEnvironmentPresets;
}

vantor::VNMapPartSet* environmentPartSet(vantor::VNSceneManager* scene) {
    if (scene == nullptr || scene->fieldStage == nullptr) return nullptr;
    return &scene->fieldStage->parts();
}

EffectManager* environmentEffects() {
    FMEffectCore* core = FMEffectCore::instance();
    return core != nullptr ? core->effectManager() : nullptr;
}

}  // namespace

// ---- Part groups
// ---------------------------------------------------------------------------------

const char* MapPartGroup::pattern(std::int32_t group) {
    if (group < 0 || group >= kGroups) return nullptr;
    return kPartGroupRows[group].pattern;
}

// Answers 1 for shown, 0 for hidden and -1 when the group or preset is out of range. Group 2, for
// example, lists 1, 7, 13 and 19, so preset 7 gives 1 and preset 8 gives 0.
std::int32_t MapPartGroup::valueFor(std::int32_t group, std::int32_t preset) {
    if (group < 0 || group >= kGroups || !environmentPresetInside(preset)) return -1;
    const auto& shown = kPartGroupRows[group].shown;
    return std::find(shown.begin(), shown.end(), preset) != shown.end() ? 1 : 0;
}

void MapPartGroup::init(std::int32_t group, vantor::VNLightList* lights,
                        vantor::VNMapPartSet* parts) {
    m_group = group;
    m_lights = lights;
    // The list holds bare pointers into the part set, so it is emptied first: with no part set the
    // group ends up empty instead of keeping parts of the previous stage.
    m_parts.clear();
    const char* text = pattern(group);
    if (parts != nullptr && text != nullptr) parts->selectParts(text, m_parts, 0);
}

// The parts are those collected by init(), while the lights are looked up by pattern again on each
// call.
void MapPartGroup::setVisible(bool value) {
    for (vantor::VNFieldObject* part : m_parts) part->setPartVisible(value, nullptr);
    const char* text = pattern(m_group);
    if (m_lights != nullptr && text != nullptr) m_lights->enablePointLightsByName(text, value);
}

// ---- Life
// ----------------------------------------------------------------------------------------

EnvironmentManager::EnvironmentManager() {
    m_placements = vantor::newObject<EffectPlacementSet>();
    g_environment = this;
}

// The effect is stopped before the placement set is deleted, because stopWeatherEffect() also
// releases the weather resources through that set.
EnvironmentManager::~EnvironmentManager() {
    stopWeatherEffect();
    vantor::deleteObject(m_placements);
    if (g_environment == this) g_environment = nullptr;
}

EnvironmentManager* EnvironmentManager::instance() { return g_environment; }

// The pointers are borrowed and never deleted here. The effect manager argument is ignored, since
// it is fetched from FMEffectCore at each use. Binding a scene does not collect its parts;
// setMap() does that.
void EnvironmentManager::bind(mgfx::CCamera* camera, EffectManager* /*effects*/,
                              vantor::VNModelLayerSet* sky, vantor::VNSceneManager* scene) {
    m_camera = camera;
    m_sky = sky;
    m_scene = scene;
}

// Takes the lights as the field has them now for all three sets and marks the blend as finished,
// so update() changes nothing until setSky() starts a new one. The weather resources acquired here
// are given back by stopWeatherEffect().
void EnvironmentManager::applyImmediately() {
    m_start.captureFromField();
    m_current = m_start;
    m_target = m_start;
    m_fraction = 1.0f;
    if (m_placements != nullptr) m_placements->acquireWeatherResources();
}

void EnvironmentManager::setMap(std::int32_t mapIndex, std::int32_t /*unused*/) {
    // Stored before anything else because the indoor test and the weather roll both look up their
    // rows by this index.
    m_mapIndex = mapIndex;
    rebuildPartGroups();
    // The presets must be loaded before setSky(), which takes its blend target from them. When
    // loading fails the sky, the placements and the group visibility are not touched, though the
    // groups already belong to the new map.
    if (!m_presets.load(mapIndex)) return;
    // With no sky chosen yet the weather queue supplies one, without transition weathers.
    // Otherwise the current preset carries over to the new map.
    if (m_preset == -1) {
        advanceWeather(false, true);
    } else {
        setSky(m_preset, true);
        showAtOnce();
    }
    if (m_placements != nullptr) m_placements->load(mapIndex);
    // setSky() already refreshed the groups, but before the placements of this map were loaded.
    // This second pass starts or stops the new ones.
    refreshPartGroups();
}

void EnvironmentManager::reloadMap() { setMap(m_mapIndex); }

// ---- The frame
// -----------------------------------------------------------------------------------

void EnvironmentManager::update(float dt) {
    const bool indoor = isIndoorMap();
    if (m_fraction < 1.0f) {
        // The fraction also runs to 1 indoors, where no lights are applied.
        m_fraction = std::min(1.0f, m_fraction + dt / kBlendSeconds);
        if (!indoor) {
            // Each frame blends afresh from the two fixed ends, so the result depends on the
            // fraction alone and rounding does not build up.
            m_current = LightSet::blend(m_start, m_target, m_fraction);
            m_current.apply(m_scene, m_sky);
        }
    }
    if (!indoor) {
        const std::int32_t weather = presetWeather();
        // The timer counts down only in these two weathers and keeps its remainder in the others.
        if (weather == WEATHER_THUNDER_CLOUD || weather == WEATHER_THUNDER_STORM) {
            m_thunderTimer -= dt;
            if (m_thunderTimer < 0.0f) {
                startThunder();
                resetThunderTimer();
            }
        }
        // Called in every outdoor weather so that a flash already running can finish and restore
        // the cloud layer after the weather changes. It follows the blend because the storm flash
        // must override the lights just applied.
        updateThunderFlash(dt);
    }
    EffectManager* effects = environmentEffects();
    if (effects != nullptr && m_weatherEffect != -1 && m_camera != nullptr) {
        // The effect is spawned at the origin and moved to the eye each frame, which keeps it
        // around the viewer.
        const Vector4 eye{m_camera->eye[0], m_camera->eye[1], m_camera->eye[2], 0.0f};
        effects->setPosition(m_weatherEffect, eye);
    }
}

void EnvironmentManager::startThunder() {
    // Zero is what starts the flash: updateThunderFlash() works only while this time has not
    // passed the duration.
    m_flashTime = 0.0f;
    playSe(presetWeather() == WEATHER_THUNDER_STORM ? kStormThunderSe : kCloudThunderSe);
}

void EnvironmentManager::updateThunderFlash(float dt) {
    const bool storm = presetWeather() == WEATHER_THUNDER_STORM;
    const float duration =
        presetWeather() == WEATHER_THUNDER_CLOUD ? kCloudFlashSeconds : kFlashSeconds;
    if (m_flashTime > duration) return;
    m_flashTime += dt;
    // Reached once per flash, on the frame that crosses the end. It puts the layer back to white,
    // and later frames leave at the check above.
    if (m_flashTime > duration) {
        if (m_sky != nullptr) m_sky->setLayerColor(kCloudLayer, 1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    // Strength falls in a straight line from 1 to 0. Halfway through, e is 0.5, so the storm layer
    // colour is 0.5 + 0.5 * 2.0 = 1.5 and the red of a thunder cloud is 0.5 + 0.5 * 1.2 = 1.1.
    const float e = std::max(0.0f, 1.0f - m_flashTime / duration);
    if (storm) {
        // Works on a copy, so m_current keeps the plain sky lights and a sky blend in progress is
        // not disturbed by the flash.
        LightSet flash = m_current;
        flash[LightSet::kParallelR] = kStormParallel;
        flash[LightSet::kParallelG] = kStormParallel;
        flash[LightSet::kParallelB] = kStormParallel;
        flash[LightSet::kCharaR] = kStormChara;
        flash[LightSet::kCharaG] = kStormChara;
        flash[LightSet::kCharaB] = kStormChara;
        LightSet::blend(m_current, flash, e).apply(m_scene, m_sky);
    }
    if (m_sky != nullptr) {
        const float* peak = storm ? kStormPeak : kCloudPeak;
        m_sky->setLayerColor(kCloudLayer, (1.0f - e) + e * peak[0], (1.0f - e) + e * peak[1],
                             (1.0f - e) + e * peak[2], 1.0f);
    }
}

void EnvironmentManager::resetThunderTimer() {
    m_thunderTimer = vantor::randomFloatRange(kThunderMin, kThunderMax);
}

// ---- The sky
// -------------------------------------------------------------------------------------

std::int32_t EnvironmentManager::presetWeather() const { return skyIndexToWeather(m_preset); }

// Switches to a preset and starts the blend towards it. The preset is stored first because the
// part groups, the weather effect and the sound refresh that follow depend on it.
void EnvironmentManager::setSky(std::int32_t preset, bool notify) {
    m_preset = preset;
    if (const LightSet* target = m_presets.get(preset)) {
        if (!isIndoorMap()) {
            // Starting from the lights on show lets a change in the middle of another blend
            // continue without a jump.
            m_start = m_current;
            m_target = *target;
            // An all zero set means no lights were captured. The target stands in for it, so the
            // first sky does not fade up from black.
            if (m_start.isZero()) m_start = m_target;
            if (m_current.isZero()) m_current = m_target;
        }
        // Restarts the blend in update(). Without a preset for this index the fraction is left
        // alone and a running blend goes on to its old target.
        m_fraction = 0.0f;
    }
    fieldTrace("field sky " + std::to_string(preset) + " " + skyPresetName(preset));
    refreshPartGroups();
    restartWeatherEffect();
    // The map's own loop is chosen again only outside events: an event keeps the loop it
    // stopped until its end chooses one.
    if (FMWorld* world = FMWorld::instance())
        world->refreshEnvironmentSound(notify && !isFieldEventRunning());
    AchievementEvent event;
    event.setSkyChanged(preset);
    AchievementManager::instance().dispatchEvent(event);
}

void EnvironmentManager::restartWeatherEffect() {
    FMEffectCore* core = FMEffectCore::instance();
    if (core == nullptr) return;
    if (EffectManager* effects = core->effectManager(); effects != nullptr && m_weatherEffect != -1)
        effects->stopEmit(m_weatherEffect);
    // The old handle is dropped before the indoor test, so entering an indoor map ends the rain
    // and spawns nothing.
    m_weatherEffect = -1;
    if (isIndoorMap()) return;
    const Vector4 origin{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t handle = -1;
    if (presetWeather() == WEATHER_RAIN) {
        handle = core->spawnEffect(kRainEffect, &origin);
    } else if (presetWeather() == WEATHER_THUNDER_STORM) {
        handle = core->spawnEffect(kStormEffect, &origin);
        // A storm begins with a fresh random wait instead of whatever the timer had left.
        resetThunderTimer();
    }
    // Any negative handle becomes -1, the one value the other methods test for.
    m_weatherEffect = handle >= 0 ? handle : -1;
    if (m_weatherEffect != -1)
        fieldTrace("field weather effect " +
                   std::to_string(presetWeather() == WEATHER_RAIN ? kRainEffect : kStormEffect));
}

void EnvironmentManager::setSkyImmediate(std::int32_t preset) {
    setSky(preset, true);
    showAtOnce();
}

// Only a blend that began is cut short: without the preset the sets are not the sky's (all zero
// on a screen that captured no field), and applying them would blank the scene.
void EnvironmentManager::showAtOnce() {
    // update() applies lights only while the fraction is below 1, so setting 1 here would skip the
    // target altogether. The nearly complete value leaves the last step and the apply to the next
    // update().
    if (m_presets.get(m_preset) != nullptr) m_fraction = kNearlyComplete;
}

void EnvironmentManager::reapplySky() { setSky(m_preset, true); }

// Combines the new period with the stored weather kind, not with the weather of the preset on
// show, so a preset set directly is replaced by the queue's weather here.
void EnvironmentManager::setTimeZone(std::int32_t period, bool notify) {
    setSky(makeSkyIndex(period, m_weatherKind), notify);
}

// Must run again whenever the stage changes, as the groups keep pointers to its parts and to the
// scene's light list. Without a scene the groups exist but hold no parts.
void EnvironmentManager::rebuildPartGroups() {
    m_groups.assign(MapPartGroup::kGroups, MapPartGroup{});
    vantor::VNLightList* lights = m_scene != nullptr ? &m_scene->lightList : nullptr;
    vantor::VNMapPartSet* parts = environmentPartSet(m_scene);
    for (std::int32_t i = 0; i < MapPartGroup::kGroups; ++i)
        m_groups[static_cast<std::size_t>(i)].init(i, lights, parts);
}

void EnvironmentManager::refreshPartGroups() {
    // Without a preset the table has no column: the groups stay as they are.
    if (environmentPresetInside(m_preset)) {
        // Groups are handled in table order, so a part collected by two groups ends up as the
        // later row says.
        for (MapPartGroup& group : m_groups)
            group.setVisible(MapPartGroup::valueFor(group.group(), m_preset) == 1);
    }
    if (m_placements == nullptr) return;
    const std::int32_t weather = presetWeather();
    // A thunder cloud brings no rain placements; only these two weathers start them.
    if (weather == WEATHER_RAIN || weather == WEATHER_THUNDER_STORM) {
        m_placements->startAllInField();
    } else {
        m_placements->stopAllInField();
    }
}

// ---- The weather
// ---------------------------------------------------------------------------------

void EnvironmentManager::setWeatherState(std::int32_t preset) {
    m_weatherKind = skyIndexToWeather(preset);
    // Time still left is kept, and only a spent counter gets a full span. Otherwise the next
    // passTime() would replace this weather at once.
    if (m_remainingMinutes <= 0) m_remainingMinutes = kWeatherMinutes;
}

// The next advanceWeather() then rolls new weather for the current map instead of using entries
// already queued.
void EnvironmentManager::clearWeatherQueue() { m_queue.clear(); }

// Takes one entry from the queue and rolls again only when it is empty, so a transition weather is
// followed by the weather it leads to.
void EnvironmentManager::advanceWeather(bool rollTransitions, bool immediate) {
    if (m_queue.empty()) rebuildWeatherQueue(rollTransitions);
    if (!m_queue.empty()) {
        const auto [kind, minutes] = m_queue.front();
        // Only ever raised here; passTime() lowers it beforehand to learn whether its own call
        // changed the weather.
        if (kind != m_weatherKind) m_weatherChanged = true;
        m_weatherKind = kind;
        m_remainingMinutes = minutes;
        m_queue.pop_front();
    }
    // Runs even when the kind stays the same, which also picks up the current time zone.
    setSky(makeSkyIndex(getTimeZone(), m_weatherKind), true);
    if (immediate) showAtOnce();
}

void EnvironmentManager::rebuildWeatherQueue(bool transitions) {
    m_queue.clear();
    const WeatherTable* table = WeatherTable::instance();
    const WeatherRecord* record = table != nullptr ? table->find(m_mapIndex) : nullptr;
    if (record == nullptr) {
        // Maps without a record get clear weather. Every path queues at least one entry, so the
        // caller always finds one.
        m_queue.emplace_back(WEATHER_CLEAR, kWeatherMinutes);
        return;
    }
    float cloud = record->cloud;
    float rain = record->rain;
    float thunder = record->thunder;
    // The second set of odds replaces the first while the event window is open. A record with -1
    // at both ends has no window.
    if ((record->beginEvent != -1 || record->endEvent != -1) &&
        isEventWindowOpen(record->beginEvent, record->endEvent, false)) {
        cloud = record->cloud2;
        rain = record->rain2;
        thunder = record->thunder2;
    }
    // One roll is compared with running sums. With cloud 0.3, rain 0.2 and thunder 0.1, a roll of
    // 0.45 gives rain, 0.55 a storm and 0.8 clear weather.
    const float r = vantor::randomFloatRange(0.0f, 1.0f);
    // Judged from the weather before the change. Going from clear to rain queues cloudy and then
    // rain; going from rain to clear queues after rain and then clear. Rain to storm or to cloudy
    // needs no step between.
    const bool wet = m_weatherKind == WEATHER_RAIN || m_weatherKind == WEATHER_THUNDER_STORM;
    std::int32_t kind = WEATHER_CLEAR;
    if (r <= cloud) {
        kind = WEATHER_CLOUDY;
    } else if (r <= cloud + rain) {
        kind = WEATHER_RAIN;
        if (transitions && !wet) m_queue.emplace_back(WEATHER_CLOUDY, kWeatherMinutes);
    } else if (r <= cloud + rain + thunder) {
        kind = WEATHER_THUNDER_STORM;
        if (transitions && !wet) m_queue.emplace_back(WEATHER_THUNDER_CLOUD, kWeatherMinutes);
    } else if (transitions && wet) {
        m_queue.emplace_back(WEATHER_AFTER_RAIN, kWeatherMinutes);
    }
    m_queue.emplace_back(kind, kWeatherMinutes);
}

void EnvironmentManager::passTime(bool /*periodChanged*/, std::int32_t days, std::int32_t hours,
                                  std::int32_t minutes, std::int32_t /*flag*/) {
    // A negative count in any field rejects the whole call, even if the sum would be positive.
    if (days < 0 || hours < 0 || minutes < 0) return;
    if (days == 0 && hours == 0 && minutes == 0) return;
    // Script counts may be huge: the minutes left stop at the lowest int instead of wrapping.
    const std::int64_t passed = static_cast<std::int64_t>(days) * kMinutesPerDay +
                                static_cast<std::int64_t>(hours) * kMinutesPerHour + minutes;
    // For example, 2 hours and 30 minutes make 150, so 200 minutes left become 50. The amount
    // passed is never negative, so only the lower bound can be crossed.
    const std::int64_t left = static_cast<std::int64_t>(m_remainingMinutes) - passed;
    m_remainingMinutes = static_cast<std::int32_t>(
        std::max<std::int64_t>(left, std::numeric_limits<std::int32_t>::min()));
    m_weatherChanged = false;
    // At most one entry is taken per call, however long the time passed. The overshoot is not
    // carried over: with 30 left and 150 passed, the next weather still gets its full span.
    if (m_remainingMinutes <= 0) advanceWeather(true, false);
    // Indoors the weather has advanced all the same; only the party's remark is left out.
    if (!m_weatherChanged || isIndoorMap()) return;
    FMWorld* world = FMWorld::instance();
    FMTweet* tweet = world != nullptr ? world->tweet() : nullptr;
    if (tweet == nullptr) return;
    std::int32_t members[vantor::kRosterSlots];
    getFormationMembers(members);
    static_cast<void>(tweet->showRemarkByKey(kWeatherRemarkKind, members, m_weatherKind));
}

// ---- What the world asks
// -------------------------------------------------------------------------

std::int32_t EnvironmentManager::getWeatherSoundId() const {
    if (isIndoorMap()) return -1;
    switch (presetWeather()) {
        case WEATHER_RAIN:
            return kRainSound;
        case WEATHER_THUNDER_STORM:
            return kStormSound;
        default:
            return -1;
    }
}

// A missing table or map row counts as outdoors.
bool EnvironmentManager::isIndoorMap() const {
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapEntryRow* row = table != nullptr ? table->getMapEntry(m_mapIndex) : nullptr;
    return row != nullptr && row->indoor != 0;
}

void EnvironmentManager::stopWeatherEffect() {
    if (m_weatherEffect != -1) {
        // The handle is dropped even when no effect manager exists to stop it.
        if (EffectManager* effects = environmentEffects()) effects->stopEmit(m_weatherEffect);
        m_weatherEffect = -1;
    }
    if (m_placements != nullptr) m_placements->releaseWeatherResources();
}

// Drops the handle without stopping the effect or releasing resources, unlike stopWeatherEffect().
// From then on update() no longer moves that effect.
void EnvironmentManager::forgetWeatherEffect() { m_weatherEffect = -1; }
