// The field's answers to the cameras and post effects (installed by the program's entry): the
// camera of the field's camera holder.
#pragma once

#include "camera/camera_field_services.h"

// Lives for the whole run.
CameraFieldServices& fieldCameraServices();
