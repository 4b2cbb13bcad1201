// The draw executor's textures: GL copies of the textures draws sample, kept across draws and
// refreshed when their version says so, and resident targets sampled in place.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d9/texels.h"
#include "platform/gl/executor.h"
#include "platform/gl/executor_impl.h"
#include "platform/gl/glsl_pixel_parts.h"

namespace gl::detail {

using d3d9::UINT;
using d3d9::raster::Texture;
using d3d9::raster::TextureLevel;

namespace {

// Beyond these the least recently drawn copies go (they come back from their bits when drawn).
constexpr std::size_t kTextureCacheBytes = std::size_t{256} << 20;
constexpr std::size_t kTextureCacheCount = 4096;

// The levels that form a mipmap chain from level 0 (0: the texture samples as absent).
UINT texChain(const Texture& t) {
    if (!d3d9::canDecodeTexels(t.format)) return 0;
    const UINT count = std::min(t.levelCount, d3d9::raster::kMaxLevels);
    const TextureLevel& first = t.levels[0];
    if (count == 0 || first.bits == nullptr || first.width == 0 || first.height == 0) return 0;
    UINT chain = 0;
    for (UINT l = 0; l < count; ++l) {
        const TextureLevel& level = t.levels[l];
        if (level.bits == nullptr || level.width != std::max(1u, first.width >> l) ||
            level.height != std::max(1u, first.height >> l))
            break;
        ++chain;
    }
    return chain;
}

bool texSameLevels(const CachedTexture& c, const Texture& t, UINT chain) {
    if (c.levels != static_cast<int>(chain)) return false;
    for (UINT l = 0; l < chain; ++l)
        if (c.from[l].bits != t.levels[l].bits || c.from[l].pitch != t.levels[l].pitch)
            return false;
    return true;
}

// Uploads the chain's levels as RGBA8 with decodeTexel's values. 32-bit formats go as they are
// stored (B, G, R, A bytes; X8R8G8B8's alpha reads 1 through the swizzle); the others are
// decoded texel by texel. Into the storage the copy has where it holds as many levels (the
// name stays, bound wherever it is), else into new storage.
std::size_t texUpload(Executor::Impl& m, GLuint& name, int heldLevels, const Texture& t,
                      UINT chain) {
    if (name != 0 && heldLevels == static_cast<int>(chain))
        glBindTexture(GL_TEXTURE_2D, name);
    else
        execColourStorage(m, name, static_cast<GLsizei>(t.levels[0].width),
                          static_cast<GLsizei>(t.levels[0].height), static_cast<GLsizei>(chain),
                          true);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool direct = t.format == d3d9::D3DFMT_A8R8G8B8 || t.format == d3d9::D3DFMT_X8R8G8B8;
    std::size_t bytes = 0;
    for (UINT l = 0; l < chain; ++l) {
        const TextureLevel& level = t.levels[l];
        const UINT w = level.width, h = level.height;
        const void* pixels = nullptr;
        if (direct && level.pitch % 4 == 0 && level.pitch / 4 >= w) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(level.pitch / 4));
            pixels = level.bits;
        } else if (direct) {
            m.decoded.resize(static_cast<std::size_t>(w) * h);
            for (UINT y = 0; y < h; ++y)
                std::memcpy(&m.decoded[static_cast<std::size_t>(y) * w],
                            level.bits + static_cast<std::size_t>(y) * level.pitch,
                            static_cast<std::size_t>(w) * 4);
            pixels = m.decoded.data();
        } else {
            m.decoded.resize(static_cast<std::size_t>(w) * h);
            std::uint32_t* out = m.decoded.data();
            // A D3DCOLOR in memory is B, G, R, A: GL_BGRA's order.
            for (UINT y = 0; y < h; ++y)
                for (UINT x = 0; x < w; ++x)
                    *out++ = d3d9::decodeTexel(t.format, level.bits, level.pitch, x, y);
            pixels = m.decoded.data();
        }
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), 0, 0, static_cast<GLsizei>(w),
                        static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        bytes += static_cast<std::size_t>(w) * h * 4;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A,
                    t.format == d3d9::D3DFMT_X8R8G8B8 ? GL_ONE : GL_ALPHA);
    return bytes;
}

