// Provisional: least player, a field character with a yaw.
//
// The player singleton: set while one lives (the newest), cleared when it dies. Its yaw is the
// y of its brain's rotation. Game thread only.
#pragma once

#include "field/chara/fm_character.h"

class FMPlayer : public FMICharacter {
public:
    FMPlayer();
    ~FMPlayer() override;
    FMPlayer(const FMPlayer&) = delete;
    FMPlayer& operator=(const FMPlayer&) = delete;

    // The live player, or null.
    static FMPlayer* instance();
    bool isPlayer() const override { return true; }
    float yaw() const { return getModelVector().y; }
    // Needs a brain; nothing without one.
    void setYaw(float radians) { setRotationY(radians); }
};
