// The field camera's placement: orbit, height follow, dolly, wall and ground rays.
#include <algorithm>
#include <cmath>

#include "camera/camera/camera.h"
#include "camera/camera/camera_c_field_map.h"
#include "camera/camera/camera_c_field_map_detail.h"
#include "camera/camera/camera_chara.h"
#include "camera/camera/camera_map_settings.h"
#include "camera/camera_event_services.h"
#include "camera/camera_field_services.h"
#include "camera/camera_mode_services.h"
#include "scene/collision/collision_scene.h"

namespace fmd = field_map_detail;

namespace {

// Turns the controller's tweens into an eye and a target once per update and hands them to the
// camera. The plain orbit comes first; while the controller is enabled, height follow shifts both
// points vertically, the dolly draws both back along the view line, and the wall and floor rays
// then correct the eye alone. Each step works on the points left by the one before, so the rays
// must come last to see the final eye. The smoothing state lives in heightFollow and dolly between
// updates.
constexpr std::uint32_t kFmGroundFollowMask = 7;
constexpr std::uint32_t kFmWallMask = 2;
constexpr std::uint32_t kFmFloorMask = 1;

// A ray of the field's collision scene; no scene: no hit.
bool fmCastRay(const Vector4& start, const Vector4& end, std::uint32_t mask, Vector4& hit) {
    vantor::VNCollisionScene* scene = cameraFieldServices().collisionScene();
    if (scene == nullptr) return false;
    const vantor::VNCollisionHit answer = scene->castRay(start, end, 0.0f, mask);
    // A hit that is not finite counts as no hit, and hit is written only on success.
    if (!answer.hit || !fmd::finite3(answer.position)) return false;
    hit = answer.position;
    return true;
}

// Slides the eye along the view line onto the box faces it lies beyond; the target keeps its
// offset. False when nothing moved.
bool fmClampToBox(const Vector4& boxMin, const Vector4& boxMax, Vector4& eye, Vector4& target) {
    // A box without extent in x or z, such as the all-zero default, means no limit; the negated
    // tests also reject NaN.
    if (!(boxMax.x > boxMin.x) || !(boxMax.z > boxMin.z)) return false;
    const Vector4 view = fmd::sub(target, eye);
    const float length = fmd::length3(view);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    const Vector4 d{view.x / length, view.y / length, view.z / length, 0.0f};
    Vector4 moved = eye;
    const auto slide = [&moved, &d](float along, float dAlong, float face) {
        // Moves along the view line until one coordinate meets the face: eye z 1100, face 1036 and
        // d.z -1 give t = 64 and z = 1036. The other coordinates move along with it.
        const float t = (face - along) / dAlong;
        moved.x += d.x * t;
        moved.y += d.y * t;
        moved.z += d.z * t;
    };
    // Each test sees the eye as the previous slide left it. A direction nearly parallel to a face
    // is skipped, since dividing by it would throw the eye far away.
    if (moved.x < boxMin.x && std::fabs(d.x) > 0.001f) slide(moved.x, d.x, boxMin.x);
    if (moved.z < boxMin.z && std::fabs(d.z) > 0.001f) slide(moved.z, d.z, boxMin.z);
    if (moved.x > boxMax.x && std::fabs(d.x) > 0.001f) slide(moved.x, d.x, boxMax.x);
    if (moved.z > boxMax.z && std::fabs(d.z) > 0.001f) slide(moved.z, d.z, boxMax.z);
    if (moved.x == eye.x && moved.y == eye.y && moved.z == eye.z) return false;
    target = fmd::add(moved, view);
    eye = moved;
    return true;
}

}  // namespace

void CameraCFieldMap::followHeight(float dt, const Camera& camera, Vector4& target, Vector4& eye) {
    CameraFieldChara* ch =
        targetId != -1 ? cameraFieldServices().findFieldCharacter(targetId) : nullptr;
    // Without a followed character that has a brain, the orbit's own height stands.
    if (ch == nullptr || !ch->hasBrain()) return;
    HeightFollow& h = heightFollow;
    h.followSpeed.update(dt);
    h.maxDeviation.update(dt);
    const float s = h.followSpeed.current;
    const float m = h.maxDeviation.current;
    if (mapSettings != nullptr && mapSettings->trackingY()) {
        h.height = ch->getAnchorPosition(2).y;
    } else if (h.reset || s < 0.0f) {
        h.reset = false;
        h.height = target.y;
    } else if (dt > 0.0f) {
        float g = target.y;
        if (ch->brainGroundFlag()) {
            if (h.firstGround) {
                h.savedTarget = target;
                // The camera still holds the last placed target here, so this is the ground height
                // under the view at the moment of landing.
                h.groundBase = camera.target[1] - targetOffset.current.y;
                h.firstGround = false;
            }
            const Vector4 start = ch->getAnchorPosition(1);
            const Vector4 end{start.x, start.y - 10000.0f, start.z, start.w};
            Vector4 hit{};
            if (fmCastRay(start, end, kFmGroundFollowMask, hit)) {
                g = hit.y;
                const float hx = hit.x - h.savedTarget.x, hz = hit.z - h.savedTarget.z;
                // Within 100 units of the landing spot a dip below groundBase is ignored, so a
                // small hole does not pull the view down.
                if (std::sqrt(hx * hx + hz * hz) <= 100.0f && g < h.groundBase) g = h.groundBase;
                g += targetOffset.current.y;
            } else {
                // No ground found: the gap becomes 0 and the height holds.
                g = h.height;
            }
        } else {
            h.firstGround = true;
        }
        const float gap = g - h.height;
        const float sign = gap > 0.0f ? 1.0f : (gap < 0.0f ? -1.0f : 0.0f);
        // The step is proportional to the gap plus a constant 0.2 per second, which lets it arrive
        // instead of creeping closer forever. Gap 40, speed 1 and dt 0.1 give 4.02.
        const float step = (gap * s + 0.2f * sign) * dt;
        h.height = std::fabs(gap) < std::fabs(step) ? g : h.height + step;
        if (std::fabs(target.y - h.height) >= m) {
            h.height = target.y > h.height ? target.y - m : target.y + m;
        }
    }
    if (!std::isfinite(h.height)) h.height = target.y;
    // The eye shifts by the same amount as the target, so pitch and distance are unchanged.
    eye.y = eye.y - target.y + h.height;
    target.y = h.height;
}

