// One whole frame of the program recorded for replays: a draw back end of the Direct3D stand-in
// that does every draw, clear and stretch itself on the surfaces' bytes (the rasteriser and the
// device's fill and copy rules) and so receives every call an OpenGL back end receives in the
// program; during the frame it is armed for, it copies each call with everything it reads, the
// identity of every target (its bits) and each target's bytes when the frame first touches it.
// Calls come under the device's guard; drop from any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/draw_backend.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/snapshots.h"

namespace z64bench_gl {

namespace raster = d3d9::raster;
using d3d9::D3DCOLOR;
using d3d9::DWORD;
using d3d9::RECT;
using d3d9::UINT;

// ---- The device's fill and copy rules on A8R8G8B8, X8R8G8B8, D24S8 and D16 bytes -----------

// The rectangle (null: the whole) clipped to the image; false when nothing is left.
inline bool clipToImage(const raster::Image& img, const RECT* rect, RECT& out) {
    out = {0, 0, static_cast<std::int32_t>(img.width), static_cast<std::int32_t>(img.height)};
    if (rect != nullptr) {
        out.left = std::max(out.left, rect->left);
        out.top = std::max(out.top, rect->top);
        out.right = std::min(out.right, rect->right);
        out.bottom = std::min(out.bottom, rect->bottom);
    }
    return out.left < out.right && out.top < out.bottom;
}

// A colour clear stores the A8R8G8B8 bytes as they are, alpha included on X8R8G8B8.
inline void fillColour(const raster::Image& img, D3DCOLOR colour, const RECT* rect) {
    RECT r;
    if (!clipToImage(img, rect, r)) return;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = img.bits + static_cast<std::size_t>(y) * img.pitch;
        for (std::int32_t x = r.left; x < r.right; ++x)
            std::memcpy(row + static_cast<std::size_t>(x) * 4, &colour, 4);
    }
}

// Depth as round(z * 65535) on D16, round(z * 16777215) above the stencil byte on D24S8.
inline void fillDepth(const raster::Image& img, float z, DWORD stencil, bool depth, bool stencilToo,
                      const RECT* rect) {
    RECT r;
    if (!clipToImage(img, rect, r)) return;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = img.bits + static_cast<std::size_t>(y) * img.pitch;
        for (std::int32_t x = r.left; x < r.right; ++x) {
            if (img.format == d3d9::D3DFMT_D16) {
                if (!depth) continue;
                const auto v = static_cast<std::uint16_t>(std::lround(z * 65535.0f));
                std::memcpy(row + static_cast<std::size_t>(x) * 2, &v, 2);
                continue;
            }
            std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            if (depth)
                v = (v & 0xFFu) | (static_cast<std::uint32_t>(std::lround(z * 16777215.0f)) << 8);
            if (stencilToo) v = (v & ~0xFFu) | (stencil & 0xFFu);
            std::memcpy(p, &v, 4);
        }
    }
}

// StretchRect's nearest copy: destination pixel (x, y) of d takes source pixel
// (s.left + (2x + 1) * sw / (2 dw), likewise y), four bytes each.
inline void stretchCopy(const raster::Image& source, const RECT& s, const raster::Image& dest,
                        const RECT& d) {
    const std::int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    const std::int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    for (std::int64_t y = 0; y < dh; ++y) {
        const std::int64_t sy = s.top + (2 * y + 1) * sh / (2 * dh);
        std::uint8_t* out = dest.bits + static_cast<std::size_t>(d.top + y) * dest.pitch;
        const std::uint8_t* in = source.bits + static_cast<std::size_t>(sy) * source.pitch;
        for (std::int64_t x = 0; x < dw; ++x) {
            const std::int64_t sx = s.left + (2 * x + 1) * sw / (2 * dw);
            std::memcpy(out + static_cast<std::size_t>(d.left + x) * 4,
                        in + static_cast<std::size_t>(sx) * 4, 4);
        }
    }
}

inline std::size_t imageBytes(const raster::Image& img) {
    return static_cast<std::size_t>(img.pitch) * img.height;
}

// ---- The recorded frame ----------------------------------------------------------------------

// A surface the frame draws into, clears, copies or reads back.
struct FrameTarget {
    raster::Image shape;              // its bits as the program had them: the identity only
    std::vector<std::uint8_t> start;  // its bytes when the frame first touched it
    bool heldAtStart = false;         // a back end held a copy of it when the frame began
};