// Drops least recently drawn copies (never one of this draw) while the cache is over its bounds.
void texEvict(Executor::Impl& m) {
    while (m.textureBytes > kTextureCacheBytes || m.textures.size() > kTextureCacheCount) {
        auto oldest = m.textures.end();
        for (auto it = m.textures.begin(); it != m.textures.end(); ++it)
            if (it->second.lastUse < m.drawClock &&
                (oldest == m.textures.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == m.textures.end()) return;
        execDeleteColour(m, oldest->second.name);
        m.textureBytes -= oldest->second.bytes;
        m.textures.erase(oldest);
    }
}

// A copy of a resident colour target as it is before the draw, for a draw that samples the
// target it draws into (the software reads the texels it has not yet written).
GLuint texSnapshot(Executor::Impl& m, unsigned unit, const ResidentCopy& copy) {
    GLuint& name = m.snapshots[unit];
    const auto w = static_cast<GLsizei>(copy.image.width),
               h = static_cast<GLsizei>(copy.image.height);
    d3d9::UINT* size = m.snapshotSize[unit];
    if (name == 0 || size[0] != copy.image.width || size[1] != copy.image.height) {
        execColourStorage(m, name, w, h, 1, true);
        size[0] = copy.image.width;
        size[1] = copy.image.height;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy.name, 0);
    glBindTexture(GL_TEXTURE_2D, name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A,
                    copy.image.format == d3d9::D3DFMT_X8R8G8B8 ? GL_ONE : GL_ALPHA);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
    return name;
}

}  // namespace

ExecBound execTextureFor(Executor::Impl& m, unsigned unit, const Texture& t,
                         const GLuint attached[4]) {
    const UINT chain = texChain(t);
    if (chain == 0) return {};
    // Levels the GL holds newer copies of: level 0 alone is sampled in place; otherwise their
    // copies are read back and the texture uploaded afresh.
    bool fresh = t.version == 0;
    for (UINT l = 0; l < chain && m.resident && !m.residents.empty(); ++l) {
        const std::uint8_t* bits = t.levels[l].bits;
        for (auto it = m.residents.lower_bound({bits, 0, 0, d3d9::D3DFMT_UNKNOWN});
             it != m.residents.end() && it->first.bits == bits; ++it) {
            ResidentCopy& copy = it->second;
            const bool colour = copy.image.format == d3d9::D3DFMT_A8R8G8B8 ||
                                copy.image.format == d3d9::D3DFMT_X8R8G8B8;
            if (l == 0 && chain == 1 && colour && copy.image.format == t.format &&
                copy.image.width == t.levels[0].width && copy.image.height == t.levels[0].height) {
                const bool drawnInto = std::find(attached, attached + 4, copy.name) != attached + 4;
                return {drawnInto ? texSnapshot(m, unit, copy) : copy.name, 1};
            }
            execReadResident(m, copy);
            fresh = true;
        }
    }
    const TextureKey key{t.levels[0].bits, t.format, t.levels[0].width, t.levels[0].height,
                         std::min(t.levelCount, d3d9::raster::kMaxLevels)};
    auto [it, made] = m.textures.try_emplace(key);
    CachedTexture& c = it->second;
    c.lastUse = m.drawClock;
    if (made || fresh || c.version != t.version || !texSameLevels(c, t, chain)) {
        m.textureBytes -= c.bytes;
        c.bytes = texUpload(m, c.name, c.levels, t, chain);
        m.textureBytes += c.bytes;
        c.version = t.version;
        c.levels = static_cast<int>(chain);
        std::copy(t.levels, t.levels + chain, c.from);
    }
    const ExecBound bound{c.name, c.levels};
    texEvict(m);
    return bound;
}

