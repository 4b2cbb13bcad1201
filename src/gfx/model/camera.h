// The graphics library's camera: eye, target, up and roll with a vertical field of view, kept
// as look-at, view, projection and view-projection matrices; also a model attachment, so things
// can hang on the camera as on a model node.
//
// Setters only mark matrices dirty; the owner calls update() once per frame before the matrices
// are read. Game thread only; no locks.
#pragma once

#include <cstdint>

#include "gfx/model/model_attachment.h"

namespace mgfx {

// The camera record that shaders, shadow mappers, terrain and effects read. Vectors are four
// floats (points keep the w the caller gives); matrices are row-major, row-vector convention.
struct S_CAMERA {
    static constexpr std::uint32_t kOrthographic = 1u << 0;
    static constexpr std::uint32_t kReversedDepth = 1u << 1;  // near plane at depth 1

    float eye[4] = {0, 0, 0, 1};
    float target[4] = {0, 0, -1, 1};
    float up[4] = {0, 1, 0, 0};
    float lookAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // before the roll
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float viewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // view x proj
    float nearDistance = 1.0f;
    float farDistance = 1000.0f;
    float fovY = 1.0f;    // vertical, radians
    float aspect = 1.0f;  // width / height
    float roll = 0.0f;    // radians about the view axis
    float scale = 1.0f;   // orthographic scale; 1 = none
    std::uint32_t flags = 0;
    float extra = 1.0f;  // kept for the camera's users; the camera does not read it
};

class CCamera : public S_CAMERA, public IModelAttachment {
public:
    // A camera with identity matrices, both clean; set it up before use.
    CCamera() = default;
    // Copies the record and marks both matrices dirty.
    explicit CCamera(const S_CAMERA& record);
    ~CCamera() override = default;

    // Stores everything (scale 1, flags kept) and computes every matrix at once.
    void setup(const float* eyePoint, const float* targetPoint, const float* upVector,
               float rollAngle, float fovYAngle, float nearPlane, float farPlane, float ratio,
               float extraValue);
    // Stores the values and marks both matrices dirty.
    void setParameters(const float* eyePoint, const float* targetPoint, const float* upVector,
                       float rollAngle, float fovYAngle, float nearPlane, float farPlane,
                       float ratio);
    void setEye(const float* point);
    void setTarget(const float* point);
    void setUp(const float* vector);
    void setFovY(float radians);
    void setAspect(float ratio);
    void setOrthographic(bool on);

    // Recomputes what is dirty or forced, then the view-projection; false when nothing was.
    bool update(bool forceView, bool forceProjection);
    // Recomputes the projection matrix from the field of view, aspect, distances and flags.
    void updateProjection();

    // The node is ignored: the camera's world matrix is the inverse of its (rigid) view.
    void getNodeMatrix(std::uint32_t node, float* out) override;
    void getNodeInverseMatrix(std::uint32_t node, float* out) override;
    void multiplyNodeMatrix(std::uint32_t node, float* out, const float* in) override;
    void getNodeBindMatrix(std::uint32_t node, float* out) override;
    const float* getNodeMatrixPointer(std::uint32_t node) override;

    bool viewDirty = false;
    bool projectionDirty = false;

private:
    void updateView();
    void worldMatrix(float* out) const;
};

}  // namespace mgfx
