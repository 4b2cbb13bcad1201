// Tests of the device's draw back-end bookkeeping: every observable result is the same through a
// back end that keeps its own copies (and refuses calls, and poisons the bytes it holds newer
// copies of) as through the software alone.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9_test_support.h"
#include "platform/d3d9/draw_backend.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/snapshots.h"

namespace d3d9_backend_test {
namespace {

using namespace d3d9;
using Bytes = std::vector<std::uint8_t>;

// Bytes per pixel: 2 for D16 and R5G6B5, 4 for any other format passed in. Row sizes for copying,
// comparing and poisoning come from here, so a format of another size needs its own case first.
UINT pixelBytes(D3DFORMAT f) { return f == D3DFMT_D16 || f == D3DFMT_R5G6B5 ? 2 : 4; }

// The pixel bytes of an image's rows, the padding behind each row left out.
Bytes pixelRows(const std::uint8_t* bits, UINT pitch, UINT rowBytes, UINT rows) {
    Bytes out;
    // The result is exactly rowBytes x rows long whatever the pitch. Two images with the same
    // pixels but different padding therefore compare equal, and bytes left behind a row never
    // count as a difference.
    out.reserve(std::size_t{rowBytes} * rows);
    for (UINT y = 0; y < rows; ++y)
        out.insert(out.end(), bits + std::size_t{y} * pitch,
                   bits + std::size_t{y} * pitch + rowBytes);
    return out;
}

// Reads the image's bits as they stand now, not a back end's copy of them. checkHeld relies on
// this to notice a write to the bits.
Bytes rowsOf(const raster::Image& image) {
    return pixelRows(image.bits, image.pitch, image.width * pixelBytes(image.format), image.height);
}

std::string describe(const raster::Image& image) {
    return std::to_string(image.width) + "x" + std::to_string(image.height) + " format " +
           std::to_string(image.format);
}

// A back end in the manner of a real one: copies of colour and depth images keyed by (bits,
// size, format), made from the bits on first use, drawn, cleared and copied into with the
// rasteriser's rules, written into the bits only on fetch; textures it holds no copy of are
// kept by version. It checks the device's side: the bits of an image it holds never change
// without a drop (a stale key), a texture's bytes never change under one version, and only
// the formats of the contract are handed over.
class FakeBackend final : public DrawBackend {
public:
    // Refuse every n-th draw, clear and copy (1: all; 0: none).
    unsigned refuseEvery = 0;
    // After every call, poison the bits of every image held in a newer copy.
    bool scribble = false;

    // The order matters. Held bits are checked before anything else touches them, versions are
    // recorded even for a draw that is then refused, and refusal comes before the first take, so a
    // refused draw creates or changes no copy. An accepted draw runs the rasteriser on a state
    // whose target, depth and texture pointers lead into this back end's own memory.
    bool draw(const raster::DrawState& state, const raster::DrawCall& call) override {
        std::lock_guard<std::mutex> lock(mutex_);
        checkHeld("draw");
        const raster::Texture* t0 = state.shading.textures[0];
        versions.push_back(t0 ? t0->version : 0);
        buffers.push_back({state.streams[0].buffer, state.streams[0].version, state.indexBuffer,
                           state.indexVersion});
        for (const raster::Image& image : state.colour)
            if (image.bits) checkColour(image, "draw");
        if (state.depth.bits) checkDepth(state.depth, "draw");
        if (refuse()) return finish(false);
        // The caller's state is const and keeps the device's pointers. Only this local state is
        // redirected, and the loops after the draw still use the original images as keys to find
        // the copies.
        raster::DrawState s = state;
        for (raster::Image& image : s.colour)
            if (image.bits) image.bits = take(image, true)->bytes.data();
        if (s.depth.bits) s.depth.bits = take(s.depth, true)->bytes.data();
        // The redirected textures live in this array because the state holds pointers to them, so
        // it has to outlast the raster::draw call below.
        raster::Texture textures[raster::kSamplers];
        for (UINT i = 0; i < raster::kSamplers; ++i)
            if (const raster::Texture* t = state.shading.textures[i]) {
                textures[i] = *t;
                // Runs after the targets were taken, so a level that is also a target of this draw
                // is already held and is sampled from its copy.
                resolveTexture(textures[i]);
                s.shading.textures[i] = &textures[i];
            }
        raster::draw(s, call);
        // A bound image counts as newer once a draw is accepted, even if no pixel passed. find
        // cannot come back empty here, because take has just made or found a copy under the same
        // key.
        for (const raster::Image& image : state.colour)
            if (image.bits) find(image)->newer = true;
        if (state.depth.bits) find(state.depth)->newer = true;
        return did();
    }

    // A partial clear has to start from the real pixels around the rectangle, so the copy is read
    // from the bits unless the clipped rectangle covers the whole image. A rectangle that clips to
    // nothing writes no pixel but is still accepted and marks the copy newer.
    bool clearColour(const raster::Image& image, D3DCOLOR colour, const RECT* rect) override {
        std::lock_guard<std::mutex> lock(mutex_);
        checkHeld("clearColour");
        checkColour(image, "clearColour");
        if (refuse()) return finish(false);
        bool whole = false;
        const RECT r = clipped(image, rect, whole);
        Copy* c = take(image, !whole);
        for (std::int32_t y = r.top; y < r.bottom; ++y)
            for (std::int32_t x = r.left; x < r.right; ++x)
                std::memcpy(c->bytes.data() + std::size_t(y) * image.pitch + std::size_t(x) * 4,
                            &colour, 4);
        c->newer = true;
        return did();
    }

    // Writes depth and stencil separately. In D24S8 the depth sits in the upper 24 bits and the
    // stencil in the low 8, so clearing one must keep the other. Example: z 0.25 with stencil 3
    // gives lround(4194303.75) = 0x400000, shifted and combined to 0x40000003. In D16 the same z
    // gives lround(16383.75) = 0x4000.
    bool clearDepth(const raster::Image& image, float z, DWORD stencil, bool depth, bool stencilToo,
                    const RECT* rect) override {
        std::lock_guard<std::mutex> lock(mutex_);
        checkHeld("clearDepth");
        checkDepth(image, "clearDepth");
        if (refuse()) return finish(false);
        bool whole = false;
        const RECT r = clipped(image, rect, whole);
        const bool d16 = image.format == D3DFMT_D16;
        // A whole clear of every channel needs nothing of the bits.
        Copy* c = take(image, !(whole && depth && (stencilToo || d16)));
        for (std::int32_t y = r.top; y < r.bottom; ++y)
            for (std::int32_t x = r.left; x < r.right; ++x) {
                std::uint8_t* p =
                    c->bytes.data() + std::size_t(y) * image.pitch + std::size_t(x) * (d16 ? 2 : 4);
                // D16 has no stencil bits, so the stencil arguments are ignored and the pixel is
                // finished here. Going on would read and write 4 bytes where a pixel has 2.
                if (d16) {
                    const auto v = static_cast<std::uint16_t>(std::lround(z * 65535.0f));
                    if (depth) std::memcpy(p, &v, 2);
                    continue;
                }
                // The pixel is read before it is changed, because a clear of depth or stencil
                // alone keeps the other part of the same 32-bit value.
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                if (depth)
                    v = (v & 0xFFu) |
                        (static_cast<std::uint32_t>(std::lround(z * 16777215.0f)) << 8);
                if (stencilToo) v = (v & ~0xFFu) | (stencil & 0xFFu);
                std::memcpy(p, &v, 4);
            }
        c->newer = true;
        return did();
    }

