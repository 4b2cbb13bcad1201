// The installed game-mode services of the cameras.
#include "camera/camera_mode_services.h"

namespace {
// Holds one replaceable services pointer and falls back to a neutral object while it is null, so
// callers get a usable reference before any install.
CameraModeServices g_neutralModeServices;
CameraModeServices* g_modeServices = nullptr;
}  // namespace

CameraModeServices& cameraModeServices() {
    return g_modeServices != nullptr ? *g_modeServices : g_neutralModeServices;
}

CameraModeServices* setCameraModeServices(CameraModeServices* services) {
    CameraModeServices* previous = g_modeServices;
    g_modeServices = services;
    return previous;
}
