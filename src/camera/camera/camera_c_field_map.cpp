// The field camera controller: its operations, the stick input and the per-frame area logic.
#include "camera/camera/camera_c_field_map.h"

#include <algorithm>
#include <cmath>

#include "app/input/input.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_c_field_map_detail.h"
#include "camera/camera/camera_chara.h"
#include "camera/camera/camera_map_settings.h"
#include "camera/camera_field_services.h"
#include "gfx/model/camera.h"
#include "save/options/system_options.h"

namespace fmd = field_map_detail;

// Brings any angle into [-pi, pi): 3pi/2 becomes -pi/2. The two tests after the floor catch
// results that rounding leaves just outside. A value that is not finite answers 0, so it cannot
// spread into the yaw or pitch.
float field_map_detail::wrapAngle(float a) {
    if (!std::isfinite(a)) return 0.0f;
    float r = a - fmd::kTwoPi * std::floor((a + fmd::kPi) / fmd::kTwoPi);
    if (r >= fmd::kPi) r -= fmd::kTwoPi;
    if (r < -fmd::kPi) r += fmd::kTwoPi;
    return r;
}

// Takes off a single turn and only beyond +-2pi, so 6.30 becomes about 0.017 while 4.0 stays 4.0.
// That is enough after one small step, but not for an arbitrary angle.
float field_map_detail::wrapOnce(float a) {
    if (a > fmd::kTwoPi) return a - fmd::kTwoPi;
    if (a < -fmd::kTwoPi) return a + fmd::kTwoPi;
    return a;
}

namespace {

// The time unit of the yaw step: 3 degrees per 1/30 s, or 90 degrees per second.
constexpr float kFmFrame = 1.0f / 30.0f;
constexpr float kFmYawStep = 0.05235988f;    // 3 degrees
constexpr float kFmPitchStep = 0.13962634f;  // 8 degrees
constexpr float kFmStickThreshold = 0.35f;
constexpr float kFmSwingTime = 0.2f;
constexpr float kFmPitchInputTime = 0.1f;
constexpr float kFmMinFov = 0.1431170f;  // 8.2 degrees
constexpr float kFmMaxFov = 1.5533431f;  // 89 degrees

}  // namespace

CameraCFieldMap::CameraCFieldMap() : mapId(cameraFieldServices().currentFieldMapId()) {}

// Owns mapSettings and deletes it. The controller must also leave the talk camera registration
// made by setupForMap, or the services would be left with a pointer to a dead object.
CameraCFieldMap::~CameraCFieldMap() {
    vantor::deleteObject(mapSettings);
    mapSettings = nullptr;
    cameraFieldServices().unregisterTalkCamera(this);
}

