// The camera's matrices and its node-matrix interface.
#include "gfx/model/camera.h"

#include <cmath>
#include <cstring>

#include "platform/d3d9/d3d9.h"

namespace mgfx {

namespace {

// Four floats; in may be out (a setter given the camera's own field).
void cameraCopy4(float* out, const float* in) { std::memmove(out, in, 4 * sizeof(float)); }

}  // namespace

// The copied matrices need not match the copied eye, angles and flags, so none of them is fit to
// read until update() has run.
CCamera::CCamera(const S_CAMERA& record)
    : S_CAMERA(record), viewDirty(true), projectionDirty(true) {}

void CCamera::setup(const float* eyePoint, const float* targetPoint, const float* upVector,
                    float rollAngle, float fovYAngle, float nearPlane, float farPlane, float ratio,
                    float extraValue) {
    setParameters(eyePoint, targetPoint, upVector, rollAngle, fovYAngle, nearPlane, farPlane,
                  ratio);
    extra = extraValue;
    // Set before updateProjection(), whose orthographic branch reads it. The flags stay as they
    // were, so an earlier setOrthographic() still decides the projection.
    scale = 1.0f;
    updateView();
    viewDirty = false;
    updateProjection();
    projectionDirty = false;
    multiplyMatrix(viewProjection, view, projection);
}

void CCamera::setParameters(const float* eyePoint, const float* targetPoint, const float* upVector,
                            float rollAngle, float fovYAngle, float nearPlane, float farPlane,
                            float ratio) {
    cameraCopy4(eye, eyePoint);
    cameraCopy4(target, targetPoint);
    cameraCopy4(up, upVector);
    roll = rollAngle;
    fovY = fovYAngle;
    nearDistance = nearPlane;
    farDistance = farPlane;
    aspect = ratio;
    viewDirty = true;
    projectionDirty = true;
}

void CCamera::setEye(const float* point) {
    cameraCopy4(eye, point);
    viewDirty = true;
}

void CCamera::setTarget(const float* point) {
    cameraCopy4(target, point);
    viewDirty = true;
}

void CCamera::setUp(const float* vector) {
    cameraCopy4(up, vector);
    viewDirty = true;
}

void CCamera::setFovY(float radians) {
    fovY = radians;
    projectionDirty = true;
}

void CCamera::setAspect(float ratio) {
    aspect = ratio;
    projectionDirty = true;
}

void CCamera::setOrthographic(bool on) {
    if (on) {
        flags |= kOrthographic;
    } else {
        flags &= ~kOrthographic;
    }
    projectionDirty = true;
}

bool CCamera::update(bool forceView, bool forceProjection) {
    bool changed = false;
    if (viewDirty || forceView) {
        viewDirty = false;
        updateView();
        changed = true;
    }
    if (projectionDirty || forceProjection) {
        projectionDirty = false;
        updateProjection();
        changed = true;
    }
    if (changed) multiplyMatrix(viewProjection, view, projection);
    return changed;
}

void CCamera::updateView() {
    // Only x, y and z take part. Eye and target must differ and up must not lie along the line
    // between them, or the look-at has no defined axes.
    const d3d9::D3DXVECTOR3 e{eye[0], eye[1], eye[2]};
    const d3d9::D3DXVECTOR3 t{target[0], target[1], target[2]};
    const d3d9::D3DXVECTOR3 u{up[0], up[1], up[2]};
    d3d9::D3DXMATRIX m;
    d3d9::D3DXMatrixLookAtRH(&m, &e, &t, &u);
    std::memcpy(lookAt, &m.m[0][0], sizeof lookAt);
    if (roll == 0.0f) {
        std::memcpy(view, lookAt, sizeof view);
        return;
    }
    float s;
    float c;
    fastSinCos(-roll, &s, &c);
    const float rz[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The roll comes after the look-at, where the eye is the origin and z the view axis, so
    // distances ahead stay the same. With roll pi/2, s is -1 and c is 0: a point at view (1, 0)
    // goes to (0, -1).
    multiplyMatrix(view, lookAt, rz);
}

void CCamera::updateProjection() {
    float zn = nearDistance;
    float zf = farDistance;
    // Both projections below map zn to depth 0 and zf to depth 1, so swapping the distances is all
    // that reversed depth needs.
    if (flags & kReversedDepth) {
        zn = farDistance;
        zf = nearDistance;
    }
    float* p = projection;
    std::memset(p, 0, sizeof projection);
    if (!(flags & kOrthographic)) {
        const float y = 1.0f / std::tan(fovY * 0.5f);
        const float x = y / aspect;
        p[0] = x;
        p[5] = y;
        // For distances 1 and 100, p[10] and p[14] are both -100/99: a point 1 ahead gets (100/99
        // - 100/99) / 1 = 0, one 100 ahead gets (10000/99 - 100/99) / 100 = 1.
        p[10] = zf / (zn - zf);
        p[11] = -1.0f;
        p[14] = zn * zf / (zn - zf);
        return;
    }
    const float dx = target[0] - eye[0];
    const float dy = target[1] - eye[1];
    const float dz = target[2] - eye[2];
    // The height a perspective view has at the target's distance: 10 away at 90 degrees gives h =
    // 2 * 10 * 1 = 20, and aspect 2 makes w = 40.
    const float h = 2.0f * std::sqrt(dx * dx + dy * dy + dz * dz) * std::tan(fovY * 0.5f);
    const float w = aspect * h;
    p[0] = 2.0f / w;
    p[5] = 2.0f / h;
    p[10] = 1.0f / (zn - zf);
    p[14] = zn / (zn - zf);
    // The later divide by w thus multiplies x, y and depth by scale.
    p[15] = scale == 1.0f ? 1.0f : 1.0f / scale;
}

void CCamera::worldMatrix(float* out) const {
    // The transposed rotation undoes the view's, while the position comes straight from eye, so
    // after a setter the two agree only once update() has run.
    const float* v = view;
    const float r[16] = {v[0], v[4], v[8],  0, v[1],   v[5],   v[9],   0,
                         v[2], v[6], v[10], 0, eye[0], eye[1], eye[2], eye[3]};
    std::memcpy(out, r, sizeof r);
}

void CCamera::getNodeMatrix(std::uint32_t, float* out) { worldMatrix(out); }

void CCamera::getNodeInverseMatrix(std::uint32_t, float* out) {
    std::memmove(out, view, sizeof view);
}

void CCamera::multiplyNodeMatrix(std::uint32_t, float* out, const float* in) {
    float world[16];
    worldMatrix(world);
    multiplyMatrix(out, in, world);
}

void CCamera::getNodeBindMatrix(std::uint32_t, float* out) { worldMatrix(out); }

// The world matrix is built on each call and stored nowhere, so there is no address to hand out.
const float* CCamera::getNodeMatrixPointer(std::uint32_t) { return nullptr; }

}  // namespace mgfx