void CameraCFieldMap::runDolly(float dt, Vector4& eye, Vector4& target) {
    Dolly& d = dolly;
    d.zoomTime.update(dt);
    d.zoomDistance.update(dt);
    Vector4 delta = fmd::sub(d.lastTarget, target);
    // Mode 0 watches horizontal movement only, mode 1 vertical only, any other mode both.
    if (d.mode == 0) {
        delta.y = 0.0f;
    } else if (d.mode == 1) {
        delta.x = delta.z = 0.0f;
    }
    d.lastTarget = target;
    const bool moving = fmd::length3(delta) > 0.01f;
    if (moving == d.moving) {
        d.timer += dt;
    } else {
        d.moving = moving;
        d.timer = 0.0f;
    }
    // The new state must last longer than 0.1 s before the zoom reacts, so brief stops and starts
    // do not make it jitter.
    if (d.timer > 0.1f) d.zoomed = moving;
    const float zoomTime = d.zoomTime.current;
    const float zoomDistance = d.zoomDistance.current;
    // A zoom time or distance that is not positive has no pull-back.
    if (!(zoomTime > 0.0f) || !(zoomDistance > 0.0f)) {
        d.amount = 0.0f;
        return;
    }
    // amount is a time, not a length: it runs up while zoomed and back down otherwise, within 0
    // and zoomTime.
    d.amount += d.zoomed ? dt : -dt;
    d.amount = std::min(std::max(d.amount, 0.0f), zoomTime);
    const float ratio = d.amount / zoomTime;
    const float k = ratio * ratio * zoomDistance;
    const Vector4 view = fmd::sub(target, eye);
    const float length = fmd::length3(view);
    if (!(k > 0.0f) || !(length > 0.0f) || !std::isfinite(length)) return;
    const Vector4 back{view.x / length * k, view.y / length * k, view.z / length * k, 0.0f};
    const Vector4 movedEye = fmd::sub(eye, back);
    const Vector4 movedTarget = fmd::sub(target, back);
    Vector4 clampedEye = movedEye;
    Vector4 clampedTarget = movedTarget;
    if (fmClampToBox(clampMin, clampMax, clampedEye, clampedTarget)) {
        // What the box allows becomes the next frame's amount.
        const float allowed = fmd::length3(fmd::sub(clampedTarget, target));
        // Inverts the square above: 36 allowed of 100 with a zoom time of 1 gives 0.6.
        const float amount = std::sqrt(allowed / zoomDistance) * zoomTime;
        if (std::isfinite(amount)) d.amount = std::min(amount, zoomTime);
    }
    eye = movedEye;
    target = movedTarget;
}

void CameraCFieldMap::place(float dt, Camera& camera, float heightLowerLimit) {
    const float r = roll.current;
    const Vector4 up{-std::sin(r), std::cos(r), 0.0f, 0.0f};
    Vector4 target = fmd::add(followPoint.current, targetOffset.current);
    target.w = 1.0f;
    const Matrix4 rotation = matrixRotationXYZ(-pitch.current, yaw.current, 0.0f);
    const float dist = distance.current;
    // The orbit runs along the rotation's third axis; at yaw 0 a distance of -1500 puts the eye
    // 1500 towards -z, a positive one towards +z.
    Vector4 eye{target.x + dist * rotation.m[8], target.y + dist * rotation.m[9],
                target.z + dist * rotation.m[10], 1.0f};
    if (enabled) {
        followHeight(dt, camera, target, eye);
        runDolly(dt, eye, target);
        Vector4 hit{};
        if (!cameraEventServices().hasCurrentEventId() &&
            fmCastRay(target, eye, kFmWallMask, hit)) {
            eye = {hit.x, hit.y, hit.z, eye.w};
        }
        // Starting 500 above the eye also finds a floor that the eye has sunk below.
        const Vector4 start{eye.x, eye.y + 500.0f, eye.z, 1.0f};
        const Vector4 end{eye.x, eye.y - 500.0f, eye.z, 1.0f};
        if (fmCastRay(start, end, kFmFloorMask, hit)) {
            const float floor = hit.y + (heightLowerLimit > 0.0f ? heightLowerLimit : 60.0f);
            if (eye.y < floor) eye.y = floor;
        }
    }
    // A bad value leaves the camera at its last placement.
    if (!fmd::finite3(eye) || !fmd::finite3(target) || !fmd::finite3(up)) return;
    placeCamera(camera, eye, target, up, shakeOffset);
    if (cameraModeServices().hasGameMode() && !cameraEventServices().isEventRunning()) {
        // A length has no sign, so -1500 becomes 1500 here, and a view shortened by a wall carries
        // over into distance.
        distance.jump(fmd::length3(fmd::sub(eye, target)));
    }
}