struct FrameDraw {
    raster::DrawState state;  // pointers into the frame's copies; targets set at replay
    raster::DrawCall call;
    int colour[4] = {-1, -1, -1, -1};  // the frame's targets drawn into (-1: none)
    int depth = -1;
    raster::Texture textures[raster::kSamplers];
    // The frame's target a sampled level is (-1: its copy in textures).
    std::array<std::array<int, raster::kMaxLevels>, raster::kSamplers> levelTargets{};
    // The texture's version was not drawn before the frame: a back end uploads it this frame.
    bool fresh[raster::kSamplers] = {};
    // Likewise a stream's buffer, and the index buffer.
    bool streamFresh[raster::kStreams] = {};
    bool indexFresh = false;
};

struct FrameOp {
    enum class Kind { kDraw, kClearColour, kClearDepth, kStretch, kReadBack, kForget, kRefresh };
    Kind kind = Kind::kDraw;
    int target = -1;        // the target written (a stretch's destination) or read
    int source = -1;        // a stretch's source
    std::size_t index = 0;  // kDraw: the draw; kRefresh: the snapshot the bytes became
    bool whole = true;      // a clear without a rectangle
    RECT rect{}, sourceRect{};
    D3DCOLOR colour = 0;
    float z = 0.0f;
    DWORD stencil = 0;
    bool depth = false, stencilToo = false;
};

// Copies of the memory draws read, shared between draws while their bytes stay the same.
template <class T>
class Interned {
public:
    const T* copy(const T* from, std::size_t count) {
        if (from == nullptr) return nullptr;
        const std::vector<T>*& latest = latest_[{from, count}];
        if (latest != nullptr && std::memcmp(latest->data(), from, count * sizeof(T)) == 0)
            return latest->data();
        latest = &store_.emplace_back(from, from + count);
        return latest->data();
    }

private:
    std::map<std::pair<const T*, std::size_t>, const std::vector<T>*> latest_;
    std::deque<std::vector<T>> store_;
};

struct RecordedFrame {
    std::string name;
    std::vector<FrameTarget> targets;
    std::deque<FrameDraw> draws;
    std::vector<FrameOp> ops;
    std::deque<std::vector<std::uint8_t>> snapshots;  // kRefresh's bytes
    int backBuffer = -1;                              // the target the present read
    UINT width = 0, height = 0;                       // the presented frame's
    std::vector<std::uint8_t> presented;              // tightly packed A8R8G8B8
    std::string problem;                              // why it cannot be replayed; empty if it can
    Interned<DWORD> words;
    Interned<d3d9::D3DVERTEXELEMENT9> elements;
    Interned<std::uint8_t> bytes;
    Interned<float> floats;
    Interned<int> ints;
    Interned<d3d9::BOOL> bools;
    std::map<std::pair<const std::uint8_t*, std::uint64_t>, std::vector<std::uint8_t>> levels;

    std::size_t count(FrameOp::Kind kind) const {
        return static_cast<std::size_t>(std::count_if(
            ops.begin(), ops.end(), [kind](const FrameOp& op) { return op.kind == kind; }));
    }
};

// ---- The recording back end ------------------------------------------------------------------

