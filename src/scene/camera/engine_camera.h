// The engine's camera: the graphics library's camera as the engine's scene code and the game's
// cameras use it. It adds nothing of its own; the game's camera derives from it.
#pragma once

#include "gfx/model/camera.h"

namespace vantor {

class VNCamera : public mgfx::CCamera {
public:
    VNCamera() = default;
    ~VNCamera() override;
    VNCamera(const VNCamera&) = delete;
    VNCamera& operator=(const VNCamera&) = delete;
};

}  // namespace vantor
