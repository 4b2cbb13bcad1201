// The renderer choice: the OpenGL back end or the software rasteriser.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gl/device_backend.h"
#include "platform/window/desktop.h"

namespace desktop {

namespace {
// Kept to the process end: surfaces tell it when they go, however late.
gl::DeviceBackend* g_backend = nullptr;
}  // namespace

bool startRenderer(bool windowed) {
    const char* setting = std::getenv("Z64_RENDERER");
    bool wantGl = windowed;
    if (setting != nullptr && *setting != '\0') {
        if (std::strcmp(setting, "gl") == 0) {
            wantGl = true;
        } else if (std::strcmp(setting, "soft") == 0) {
            wantGl = false;
        } else {
            std::fprintf(stderr, "z64: Z64_RENDERER=%s is neither gl nor soft; drawing with %s\n",
                         setting, windowed ? "OpenGL" : "the software");
        }
    }
    if (!wantGl) {
        d3d9::setDrawBackend(nullptr);
        return false;
    }
    if (g_backend == nullptr) {
        std::string why;
        std::unique_ptr<gl::DeviceBackend> backend = gl::DeviceBackend::create(&why);
        if (!backend) {
            std::fprintf(stderr, "z64: OpenGL cannot draw (%s); drawing with the software\n",
                         why.c_str());
            return false;
        }
        g_backend = backend.release();
    }
    d3d9::setDrawBackend(g_backend);
    return true;
}

}  // namespace desktop
