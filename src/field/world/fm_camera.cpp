// The field's camera holder singleton.
#include "field/world/fm_camera.h"

#include <new>

namespace {
FMCamera* g_fieldCameraHolder = nullptr;
}  // namespace

FMCamera* FMCamera::instance() { return g_fieldCameraHolder; }

FMCamera* FMCamera::create() {
    if (g_fieldCameraHolder == nullptr) g_fieldCameraHolder = new (std::nothrow) FMCamera();
    return g_fieldCameraHolder;
}

void FMCamera::destroy() {
    delete g_fieldCameraHolder;
    g_fieldCameraHolder = nullptr;
}
