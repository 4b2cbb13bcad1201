// The preset camera's fit: the selected actors measured in the view space of base and rotation,
// and the eye that frames them.
#include <cmath>

#include "camera/camera/camera_battle_scene.h"
#include "camera/camera/camera_c_preset.h"
#include "camera/camera/camera_chara.h"
#include "camera/camera_event_services.h"

namespace {

constexpr float kFitPi = 3.14159265f;

// Which actors each preset frames: 0x1 the first actor of side 0, 0x4 that of side 1, 0x2 group
// 5, 0x8 group 20, 0x10 group 6, 0x20 group 7, 0x40 / 0x80 the group side 0 chose / the other
// one, 0x100 / 0x200 the same for side 1, 0x800 the preset's points, 0x1000 the origin.
constexpr std::uint32_t kFitPresetFlags[25] = {
    0x0,    0x0, 0x1, 0x880, 0x808, 0x1008, 0x800, 0x1003, 0x1002, 0x14,   0x4, 0x8, 0x10,
    0x1020, 0x1, 0x5, 0x8,   0x10,  0x10,   0x8,   0x40,   0x1010, 0x6000, 0x4, 0x4};

bool fitIsFinite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float fitSnapToZero(float v) { return std::fabs(v) <= 0.0001f ? 0.0f : v; }

std::int32_t fitOtherGroup(std::int32_t group) {
    if (group == 6) return 7;
    if (group == 7) return 6;
    return 0;
}

class PresetFitter {
public:
    PresetFitter(CameraPresetExtents& extents, const Matrix4& toView, float tanHalf, float aspect)
        : m_extents(extents), m_toView(toView), m_tan(tanHalf), m_aspect(aspect) {}

    void measure(const Vector4& world) {
        if (!fitIsFinite(world)) return;
        const Vector4 q = m_toView.transform({world.x, world.y, world.z, 1.0f});
        // Camera-space z is negative ahead of the eye.
        const float horizontal = q.z * m_tan * m_aspect;
        const float vertical = q.z * m_tan;
        push(m_extents.right, m_extents.rightPoint, q.x + horizontal, world);
        push(m_extents.left, m_extents.leftPoint, -q.x + horizontal, world);
        push(m_extents.top, m_extents.topPoint, q.y + vertical, world);
        push(m_extents.bottom, m_extents.bottomPoint, -q.y + vertical, world);
        m_extents.measured = true;
    }

    // The actor's origin, its top (CamH above), and four points at half height CamR away
    // along x and z.
    void measureActor(const CameraChara* chara) {
        if (chara == nullptr) return;
        const Vector4 p = chara->getReferencePoint(0);
        const std::int32_t row = chara->getDataRow();
        float h = cameraEventServices().charaCamHeight(row);
        float r = cameraEventServices().charaCamRadius(row);
        if (!std::isfinite(h)) h = 0.0f;
        if (!std::isfinite(r)) r = 0.0f;
        measure(p);
        measure({p.x, p.y + h, p.z, 1.0f});
        measure({p.x + r, p.y + h / 2.0f, p.z, 1.0f});
        measure({p.x - r, p.y + h / 2.0f, p.z, 1.0f});
        measure({p.x, p.y + h / 2.0f, p.z + r, 1.0f});
        measure({p.x, p.y + h / 2.0f, p.z - r, 1.0f});
    }

    void measureGroup(const CameraBattleScene& scene, std::int32_t group) {
        if (group == 0) return;
        const std::int32_t count = scene.groupSize(group);
        for (std::int32_t i = 0; i < count; ++i) measureActor(scene.groupActor(group, i));
    }

private:
    static void push(float& extent, Vector4& point, float value, const Vector4& world) {
        if (value > extent) {
            extent = value;
            point = world;
        }
    }

    CameraPresetExtents& m_extents;
    const Matrix4& m_toView;
    float m_tan;
    float m_aspect;
};

}  // namespace

std::uint32_t CameraCPreset::presetFlags(std::int32_t id) {
    return id >= 0 && id < 25 ? kFitPresetFlags[id] : 0u;
}

Vector4 CameraCPreset::fit(float fovY, float aspect) {
    extents = CameraPresetExtents{};
    const Vector4 keep = base;
    // A field of view of 0 (or pi and above) or no aspect has no frame to fit into.
    if (!(fovY > 0.0f && fovY < kFitPi) || !(aspect > 0.0f) || !std::isfinite(aspect)) return keep;
    const float t = std::tan(fovY / 2.0f);
    if (!(t > 0.0f) || !std::isfinite(t)) return keep;

    Matrix4 toWorld = matrixRotationXYZ(rotation.x, rotation.y, rotation.z);
    toWorld(3, 0) = base.x;
    toWorld(3, 1) = base.y;
    toWorld(3, 2) = base.z;
    toWorld(3, 3) = 1.0f;
    Matrix4 toView = toWorld;
    mgfx::invertAffine(toView.data(), toWorld.data());

    PresetFitter fitter(extents, toView, t, aspect);
    const std::uint32_t flags = presetFlags(presetId);
    if (scene != nullptr) {
        if ((flags & 0x1u) != 0) fitter.measureActor(scene->firstActor(0));
        if ((flags & 0x4u) != 0) fitter.measureActor(scene->firstActor(1));
        if ((flags & 0x2u) != 0) fitter.measureGroup(*scene, 5);
        if ((flags & 0x8u) != 0) fitter.measureGroup(*scene, 20);
        if ((flags & 0x10u) != 0) fitter.measureGroup(*scene, 6);
        if ((flags & 0x20u) != 0) fitter.measureGroup(*scene, 7);
        if ((flags & 0x40u) != 0) fitter.measureGroup(*scene, scene->sideGroup(0));
        if ((flags & 0x80u) != 0) fitter.measureGroup(*scene, fitOtherGroup(scene->sideGroup(0)));
        if ((flags & 0x100u) != 0) fitter.measureGroup(*scene, scene->sideGroup(1));
        if ((flags & 0x200u) != 0) fitter.measureGroup(*scene, fitOtherGroup(scene->sideGroup(1)));
    }
    if ((flags & 0x800u) != 0) {
        for (const Vector4& p : points) fitter.measure(p);
    }
    if ((flags & 0x1000u) != 0) fitter.measure({0.0f, 0.0f, 0.0f, 1.0f});
    // Nothing measured: the extents are still unset and would throw the eye a million units.
    if (!extents.measured) return keep;

    // Moving the eye back by D widens the frame by D x t (x a) at every depth; the centre shift
    // balances the two sides.
    const float backH = (-extents.right - extents.left) / (2.0f * t * aspect);
    const float backV = (-extents.top - extents.bottom) / (2.0f * t);
    const float centreX = (extents.right - extents.left) / 2.0f;
    const float centreY = (extents.top - extents.bottom) / 2.0f;
    const Vector4 local{centreX + viewOffset.x, centreY + viewOffset.y,
                        viewOffset.z - std::fmin(backH, backV), 1.0f};
    const Vector4 world = toWorld.transform(local);
    if (!fitIsFinite(world)) return keep;
    return {fitSnapToZero(world.x), fitSnapToZero(world.y), fitSnapToZero(world.z), base.w};
}
