// The field's environment, in its recording form.
#include "field/env/environment_manager.h"

#include <utility>

#include "event/services/event_area_services.h"
#include "field/data/fm_data_infomation.h"

void EnvironmentManager::record(std::string call) {
    // The oldest call goes first, so a long run keeps a bounded record.
    if (calls.size() >= kMaxRecordedCalls) calls.erase(calls.begin());
    calls.push_back(std::move(call));
}

void EnvironmentManager::applyImmediately() { record("applyImmediately"); }

void EnvironmentManager::bind(Camera* camera, const void* lightData, vantor::VNModelLayerSet* sky,
                              vantor::VNSceneManager* scene) {
    m_camera = camera;
    m_lightData = lightData;
    m_sky = sky;
    m_scene = scene;
    record("bind");
}

void EnvironmentManager::setMap(std::int32_t mapIndex, std::int32_t flag) {
    m_mapIndex = mapIndex;
    record("setMap " + std::to_string(mapIndex) + " " + std::to_string(flag));
}

void EnvironmentManager::setSkyPresetNow(std::int32_t preset) {
    m_skyPreset = preset;
    record("setSkyPresetNow " + std::to_string(preset));
}

void EnvironmentManager::setSky(std::int32_t preset, bool immediately) {
    m_skyPreset = preset;
    record("setSky " + std::to_string(preset) + " " + (immediately ? "1" : "0"));
}

void EnvironmentManager::holdWeather(std::int32_t preset) {
    m_heldWeather = skyIndexToWeather(preset);
    if (m_holdTime <= 0.0f) m_holdTime = kDefaultWeatherHold;
    record("holdWeather " + std::to_string(preset));
}

void EnvironmentManager::refreshEffects() { record("refreshEffects"); }

void EnvironmentManager::update(float dt) {
    ++updates;
    lastDt = dt;
    if (m_holdTime > 0.0f) m_holdTime = dt < m_holdTime ? m_holdTime - dt : 0.0f;
}

void EnvironmentManager::stopWeather() { record("stopWeather"); }

void EnvironmentManager::stopWeatherEffect() { record("stopWeatherEffect"); }

void EnvironmentManager::forgetWeatherEffect() { record("forgetWeatherEffect"); }

void EnvironmentManager::reapplySky() {
    record("reapplySky");
    setSky(m_skyPreset, true);
}

std::int32_t EnvironmentManager::getWeatherSoundId() const {
    return isIndoorMap() ? -1 : weatherSoundId;
}

bool EnvironmentManager::isIndoorMap() const {
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapEntryRow* row = table != nullptr ? table->getMapEntry(m_mapIndex) : nullptr;
    return row != nullptr && row->indoor != 0;
}