Vector4 CameraCFieldMap::getPoint(std::int32_t index) const {
    if (index == 2) return followPoint.current;
    if (index != 0 && index != 1) return {0.0f, 0.0f, 0.0f, 0.0f};
    // Eye and target are read from the field camera of the services, not from this controller's
    // yaw, pitch and distance, so they tell where that camera was last placed. Index 2 is the
    // follow point without the target offset.
    const mgfx::CCamera* camera = cameraFieldServices().fieldCamera();
    if (camera == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
    const float* p = index == 0 ? camera->eye : camera->target;
    return {p[0], p[1], p[2], 0.0f};
}

void CameraCFieldMap::setYaw(float radians) {
    // A value that is not finite is dropped, because later steps add to the current angle and
    // would never get rid of it.
    if (std::isfinite(radians)) yaw.jump(radians);
}

void CameraCFieldMap::setPitch(float radians) {
    if (std::isfinite(radians)) pitch.jump(radians);
}

// An id of -1 means no target: update then skips the area logic and the stick input, and
// placeLookAt uses no target offset. The height follow is reset so that it does not carry on from
// the previous target.
void CameraCFieldMap::setTargetId(std::int32_t id) {
    targetId = id;
    heightFollow.reset = true;
}

bool CameraCFieldMap::isFreeCamera() const {
    return mapSettings != nullptr && mapSettings->freeCamera();
}

void CameraCFieldMap::loadMapCamera(std::int32_t id) {
    // Asking for the loaded map again keeps its settings. For another map the old settings are
    // deleted first, and the new pointer may be null, which the other methods check for.
    if (mapSettings != nullptr && mapSettings->mapId() == id) return;
    vantor::deleteObject(mapSettings);
    mapSettings = cameraFieldServices().createCameraSettings(id);
}

void CameraCFieldMap::setupForMap(std::int32_t id) {
    loadMapCamera(id);
    if (mapSettings != nullptr && mapSettings->areaCount() > 0) {
        enabled = true;
        // Needs the settings loaded above, as well as a follow point that is already in place,
        // since the lookup picks the record by position.
        const FieldCameraRecord rec = mapSettings->lookup(followPoint.current);
        pitch.jump(rec.lookRad);
        // With both limits equal the stick cannot change the pitch; applyArea later opens the
        // range with the record's own limits.
        pitchMin = pitchMax = rec.lookRad;
    }
    cameraFieldServices().registerTalkCamera(this);
    mapId = id;
}

// Sets the field of view to a plus the player's zoom, and b changes that zoom. In degrees, with
// base and a 45, limit 10, zoom -4 and b = -8, the sum 33 is raised to 35 and the zoom is stored
// as -10. A later call with b = 0 then gives 35 again.
void CameraCFieldMap::adjustFov(float a, float b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return;
    const float limit = mapSettings != nullptr ? mapSettings->userZoomLimit()
                                               : CameraMapSettings::kDefaultUserZoomLimit;
    const float upper = std::min(baseFov.current, kFmMaxFov);
    const float lower = std::max(kFmMinFov, baseFov.current - limit);
    float v = a + fovOffset + b;
    if (v > upper) {
        v = upper;
    } else if (v < lower) {
        v = lower;
    }
    // The zoom stays between -limit and 0, so the player can narrow the view but not widen it past
    // the base.
    fovOffset = std::min(std::max(fovOffset + b, -limit), 0.0f);
    fov.jump(v);
}

void CameraCFieldMap::setRotation(const Vector4& angles) {
    yaw.jump(fmd::wrapAngle(angles.y));
    // Makes the next applyArea on a free-camera map leave this yaw alone instead of deriving one
    // from the camera. On other maps the record's yaw still wins.
    keepYaw = true;
}

void CameraCFieldMap::placeLookAt(const Vector4& eye, const Vector4& lookAt, float distanceValue,
                                  bool usePitchFloor, float pitchFloor) {
    const Vector4 offset = targetId != -1 ? targetOffset.current : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    // The offset is taken off because update adds it back to get the look-at point: look-at height
    // 100 with offset 20 stores 80.
    followPoint.jump(
        {lookAt.x - offset.x, lookAt.y - offset.y, lookAt.z - offset.z, followPoint.current.w});
    const float dx = lookAt.x - eye.x, dy = lookAt.y - eye.y, dz = lookAt.z - eye.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A positive, finite distance from the caller wins; otherwise the distance between the two
    // points is used.
    if (distanceValue > 0.0f && std::isfinite(distanceValue)) {
        distance.jump(distanceValue);
    } else if (std::isfinite(length)) {
        distance.jump(length);
    }
    // Both heights are set to 0, so only the direction in the ground plane decides the yaw.
    const Vector4 e{eye.x + shakeOffset.x, 0.0f, eye.z + shakeOffset.z, 0.0f};
    const Vector4 l{lookAt.x + shakeOffset.x, 0.0f, lookAt.z + shakeOffset.z, 0.0f};
    yaw.jump(fmd::wrapAngle(angleYFromTo(e, l, yaw.current - 1.5f * fmd::kPi) + 1.5f * fmd::kPi));
    float p = pitch.current;
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0f && dy != 0.0f && std::isfinite(length)) {
        // An eye above the look-at point gives a positive pitch: dy = -3 with 4 units across has
        // length 5, and atan2(0.6, 0.8) is about 36.9 degrees.
        p = fmd::wrapAngle(std::atan2(-dy / length, horizontal / length));
    }
    if (usePitchFloor && p < pitchFloor) p = pitchFloor;
    if (std::isfinite(p)) pitch.jump(p);
}

