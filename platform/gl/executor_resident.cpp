// The draw executor's resident targets: GL copies of colour and depth targets that stay in GL
// across draws, with their uploads, read-backs and clears.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gl/executor.h"
#include "platform/gl/executor_impl.h"

namespace gl {

using d3d9::raster::Image;
using namespace d3d9;

namespace {

enum class ResidentKind { kNone, kArgb, kXrgb, kD24, kD16 };

ResidentKind residentKind(const Image& img) {
    if (img.bits == nullptr || img.width == 0 || img.height == 0) return ResidentKind::kNone;
    const UINT bpp = img.format == D3DFMT_D16 ? 2 : 4;
    if (img.pitch / bpp < img.width) return ResidentKind::kNone;
    switch (img.format) {
        case D3DFMT_A8R8G8B8:
            return ResidentKind::kArgb;
        case D3DFMT_X8R8G8B8:
            return ResidentKind::kXrgb;
        case D3DFMT_D24S8:
            return ResidentKind::kD24;
        case D3DFMT_D16:
            return ResidentKind::kD16;
        default:
            return ResidentKind::kNone;
    }
}

detail::ResidentKey residentKey(const Image& img) {
    return {img.bits, img.width, img.height, img.format};
}

void residentUpload(GLuint name, const Image& img, ResidentKind kind) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (kind == ResidentKind::kD24 || kind == ResidentKind::kD16)
        detail::execUploadDepth(name, img, kind == ResidentKind::kD24);
    else
        detail::execUploadColour(name, img,
                                 kind == ResidentKind::kXrgb ? detail::ExecAlpha::kInverted
                                                             : detail::ExecAlpha::kStored);
}

// The rectangle clipped to the image (false: nothing left).
bool residentClip(const Image& img, const RECT* rect, RECT& out) {
    out = {0, 0, static_cast<std::int32_t>(img.width), static_cast<std::int32_t>(img.height)};
    if (rect != nullptr) {
        out.left = std::max(out.left, rect->left);
        out.top = std::max(out.top, rect->top);
        out.right = std::min(out.right, rect->right);
        out.bottom = std::min(out.bottom, rect->bottom);
    }
    return out.left < out.right && out.top < out.bottom;
}

// The whole texture's texels as the GL format gives them (4 or 2 bytes each, rows packed).
std::vector<std::uint8_t> residentTexels(GLuint name, const Image& img, ResidentKind kind) {
    const std::size_t bpp = kind == ResidentKind::kD16 ? 2 : 4;
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(img.width) * img.height * bpp);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    if (kind == ResidentKind::kD24)
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, texels.data());
    else if (kind == ResidentKind::kD16)
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, texels.data());
    else
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// Writes packed texels of the GL format into the rectangle of the texture.
void residentWriteRect(GLuint name, ResidentKind kind, const RECT& r, const void* texels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLsizei w = r.right - r.left, h = r.bottom - r.top;
    if (kind == ResidentKind::kD24)
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, GL_DEPTH_STENCIL,
                        GL_UNSIGNED_INT_24_8, texels);
    else if (kind == ResidentKind::kD16)
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, GL_DEPTH_COMPONENT,
                        GL_UNSIGNED_SHORT, texels);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, texels);
}

}  // namespace

namespace detail {

GLuint execResident(Executor::Impl& m, const Image& img) {
    const ResidentKind kind = residentKind(img);
    if (kind == ResidentKind::kNone) return 0;
    auto [it, made] = m.residents.try_emplace(residentKey(img), 0);
    if (made) {
        glGenTextures(1, &it->second);
        residentUpload(it->second, img, kind);
    }
    return it->second;
}

void execForgetAll(Executor::Impl& m) {
    for (auto& [key, name] : m.residents) glDeleteTextures(1, &name);
    m.residents.clear();
}

}  // namespace detail

void Executor::setResident(bool on) {
    if (!on) forgetAll();
    impl_->resident = on;
}

bool Executor::resident() const { return impl_->resident; }

std::size_t Executor::residentCount() const { return impl_->residents.size(); }

