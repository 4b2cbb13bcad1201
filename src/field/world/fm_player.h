// Provisional: least player, a field character with a yaw.
//
// The player singleton: set while one lives (the newest), cleared when it dies. Its yaw is the
// y of its rotation. Game thread only.
#pragma once

#include "field/world/fm_character.h"

class FMPlayer : public FMICharacter {
public:
    FMPlayer();
    ~FMPlayer() override;
    FMPlayer(const FMPlayer&) = delete;
    FMPlayer& operator=(const FMPlayer&) = delete;

    // The live player, or null.
    static FMPlayer* instance();
    float yaw() const { return getModelVector().y; }
    void setYaw(float radians) { modelVector.y = radians; }
};
