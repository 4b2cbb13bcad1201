// The last presented frame of a device, and the PNG snapshots the process's policy asks for.
#include "platform/d3d9/snapshots.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/d3d9/png_image.h"

namespace d3d9 {
namespace {

// Keeps a copy of the frame a device last presented and writes it out as PNG files when a policy
// asks. Each present raises the count, replaces the kept frame with new pixels or a single colour,
// and then runs writeEvery, which reaches save through writeSnapshot; finish takes the same route
// for last.png. The policy is process-wide state behind a mutex and the hook is an atomic pointer,
// while a FrameKeeper works on its own copy of the policy and has no lock.
constexpr unsigned kSnapEveryMax = 1000000000u;

// A function-local static is built on first use, so the policy can be set or read even while other
// static objects are being constructed.
std::mutex& snapPolicyMutex() {
    static std::mutex mutex;
    return mutex;
}

SnapshotPolicy& snapPolicyStore() {
    static SnapshotPolicy policy;
    return policy;
}

// A decimal number from 1 to kSnapEveryMax, digits only; 0 for anything else.
unsigned snapParseEvery(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    unsigned long long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        // Tested after each digit, so value is at most 1,000,000,000 before the next
        // multiplication and cannot wrap, however long the text is.
        if (value > kSnapEveryMax) return 0;
    }
    return static_cast<unsigned>(value);
}

bool snapKeptFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Lowest byte first, the memory order of kept frames: 0x80112233 becomes 33 22 11 80, or 33 22 11
// FF when opaque.
void snapPutColor(std::uint8_t* out, D3DCOLOR color, bool opaque) {
    out[0] = static_cast<std::uint8_t>(color);
    out[1] = static_cast<std::uint8_t>(color >> 8);
    out[2] = static_cast<std::uint8_t>(color >> 16);
    out[3] = opaque ? 0xFF : static_cast<std::uint8_t>(color >> 24);
}

}  // namespace

namespace {
std::atomic<PresentHook*> g_presentHook{nullptr};
}  // namespace

void setPresentHook(PresentHook* hook) { g_presentHook.store(hook); }
PresentHook* presentHook() { return g_presentHook.load(); }

bool snapshotPolicyFromSettings(const char* folder, const char* every, SnapshotPolicy& out) {
    out = SnapshotPolicy{};
    if (folder == nullptr || *folder == '\0') return false;
    out.folder = folder;
    out.every = snapParseEvery(every);
    return true;
}

void setSnapshotPolicy(const SnapshotPolicy& policy) {
    std::lock_guard<std::mutex> lock(snapPolicyMutex());
    snapPolicyStore() = policy;
}

// The result is copied before the lock is released, so folder and every come from the same
// setSnapshotPolicy call.
SnapshotPolicy snapshotPolicy() {
    std::lock_guard<std::mutex> lock(snapPolicyMutex());
    return snapPolicyStore();
}

FrameKeeper::FrameKeeper(SnapshotPolicy policy) : policy_(std::move(policy)) {}

void FrameKeeper::presented(const std::uint8_t* bits, UINT pitch, UINT width, UINT height,
                            D3DFORMAT format) {
    ++presents_;
    haveFrame_ = false;
    solid_ = false;
    // Dividing the pitch avoids overflow in width * 4. A pitch of 7 gives 1 and is refused for a
    // width of 2.
    if (bits != nullptr && snapKeptFormat(format) && width != 0 && height != 0 &&
        pitch / 4 >= width) {
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        pixels_.resize(row * height);  // keeps its capacity from frame to frame
        for (UINT y = 0; y < height; ++y) {
            // Only the used part of a row is read: width 3 with pitch 20 copies 12 bytes and skips
            // 8.
            std::memcpy(pixels_.data() + row * y, bits + static_cast<std::size_t>(pitch) * y, row);
        }
        width_ = width;
        height_ = height;
        opaque_ = format == D3DFMT_X8R8G8B8;
        haveFrame_ = true;
    }
    // Runs last because it needs the new count and frame. A present that kept nothing still counts
    // but writes no file.
    writeEvery();
}

void FrameKeeper::presentedClear(UINT width, UINT height, D3DFORMAT format, D3DCOLOR color) {
    ++presents_;
    haveFrame_ = false;
    solid_ = false;
    if (snapKeptFormat(format) && width != 0 && height != 0) {
        width_ = width;
        height_ = height;
        opaque_ = format == D3DFMT_X8R8G8B8;
        // pixels_ may still hold an older drawn frame; solid_ tells readers to use solidColor_
        // instead.
        solid_ = true;
        solidColor_ = color;
        haveFrame_ = true;
    }
    writeEvery();
}

bool FrameKeeper::lastFrame(UINT& width, UINT& height, std::vector<std::uint8_t>& bgra) const {
    if (!haveFrame_) return false;
    const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
    bgra.resize(pixels * 4);
    if (solid_) {
        std::uint8_t one[4];
        snapPutColor(one, solidColor_, opaque_);
        for (std::size_t i = 0; i < pixels; ++i) std::memcpy(bgra.data() + i * 4, one, 4);
    } else {
        std::memcpy(bgra.data(), pixels_.data(), pixels * 4);
        if (opaque_) {
            for (std::size_t i = 0; i < pixels; ++i) bgra[i * 4 + 3] = 0xFF;
        }
    }
    width = width_;
    height = height_;
    return true;
}

bool FrameKeeper::save(const char* path) const {
    if (!haveFrame_ || path == nullptr) return false;
    // The PNG is RGB: the alpha bytes are dropped, so X8R8G8B8 needs no fixing here.
    if (!solid_) return writePng(path, width_, height_, pixels_.data(), width_ * 4, false);
    // A solid frame becomes pixels only when written.
    platform::CrtVector<std::uint8_t> image(static_cast<std::size_t>(width_) * height_ * 4);
    std::uint8_t one[4];
    snapPutColor(one, solidColor_, true);
    for (std::size_t i = 0; i < image.size(); i += 4) std::memcpy(image.data() + i, one, 4);
    return writePng(path, width_, height_, image.data(), width_ * 4, false);
}

void FrameKeeper::finish() {
    if (policy_.folder.empty() || !haveFrame_) return;
    writeSnapshot("last.png");
}

void FrameKeeper::writeEvery() {
    // The every == 0 test must come before the remainder below, which would divide by zero.
    if (policy_.folder.empty() || policy_.every == 0 || !haveFrame_) return;
    if (presents_ % policy_.every != 0) return;
    char name[32];
    // Six digits is a minimum width; even a ten-digit count needs only 21 of the 32 bytes.
    std::snprintf(name, sizeof name, "frame_%06u.png", presents_);
    writeSnapshot(name);
}

bool FrameKeeper::writeSnapshot(const char* name) {
    namespace fs = std::filesystem;
    const fs::path folder(policy_.folder.c_str());
    const fs::path path = folder / name;
    std::error_code ec;
    bool ok = fs::is_directory(folder, ec);
    if (!ok) {
        ec.clear();
        fs::create_directories(folder, ec);
        // create_directories also returns false for a folder that already exists, so success is
        // judged by ec and a second look.
        ok = !ec && fs::is_directory(folder, ec);
    }
    if (ok) ok = save(path.c_str());
    if (!ok) {
        ++failures_;
        std::fprintf(stderr, "z64: snapshot %s could not be written\n", path.c_str());
    }
    return ok;
}

}  // namespace d3d9
