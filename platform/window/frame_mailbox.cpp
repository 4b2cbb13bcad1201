// The newest presented frame, copied under a lock for the window's thread.
#include "platform/window/frame_mailbox.h"

#include <cstring>
#include <utility>

namespace desktop {
namespace {

// Keeps one presented frame under mutex_ until the window's thread takes it. Both writers
// overwrite pending_ and set fresh_, so a frame not yet taken gives way to the newer one; take
// swaps the frame out and clears fresh_, so each frame is handed over at most once.
bool keptFormat(d3d9::D3DFORMAT format) {
    return format == d3d9::D3DFMT_A8R8G8B8 || format == d3d9::D3DFMT_X8R8G8B8;
}

}  // namespace

void FrameMailbox::put(const std::uint8_t* bits, unsigned pitch, unsigned width, unsigned height,
                       d3d9::D3DFORMAT format) {
    // Dividing the pitch avoids an overflow of width * 4: 640 pixels need a pitch of at least
    // 2560. A refused frame leaves the earlier one pending.
    if (bits == nullptr || !keptFormat(format) || width == 0 || height == 0 || pitch / 4 < width)
        return;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::lock_guard lock(mutex_);
    pending_.bgra.resize(row * height);
    for (unsigned y = 0; y < height; ++y) {
        std::uint8_t* to = pending_.bgra.data() + row * y;
        std::memcpy(to, bits + static_cast<std::size_t>(pitch) * y, row);
        // The fourth byte is alpha, or unused in X8R8G8B8, so both formats end up opaque.
        for (std::size_t x = 3; x < row; x += 4) to[x] = 0xFF;
    }
    pending_.width = width;
    pending_.height = height;
    fresh_ = true;
}

void FrameMailbox::putClear(unsigned width, unsigned height, d3d9::D3DFORMAT format,
                            d3d9::D3DCOLOR color) {
    if (!keptFormat(format) || width == 0 || height == 0) return;
    // Blue comes first: 0x00112233 is stored as 33 22 11 FF.
    const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(color),
                                   static_cast<std::uint8_t>(color >> 8),
                                   static_cast<std::uint8_t>(color >> 16), 0xFF};
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    std::lock_guard lock(mutex_);
    pending_.bgra.resize(bytes);
    for (std::size_t i = 0; i < bytes; i += 4) std::memcpy(pending_.bgra.data() + i, pixel, 4);
    pending_.width = width;
    pending_.height = height;
    fresh_ = true;
}

bool FrameMailbox::take(Frame& out) {
    std::lock_guard lock(mutex_);
    if (!fresh_) return false;
    // No pixels are copied, so the lock is held only briefly.
    std::swap(out, pending_);
    fresh_ = false;
    return true;
}

}  // namespace desktop
