// Camera controllers: the base's defaults, the factory and the common camera write.
#include "camera/camera/camera_controller.h"

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_c_battle.h"
#include "camera/camera/camera_c_debug.h"
#include "camera/camera/camera_c_field_map.h"
#include "camera/camera/camera_c_follow.h"
#include "camera/camera/camera_c_manual.h"
#include "camera/camera/camera_c_preset.h"

// Gives controllers their shared ground: neutral answers for kinds that override nothing, a
// factory that turns a kind number into an object, and one routine that writes the camera. Input
// falls through to handlePadControl, so a kind that needs neither the time step nor the camera can
// override that one alone. placeCamera keeps no state of its own; the shake arrives as an
// argument, and the three vectors are written before the view is marked dirty.
bool CameraC::handleInput(float /*dt*/, Camera& /*camera*/) { return handlePadControl(); }

bool CameraC::update(float /*dt*/, Camera& /*camera*/) { return true; }

Vector4 CameraC::getPoint(std::int32_t /*index*/) const { return {0.0f, 0.0f, 0.0f, 0.0f}; }

Vector4 CameraC::getTargetOffset() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }

// A kind read back with getKind is not always the one to pass here: 6 makes the second battle
// controller, which reports 4, and 4 makes a preset controller.
CameraC* createCameraController(std::int32_t kind) {
    switch (kind) {
        case 0: return vantor::newObject<CameraCDebug>();
        case 1: return vantor::newObject<CameraCManual>();
        case 2: return vantor::newObject<CameraCFollow>();
        case 3: return vantor::newObject<CameraCFollowDir>();
        case 4: return vantor::newObject<CameraCPreset>();
        case 5: return vantor::newObject<CameraCBattlePlayer>();
        case 6: return vantor::newObject<CameraCBattlePlayer2>();
        case 8: return vantor::newObject<CameraCFieldMap>();
        default: return nullptr;
    }
}

void placeCamera(Camera& camera, const Vector4& eye, const Vector4& target, const Vector4& up,
                 const Vector4& shake) {
    // Eye and target move by the same shake, so the view slides without turning: eye (0, 0, 10)
    // and target (0, 0, 0) with shake (3, 0, 0) become (3, 0, 10) and (3, 0, 0). Up is a direction
    // and takes no shake.
    const float eyePoint[4] = {eye.x + shake.x, eye.y + shake.y, eye.z + shake.z, 1.0f};
    const float targetPoint[4] = {target.x + shake.x, target.y + shake.y, target.z + shake.z,
                                  1.0f};
    const float upVector[4] = {up.x, up.y, up.z, 0.0f};
    camera.setEye(eyePoint);
    camera.setTarget(targetPoint);
    camera.setUp(upVector);
    camera.viewDirty = true;
}
