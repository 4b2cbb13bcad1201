// The field's camera holder: one per field world, holding the camera the field's views follow
// (the soft depth of field among them). It does not own the camera. Game thread only.
#pragma once

namespace mgfx {
class CCamera;
}

class FMCamera {
public:
    // The holder, or null when none exists.
    static FMCamera* instance();
    // Makes the holder (none held yet) unless one exists; answers it (null without memory).
    static FMCamera* create();
    static void destroy();

    FMCamera(const FMCamera&) = delete;
    FMCamera& operator=(const FMCamera&) = delete;

    mgfx::CCamera* camera() const { return m_camera; }
    // The camera must outlive its holding; null holds none.
    void setCamera(mgfx::CCamera* camera) { m_camera = camera; }

private:
    FMCamera() = default;
    ~FMCamera() = default;

    mgfx::CCamera* m_camera = nullptr;
};
