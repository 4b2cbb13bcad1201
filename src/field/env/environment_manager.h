// The sky, light and weather of one 3D scene: three light sets (start, target, current) blended
// over five seconds whenever the sky preset changes, the preset chosen from the period of the
// day and a weather rolled from the map's chances and queued in game minutes, the rain and storm
// effects following the camera eye, thunder with its flash, 23 named groups of map parts and
// point lights switched by preset, and the map's placed effects started while it rains.
//
// The field world, the title's town scene and the world map each own one. The newest live one is
// the global instance that the event commands and the clock reach (a destructor clears it only
// when it is its own). bind and setMap come before the first update. An indoor map blends
// nothing, applies nothing, starts no weather effect, runs no thunder and has no weather sound.
// Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "field/env/light_set.h"

class EffectManager;
class EffectPlacementSet;

namespace mgfx {
class CCamera;
}
namespace vantor {
class VNFieldObject;
class VNLightList;
class VNMapPartSet;
class VNModelLayerSet;
class VNSceneManager;
}  // namespace vantor

// Weather kinds.
enum : std::int32_t {
    WEATHER_CLEAR = 0,
    WEATHER_CLOUDY = 1,
    WEATHER_RAIN = 2,
    WEATHER_THUNDER_CLOUD = 3,
    WEATHER_THUNDER_STORM = 4,
    WEATHER_AFTER_RAIN = 5,
};

// One of the 23 named groups: the map parts whose names contain its pattern, and the scene's
// point lights of that pattern, shown or hidden together.
class MapPartGroup {
public:
    static constexpr std::int32_t kGroups = 23;

    // The group's name pattern; null outside 0..22.
    static const char* pattern(std::int32_t group);
    // The table value (0 hidden, 1 shown) of the group for preset 0..23; -1 outside.
    static std::int32_t valueFor(std::int32_t group, std::int32_t preset);

    // Takes the group's number and light list, and the parts of the set matching its pattern.
    void init(std::int32_t group, vantor::VNLightList* lights, vantor::VNMapPartSet* parts);
    // Every part's whole model and every point light of the pattern on or off.
    void setVisible(bool value);

    std::int32_t group() const { return m_group; }
    const std::vector<vantor::VNFieldObject*>& parts() const { return m_parts; }

private:
    std::int32_t m_group = -1;
    vantor::VNLightList* m_lights = nullptr;
    std::vector<vantor::VNFieldObject*> m_parts;
};

class EnvironmentManager {
public:
    static constexpr float kBlendSeconds = 5.0f;
    static constexpr float kNearlyComplete = 0.999f;
    static constexpr float kThunderMin = 10.0f;
    static constexpr float kThunderMax = 20.0f;
    static constexpr float kFlashSeconds = 1.0f;
    static constexpr float kCloudFlashSeconds = 0.3f;
    static constexpr std::int32_t kRainEffect = 684;
    static constexpr std::int32_t kStormEffect = 685;
    static constexpr std::int32_t kStormThunderSe = 376;
    static constexpr std::int32_t kCloudThunderSe = 377;
    static constexpr std::int32_t kRainSound = 798;
    static constexpr std::int32_t kStormSound = 809;
    static constexpr std::int32_t kWeatherMinutes = 240;
    static constexpr std::int32_t kWeatherRemarkKind = 8;
    static constexpr std::int32_t kSkyDayClear = 6;  // FM_SKY_DAY_CLEAR

    EnvironmentManager();
    // stopWeatherEffect, then the placement set goes (its effects are not stopped).
    ~EnvironmentManager();
    EnvironmentManager(const EnvironmentManager&) = delete;
    EnvironmentManager& operator=(const EnvironmentManager&) = delete;

    // The global instance; null while none lives.
    static EnvironmentManager* instance();

    // The effect manager is not kept; sky and scene may be null.
    void bind(mgfx::CCamera* camera, EffectManager* effects, vantor::VNModelLayerSet* sky,
              vantor::VNSceneManager* scene);
    // Start, target and current from the field's scene (unchanged outside a field), no blend;
    // takes a reference on the weather resources.
    void applyImmediately();
    // Groups, presets, the first weather or the kept preset shown at once, the placements. The
    // second argument is not used.
    void setMap(std::int32_t mapIndex, std::int32_t unused = 0);
    void reloadMap();
    void update(float dt);