    // Point sampling at pixel centres in integer arithmetic. Going from 16 to 32 columns, x = 0,
    // 1, 2 read columns 16/64 = 0, 48/64 = 0 and 80/64 = 1, so a source column is used twice.
    // Going from 32 to 16, x = 0 and 1 read columns 1 and 3. The rectangles are not clipped here,
    // so they have to lie inside their images.
    bool stretch(const raster::Image& source, const RECT& s, const raster::Image& dest,
                 const RECT& d) override {
        std::lock_guard<std::mutex> lock(mutex_);
        checkHeld("stretch");
        checkColour(source, "stretch");
        checkColour(dest, "stretch");
        if (source.format != dest.format) fault("stretch between formats");
        if (refuse()) return finish(false);
        // This pointer stays valid when the next take adds a copy, because copies_ holds
        // unique_ptrs: growing the vector moves the pointers, not the Copy objects.
        const Copy* from = take(source, true);
        // Read from the bits even for a first use, since the destination rectangle may cover just
        // a part of the image.
        Copy* to = take(dest, true);
        const std::int64_t sw = s.right - s.left, sh = s.bottom - s.top;
        const std::int64_t dw = d.right - d.left, dh = d.bottom - d.top;
        for (std::int64_t y = 0; y < dh; ++y)
            for (std::int64_t x = 0; x < dw; ++x) {
                const std::int64_t sx = s.left + (2 * x + 1) * sw / (2 * dw);
                const std::int64_t sy = s.top + (2 * y + 1) * sh / (2 * dh);
                std::memcpy(
                    to->bytes.data() + std::size_t(d.top + y) * dest.pitch +
                        std::size_t(d.left + x) * 4,
                    from->bytes.data() + std::size_t(sy) * source.pitch + std::size_t(sx) * 4, 4);
            }
        to->newer = true;
        return did();
    }

    // Writes the copy's pixels back into the image's bits. The copy stays held, but bits and copy
    // now agree, so newer is cleared and finish stops poisoning this image. A fetch is not subject
    // to refuseEvery and adds to neither accepted nor refused.
    bool fetch(const raster::Image& image) override {
        std::lock_guard<std::mutex> lock(mutex_);
        checkHeld("fetch");
        ++fetches;
        Copy* c = find(image);
        // The device asks only for what it handed over and has not dropped.
        if (!c) fault("fetch of an image not held: " + describe(image));
        if (!c) return finish(false);
        const UINT rowBytes = image.width * pixelBytes(image.format);
        for (UINT y = 0; y < image.height; ++y)
            std::memcpy(image.bits + std::size_t{y} * image.pitch,
                        c->bytes.data() + std::size_t{y} * image.pitch, rowBytes);
        // synced has to follow the bits just written, or the next checkHeld would report this back
        // end's own write as a change by the device.
        c->synced = rowsOf(image);
        c->newer = false;
        return finish(true);
    }

    // Forgets the copy without writing it back, even when it is newer, so pixels still needed have
    // to be fetched first. Kept textures go as well if one of their levels starts at the same
    // address. The size is not compared for those.
    void drop(const raster::Image& image) override {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.push_back(image);
        copies_.erase(std::remove_if(copies_.begin(), copies_.end(),
                                     [&](const auto& c) { return sameKey(c->key, image); }),
                      copies_.end());
        textures_.erase(std::remove_if(textures_.begin(), textures_.end(),
                                       [&](const auto& t) {
                                           for (UINT l = 0; l < t->levelCount; ++l)
                                               if (t->bits[l] == image.bits) return true;
                                           return false;
                                       }),
                        textures_.end());
    }

    // This back end keeps no buffer contents, so there is nothing to free. The name is recorded
    // for the tests to compare.
    void dropBuffer(std::uint64_t buffer) override {
        std::lock_guard<std::mutex> lock(mutex_);
        droppedBuffers.push_back(buffer);
    }

    void presented() override {
        std::lock_guard<std::mutex> lock(mutex_);
        checkHeld("presented");
        ++presents;
        // Called for its poisoning. The result is of no use here, as a present cannot be refused.
        finish(true);
    }

    // Copies held now, of any size or of width x height.
    std::size_t held(UINT width = 0, UINT height = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::size_t>(
            std::count_if(copies_.begin(), copies_.end(), [&](const auto& c) {
                return width == 0 || (c->key.width == width && c->key.height == height);
            }));
    }
    // Counts drop calls for this size, whether or not a copy was held at the time. The recorded
    // images are compared by size alone, as their bits may have been freed since.
    std::size_t dropsOf(UINT width, UINT height) {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::size_t>(std::count_if(
            dropped.begin(), dropped.end(),
            [&](const raster::Image& i) { return i.width == width && i.height == height; }));
    }

    // Broken rules are collected as text instead of failing on the spot, and the tests expect this
    // list to be empty at the end.
    std::vector<std::string> faults;
    // Each draw, clear or copy ends up in exactly one of accepted and refused. Fetches and
    // presents are counted apart.
    unsigned accepted = 0, refused = 0, fetches = 0, presents = 0;
    std::vector<raster::Image> dropped;
    std::vector<std::uint64_t> versions;  // sampler 0's texture version per draw (0: none)
    // Stream 0's and the index buffer's names and versions per draw.
    struct Buffers {
        std::uint64_t stream, streamVersion, index, indexVersion;
        // Lets a test compare a whole record at once, for example that a second draw with nothing
        // written reports the same names and versions.
        bool operator==(const Buffers&) const = default;
    };
    std::vector<Buffers> buffers;
    std::vector<std::uint64_t> droppedBuffers;

private:
    struct Copy {
        raster::Image key;
        Bytes bytes;   // pitch x height, as the image's bits
        Bytes synced;  // what the bits' pixel rows hold as far as this back end knows
        // True while the copy holds pixels the bits do not have yet. Draws, clears and stretches
        // set it, fetch clears it.
        bool newer = false;
    };
    // A texture read from its bits, kept until its version changes.
    struct KeptTexture {
        std::uint64_t version = 0;
        UINT levelCount = 0;
        const std::uint8_t* bits[raster::kMaxLevels] = {};  // the device's, per level
        Bytes bytes[raster::kMaxLevels];
    };

