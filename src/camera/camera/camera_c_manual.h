// Kind 1: the scripted and screen camera, eye and target each on a motion curve.
#pragma once

#include "camera/camera/camera_controller.h"

class CameraCManual : public CameraC {
public:
    std::int32_t getKind() const override { return 1; }
};
