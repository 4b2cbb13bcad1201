// The field's environment: the light set, sky, weather and time of day over a camera, a light
// data set, a sky layer set and a scene. A screen builds one, binds it, chooses a map and a sky
// preset, updates it every frame and stops its weather before deleting it.
//
// Provisional: every set-up call is recorded in order (a line each, for tests and traces) and
// the updates are counted; the light sets, sky presets and weather come with the environment.
// The weather to hold and its hold time are kept: the time runs down with the updates.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Camera;

namespace vantor {
class VNModelLayerSet;
class VNSceneManager;
}  // namespace vantor

class EnvironmentManager {
public:
    static constexpr std::int32_t kSkyDayClear = 6;  // FM_SKY_DAY_CLEAR
    // The hold time a weather hold starts with, in seconds.
    static constexpr float kDefaultWeatherHold = 300.0f;

    EnvironmentManager() = default;
    ~EnvironmentManager() = default;
    EnvironmentManager(const EnvironmentManager&) = delete;
    EnvironmentManager& operator=(const EnvironmentManager&) = delete;

    // Applies the current light set at once, without a blend.
    void applyImmediately();
    // lightData, sky and scene may be null.
    void bind(Camera* camera, const void* lightData, vantor::VNModelLayerSet* sky,
              vantor::VNSceneManager* scene);
    void setMap(std::int32_t mapIndex, std::int32_t flag);
    // Selects the sky preset at once.
    void setSkyPresetNow(std::int32_t preset);
    // Selects the sky preset (group x 6 + weather), at once or blended in.
    void setSky(std::int32_t preset, bool immediately);
    // Makes the preset's weather the one to hold; the hold time starts with its default length
    // when none runs.
    void holdWeather(std::int32_t preset);
    // Rebuilds the environment effects.
    void refreshEffects();
    void update(float dt);
    void stopWeather();
    // Stops the running weather effect (recorded).
    void stopWeatherEffect();
    // Forgets the weather effect without stopping it (recorded).
    void forgetWeatherEffect();
    // Selects the current sky preset again at once (recorded as "reapplySky", then its setSky).
    void reapplySky();
    // The weather loop to play: -1 on an indoor map, else `weatherSoundId` (-1 until the weather
    // comes; tests set it).
    std::int32_t getWeatherSoundId() const;
    // The indoor flag of the current map's entry row; false without the table or outside it.
    bool isIndoorMap() const;

    Camera* camera() const { return m_camera; }
    const void* lightData() const { return m_lightData; }
    vantor::VNModelLayerSet* sky() const { return m_sky; }
    vantor::VNSceneManager* scene() const { return m_scene; }
    std::int32_t mapIndex() const { return m_mapIndex; }
    std::int32_t skyPreset() const { return m_skyPreset; }
    // The weather held (-1 none) and the hold time left in seconds (0: none runs).
    std::int32_t heldWeather() const { return m_heldWeather; }
    float holdTime() const { return m_holdTime; }

    // The set-up calls in order ("applyImmediately", "bind", "setMap 3 1", "setSkyPresetNow 6",
    // "setSky 8 1", "holdWeather 8", "refreshEffects", "stopWeather", "stopWeatherEffect",
    // "forgetWeatherEffect", "reapplySky"), the latest
    // kMaxRecordedCalls of them; updates are only counted, so the record stays small.
    static constexpr std::size_t kMaxRecordedCalls = 64;
    std::vector<std::string> calls;
    std::uint32_t updates = 0;
    float lastDt = 0.0f;
    std::int32_t weatherSoundId = -1;

private:
    void record(std::string call);

    Camera* m_camera = nullptr;
    const void* m_lightData = nullptr;
    vantor::VNModelLayerSet* m_sky = nullptr;
    vantor::VNSceneManager* m_scene = nullptr;
    std::int32_t m_mapIndex = -1;
    std::int32_t m_skyPreset = -1;
    std::int32_t m_heldWeather = -1;
    float m_holdTime = 0.0f;
};
