// Kind 0: the free-flight debug camera, steered with the pad.
#pragma once

#include "camera/camera/camera_controller.h"

class CameraCDebug : public CameraC {
public:
    std::int32_t getKind() const override { return 0; }
};