    // The pitch is left out of the key on purpose of find, which reports a fault when one key
    // turns up with two pitches. A render-target surface and the texture level made from it by
    // levelImage have to yield the same key.
    static bool sameKey(const raster::Image& a, const raster::Image& b) {
        return a.bits == b.bits && a.width == b.width && a.height == b.height &&
               a.format == b.format;
    }
    void fault(const std::string& what) { faults.push_back(what); }
    void checkColour(const raster::Image& image, const char* call) {
        if (image.format != D3DFMT_A8R8G8B8 && image.format != D3DFMT_X8R8G8B8)
            fault(std::string(call) + " handed a colour image of " + describe(image));
    }
    void checkDepth(const raster::Image& image, const char* call) {
        if (image.format != D3DFMT_D24S8 && image.format != D3DFMT_D16)
            fault(std::string(call) + " handed a depth image of " + describe(image));
    }
    // The bits of every image held must be as this back end left them: the device drops a
    // copy before it writes the bits, and before they are freed and handed out again.
    void checkHeld(const char* call) {
        // Compares the bits with synced, which take, fetch and finish refresh whenever the bits
        // are read or written here. The bits of a held image are dereferenced, so they must still
        // be allocated: the drop has to come before the memory is freed.
        for (const auto& c : copies_)
            if (rowsOf(c->key) != c->synced)
                fault(std::string(call) + ": the bits of a held " + describe(c->key) +
                      " changed without a drop");
    }
    // Counts the call and decides its fate. With refuseEvery = 3 the calls numbered 3, 6 and 9 are
    // refused; with 1 each is; with 0 none is, and the test for 0 also keeps the modulo from
    // dividing by zero.
    bool refuse() {
        ++calls_;
        if (refuseEvery != 0 && calls_ % refuseEvery == 0) {
            ++refused;
            return true;
        }
        return false;
    }
    // Accepted draws, clears and copies count.
    bool did() {
        ++accepted;
        return finish(true);
    }
    // Last step of the calls that may be followed by a read of the bits, refused ones included.
    // With scribble set it overwrites the pixels of images whose copy is newer, so a device that
    // reads them without a fetch gets wrong bytes and the comparison with the software fails.
    bool finish(bool done) {
        if (!scribble) return done;
        ++scribbles_;
        for (const auto& c : copies_) {
            // Where the copy is not newer, the bits hold the valid pixels and the device may read
            // them without a fetch, so they must stay untouched.
            if (!c->newer) continue;
            const UINT rowBytes = c->key.width * pixelBytes(c->key.format);
            // The fill value changes from call to call: the first gives 0xA5 ^ 1 = 0xA4, the
            // second 0xA5 ^ 2 = 0xA7. Row padding is left alone.
            for (UINT y = 0; y < c->key.height; ++y)
                std::memset(c->key.bits + std::size_t{y} * c->key.pitch,
                            0xA5 ^ static_cast<int>(scribbles_ & 0x3F), rowBytes);
            // The poison becomes the expected content, so checkHeld reports changes made by the
            // device and not this one.
            c->synced = rowsOf(c->key);
        }
        return done;
    }
    Copy* find(const raster::Image& image) {
        for (const auto& c : copies_)
            if (sameKey(c->key, image)) {
                // The copy's bytes are laid out with the pitch of its first use. Another pitch
                // under the same key would address the wrong rows.
                if (c->key.pitch != image.pitch) fault("one key with two pitches");
                return c.get();
            }
        return nullptr;
    }
    // The copy of an image, made on first use from its bits (read) or from nothing.
    Copy* take(const raster::Image& image, bool read) {
        if (Copy* c = find(image)) return c;
        auto c = std::make_unique<Copy>();
        c->key = image;
        c->bytes.assign(std::size_t{image.pitch} * image.height, 0xCD);
        // Copies whole rows with their padding, so the image needs pitch x height readable bytes.
        if (read) std::memcpy(c->bytes.data(), image.bits, c->bytes.size());
        // Taken from the bits even when the copy itself was not read from them, because checkHeld
        // watches the bits and not the copy.
        c->synced = rowsOf(image);
        copies_.push_back(std::move(c));
        return copies_.back().get();
    }
    // Levels this back end holds are read from its copies; the others from the texture kept
    // under the draw's version, read again from the bits when the version is new.
    void resolveTexture(raster::Texture& t) {
        // Version 0 gives no promise that the texels stay the same, so such a texture is not kept.
        // Levels without a copy are then sampled straight from the device's bits.
        const bool keepable =
            t.version != 0 && (t.format == D3DFMT_A8R8G8B8 || t.format == D3DFMT_X8R8G8B8);
        KeptTexture* kept = nullptr;
        if (keepable) {
            for (const auto& k : textures_)
                if (k->bits[0] == t.levels[0].bits) kept = k.get();
            if (kept && kept->version == t.version && kept->levelCount == t.levelCount) {
                for (UINT l = 0; l < t.levelCount; ++l) {
                    const raster::TextureLevel& level = t.levels[l];
                    // The bits of a level held as a copy may be out of date or poisoned, so
                    // comparing them would report a change the device did not make.
                    if (find(levelImage(t, l))) continue;
                    // Same version, so the bits must still equal what was kept. Both sides use the
                    // level's pitch, because the kept bytes were copied with their padding.
                    if (pixelRows(level.bits, level.pitch, level.width * 4, level.height) !=
                        pixelRows(kept->bytes[l].data(), level.pitch, level.width * 4,
                                  level.height))
                        fault("a texture's texels changed under one version");
                }
            } else {
                if (!kept) {
                    textures_.push_back(std::make_unique<KeptTexture>());
                    kept = textures_.back().get();
                }
                // A new texture, version or level count: all levels are read again. A held level
                // may deliver poison here, which does no harm: its copy is preferred below, and
                // dropping that copy also removes this entry.
                kept->version = t.version;
                kept->levelCount = t.levelCount;
                for (UINT l = 0; l < t.levelCount; ++l) {
                    const raster::TextureLevel& level = t.levels[l];
                    kept->bits[l] = level.bits;
                    kept->bytes[l].assign(level.bits,
                                          level.bits + std::size_t{level.pitch} * level.height);
                }
            }
        }
        // A held copy wins over the kept texels, since drawing into a render-target level changes
        // the copy and not the bits the kept texels came from.
        for (UINT l = 0; l < t.levelCount; ++l) {
            if (const Copy* c = find(levelImage(t, l)))
                t.levels[l].bits = c->bytes.data();
            else if (kept)
                t.levels[l].bits = kept->bytes[l].data();
        }
    }
    // Builds the key under which the level would be held if it was drawn to as a surface. The
    // const_cast is there to fit raster::Image; the result is passed to find, which does not write
    // through it.
    static raster::Image levelImage(const raster::Texture& t, UINT l) {
        raster::Image image;
        image.bits = const_cast<std::uint8_t*>(t.levels[l].bits);
        image.pitch = t.levels[l].pitch;
        image.width = t.levels[l].width;
        image.height = t.levels[l].height;
        image.format = t.format;
        return image;
    }
    // Cuts a rectangle to the image and reports through whole whether it covers everything. On a
    // 24x16 image {10, 6, 30, 12} becomes {10, 6, 24, 12} and is not whole. A null rectangle is
    // whole, and so is one that reaches past all the edges.
    static RECT clipped(const raster::Image& image, const RECT* rect, bool& whole) {
        const std::int32_t w = static_cast<std::int32_t>(image.width),
                           h = static_cast<std::int32_t>(image.height);
        RECT r{0, 0, w, h};
        if (rect) {
            r.left = std::max<std::int32_t>(rect->left, 0);
            r.top = std::max<std::int32_t>(rect->top, 0);
            r.right = std::min<std::int32_t>(rect->right, w);
            r.bottom = std::min<std::int32_t>(rect->bottom, h);
        }
        // An empty or inverted rectangle is reduced to zeros, so the callers' loops run no
        // iteration and an image with pixels is not taken for wholly covered.
        if (r.left >= r.right || r.top >= r.bottom) r = {0, 0, 0, 0};
        whole = r.left == 0 && r.top == 0 && r.right == w && r.bottom == h;
        return r;
    }

