// Kind 8: the field camera, orbiting the followed point by the map's settings.
#pragma once

#include "camera/camera/camera_controller.h"

class CameraCFieldMap : public CameraC {
public:
    std::int32_t getKind() const override { return 8; }
};
