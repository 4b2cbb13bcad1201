// The field's event services over the field world, its character manager and the current field
// map record.
#include "field/world/field_event_services.h"

#include <algorithm>
#include <cstring>

#include "field/chara/fm_character_core.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_element_core.h"
#include "field/env/effect_placement.h"
#include "field/env/environment_manager.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_world.h"

namespace {

// Answers event queries and commands by choosing a source on each call: the live field world,
// else, for the player and characters, a character manager standing on its own, else the current
// field map record. Nothing is cached here, so a world or manager may come or go between two
// calls. A source that exists but lacks a player or an environment is not backed up by the record.
// Queries that find nothing give false or -1, except readiness, which is then true, and commands
// without a target do nothing.
FieldEventServices g_fieldEventServices;

bool fieldPlayerExists() { return currentFieldMap().exists && currentFieldMap().hasPlayer; }

// The character manager of the field visit: the world's, else one a test made.
FMCharacterCore* fieldCharacters() {
    // A world without an element core gives null here; it does not fall through to the manager
    // that stands on its own.
    if (const FMWorld* world = FMWorld::instance()) {
        FMElementCore* elements = world->elementCore();
        return elements != nullptr ? elements->characterCore() : nullptr;
    }
    return FMCharacterCore::instance();
}

// Whether the manager answers (a world or a manager exists) rather than the record.
bool managerAnswers() { return FMWorld::instance() != nullptr || fieldCharacters() != nullptr; }

// An environment pointer left in the record counts only while the record also has a field world.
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
    // A live world is ready whatever the record's flag says. With no field world at all the answer
    // is also true, so an event that waits for readiness is not held up.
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
    // Once a manager or a world answers, a missing player ends in false with the output left
    // untouched. Falling through would report a position from the record that the manager knows
    // nothing of.
    if (managerAnswers()) {
        const FMCharacterCore* characters = fieldCharacters();
        // The null test is needed although managerAnswers() was true: a world can exist without a
        // character manager.
        if (characters == nullptr || characters->getPlayer() == nullptr) return false;
        const Vector4 at = characters->getPlayerPosition();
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
    // The return stands outside the inner test, so with a world but no manager the write is
    // dropped and does not land in the record.
    if (managerAnswers()) {
        if (FMCharacterCore* characters = fieldCharacters())
            characters->setPlayerPosition({position[0], position[1], position[2], position[3]});
        return;
    }
    // The record's setter takes position and rotation together, so the present rotation is handed
    // back to keep it.
    if (fieldPlayerExists()) setCurrentFieldPlayer(position, currentFieldMap().playerRotation);
}

bool FieldEventServices::playerRotation(float& rotation) {
    if (managerAnswers()) {
        const FMCharacterCore* characters = fieldCharacters();
        if (characters == nullptr || characters->getPlayer() == nullptr) return false;
        // Only the y component is reported, the counterpart of the single yaw that
        // setPlayerRotation() writes.
        rotation = characters->getPlayerRotation().y;
        return true;
    }
    if (!fieldPlayerExists()) return false;
    rotation = currentFieldMap().playerRotation;
    return true;
}

void FieldEventServices::setPlayerRotation(float rotation) {
    if (managerAnswers()) {
        if (FMCharacterCore* characters = fieldCharacters()) characters->setPlayerYaw(rotation);
        return;
    }
    if (!fieldPlayerExists()) return;
    // The position is copied out first because the setter takes it by reference; passing the
    // record's own array would make it read from the record it is writing.
    float position[4];
    std::memcpy(position, currentFieldMap().playerPosition, sizeof position);
    setCurrentFieldPlayer(position, rotation);
}

bool FieldEventServices::hasCharacter(std::int32_t characterId) {
    if (managerAnswers()) {
        const FMCharacterCore* characters = fieldCharacters();
        return characters != nullptr && characters->hasCharacter(characterId, -1);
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

// An event's sky asked at once is reached on the next update; otherwise it blends in.
void FieldEventServices::setSky(std::int32_t preset, bool immediately) {
    EnvironmentManager* environment = fieldEnvironment();
    // Without an environment the request is lost; it is not kept for a later one.
    if (environment == nullptr) return;
    if (immediately) {
        environment->setSkyImmediate(preset);
    } else {
        environment->setSky(preset, true);
    }
}

// A lasting weather: the preset's weather with its time, and no queued weather after it.
void FieldEventServices::holdWeather(std::int32_t preset) {
    if (EnvironmentManager* environment = fieldEnvironment()) {
        environment->setWeatherState(preset);
        environment->clearWeatherQueue();
    }
}

// The map's placed weather effects started again.
void FieldEventServices::refreshEffects() {
    if (EnvironmentManager* environment = fieldEnvironment()) {
        // An environment may have no placement set, so this pointer is tested on its own.
        if (EffectPlacementSet* placements = environment->placements())
            placements->startAllInField();
    }
}

EventFieldServices& fieldEventServices() { return g_fieldEventServices; }
