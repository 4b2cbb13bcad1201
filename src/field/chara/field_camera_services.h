// The field's answers to the cameras and post effects (installed by the program's entry): the
// camera of the field's camera holder and its collision scene, the per-map camera settings, the
// field characters and the player, the talk camera and the field state on top.
#pragma once

#include "camera/camera_field_services.h"

// Lives for the whole run.
CameraFieldServices& fieldCameraServices();
