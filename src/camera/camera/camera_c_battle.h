// Kinds 5 and 6: the battle camera's parameter holders.
#pragma once

#include "camera/camera/camera_c_preset.h"

class CameraCBattlePlayer : public CameraC {
public:
    std::int32_t getKind() const override { return 5; }
};

class CameraCBattlePlayer2 : public CameraCPreset {};