    // Taken by each public method and expected to be held by the private helpers. It is not
    // recursive, so a public method must not call another one.
    std::mutex mutex_;
    std::vector<std::unique_ptr<Copy>> copies_;
    std::vector<std::unique_ptr<KeptTexture>> textures_;
    // Numbers the refusable calls for refuse. Fetches and presents do not advance it.
    unsigned calls_ = 0;
    unsigned scribbles_ = 0;
};

// Pre-transformed vertex of the fixed-function path.
struct Vertex {
    // The layout is tied to the vertex declaration in DeviceRun: position at byte 0, colour at 16,
    // texture coordinates at 20, 28 bytes in total. A change here needs the same change there.
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// One device run through a scenario, with a back end installed or none, and what it saw.
class DeviceRun {
public:
    // The back end is installed just around CreateDevice and cleared right after, so it applies to
    // this one device. It must outlive the run, because releasing surfaces and buffers in the
    // destructor still leads to drop calls. Creation may fail half way; callers check ready()
    // before going on.
    explicit DeviceRun(FakeBackend* backend) : fake(backend) {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d) return;
        // Script settings are made before the device is created, so they are in force for
        // everything it does.
        d3d->script().rasterize = true;
        d3d->script().pitchPadding = 8;  // texture rows wider than their pixels
        D3DPRESENT_PARAMETERS p = d3d9::testing::windowedParams();
        setDrawBackend(fake);
        const HRESULT hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
        setDrawBackend(nullptr);
        EXPECT_EQ(hr, D3D_OK);
        if (!device) return;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        keep(declaration);
    }
    // Gives back the kept objects and the back buffer before the device. Its Release is then
    // expected to return 0, which exposes a reference leaked by a scenario.
    ~DeviceRun() {
        for (IUnknown* o : made) o->Release();
        if (back) back->Release();
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
    }
    bool ready() const { return device && back && declaration; }

