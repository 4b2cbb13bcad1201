// The camera fields the shader state manager reads: eye, view and world-to-projection matrices,
// near and far distances. Provisional: the model layer grows this class.
#pragma once

namespace mgfx {

class CCamera {
public:
    float eye[4] = {0, 0, 0, 1};
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float worldToProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float nearDistance = 0.01f;
    float farDistance = 1.0f;
};

}  // namespace mgfx