bool Executor::readBack(const Image& img) {
    const ResidentKind kind = residentKind(img);
    const auto it = impl_->residents.find(residentKey(img));
    if (kind == ResidentKind::kNone || it == impl_->residents.end()) return false;
    const std::vector<std::uint8_t> texels = residentTexels(it->second, img, kind);
    const std::size_t rowBytes =
        static_cast<std::size_t>(img.width) * (kind == ResidentKind::kD16 ? 2 : 4);
    for (UINT y = 0; y < img.height; ++y) {
        std::uint8_t* out = img.bits + static_cast<std::size_t>(y) * img.pitch;
        std::memcpy(out, &texels[y * rowBytes], rowBytes);
        if (kind == ResidentKind::kXrgb)
            for (UINT x = 0; x < img.width; ++x)
                out[4 * x + 3] = static_cast<std::uint8_t>(255 - out[4 * x + 3]);
    }
    return true;
}

bool Executor::upload(const Image& img) {
    const ResidentKind kind = residentKind(img);
    if (!impl_->resident || kind == ResidentKind::kNone) return false;
    auto [it, made] = impl_->residents.try_emplace(residentKey(img), 0);
    if (made) glGenTextures(1, &it->second);
    residentUpload(it->second, img, kind);
    return true;
}

bool Executor::clearColour(const Image& img, D3DCOLOR colour, const RECT* rect) {
    const ResidentKind kind = residentKind(img);
    if (!impl_->resident || (kind != ResidentKind::kArgb && kind != ResidentKind::kXrgb))
        return false;
    const GLuint name = detail::execResident(*impl_, img);
    RECT r;
    if (!residentClip(img, rect, r)) return true;
    std::uint8_t pixel[4];
    std::memcpy(pixel, &colour, 4);  // B, G, R, A as the bits store it
    if (kind == ResidentKind::kXrgb) pixel[3] = static_cast<std::uint8_t>(255 - pixel[3]);
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(r.right - r.left) *
                                     (r.bottom - r.top) * 4);
    for (std::size_t i = 0; i < texels.size(); i += 4) std::memcpy(&texels[i], pixel, 4);
    residentWriteRect(name, kind, r, texels.data());
    return true;
}

bool Executor::clearDepth(const Image& img, float z, DWORD stencil, bool depth, bool stencilToo,
                          const RECT* rect) {
    const ResidentKind kind = residentKind(img);
    if (!impl_->resident || (kind != ResidentKind::kD24 && kind != ResidentKind::kD16))
        return false;
    const GLuint name = detail::execResident(*impl_, img);
    RECT r;
    if (!residentClip(img, rect, r)) return true;
    const std::size_t w = static_cast<std::size_t>(r.right - r.left);
    const std::size_t h = static_cast<std::size_t>(r.bottom - r.top);
    if (kind == ResidentKind::kD16) {
        if (!depth) return true;  // D16 has no stencil
        const auto v = static_cast<std::uint16_t>(std::lround(z * 65535.0f));
        std::vector<std::uint16_t> texels(w * h, v);
        residentWriteRect(name, kind, r, texels.data());
        return true;
    }
    if (!depth && !stencilToo) return true;
    const std::uint32_t zBits = static_cast<std::uint32_t>(std::lround(z * 16777215.0f)) << 8;
    std::vector<std::uint32_t> texels(w * h);
    if (!depth || !stencilToo) {
        // One channel: the other keeps what the copy holds.
        const std::vector<std::uint8_t> all = residentTexels(name, img, kind);
        for (std::size_t y = 0; y < h; ++y)
            std::memcpy(&texels[y * w], &all[((r.top + y) * img.width + r.left) * 4], w * 4);
    }
    for (std::uint32_t& v : texels) {
        if (depth) v = (v & 0xFFu) | zBits;
        if (stencilToo) v = (v & ~0xFFu) | (stencil & 0xFFu);
    }
    residentWriteRect(name, kind, r, texels.data());
    return true;
}

bool Executor::forget(const Image& img) {
    const auto it = impl_->residents.find(residentKey(img));
    if (it == impl_->residents.end()) return false;
    glDeleteTextures(1, &it->second);
    impl_->residents.erase(it);
    return true;
}

void Executor::forgetAll() { detail::execForgetAll(*impl_); }

}  // namespace gl