    // Takes over the caller's reference and releases it when the run ends, so the caller must not
    // release the object as well. Null is passed through and not recorded.
    template <class T>
    T* keep(T* object) {
        if (object) made.push_back(object);
        return object;
    }
    IDirect3DSurface9* target(UINT w, UINT h, D3DFORMAT f) {
        IDirect3DSurface9* s = nullptr;
        EXPECT_EQ(device->CreateRenderTarget(w, h, f, D3DMULTISAMPLE_NONE, 0, 1, &s, nullptr),
                  D3D_OK);
        return keep(s);
    }
    IDirect3DSurface9* depth(UINT w, UINT h, D3DFORMAT f) {
        IDirect3DSurface9* s = nullptr;
        EXPECT_EQ(
            device->CreateDepthStencilSurface(w, h, f, D3DMULTISAMPLE_NONE, 0, 0, &s, nullptr),
            D3D_OK);
        return keep(s);
    }
    // Unlike target and depth, this does not keep the surface: the caller has to pass it to keep
    // or release it.
    IDirect3DSurface9* plain(UINT w, UINT h, D3DPOOL pool) {
        IDirect3DSurface9* s = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, pool, &s, nullptr),
                  D3D_OK);
        return s;
    }
    // A render-target texture of one level, and that level (kept with it).
    IDirect3DTexture9* targetTexture(UINT w, UINT h, IDirect3DSurface9** level) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT, &t, nullptr),
                  D3D_OK);
        if (t) {
            EXPECT_EQ(t->GetSurfaceLevel(0, level), D3D_OK);
        }
        keep(*level);
        return keep(t);
    }
    // A managed texture of 'levels' levels, every texel of each a pattern of its seed.
    IDirect3DTexture9* texture(UINT w, UINT h, UINT levels, unsigned seed) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(
            device->CreateTexture(w, h, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
            D3D_OK);
        // Levels get different seeds, 1 and 2 for a two-level texture with seed 1, so sampling the
        // wrong level gives other colours.
        for (UINT l = 0; t && l < levels; ++l) writeTexels(t, l, seed + l);
        return keep(t);
    }
    // The pattern depends on seed and position alone, so the software run and the back-end runs
    // start from identical texels. Rows are stepped by lr.Pitch because they are padded. The lock
    // is a writing one, which must give the texture a new version.
    void writeTexels(IDirect3DTexture9* t, UINT level, unsigned seed) {
        D3DSURFACE_DESC desc{};
        t->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                const D3DCOLOR c =
                    0xFF000000u |
                    ((seed * 0x9E3779B1u + y * 0x3C6EF372u + x * 0x7F4A7C15u) & 0xFFFFFFu);
                std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
            }
        t->UnlockRect(level);
    }
    // Draws pixels [l, r) x [t, b) at depth z: the diffuse colour, or the texture stretched over
    // the quad.
    void quad(float l, float t, float r, float b, float z, D3DCOLOR colour,
              IDirect3DBaseTexture9* tex = nullptr) {
        const Vertex v[4] = {{l - 0.5f, t - 0.5f, z, 1, colour, 0, 0},
                             {r - 0.5f, t - 0.5f, z, 1, colour, 1, 0},
                             {l - 0.5f, b - 0.5f, z, 1, colour, 0, 1},
                             {r - 0.5f, b - 0.5f, z, 1, colour, 1, 1}};
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(sizeof v, 0, 0, D3DPOOL_MANAGED, &vb, nullptr),
                  D3D_OK);
        // Each quad gets a fresh buffer that lives until the run ends, so no vertex buffer is
        // freed or rewritten while a scenario is drawing.
        keep(vb);
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, v, sizeof v);
        vb->Unlock();
        device->SetVertexDeclaration(declaration);
        device->SetStreamSource(0, vb, 0, sizeof(Vertex));
        device->SetTexture(0, tex);
        // Both stages select their first argument, so the output is exactly the diffuse colour or
        // the texel, alpha included, with no modulation between them.
        const DWORD arg = tex ? D3DTA_TEXTURE : D3DTA_DIFFUSE;
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, arg);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        // Scenarios switch between sampling a texture and rendering into its level, so it does not
        // stay bound after the draw.
        device->SetTexture(0, nullptr);
    }
    // No rectangles means a count of 0 with a null pointer, which asks Direct3D to clear the whole
    // target. An empty vector's data pointer is not handed over.
    void clear(DWORD flags, D3DCOLOR colour, float z = 1.0f, DWORD stencil = 0,
               std::vector<RECT> rects = {}) {
        EXPECT_EQ(device->Clear(static_cast<DWORD>(rects.size()),
                                rects.empty() ? nullptr : rects.data(), flags, colour, z, stencil),
                  D3D_OK);
    }
    void stretch(IDirect3DSurface9* from, const RECT* s, IDirect3DSurface9* to, const RECT* d) {
        EXPECT_EQ(device->StretchRect(from, s, to, d, D3DTEXF_POINT), D3D_OK);
    }

    // Observations.
    void lockRead(IDirect3DSurface9* s, DWORD flags) {
        D3DLOCKED_RECT lr{};
        const HRESULT hr = s->LockRect(&lr, nullptr, flags);
        EXPECT_EQ(hr, D3D_OK);
        if (FAILED(hr)) return;
        see(flags & D3DLOCK_READONLY ? "read-only lock" : "lock",
            pixelRows(static_cast<const std::uint8_t*>(lr.pBits), static_cast<UINT>(lr.Pitch),
                      s->width() * pixelBytes(s->format()), s->height()));
        s->UnlockRect();
    }
    // GetRenderTargetData needs a system-memory surface of the same size and format, made and
    // released here. The row size is fixed at 4 bytes a pixel, so this suits the 32-bit formats
    // only.
    void readBack(IDirect3DSurface9* s) {
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(s->width(), s->height(), s->format(),
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (!copy) return;
        EXPECT_EQ(device->GetRenderTargetData(s, copy), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        see("GetRenderTargetData",
            pixelRows(static_cast<const std::uint8_t*>(lr.pBits), static_cast<UINT>(lr.Pitch),
                      s->width() * 4, s->height()));
        copy->UnlockRect();
        copy->Release();
    }
    // The test access to the bytes (depth surfaces have no other reader).
    void raw(IDirect3DSurface9* s) {
        see("bytes",
            pixelRows(s->bytes(), s->pitch(), s->width() * pixelBytes(s->format()), s->height()));
    }
    // The frame's size is appended to its pixels so that a wrong size shows as a difference too.
    // Just the low byte of each is kept: a width of 300 would be recorded as 44.
    void present() {
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        UINT w = 0, h = 0;
        Bytes bgra;
        EXPECT_TRUE(device->frames().lastFrame(w, h, bgra));
        bgra.push_back(static_cast<std::uint8_t>(w));
        bgra.push_back(static_cast<std::uint8_t>(h));
        see("presented frame", std::move(bgra));
    }
    // The label starts with the running number, as in "0 read-only lock", so two runs that observe
    // in a different order differ in their labels and not just in their bytes.
    void see(const char* what, Bytes bytes) {
        seen.emplace_back(std::to_string(seen.size()) + " " + what, std::move(bytes));
    }

    // Null in the software run, so a scenario has to test it before use.
    FakeBackend* fake;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* back = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    std::vector<IUnknown*> made;
    std::vector<std::pair<std::string, Bytes>> seen;
};

// kGreen and kGrey have an alpha below 0xFF, so a path that loses or forces the alpha byte shows
// up in the compared pixels.
constexpr D3DCOLOR kRed = 0xFFCC2211u, kGreen = 0x8022BB33u, kBlue = 0xFF1144DDu,
                   kGrey = 0x40808080u, kDark = 0xFF101820u;

struct Scenario {
    const char* name;
    // A plain function pointer: the lambdas capture nothing and work through the DeviceRun alone.
    // A scenario runs once for the software and once per mode, so it must behave the same each
    // time and record at least one observation.
    void (*run)(DeviceRun&);
};

const Scenario kScenarios[] = {
    {"locks of a drawn target, read-only and not, and a write between draws",
     [](DeviceRun& r) {
         IDirect3DSurface9* t = r.target(24, 16, D3DFMT_A8R8G8B8);
         r.device->SetRenderTarget(0, t);
         r.clear(D3DCLEAR_TARGET, kDark);
         r.quad(2, 2, 10, 8, 0, kRed);
         r.lockRead(t, D3DLOCK_READONLY);
         r.quad(5, 4, 20, 12, 0, kGreen);
         r.lockRead(t, D3DLOCK_READONLY);
         // A second lock with no draw between must give the same bytes again, although nothing new
         // has to be fetched.
         r.lockRead(t, D3DLOCK_READONLY);
         r.quad(0, 10, 6, 16, 0, kBlue);
         r.lockRead(t, 0);
         // Bytes written through a lock are what the next draw draws over.
         D3DLOCKED_RECT lr{};
         ASSERT_EQ(t->LockRect(&lr, nullptr, 0), D3D_OK);
         // Fills the 24 pixels of row 3 and stops before the padding.
         std::memset(static_cast<std::uint8_t*>(lr.pBits) + 3 * lr.Pitch, 0x5C, 24 * 4);
         t->UnlockRect();
         // Covers columns 0 to 3 of row 3, so that row must end with four grey pixels followed by
         // twenty of the locked-in bytes. If the back end drew over its earlier copy, the written
         // bytes would be lost.
         r.quad(0, 0, 4, 4, 0, kGrey);
         r.lockRead(t, D3DLOCK_READONLY);
         r.device->SetRenderTarget(0, r.back);
     }},
    {"read back of the back buffer and of an X8R8G8B8 target between draws",
     [](DeviceRun& r) {
         IDirect3DSurface9* x = r.target(16, 8, D3DFMT_X8R8G8B8);
         r.clear(D3DCLEAR_TARGET, kDark);
         r.quad(3, 3, 40, 20, 0, kGreen);
         r.readBack(r.back);
         r.device->SetRenderTarget(0, x);
         r.clear(D3DCLEAR_TARGET, kGrey);
         r.quad(1, 1, 9, 5, 0, kGreen);
         r.readBack(x);
         r.quad(4, 0, 16, 8, 0, kRed);
         r.readBack(x);
         r.lockRead(x, D3DLOCK_READONLY);
         r.device->SetRenderTarget(0, r.back);
         // The back buffer was drawn, read back and left for another target. This draw has to
         // continue from its earlier pixels.
         r.quad(30, 10, 64, 32, 0, kBlue);
         r.readBack(r.back);
     }},
    {"StretchRect whole, scaled and in part, with either side held",
     [](DeviceRun& r) {
         IDirect3DSurface9* a = r.target(16, 16, D3DFMT_A8R8G8B8);
         IDirect3DSurface9* b = r.target(32, 24, D3DFMT_A8R8G8B8);
         IDirect3DSurface9* p = r.keep(r.plain(16, 16, D3DPOOL_DEFAULT));
         D3DLOCKED_RECT lr{};
         ASSERT_EQ(p->LockRect(&lr, nullptr, 0), D3D_OK);
         // A pattern that wraps at 256: row 15, byte 63 gives 465 + 441 = 906, stored as 138.
         // Neighbouring rows and bytes differ, so a shifted copy is noticed.
         for (int y = 0; y < 16; ++y)
             for (int i = 0; i < 64; ++i)
                 static_cast<std::uint8_t*>(lr.pBits)[y * lr.Pitch + i] =
                     static_cast<std::uint8_t>(y * 31 + i * 7);
         p->UnlockRect();
         r.device->SetRenderTarget(0, a);
         r.clear(D3DCLEAR_TARGET, kDark);
         r.quad(2, 2, 12, 9, 0, kRed);
         r.quad(6, 5, 16, 16, 0, kGreen);
         r.stretch(a, nullptr, b, nullptr);  // held source, scaled up
         r.readBack(b);
         // 8x6 pixels go to 16x6: doubled across, unchanged down, and surrounded by destination
         // pixels that must survive.
         const RECT s1{2, 3, 10, 9}, d1{4, 4, 20, 10};
         r.stretch(a, &s1, b, &d1);
         r.lockRead(b, D3DLOCK_READONLY);
         r.device->SetRenderTarget(0, b);
         r.quad(0, 12, 32, 24, 0, kBlue);
         const RECT d2{0, 0, 16, 16};
         r.stretch(p, nullptr, b, &d2);      // source not held, destination held
         r.stretch(b, nullptr, a, nullptr);  // both held, scaled down
         r.lockRead(a, D3DLOCK_READONLY);
         r.lockRead(b, 0);
         r.device->SetRenderTarget(0, a);
         // A whole clear makes the old pixels of a irrelevant, yet the stretch after it has to
         // read the cleared colour and not the bytes fetched before.
         r.clear(D3DCLEAR_TARGET, kGrey);
         const RECT s3{4, 4, 12, 12}, d3{1, 2, 9, 10};
         r.stretch(a, &s3, p, &d3);  // into a plain surface
         r.lockRead(p, D3DLOCK_READONLY);
         r.stretch(p, nullptr, a, nullptr);
         r.quad(3, 3, 5, 5, 0, kRed);
         r.lockRead(a, D3DLOCK_READONLY);
         r.device->SetRenderTarget(0, r.back);
     }},
    {"Clear whole, in rectangles, depth or stencil alone, under a scissor",
     [](DeviceRun& r) {
         IDirect3DSurface9* t = r.target(24, 16, D3DFMT_A8R8G8B8);
         IDirect3DSurface9* d = r.depth(24, 16, D3DFMT_D24S8);
         r.device->SetRenderTarget(0, t);
         r.device->SetDepthStencilSurface(d);
         r.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
         r.clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kDark, 1.0f, 0x10);
         r.quad(2, 2, 14, 10, 0.5f, kRed);
         r.clear(D3DCLEAR_TARGET, kGrey);  // whole, over what is held
         // The second rectangle runs past the 24 columns and has to be cut to columns 10 to 23.
         r.clear(D3DCLEAR_TARGET, kBlue, 1.0f, 0, {{1, 1, 5, 4}, {10, 6, 30, 12}});
         r.lockRead(t, D3DLOCK_READONLY);
         r.clear(D3DCLEAR_ZBUFFER, 0, 0.25f, 0, {{0, 0, 12, 16}});
         // The z of 0 must have no effect, as only the stencil is cleared. The next clear sets the
         // stencil to 7 in the last six columns.
         r.clear(D3DCLEAR_STENCIL, 0, 0.0f, 3);
         r.clear(D3DCLEAR_STENCIL, 0, 0.0f, 7, {{18, 0, 24, 16}});
         r.device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
         const RECT scissor{4, 4, 20, 12};
         r.device->SetScissorRect(&scissor);
         r.clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGreen, 0.75f);
         r.clear(D3DCLEAR_TARGET, kRed, 1.0f, 0, {{0, 0, 8, 8}});
         r.device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
         // Where the depth is at least 0.6 and the stencil 3.
         r.device->SetRenderState(D3DRS_STENCILENABLE, 1);
         r.device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
         // Columns 0 to 17 hold stencil 3 and columns 18 to 23 hold 7, so the following draw must
         // leave the right edge alone whatever its depth.
         r.device->SetRenderState(D3DRS_STENCILREF, 3);
         r.quad(0, 0, 24, 16, 0.6f, kBlue);
         r.device->SetRenderState(D3DRS_STENCILENABLE, 0);
         r.lockRead(t, 0);
         r.raw(d);
         r.device->SetDepthStencilSurface(nullptr);
         r.device->SetRenderTarget(0, r.back);
     }},
    {"a render-target texture drawn, then sampled by later draws",
     [](DeviceRun& r) {
         IDirect3DSurface9* level = nullptr;
         IDirect3DTexture9* tex = r.targetTexture(16, 16, &level);
         r.device->SetRenderTarget(0, level);
         r.clear(D3DCLEAR_TARGET, kGreen);
         r.quad(4, 4, 12, 12, 0, kRed);
         r.device->SetRenderTarget(0, r.back);
         r.clear(D3DCLEAR_TARGET, kDark);
         // 16x16 texels on 16x16 pixels, so each texel lands on one pixel and a wrong one is
         // directly visible.
         r.quad(8, 8, 24, 24, 0, 0, tex);
         r.readBack(r.back);
         r.device->SetRenderTarget(0, level);
         // Changes the level after it was sampled. The next draw that samples it must show the
         // blue corner and not texels kept from the first time.
         r.quad(0, 0, 6, 6, 0, kBlue);
         r.device->SetRenderTarget(0, r.back);
         r.quad(30, 4, 46, 20, 0, 0, tex);
         r.readBack(r.back);
         r.readBack(level);
         r.device->SetRenderTarget(0, level);
         r.clear(D3DCLEAR_TARGET, kGrey);  // whole, of a held level
         r.device->SetRenderTarget(0, r.back);
         r.quad(48, 8, 64, 24, 0, 0, tex);
         // A level whose whole clear is still pending when it is sampled.
         IDirect3DSurface9* cleared = nullptr;
         IDirect3DTexture9* tex2 = r.targetTexture(8, 8, &cleared);
         r.device->SetRenderTarget(0, cleared);
         r.clear(D3DCLEAR_TARGET, kRed);
         r.device->SetRenderTarget(0, r.back);
         r.quad(0, 24, 8, 32, 0, 0, tex2);
         r.present();
     }},
    {"a depth surface used across draws, D24S8 and D16",
     [](DeviceRun& r) {
         for (D3DFORMAT f : {D3DFMT_D24S8, D3DFMT_D16}) {
             IDirect3DSurface9* d = r.depth(64, 32, f);
             r.device->SetDepthStencilSurface(d);
             r.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
             r.clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kDark, 1.0f, 0);
             r.quad(4, 4, 30, 20, 0.5f, kRed);
             r.quad(20, 10, 50, 28, 0.7f, kGreen);  // behind, where they overlap
             r.quad(10, 14, 40, 30, 0.3f, kBlue);
             r.readBack(r.back);
             r.clear(D3DCLEAR_ZBUFFER, 0, 0.4f, 0, {{0, 0, 32, 32}});
             // At 0.45 this fails in the left half, just cleared to 0.4, and passes in the right
             // half except where the blue quad left 0.3. It shows whether partial depth clears and
             // earlier draws both reached the depth in use.
             r.quad(0, 0, 64, 32, 0.45f, kGrey);
             r.readBack(r.back);
             r.device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
             r.quad(60, 0, 64, 4, 0.0f, kRed);  // no depth test: the surface is not touched
             r.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
             // Tests the depth written before the untested draw: 0.42 fails against 0.4 on the
             // left and passes against the 0.45 of the grey quad on the right.
             r.quad(0, 28, 64, 32, 0.42f, kGreen);
             r.raw(d);
             r.device->SetDepthStencilSurface(nullptr);
             r.device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
         }
     }},
    {"presents of drawn and cleared frames",
     [](DeviceRun& r) {
         r.clear(D3DCLEAR_TARGET, kDark);
         r.present();
         r.quad(5, 5, 20, 20, 0, kRed);
         r.present();
         r.clear(D3DCLEAR_TARGET, kGreen);  // whole, of a held back buffer
         r.present();
         r.quad(10, 2, 60, 12, 0, kBlue);
         // Clears the left part of the quad just drawn. Its columns 32 to 59 must still be blue in
         // the presented frame.
         r.clear(D3DCLEAR_TARGET, kGrey, 1.0f, 0, {{0, 0, 32, 16}});
         r.present();
         r.quad(0, 0, 2, 2, 0, kRed);
         r.present();
         r.readBack(r.back);
     }},
    {"a texture locked and changed between two draws",
     [](DeviceRun& r) {
         IDirect3DTexture9* tex = r.texture(4, 4, 1, 1);
         r.clear(D3DCLEAR_TARGET, kDark);
         r.quad(0, 0, 8, 8, 0, 0, tex);
         r.readBack(r.back);
         // New texels at the same address and size: the second quad must show them, while the
         // first keeps the old ones on the back buffer.
         r.writeTexels(tex, 0, 2);
         r.quad(8, 0, 16, 8, 0, 0, tex);
         D3DLOCKED_RECT lr{};
         ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
         tex->UnlockRect(0);
         r.quad(16, 0, 24, 8, 0, 0, tex);
         IDirect3DSurface9* level = nullptr;
         ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
         ASSERT_EQ(level->LockRect(&lr, nullptr, 0), D3D_OK);
         // 4 texels of 4 bytes, the first row alone. The write goes through the level's surface
         // and not the texture, and must be noticed all the same.
         std::memset(lr.pBits, 0x77, 4 * 4);
         level->UnlockRect();
         level->Release();
         r.quad(24, 0, 32, 8, 0, 0, tex);
         r.readBack(r.back);
     }},
    {"a held surface released, then a new one of its size",
     [](DeviceRun& r) {
         // Not passed to keep, because the scenario releases the surface itself to watch what
         // happens.
         IDirect3DSurface9* t = nullptr;
         ASSERT_EQ(r.device->CreateRenderTarget(20, 12, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1,
                                                &t, nullptr),
                   D3D_OK);
         r.device->SetRenderTarget(0, t);
         r.clear(D3DCLEAR_TARGET, kGreen);
         r.quad(2, 2, 18, 10, 0, kRed);
         // The surface has to be unbound first, or the device's own reference would keep it alive
         // past the Release below.
         r.device->SetRenderTarget(0, r.back);
         const std::size_t drops = r.fake ? r.fake->dropsOf(20, 12) : 0;
         // Asked before the release. When every call is refused no copy was ever made, so a
         // further drop is then not demanded.
         const bool held = r.fake && r.fake->held(20, 12) != 0;
         t->Release();
         if (r.fake) {
             EXPECT_EQ(r.fake->held(20, 12), 0u) << "a freed surface is dropped";
             if (held) {
                 EXPECT_GT(r.fake->dropsOf(20, 12), drops);
             }
         }
         // The new surface may get the freed memory, and with it the same key. The partial clear
         // leaves the right half as created, so pixels from a copy that was not dropped would show
         // there.
         IDirect3DSurface9* u = r.target(20, 12, D3DFMT_A8R8G8B8);
         r.device->SetRenderTarget(0, u);
         r.clear(D3DCLEAR_TARGET, kBlue, 1.0f, 0, {{0, 0, 10, 12}});
         r.quad(8, 4, 14, 8, 0, kGrey);
         r.lockRead(u, D3DLOCK_READONLY);
         r.device->SetRenderTarget(0, r.back);
     }},
};

