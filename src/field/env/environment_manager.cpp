// The field's environment, in its recording form.
#include "field/env/environment_manager.h"

void EnvironmentManager::applyImmediately() { calls.push_back("applyImmediately"); }

void EnvironmentManager::bind(Camera* camera, const void* lightData, vantor::VNModelLayerSet* sky,
                              vantor::VNSceneManager* scene) {
    m_camera = camera;
    m_lightData = lightData;
    m_sky = sky;
    m_scene = scene;
    calls.push_back("bind");
}

void EnvironmentManager::setMap(std::int32_t mapIndex, std::int32_t flag) {
    m_mapIndex = mapIndex;
    calls.push_back("setMap " + std::to_string(mapIndex) + " " + std::to_string(flag));
}

void EnvironmentManager::setSkyPresetNow(std::int32_t preset) {
    m_skyPreset = preset;
    calls.push_back("setSkyPresetNow " + std::to_string(preset));
}

void EnvironmentManager::update(float dt) {
    ++updates;
    lastDt = dt;
}

void EnvironmentManager::stopWeather() { calls.push_back("stopWeather"); }