    // Selects a preset: a blend from the current lighting over five seconds (at once after
    // construction), the part groups, the weather effect, the field's environment sound (notify
    // chooses the map's loop too) and the achievement event. A preset outside 0..23 changes no
    // light set.
    void setSky(std::int32_t preset, bool notify);
    // setSky (preset, true) reached on the next update (when the preset exists).
    void setSkyImmediate(std::int32_t preset);
    void reapplySky();
    // The period's preset with the current weather kind.
    void setTimeZone(std::int32_t period, bool notify);
    // The preset's weather kind becomes current; its time starts at 240 minutes when none is left.
    void setWeatherState(std::int32_t preset);
    void clearWeatherQueue();
    // The next weather from the queue (rolled when empty) and its preset for the clock's period;
    // shown on the next update when immediate.
    void advanceWeather(bool rollTransitions, bool immediate);
    // Rolls the map's next weather into the emptied queue, after its transition when asked.
    void rebuildWeatherQueue(bool transitions);
    // Counts the game time off the weather's minutes; nothing for a negative part or no time.
    void passTime(bool periodChanged, std::int32_t days, std::int32_t hours, std::int32_t minutes,
                  std::int32_t flag);

    // 798 in rain, 809 in a thunder storm, -1 otherwise and on an indoor map.
    std::int32_t getWeatherSoundId() const;
    // The indoor flag of the current map's entry row; false without the table or outside it.
    bool isIndoorMap() const;
    // Stops the running weather effect's emission and releases the weather resources.
    void stopWeatherEffect();
    // Forgets the weather effect without stopping it.
    void forgetWeatherEffect();
    void resetThunderTimer();

    // ---- What the screens, the trace and the tests read -------------------------------------
    mgfx::CCamera* camera() const { return m_camera; }
    vantor::VNModelLayerSet* sky() const { return m_sky; }
    vantor::VNSceneManager* scene() const { return m_scene; }
    std::int32_t mapIndex() const { return m_mapIndex; }
    std::int32_t skyPreset() const { return m_preset; }
    // The preset's weather kind (-1 without a preset).
    std::int32_t presetWeather() const;
    std::int32_t weatherKind() const { return m_weatherKind; }
    std::int32_t remainingMinutes() const { return m_remainingMinutes; }
    // The current weather's minutes left, as a save or a test gives them.
    void setRemainingMinutes(std::int32_t minutes) { m_remainingMinutes = minutes; }
    const std::deque<std::pair<std::int32_t, std::int32_t>>& weatherQueue() const {
        return m_queue;
    }
    bool weatherChanged() const { return m_weatherChanged; }
    // The running rain or storm effect's handle, -1 none.
    std::int32_t weatherEffect() const { return m_weatherEffect; }
    float blendFraction() const { return m_fraction; }
    float thunderTimer() const { return m_thunderTimer; }
    float flashTime() const { return m_flashTime; }
    const LightSet& startSet() const { return m_start; }
    const LightSet& targetSet() const { return m_target; }
    const LightSet& currentSet() const { return m_current; }
    const SkyPresetTable& presets() const { return m_presets; }
    const std::vector<MapPartGroup>& partGroups() const { return m_groups; }
    EffectPlacementSet* placements() const { return m_placements; }

private:
    void rebuildPartGroups();
    void refreshPartGroups();
    void startThunder();
    void updateThunderFlash(float dt);
    // The running weather effect stopped and, unless indoors, the preset's one started.
    void restartWeatherEffect();
    // The blend that setSky began reached on the next update.
    void showAtOnce();

    std::int32_t m_mapIndex = -1;
    std::int32_t m_preset = -1;
    std::int32_t m_weatherEffect = -1;
    float m_fraction = 0.0f;
    LightSet m_target;
    LightSet m_start;
    LightSet m_current;
    SkyPresetTable m_presets;
    float m_thunderTimer = 0.0f;
    float m_flashTime = kFlashSeconds;
    bool m_weatherChanged = false;
    std::vector<MapPartGroup> m_groups;
    std::int32_t m_weatherKind = WEATHER_CLEAR;
    std::int32_t m_remainingMinutes = 0;
    std::deque<std::pair<std::int32_t, std::int32_t>> m_queue;
    EffectPlacementSet* m_placements = nullptr;  // owned
    mgfx::CCamera* m_camera = nullptr;
    vantor::VNModelLayerSet* m_sky = nullptr;
    vantor::VNSceneManager* m_scene = nullptr;
};
