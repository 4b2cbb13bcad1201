// The Direct3D stand-in's draw back end on OpenGL (d3d9::DrawBackend): an executor in resident
// mode on a headless context of its own.
//
// - The context moves to whichever thread draws: a call binds it on the calling thread when no
//   thread holds it, and each present lets it go again (the program's frames are drawn by one
//   thread at a time, each ending with a present). A call on a thread while another holds the
//   context is refused (the device then does it on the bytes).
// - drop and dropBuffer may come from any thread: it is queued and carried out before the next call
// uses GL,
//   so a freed surface's address never meets its old copy.
// - The first failure (a program that does not compile, a GL error) is reported once on
//   standard error; from then on every draw, clear and copy is refused and the software draws.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/d3d9/draw_backend.h"
#include "platform/gl/executor.h"
#include "platform/gl/gl_context.h"

namespace gl {

class DeviceBackend final : public d3d9::DrawBackend {
public:
    // Null, with the reason in *why, when there is no usable OpenGL 3.3 context. The context is
    // released from the calling thread before this returns.
    static std::unique_ptr<DeviceBackend> create(std::string* why);
    ~DeviceBackend();

    bool draw(const d3d9::raster::DrawState& state, const d3d9::raster::DrawCall& call) override;
    bool clearColour(const d3d9::raster::Image& image, d3d9::D3DCOLOR colour,
                     const d3d9::RECT* rect) override;
    bool clearDepth(const d3d9::raster::Image& image, float z, d3d9::DWORD stencil, bool depth,
                    bool stencilToo, const d3d9::RECT* rect) override;
    bool stretch(const d3d9::raster::Image& source, const d3d9::RECT& s,
                 const d3d9::raster::Image& dest, const d3d9::RECT& d) override;
    bool fetch(const d3d9::raster::Image& image) override;
    void drop(const d3d9::raster::Image& image) override;
    void presented() override;
    void dropBuffer(std::uint64_t buffer) override;

    // The context's renderer name.
    const std::string& renderer() const { return context_->renderer(); }
    // True once a failure stopped it drawing.
    bool failed() const;
    // Draws done through GL so far, and the buffers it holds copies of (for tests).
    std::size_t draws() const;
    std::size_t bufferCopies() const;
    // Test hook: the executor's (text appended to every pixel shader compiled from now on).
    void appendToPixelShadersForTest(const std::string& text);

private:
    DeviceBackend() = default;
    // Binds the context on this thread and carries out queued drops; false when another thread
    // holds the context. Called with mutex_ held.
    bool enter();
    // Carries out the queued drops (the context current).
    void forgetDropped();
    // Notes the executor's first failure.
    void failedNow();

    mutable std::mutex mutex_;
    std::unique_ptr<Context> context_;
    std::unique_ptr<Executor> executor_;
    std::thread::id owner_;
    std::vector<d3d9::raster::Image> drops_;
    std::vector<std::uint64_t> bufferDrops_;
    std::unordered_set<std::uint64_t> drawnBuffers_;  // buffers a draw may have copied
    bool failed_ = false;
    bool staleNoted_ = false;
    std::size_t draws_ = 0;
};

}  // namespace gl