void execColourStorage(Executor::Impl& m, GLuint& name, GLsizei width, GLsizei height,
                       GLsizei levels, bool renew) {
    if (renew && name != 0) execDeleteColour(m, name);
    if (name == 0) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (m.views) {
        glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
    } else {
        for (GLint l = 0; l < levels; ++l)
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, std::max(1, width >> l),
                         std::max(1, height >> l), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    levels > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void execDeleteColour(Executor::Impl& m, GLuint& name) {
    const auto view = m.srgbViews.find(name);
    if (view != m.srgbViews.end()) {
        glDeleteTextures(1, &view->second);
        m.srgbViews.erase(view);
    }
    glDeleteTextures(1, &name);
    name = 0;
}

GLuint execSrgbView(Executor::Impl& m, GLuint name, int levels) {
    const auto found = m.srgbViews.find(name);
    if (found != m.srgbViews.end()) return found->second;
    GLint swizzle = GL_ALPHA;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, &swizzle);
    GLuint view = 0;
    glGenTextures(1, &view);
    glTextureView(view, GL_TEXTURE_2D, name, GL_SRGB8_ALPHA8, 0, static_cast<GLuint>(levels), 0, 1);
    glBindTexture(GL_TEXTURE_2D, view);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle);
    m.srgbViews.emplace(name, view);
    return view;
}

GLuint execSamplerObject(Executor::Impl& m, const d3d9::raster::Sampler& sampler) {
    const auto wrap = [](d3d9::DWORD mode) -> GLint {
        switch (mode) {
            case d3d9::D3DTADDRESS_MIRROR:
                return GL_MIRRORED_REPEAT;
            case d3d9::D3DTADDRESS_CLAMP:
                return GL_CLAMP_TO_EDGE;
            case d3d9::D3DTADDRESS_BORDER:
                return GL_CLAMP_TO_BORDER;
            default:  // WRAP, and any mode the software reads as wrap
                return GL_REPEAT;
        }
    };
    const GLint u = wrap(sampler.addressU), v = wrap(sampler.addressV);
    const bool mag = sampleLinear(sampler.magFilter), min = sampleLinear(sampler.minFilter);
    const bool border = u == GL_CLAMP_TO_BORDER || v == GL_CLAMP_TO_BORDER;
    const d3d9::D3DCOLOR colour = border ? sampler.border : 0;
    const auto key =
        std::make_tuple(static_cast<d3d9::DWORD>(u), static_cast<d3d9::DWORD>(v), mag, min, colour);
    const auto found = m.samplers.find(key);
    if (found != m.samplers.end()) return found->second;
    GLuint name = 0;
    glGenSamplers(1, &name);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, u);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, v);
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, mag ? GL_LINEAR : GL_NEAREST);
    // The bodies pass the level they read as an exact level of detail.
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER,
                        min ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    const float rgba[4] = {((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                           (colour & 0xFF) / 255.0f, ((colour >> 24) & 0xFF) / 255.0f};
    glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, rgba);
    m.samplers.emplace(key, name);
    return name;
}

bool execDropTextures(Executor::Impl& m, const std::uint8_t* bits) {
    bool dropped = false;
    for (auto it = m.textures.begin(); it != m.textures.end();) {
        CachedTexture& c = it->second;
        bool has = false;
        for (int l = 0; l < c.levels && !has; ++l) has = c.from[l].bits == bits;
        if (!has && it->first.bits != bits) {
            ++it;
            continue;
        }
        execDeleteColour(m, c.name);
        m.textureBytes -= c.bytes;
        it = m.textures.erase(it);
        dropped = true;
    }
    return dropped;
}

void execForgetTextures(Executor::Impl& m) {
    for (auto& [key, c] : m.textures) execDeleteColour(m, c.name);
    m.textures.clear();
    m.textureBytes = 0;
}

}  // namespace gl::detail
