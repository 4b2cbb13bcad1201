// Kind 4: the battle's framing camera, by preset views.
#pragma once

#include "camera/camera/camera_controller.h"

class CameraCPreset : public CameraC {
public:
    std::int32_t getKind() const override { return 4; }
};