struct Mode {
    const char* name;
    // Copied into FakeBackend::refuseEvery: 0 refuses nothing, n refuses each n-th draw, clear and
    // copy.
    unsigned refuseEvery;
    bool scribble;
};
// The refusing modes poison too. A refused call is left to the software, which then has to work on
// fetched pixels, so a mix such as call 1 accepted and call 2 refused tests the hand-over in both
// directions.
const Mode kModes[] = {{"accepting", 0, false},
                       {"accepting, poisoning held bytes", 0, true},
                       {"refusing every call", 1, true},
                       {"refusing every 2nd call", 2, true},
                       {"refusing every 3rd call", 3, true}};

void expectSameSeen(const std::vector<std::pair<std::string, Bytes>>& want,
                    const std::vector<std::pair<std::string, Bytes>>& got) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first);
        // Has to come before std::mismatch, which walks the second range as far as the first and
        // would run past a shorter one.
        ASSERT_EQ(got[i].second.size(), want[i].second.size()) << want[i].first;
        const auto diff =
            std::mismatch(want[i].second.begin(), want[i].second.end(), got[i].second.begin());
        // No difference found. Otherwise just the first differing byte of an observation is
        // reported, and the loop goes on to the next.
        if (diff.first == want[i].second.end()) continue;
        const auto at = static_cast<std::size_t>(diff.first - want[i].second.begin());
        ADD_FAILURE() << want[i].first << ": byte " << at << " is " << int(*diff.second)
                      << ", the software gives " << int(*diff.first);
    }
}