class FrameRecorder final : public d3d9::DrawBackend {
public:
    // Records the frame that follows the next present into frame; device is the one presenting
    // (its presented frame is kept with the recording).
    void arm(RecordedFrame& frame, d3d9::IDirect3DDevice9* device) {
        std::lock_guard<std::mutex> lock(mutex_);
        frame_ = &frame;
        device_ = device;
        phase_ = Phase::kArmed;
    }
    bool done() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return phase_ == Phase::kDone;
    }

    bool draw(const raster::DrawState& s, const raster::DrawCall& call) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::kRecording) record(s, call);
        for (const raster::Image& img : s.colour)
            if (img.bits != nullptr) held_.insert(img.bits);
        if (s.depth.bits != nullptr) held_.insert(s.depth.bits);
        for (const raster::Texture* t : s.shading.textures)
            if (t != nullptr && t->levelCount > 0 && t->levels[0].bits != nullptr)
                versions_[t->levels[0].bits] = t->version;
        for (const raster::Stream& st : s.streams)
            if (st.buffer != 0) bufferVersions_[st.buffer] = st.version;
        if (s.indexBuffer != 0) bufferVersions_[s.indexBuffer] = s.indexVersion;
        raster::draw(s, call);
        return true;
    }

    bool clearColour(const raster::Image& img, D3DCOLOR colour, const RECT* rect) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::kRecording) {
            FrameOp& op = frame_->ops.emplace_back();
            op.kind = FrameOp::Kind::kClearColour;
            op.target = touch(img);
            op.whole = rect == nullptr;
            if (rect != nullptr) op.rect = *rect;
            op.colour = colour;
        }
        held_.insert(img.bits);
        fillColour(img, colour, rect);
        return true;
    }

    bool clearDepth(const raster::Image& img, float z, DWORD stencil, bool depth, bool stencilToo,
                    const RECT* rect) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::kRecording) {
            FrameOp& op = frame_->ops.emplace_back();
            op.kind = FrameOp::Kind::kClearDepth;
            op.target = touch(img);
            op.whole = rect == nullptr;
            if (rect != nullptr) op.rect = *rect;
            op.z = z;
            op.stencil = stencil;
            op.depth = depth;
            op.stencilToo = stencilToo;
        }
        held_.insert(img.bits);
        fillDepth(img, z, stencil, depth, stencilToo, rect);
        return true;
    }

    bool stretch(const raster::Image& source, const RECT& s, const raster::Image& dest,
                 const RECT& d) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::kRecording) {
            const int from = touch(source), to = touch(dest);
            FrameOp& op = frame_->ops.emplace_back();
            op.kind = FrameOp::Kind::kStretch;
            op.source = from;
            op.target = to;
            op.sourceRect = s;
            op.rect = d;
        }
        held_.insert(source.bits);
        held_.insert(dest.bits);
        stretchCopy(source, s, dest, d);
        return true;
    }

    // The bytes are always the newest: nothing to bring back, but a back end would read it.
    bool fetch(const raster::Image& img) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::kRecording && held_.count(img.bits) != 0) {
            FrameOp& op = frame_->ops.emplace_back();
            op.kind = FrameOp::Kind::kReadBack;
            op.target = touch(img);
        }
        return true;
    }

    void drop(const raster::Image& img) override {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.erase(img.bits);
        versions_.erase(img.bits);
        if (phase_ != Phase::kRecording) return;
        const auto it = targetOf_.find(img.bits);
        if (it == targetOf_.end() || dropped_.count(it->second) != 0) return;
        FrameOp& op = frame_->ops.emplace_back();
        op.kind = FrameOp::Kind::kForget;
        op.target = it->second;
        dropped_.insert(it->second);
    }

    void presented() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (phase_ == Phase::kArmed) {
            phase_ = Phase::kRecording;
            versionsAtStart_ = versions_;
            bufferVersionsAtStart_ = bufferVersions_;
            return;
        }
        if (phase_ != Phase::kRecording) return;
        phase_ = Phase::kDone;
        RecordedFrame& f = *frame_;
        for (auto op = f.ops.rbegin(); op != f.ops.rend(); ++op) {
            if (op->kind != FrameOp::Kind::kReadBack) continue;
            f.backBuffer = op->target;
            break;
        }
        if (device_ == nullptr || !device_->frames().lastFrame(f.width, f.height, f.presented))
            f.problem = "no presented frame";
        else if (f.backBuffer < 0)
            f.problem = "the present read no back buffer from the back end";
    }

