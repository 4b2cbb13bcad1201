// The field's answers to event commands and conditions (installed by the program's entry): the
// field world and its environment, read from and written to the field world while one exists,
// else to the current field map record (tests); the player's position and rotation and whether
// a character is on the map from the character manager while one exists (the world's, else one
// of its own), else from the record; the area kinds from the field-map information table.
#pragma once

#include "event/services/event_area_services.h"

class FieldEventServices : public EventFieldServices {
public:
    bool hasFieldWorld() override;
    std::int32_t currentFieldMapId() override;
    std::int32_t fieldAreaId() override;
    bool isFieldWorldReady() override;
    void changeMap(std::int32_t mapIndex) override;
    std::int32_t areaKindOfMap(std::int32_t mapIndex) override;
    bool playerPosition(float (&position)[4]) override;
    void setPlayerPosition(const float (&position)[4]) override;
    bool playerRotation(float& rotation) override;
    void setPlayerRotation(float rotation) override;
    bool hasCharacter(std::int32_t characterId) override;
    bool hasEnvironment() override;
    std::int32_t skyPreset() override;
    void setSky(std::int32_t preset, bool immediately) override;
    void holdWeather(std::int32_t preset) override;
    void refreshEffects() override;
};

// Lives for the whole run.
EventFieldServices& fieldEventServices();