TEST(DrawBackendTest, EveryScenarioSeesTheSoftwaresBytesThroughTheBackEnd) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        std::vector<std::pair<std::string, Bytes>> want;
        {
            DeviceRun run(nullptr);
            ASSERT_TRUE(run.ready());
            scenario.run(run);
            // Copied out because the run, with its device, ends at the closing brace. Later runs
            // are compared with these bytes.
            want = run.seen;
        }
        // Two empty lists would compare equal, so a scenario that observed nothing must fail here.
        ASSERT_FALSE(want.empty());
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(mode.name);
            FakeBackend fake;
            fake.refuseEvery = mode.refuseEvery;
            fake.scribble = mode.scribble;
            {
                // The inner block makes the run end before the checks below. Its destructor
                // releases the surfaces, and only after that can held() be expected to be 0.
                DeviceRun run(&fake);
                ASSERT_TRUE(run.ready());
                scenario.run(run);
                expectSameSeen(want, run.seen);
            }
            EXPECT_EQ(fake.faults, std::vector<std::string>{});
            EXPECT_EQ(fake.held(), 0u) << "every copy is dropped when its surface goes";
            // Shows that the mode really took effect: with every call refused the right bytes must
            // have come from the software alone, otherwise the back end must have done some of the
            // work.
            if (mode.refuseEvery == 1) {
                EXPECT_EQ(fake.accepted, 0u);
            } else {
                EXPECT_GT(fake.accepted, 0u) << "the back end drew";
            }
            if (mode.refuseEvery != 0) {
                EXPECT_GT(fake.refused, 0u);
            }
        }
    }
}

