// Kinds 2 and 3: follow an event character with a lagging eye (follow) or look-at point
// (follow-dir).
#pragma once

#include "camera/camera/camera_controller.h"

class CameraCFollow : public CameraC {
public:
    std::int32_t getKind() const override { return 2; }
};

class CameraCFollowDir : public CameraC {
public:
    std::int32_t getKind() const override { return 3; }
};
