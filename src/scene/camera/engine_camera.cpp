// The engine's camera.
#include "scene/camera/engine_camera.h"

namespace vantor {

VNCamera::~VNCamera() = default;

}  // namespace vantor