TEST(DrawBackendTest, TextureVersionChangesWhenAndOnlyWhenTexelsMayHaveChanged) {
    // Declared before the run so that it is destroyed after it and can still receive the drops of
    // the last releases.
    FakeBackend fake;
    DeviceRun r(&fake);
    ASSERT_TRUE(r.ready());
    IDirect3DTexture9* tex = r.texture(4, 4, 2, 1);
    IDirect3DTexture9* other = r.texture(4, 4, 1, 5);
    D3DLOCKED_RECT lr{};
    // Draws with the texture and returns the version the back end was handed for sampler 0, or 0
    // if no draw has arrived at all.
    auto drawn = [&](IDirect3DTexture9* t) {
        r.quad(0, 0, 4, 4, 0, 0, t);
        return fake.versions.empty() ? 0 : fake.versions.back();
    };
    const std::uint64_t first = drawn(tex);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(drawn(tex), first) << "nothing written";
    EXPECT_NE(drawn(other), first) << "another texture";
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    tex->UnlockRect(0);
    EXPECT_EQ(drawn(tex), first) << "a read-only lock";
    struct Step {
        const char* what;
        UINT level;
        bool throughSurface;
    };
    std::uint64_t last = first;
    // None of these steps writes a byte. A lock that may write must change the version anyway, and
    // a lock of level 1 or of a level's surface counts for the texture as a whole.
    for (const Step& step : {Step{"lock of level 0", 0, false}, Step{"lock of level 1", 1, false},
                             Step{"lock of level 0's surface", 0, true}}) {
        SCOPED_TRACE(step.what);
        if (step.throughSurface) {
            IDirect3DSurface9* s = nullptr;
            ASSERT_EQ(tex->GetSurfaceLevel(step.level, &s), D3D_OK);
            ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
            s->UnlockRect();
            s->Release();
        } else {
            ASSERT_EQ(tex->LockRect(step.level, &lr, nullptr, 0), D3D_OK);
            tex->UnlockRect(step.level);
        }
        const std::uint64_t now = drawn(tex);
        EXPECT_NE(now, last);
        EXPECT_NE(now, 0u);
        // A second draw without a lock between must keep the new version, so the change comes from
        // the lock and not from drawing.
        EXPECT_EQ(drawn(tex), now);
        last = now;
    }
    EXPECT_EQ(fake.faults, std::vector<std::string>{});
}

// A buffer's name stays; its version changes at a lock that may write, and is 0 while such a
// lock is open; a freed buffer is dropped by name.
TEST(DrawBackendTest, BufferVersionChangesWhenAndOnlyWhenBytesMayHaveChanged) {
    FakeBackend fake;
    DeviceRun r(&fake);
    ASSERT_TRUE(r.ready());
    const Vertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFF0000u, 0, 0},
                            {3.5f, -0.5f, 0, 1, 0xFFFF0000u, 1, 0},
                            {-0.5f, 3.5f, 0, 1, 0xFFFF0000u, 0, 1},
                            {3.5f, 3.5f, 0, 1, 0xFFFF0000u, 1, 1}};
    const std::uint16_t list[6] = {0, 1, 2, 1, 3, 2};
    // Not passed to keep, since the test releases these two itself to watch the drops.
    IDirect3DVertexBuffer9* vbs[2] = {};
    IDirect3DIndexBuffer9* ib = nullptr;
    void* p = nullptr;
    for (IDirect3DVertexBuffer9*& vb : vbs) {
        ASSERT_EQ(r.device->CreateVertexBuffer(sizeof quad, 0, 0, D3DPOOL_MANAGED, &vb, nullptr),
                  D3D_OK);
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, quad, sizeof quad);
        vb->Unlock();
    }
    ASSERT_EQ(
        r.device->CreateIndexBuffer(sizeof list, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
        D3D_OK);
    r.keep(ib);
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, list, sizeof list);
    ib->Unlock();
    r.device->SetVertexDeclaration(r.declaration);
    r.device->SetIndices(ib);
    // Draws the quad from the given vertex buffer with the shared index buffer, and returns the
    // names and versions recorded for that draw.
    const auto drawn = [&](IDirect3DVertexBuffer9* vb) {
        r.device->SetStreamSource(0, vb, 0, sizeof(Vertex));
        EXPECT_EQ(r.device->BeginScene(), D3D_OK);
        EXPECT_EQ(r.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
        EXPECT_EQ(r.device->EndScene(), D3D_OK);
        return fake.buffers.empty() ? FakeBackend::Buffers{} : fake.buffers.back();
    };
    const FakeBackend::Buffers first = drawn(vbs[0]);
    EXPECT_NE(first.stream, 0u);
    EXPECT_NE(first.streamVersion, 0u);
    EXPECT_NE(first.index, 0u);
    EXPECT_NE(first.indexVersion, 0u);
    EXPECT_EQ(drawn(vbs[0]), first) << "nothing written";
    const FakeBackend::Buffers other = drawn(vbs[1]);
    EXPECT_NE(other.stream, first.stream);
    // Two buffers with identical bytes still differ in version as well as in name.
    EXPECT_NE(other.streamVersion, first.streamVersion);
    ASSERT_EQ(vbs[0]->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    vbs[0]->Unlock();
    EXPECT_EQ(drawn(vbs[0]), first) << "a read-only lock";
    // A lock of 8 bytes at offset 4: part of the buffer is enough to count as a possible write.
    ASSERT_EQ(vbs[0]->Lock(4, 8, &p, 0), D3D_OK);
    EXPECT_EQ(drawn(vbs[0]).streamVersion, 0u) << "drawn while locked for writing";
    vbs[0]->Unlock();
    const FakeBackend::Buffers written = drawn(vbs[0]);
    EXPECT_EQ(written.stream, first.stream);
    EXPECT_NE(written.streamVersion, first.streamVersion);
    EXPECT_NE(written.streamVersion, 0u);
    // Writing to the vertex buffer must leave the index buffer's version alone. The index lock
    // below checks the reverse.
    EXPECT_EQ(written.indexVersion, first.indexVersion);
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    ib->Unlock();
    const FakeBackend::Buffers indexed = drawn(vbs[0]);
    EXPECT_EQ(indexed.streamVersion, written.streamVersion);
    EXPECT_NE(indexed.indexVersion, first.indexVersion);
    EXPECT_EQ(indexed.index, first.index);
    // Releases the device's hold on the stream, so the releases that follow are the last ones.
    // Unbinding by itself must not drop a buffer, as the next line checks.
    r.device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(fake.droppedBuffers, std::vector<std::uint64_t>{});
    vbs[1]->Release();
    EXPECT_EQ(fake.droppedBuffers, std::vector<std::uint64_t>{other.stream});
    vbs[0]->Release();
    EXPECT_EQ(fake.faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace d3d9_backend_test