// Collects stick input in yawInput and pitchInput; applyInput spends it during update, so this has
// to run before update to count in the same frame. The camera itself is not touched.
bool CameraCFieldMap::handleInput(float dt, Camera& /*camera*/) {
    if (!enabled || !isFreeCamera()) return true;
    const float yawStep = getCameraHorizontalOption() != 0 ? -kFmYawStep : kFmYawStep;
    const float pitchStep = getCameraVerticalOption() != 0 ? -kFmPitchStep : kFmPitchStep;
    float x = 0.0f;
    float y = 0.0f;
    vantor::getPadStickRight(&x, &y, "Camera", 0.25f);
    if (std::fabs(x) > kFmStickThreshold) {
        // Scaled by the frame time, so at 60 frames per second each call adds half of the 1/30 s
        // step.
        yawInput += (dt / kFmFrame) * x * yawStep;
    } else if (vantor::isPadButton(9, 1, "Camera")) {
        CameraFieldChara* player = cameraFieldServices().player();
        const float playerYaw = player != nullptr ? player->getModelVector().y : 0.0f;
        if (player != nullptr && std::isfinite(playerYaw)) {
            // Half a turn from the player's own yaw; the lines below bring it back within one full
            // turn.
            float target = playerYaw + fmd::kPi;
            if (target > fmd::kTwoPi) {
                target -= fmd::kTwoPi;
            } else if (target < -fmd::kTwoPi) {
                target += fmd::kTwoPi;
            }
            // Takes the shorter way round. With target 6.14 and current yaw 0.10 the gap of 6.04
            // exceeds pi, so the target becomes about -0.14 and the camera turns by 0.24 instead
            // of almost a full circle.
            if (std::fabs(target - yaw.current) > fmd::kPi) {
                target += target - yaw.current >= 0.0f ? -fmd::kTwoPi : fmd::kTwoPi;
            }
            yaw.moveTo(target, kFmSwingTime);
        }
    }
    if (std::fabs(y) > kFmStickThreshold) pitchInput += y * pitchStep;
    if (!std::isfinite(yawInput)) yawInput = 0.0f;
    if (!std::isfinite(pitchInput)) pitchInput = 0.0f;
    return true;
}

void CameraCFieldMap::applyInput(float dt) {
    if (yawInput != 0.0f) {
        // Limits the turn to 3 degrees per 1/30 s however much input has piled up; what exceeds it
        // is dropped, since yawInput is cleared below.
        const float most = dt * kFmYawStep / kFmFrame;
        const float step = std::min(std::max(yawInput, -most), most);
        if (std::isfinite(step)) yaw.jump(fmd::wrapOnce(yaw.current + step));
        yawInput = 0.0f;
    }
    if (pitchInput != 0.0f) {
        const float step = std::min(std::max(pitchInput, -kFmPitchStep), kFmPitchStep);
        float p = pitch.current + step;
        // The limits come from the current area's record, so the stick cannot push the pitch out
        // of that range. The pitch then eases over 0.1 s, while the yaw jumps.
        if (p > pitchMax) {
            p = pitchMax;
        } else if (p < pitchMin) {
            p = pitchMin;
        }
        if (std::isfinite(p)) pitch.moveTo(p, kFmPitchInputTime);
        pitchInput = 0.0f;
    }
}

