// A headless OpenGL 3.3 core context for the back end's draws and its tests: EGL's surfaceless
// platform (Mesa's llvmpipe without a display), else EGL's default display without a surface.
// A context belongs to the thread that made it: it is current there from createHeadless until
// it is destroyed, and every GL call on it runs on that thread.
#pragma once

#include <memory>
#include <string>

namespace gl {

class Context {
public:
    // Null, with the reason in *why (when why is not null), when there is no EGL, no display
    // or no 3.3 core context.
    static std::unique_ptr<Context> createHeadless(std::string* why);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes the context current on the calling thread again (after another was); false if it
    // cannot.
    bool makeCurrent();
    // Leaves the calling thread without a current context, so that another thread may take it.
    void release();
    // Whether this context is the calling thread's current one.
    bool isCurrent() const;
    // GL_RENDERER, for messages.
    const std::string& renderer() const { return renderer_; }

private:
    Context() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    std::string renderer_;
};

}  // namespace gl
