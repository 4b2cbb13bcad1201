// The field's answers to the cameras and post effects.
#include "field/world/field_camera_services.h"

#include "field/world/fm_camera.h"

namespace {

class FieldCameraServices final : public CameraFieldServices {
public:
    const mgfx::CCamera* fieldCamera() override {
        const FMCamera* holder = FMCamera::instance();
        return holder != nullptr ? holder->camera() : nullptr;
    }
};

}  // namespace

CameraFieldServices& fieldCameraServices() {
    static FieldCameraServices services;
    return services;
}