// Copies the record of the current area into the controller's values. The caller must have checked
// mapSettings, which is used here without a null test.
void CameraCFieldMap::applyArea(const FieldCameraRecord& rec, Camera& camera,
                                const Vector4& lookAt) {
    // A map without free camera takes its yaw from the record on every update. Otherwise a yaw
    // that was just set, or one still moving, is kept, and only then is it derived from the
    // camera.
    if (!mapSettings->freeCamera()) {
        yaw.jump(rec.yaw);
    } else if (keepYaw) {
        keepYaw = false;
    } else if (yaw.isRunning()) {
        keepYaw = true;
    } else if (camera.eye[0] != camera.target[0] || camera.eye[1] != camera.target[1] ||
               camera.eye[2] != camera.target[2]) {
        // Where the camera actually is decides the yaw, so an event's placement carries on.
        const float vx = camera.eye[0] - lookAt.x;
        const float vz = camera.eye[2] - lookAt.z;
        const float length = std::sqrt(vx * vx + vz * vz);
        if (length > 0.0f && std::isfinite(length)) {
            // Clamped because rounding can push the ratio past 1, where acos gives no number.
            const float dot = std::min(std::max(vz / length, -1.0f), 1.0f);
            const float angle = std::acos(dot);
            // acos only covers half a turn, so the sign of vx picks the other half: an eye at vx =
            // -1, vz = 0 has angle pi/2 and gets yaw 3pi/2.
            yaw.jump(vx / length < 0.0f ? fmd::kTwoPi - angle : angle);
        }
    }
    // Has to be set before adjustFov, which takes its limits from baseFov.current.
    baseFov.jump(rec.fov);
    pitchMax = rec.pitchMax;
    pitchMin = rec.pitchMin;
    std::int32_t stateType = -1;
    // In state type 0 the field of view is left as it is; when no state can be told, the record's
    // value applies.
    if (!cameraFieldServices().currentStateType(stateType) || stateType != 0) {
        adjustFov(rec.fov, 0.0f);
    }
    distance.jump(rec.distance);
    targetOffset.jump(rec.targetOffset);
    mapSettings->boundaryBox(clampMin, clampMax);
    heightFollow.followSpeed.jump(rec.followSpeed);
    heightFollow.maxDeviation.jump(rec.maxDeviation);
    dolly.zoomTime.jump(rec.zoomTime);
    dolly.zoomDistance.jump(rec.zoomDistance);
    dolly.mode = mapSettings->zoomMode();
}

bool CameraCFieldMap::update(float dt, Camera& camera) {
    // The moves advance before the area logic, so a value that applyArea jumps to stands for this
    // frame and is not moved on again.
    for (UtilMove<float>* tween : {&yaw, &pitch, &roll, &fov, &baseFov, &spare, &distance}) {
        tween->update(dt);
    }
    followPoint.update(dt);
    targetOffset.update(dt);
    // Taken before applyArea may change targetOffset, so a new record's offset affects the area
    // lookup only from the next frame on.
    const Vector4 lookAt = fmd::add(followPoint.current, targetOffset.current);
    float heightLowerLimit = 0.0f;
    if (enabled && mapSettings != nullptr && targetId != -1) {
        // An areaSelection of -1 switches off the records, while the stick input below still works
        // on a free-camera map.
        if (areaSelection != -1 && mapSettings->areaCount() > 0) {
            const FieldCameraRecord rec = mapSettings->lookup(lookAt);
            applyArea(rec, camera, lookAt);
            heightLowerLimit = rec.heightLowerLimit;
        }
        // Runs after applyArea, so the step is added to the yaw found there and the pitch is held
        // to this frame's limits.
        if (mapSettings->freeCamera()) applyInput(dt);
    }
    // A field of view the projection cannot take never reaches the camera.
    if (std::isfinite(fov.current)) camera.setFovY(std::min(std::max(fov.current, 0.001f), 3.14f));
    // Comes last, when every value it may need is settled. The lower height limit is 0 unless a
    // record was looked up in this frame.
    place(dt, camera, heightLowerLimit);
    return true;
}
