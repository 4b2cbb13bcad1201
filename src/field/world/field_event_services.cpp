// The field's event services over the current field map record.
#include "field/world/field_event_services.h"

#include <algorithm>
#include <cstring>

#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_element_core.h"
#include "field/env/environment_manager.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_world.h"

namespace {

FieldEventServices g_fieldEventServices;

bool fieldPlayerExists() { return currentFieldMap().exists && currentFieldMap().hasPlayer; }

// The world's player, while a world with a player exists.
FMICharacter* worldPlayer() {
    const FMWorld* world = FMWorld::instance();
    FMElementCore* elements = world != nullptr ? world->elementCore() : nullptr;
    FMCharacterCore* characters = elements != nullptr ? elements->characterCore() : nullptr;
    return characters != nullptr ? characters->player() : nullptr;
}

FMCharacterCore* worldCharacters() {
    const FMWorld* world = FMWorld::instance();
    FMElementCore* elements = world != nullptr ? world->elementCore() : nullptr;
    return elements != nullptr ? elements->characterCore() : nullptr;
}

EnvironmentManager* fieldEnvironment() {
    if (const FMWorld* world = FMWorld::instance()) return world->environment();
    return currentFieldMap().exists ? currentFieldMap().environment : nullptr;
}

}  // namespace

bool FieldEventServices::hasFieldWorld() {
    return FMWorld::instance() != nullptr || currentFieldMap().exists;
}

std::int32_t FieldEventServices::currentFieldMapId() { return getCurrentFieldMapId(); }

std::int32_t FieldEventServices::fieldAreaId() {
    if (const FMWorld* world = FMWorld::instance()) return world->getAreaKind();
    return currentFieldMap().exists ? currentFieldMap().areaIndex : -1;
}

bool FieldEventServices::isFieldWorldReady() {
    if (FMWorld::instance() != nullptr) return true;
    return !currentFieldMap().exists || currentFieldMap().ready;
}

void FieldEventServices::changeMap(std::int32_t mapIndex) {
    if (FMWorld* world = FMWorld::instance()) {
        world->changeMap(mapIndex);
        return;
    }
    changeCurrentFieldMap(mapIndex);
}

std::int32_t FieldEventServices::areaKindOfMap(std::int32_t mapIndex) {
    const FMDataInfomation* table = FMDataInfomation::instance();
    return table != nullptr ? table->getAreaKind(mapIndex) : -1;
}

bool FieldEventServices::playerPosition(float (&position)[4]) {
    if (FMWorld::instance() != nullptr) {
        const FMICharacter* player = worldPlayer();
        if (player == nullptr) return false;
        const Vector4 at = player->getPosition();
        position[0] = at.x;
        position[1] = at.y;
        position[2] = at.z;
        position[3] = at.w;
        return true;
    }
    if (!fieldPlayerExists()) return false;
    std::memcpy(position, currentFieldMap().playerPosition, sizeof position);
    return true;
}

void FieldEventServices::setPlayerPosition(const float (&position)[4]) {
    if (FMWorld::instance() != nullptr) {
        if (FMCharacterCore* characters = worldCharacters(); characters && worldPlayer())
            characters->setPlayerPosition({position[0], position[1], position[2], position[3]});
        return;
    }
    if (fieldPlayerExists()) setCurrentFieldPlayer(position, currentFieldMap().playerRotation);
}

bool FieldEventServices::playerRotation(float& rotation) {
    if (FMWorld::instance() != nullptr) {
        const FMPlayer* player = dynamic_cast<const FMPlayer*>(worldPlayer());
        if (player == nullptr) return false;
        rotation = player->brain != nullptr ? player->yaw() : 0.0f;
        return true;
    }
    if (!fieldPlayerExists()) return false;
    rotation = currentFieldMap().playerRotation;
    return true;
}

void FieldEventServices::setPlayerRotation(float rotation) {
    if (FMWorld::instance() != nullptr) {
        if (FMCharacterCore* characters = worldCharacters(); characters && worldPlayer())
            characters->setPlayerRotation(rotation);
        return;
    }
    if (!fieldPlayerExists()) return;
    float position[4];
    std::memcpy(position, currentFieldMap().playerPosition, sizeof position);
    setCurrentFieldPlayer(position, rotation);
}

bool FieldEventServices::hasCharacter(std::int32_t characterId) {
    if (FMWorld::instance() != nullptr) {
        const FMCharacterCore* characters = worldCharacters();
        return characters != nullptr && characters->findCharacter(characterId) != nullptr;
    }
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
