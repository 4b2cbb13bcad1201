// The installed field services of the cameras and post effects.
#include "camera/camera_field_services.h"

namespace {
CameraFieldServices g_neutralFieldServices;
CameraFieldServices* g_fieldServices = nullptr;
}  // namespace

CameraFieldServices& cameraFieldServices() {
    return g_fieldServices != nullptr ? *g_fieldServices : g_neutralFieldServices;
}

CameraFieldServices* setCameraFieldServices(CameraFieldServices* services) {
    CameraFieldServices* previous = g_fieldServices;
    g_fieldServices = services;
    return previous;
}
