// The newest presented frame, handed from any presenting thread to the window's thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/crt/crt_alloc.h"
#include "platform/d3d9/d3d9.h"

namespace desktop {

// A frame as tightly packed B, G, R, A bytes, alpha 255.
struct Frame {
    unsigned width = 0;
    unsigned height = 0;
    platform::CrtVector<std::uint8_t> bgra;
};

// put and putClear copy under the lock and may come from any thread; take answers the newest
// frame put since the last take (false when none). Frames of formats other than A8R8G8B8 and
// X8R8G8B8, with null bits, a short pitch or an empty size are not kept.
class FrameMailbox {
public:
    void put(const std::uint8_t* bits, unsigned pitch, unsigned width, unsigned height,
             d3d9::D3DFORMAT format);
    void putClear(unsigned width, unsigned height, d3d9::D3DFORMAT format, d3d9::D3DCOLOR color);
    // Swaps the newest frame into 'out' (whose buffer is reused for the next put).
    bool take(Frame& out);

private:
    std::mutex mutex_;
    Frame pending_;
    bool fresh_ = false;
};

}  // namespace desktop
