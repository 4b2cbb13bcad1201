// Presented frames of the Direct3D 9 stand-in: the last one a device presented, the PNG
// snapshots the program asks for through its settings, and the hook that shows them elsewhere.
//
// Settings (read by the program at start-up): Z64_SNAPSHOT=<folder> writes the last presented
// frame as <folder>/last.png when the device goes; Z64_SNAPSHOT_EVERY=<n> (with Z64_SNAPSHOT)
// also writes every n-th presented frame as <folder>/frame_<number, 6 digits>.png, counting
// presents from 1. The folder is made when missing. A snapshot that cannot be written is
// reported on standard error and the program goes on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/crt/crt_alloc.h"
#include "platform/d3d9/d3d9.h"

namespace d3d9 {

struct SnapshotPolicy {
    platform::CrtString folder;  // empty: no snapshots
    unsigned every = 0;          // 0: the last frame only
};

// The policy of the two settings' values (either may be null). False, with an empty policy, when
// folder is null or empty. An every value that is not a decimal number from 1 to 1,000,000,000
// gives 0.
bool snapshotPolicyFromSettings(const char* folder, const char* every, SnapshotPolicy& out);
// The process's policy, taken by devices made from now on (initially none).
void setSnapshotPolicy(const SnapshotPolicy& policy);
SnapshotPolicy snapshotPolicy();

// A device's last presented frame and its snapshot writing. Memory from the C runtime; one
// thread at a time (the device's).
class FrameKeeper {
public:
    explicit FrameKeeper(SnapshotPolicy policy = {});
    // A present of back buffer 0: its bytes (A8R8G8B8 or X8R8G8B8; other formats, null bits, a
    // short pitch or an empty size keep nothing, and drop the earlier frame), or, when the whole
    // buffer holds one cleared colour, that colour alone. Every call counts as a present.
    void presented(const std::uint8_t* bits, UINT pitch, UINT width, UINT height, D3DFORMAT format);
    void presentedClear(UINT width, UINT height, D3DFORMAT format, D3DCOLOR color);
    // The last presented frame as tightly packed A8R8G8B8 bytes (alpha 255 for X8R8G8B8).
    // False, with nothing written, before the first present.
    bool lastFrame(UINT& width, UINT& height, std::vector<std::uint8_t>& bgra) const;
    // Writes the last presented frame as an RGB PNG; false when there is none or writing fails.
    bool save(const char* path) const;
    // Writes last.png when the policy names a folder (called when the device goes).
    void finish();
    unsigned presents() const { return presents_; }
    // Snapshots of the policy that could not be written (each also reported on standard error).
    unsigned failedSnapshots() const { return failures_; }

private:
    void writeEvery();
    bool writeSnapshot(const char* name);

    SnapshotPolicy policy_;
    unsigned presents_ = 0;
    unsigned failures_ = 0;
    UINT width_ = 0, height_ = 0;
    bool opaque_ = true;
    bool haveFrame_ = false;
    bool solid_ = false;
    D3DCOLOR solidColor_ = 0;
    platform::CrtVector<std::uint8_t> pixels_;
};

// What is presented, for a layer that shows it (a desktop window); none by default. presented
// and presentedClear receive what a FrameKeeper receives, on the presenting thread while the
// device is held (copy and return; the bytes are the device's). pacesPresents is asked, without
// the device held, after each present with D3DPRESENT_INTERVAL_ONE: true when the display paces
// the calling thread's frames, and the stand-in's own retrace wait is skipped.
class PresentHook {
public:
    virtual void presented(const std::uint8_t* bits, UINT pitch, UINT width, UINT height,
                           D3DFORMAT format) = 0;
    virtual void presentedClear(UINT width, UINT height, D3DFORMAT format, D3DCOLOR color) = 0;
    virtual bool pacesPresents() = 0;

protected:
    ~PresentHook() = default;
};
// Null removes the hook; change it only while no device presents.
void setPresentHook(PresentHook* hook);
PresentHook* presentHook();

}  // namespace d3d9
