// The field's event services over the current field map record.
#include "field/world/field_event_services.h"

#include <algorithm>
#include <cstring>

#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "field/world/current_field_map.h"

namespace {

FieldEventServices g_fieldEventServices;

bool fieldPlayerExists() { return currentFieldMap().exists && currentFieldMap().hasPlayer; }

EnvironmentManager* fieldEnvironment() {
    return currentFieldMap().exists ? currentFieldMap().environment : nullptr;
}

}  // namespace

bool FieldEventServices::hasFieldWorld() { return currentFieldMap().exists; }

std::int32_t FieldEventServices::currentFieldMapId() {
    return currentFieldMap().exists ? currentFieldMap().mapIndex : -1;
}

std::int32_t FieldEventServices::fieldAreaId() {
    return currentFieldMap().exists ? currentFieldMap().areaIndex : -1;
}

bool FieldEventServices::isFieldWorldReady() {
    return !currentFieldMap().exists || currentFieldMap().ready;
}

void FieldEventServices::changeMap(std::int32_t mapIndex) { changeCurrentFieldMap(mapIndex); }

std::int32_t FieldEventServices::areaKindOfMap(std::int32_t mapIndex) {
    const FMDataInfomation* table = FMDataInfomation::instance();
    return table != nullptr ? table->getAreaKind(mapIndex) : -1;
}

bool FieldEventServices::playerPosition(float (&position)[4]) {
    if (!fieldPlayerExists()) return false;
    std::memcpy(position, currentFieldMap().playerPosition, sizeof position);
    return true;
}

void FieldEventServices::setPlayerPosition(const float (&position)[4]) {
    if (fieldPlayerExists()) setCurrentFieldPlayer(position, currentFieldMap().playerRotation);
}

bool FieldEventServices::playerRotation(float& rotation) {
    if (!fieldPlayerExists()) return false;
    rotation = currentFieldMap().playerRotation;
    return true;
}

void FieldEventServices::setPlayerRotation(float rotation) {
    if (!fieldPlayerExists()) return;
    float position[4];
    std::memcpy(position, currentFieldMap().playerPosition, sizeof position);
    setCurrentFieldPlayer(position, rotation);
}

bool FieldEventServices::hasCharacter(std::int32_t characterId) {
    if (!currentFieldMap().exists) return false;
    const std::vector<std::int32_t>& characters = currentFieldMap().characters;
    return std::find(characters.begin(), characters.end(), characterId) != characters.end();
}

bool FieldEventServices::hasEnvironment() { return fieldEnvironment() != nullptr; }

std::int32_t FieldEventServices::skyPreset() {
    const EnvironmentManager* environment = fieldEnvironment();
    return environment != nullptr ? environment->skyPreset() : -1;
}

void FieldEventServices::setSky(std::int32_t preset, bool immediately) {
    if (EnvironmentManager* environment = fieldEnvironment())
        environment->setSky(preset, immediately);
}

void FieldEventServices::holdWeather(std::int32_t preset) {
    if (EnvironmentManager* environment = fieldEnvironment()) environment->holdWeather(preset);
}

void FieldEventServices::refreshEffects() {
    if (EnvironmentManager* environment = fieldEnvironment()) environment->refreshEffects();
}

EventFieldServices& fieldEventServices() { return g_fieldEventServices; }