private:
    enum class Phase { kIdle, kArmed, kRecording, kDone };

    // The frame's target at the image's bits, made (with its bytes as they are now) when the
    // frame first touches it; bytes written since a drop become a refresh of its copy.
    int touch(const raster::Image& img) {
        RecordedFrame& f = *frame_;
        const auto it = targetOf_.find(img.bits);
        if (it != targetOf_.end()) {
            const raster::Image& was = f.targets[static_cast<std::size_t>(it->second)].shape;
            if (was.pitch == img.pitch && was.width == img.width && was.height == img.height &&
                was.format == img.format) {
                if (dropped_.erase(it->second) != 0) {
                    FrameOp& op = f.ops.emplace_back();
                    op.kind = FrameOp::Kind::kRefresh;
                    op.target = it->second;
                    op.index = f.snapshots.size();
                    f.snapshots.emplace_back(img.bits, img.bits + imageBytes(img));
                }
                return it->second;
            }
        }
        const int index = static_cast<int>(f.targets.size());
        FrameTarget& t = f.targets.emplace_back();
        t.shape = img;
        t.start.assign(img.bits, img.bits + imageBytes(img));
        t.heldAtStart = held_.count(img.bits) != 0;
        targetOf_[img.bits] = index;
        return index;
    }

    // A sampled level that is one of the frame's targets (same bits and shape), else -1.
    int levelTarget(d3d9::D3DFORMAT format, const raster::TextureLevel& level) {
        const auto it = targetOf_.find(level.bits);
        if (it == targetOf_.end()) return -1;
        const raster::Image& t = frame_->targets[static_cast<std::size_t>(it->second)].shape;
        if (t.format != format || t.pitch != level.pitch || t.width != level.width ||
            t.height != level.height)
            return -1;
        return touch(t);
    }

    void record(const raster::DrawState& s, const raster::DrawCall& call) {
        RecordedFrame& f = *frame_;
        FrameDraw& d = f.draws.emplace_back();
        for (int i = 0; i < 4; ++i)
            if (s.colour[i].bits != nullptr) d.colour[i] = touch(s.colour[i]);
        if (s.depth.bits != nullptr) d.depth = touch(s.depth);
        d.call = call;
        d.state = s;
        raster::DrawState& c = d.state;
        for (raster::Image& img : c.colour) img = {};
        c.depth = {};
        c.renderStates = f.words.copy(s.renderStates, d3d9::D3DRS_COUNT);
        c.elements = f.elements.copy(s.elements, s.elementCount);
        for (std::size_t i = 0; i < raster::kStreams; ++i)
            c.streams[i].bytes = f.bytes.copy(s.streams[i].bytes, s.streams[i].size);
        c.indices = f.bytes.copy(s.indices, s.indexBytes);
        const auto freshBuffer = [this](std::uint64_t buffer, std::uint64_t version) {
            const auto seen = bufferVersionsAtStart_.find(buffer);
            return seen == bufferVersionsAtStart_.end() || seen->second != version;
        };
        for (std::size_t i = 0; i < raster::kStreams; ++i)
            d.streamFresh[i] = freshBuffer(s.streams[i].buffer, s.streams[i].version);
        d.indexFresh = freshBuffer(s.indexBuffer, s.indexVersion);
        raster::Shading& sh = c.shading;
        sh.vertexProgram = f.words.copy(s.shading.vertexProgram, s.shading.vertexProgramWords);
        sh.pixelProgram = f.words.copy(s.shading.pixelProgram, s.shading.pixelProgramWords);
        sh.vertexF = f.floats.copy(s.shading.vertexF, 1024 * 4);
        sh.pixelF = f.floats.copy(s.shading.pixelF, 1024 * 4);
        sh.vertexI = f.ints.copy(s.shading.vertexI, 32 * 4);
        sh.pixelI = f.ints.copy(s.shading.pixelI, 32 * 4);
        sh.vertexB = f.bools.copy(s.shading.vertexB, 32);
        sh.pixelB = f.bools.copy(s.shading.pixelB, 32);
        for (std::size_t i = 0; i < raster::kSamplers; ++i) {
            d.levelTargets[i].fill(-1);
            if (s.shading.textures[i] == nullptr) continue;
            raster::Texture& t = d.textures[i];
            t = *s.shading.textures[i];
            for (UINT l = 0; l < t.levelCount && l < raster::kMaxLevels; ++l) {
                raster::TextureLevel& level = t.levels[l];
                if (level.bits == nullptr) continue;
                d.levelTargets[i][l] = levelTarget(t.format, level);
                if (d.levelTargets[i][l] < 0) level.bits = copyLevel(t, level);
            }
            const std::uint8_t* first = s.shading.textures[i]->levels[0].bits;
            const auto seen = versionsAtStart_.find(first);
            d.fresh[i] = seen == versionsAtStart_.end() || seen->second != t.version;
            sh.textures[i] = &t;
        }
        // After any refresh its touches made.
        FrameOp& op = f.ops.emplace_back();
        op.kind = FrameOp::Kind::kDraw;
        op.index = f.draws.size() - 1;
    }

    // A texture level's bytes, copied once per version.
    const std::uint8_t* copyLevel(const raster::Texture& t, const raster::TextureLevel& level) {
        std::vector<std::uint8_t>& copy = frame_->levels[{level.bits, t.version}];
        if (copy.empty()) {
            const std::size_t rows =
                d3d9::isBlockCompressed(t.format) ? (level.height + 3) / 4 : level.height;
            copy.assign(level.bits, level.bits + rows * level.pitch);
        }
        return copy.data();
    }

    mutable std::mutex mutex_;
    Phase phase_ = Phase::kIdle;
    RecordedFrame* frame_ = nullptr;
    d3d9::IDirect3DDevice9* device_ = nullptr;
    // What a back end that kept copies would hold: targets by bits, textures' versions by their
    // first level's bits (each drawn version uploaded once).
    std::set<const std::uint8_t*> held_;
    std::map<const std::uint8_t*, std::uint64_t> versions_, versionsAtStart_;
    // Buffers' versions by buffer, likewise.
    std::map<std::uint64_t, std::uint64_t> bufferVersions_, bufferVersionsAtStart_;
    std::map<const std::uint8_t*, int> targetOf_;  // the frame's targets by bits
    std::set<int> dropped_;                        // targets dropped since their last use
};

}  // namespace z64bench_gl
