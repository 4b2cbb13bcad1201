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

// The kind picks a target's texture format, how its alpha is kept and which buffers a clear
// touches. kNone stands both for an image too small or empty to copy and for a format that has no
// copy, so callers test a single value.
enum class ResidentKind { kNone, kArgb, kXrgb, kD24, kD16 };

ResidentKind residentKind(const Image& img) {
    if (img.bits == nullptr || img.width == 0 || img.height == 0) return ResidentKind::kNone;
    const UINT bpp = img.format == D3DFMT_D16 ? 2 : 4;
    // The pitch is in bytes and is cut down to whole pixels first: 128 bytes hold 32 four-byte
    // pixels, so a width of 33 is refused.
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

// Two images share a copy only when address, size and format all agree, so one address can own
// several entries. execSettleClears and Executor::forget walk those entries as a group.
detail::ResidentKey residentKey(const Image& img) {
    return {img.bits, img.width, img.height, img.format};
}

// A colour copy has its storage already (execColourStorage).
void residentUpload(GLuint name, const Image& img, ResidentKind kind) {
    // GL expects rows padded to 4 bytes by default. A D16 row of 3 texels takes 6 bytes, so
    // without this the rows after the first would be read from the wrong place.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (kind == ResidentKind::kD24 || kind == ResidentKind::kD16)
        detail::execUploadDepth(name, img, kind == ResidentKind::kD24);
    else
        detail::execUploadColour(
            name, img,
            kind == ResidentKind::kXrgb ? detail::ExecAlpha::kInverted : detail::ExecAlpha::kStored,
            true);
}

// The rectangle clipped to the image (false: nothing left).
bool residentClip(const Image& img, const RECT* rect, RECT& out) {
    // Starting from the full image makes a null rectangle mean the whole target. On a 64 x 64
    // image, {30, -5, 80, 20} comes out as {30, 0, 64, 20}.
    out = {0, 0, static_cast<std::int32_t>(img.width), static_cast<std::int32_t>(img.height)};
    if (rect != nullptr) {
        out.left = std::max(out.left, rect->left);
        out.top = std::max(out.top, rect->top);
        out.right = std::min(out.right, rect->right);
        out.bottom = std::min(out.bottom, rect->bottom);
    }
    // A rectangle beside the image gives left >= right or top >= bottom. Callers must test the
    // result before using out, since glScissor rejects a negative size.
    return out.left < out.right && out.top < out.bottom;
}

// Binds the framebuffer a clear of the copy draws into, the copy its only attachment.
void residentBindClear(Executor::Impl& m, GLuint name, ResidentKind kind) {
    if (kind == ResidentKind::kArgb || kind == ResidentKind::kXrgb) {
        glBindFramebuffer(GL_FRAMEBUFFER, m.writeFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m.depthFbo);
    // Both points are emptied first because a D16 copy fills the depth point alone; a stencil
    // attachment from an earlier copy would otherwise stay beside it.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(
        GL_FRAMEBUFFER,
        kind == ResidentKind::kD24 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
        GL_TEXTURE_2D, name, 0);
}

// Clears the bound framebuffer's buffers within the rectangle (image rows are GL rows), then
// lets the copy go from it.
void residentClearRect(const RECT& r, GLbitfield buffers) {
    // glClear ignores the viewport but obeys the scissor test. The test stays on afterwards, so
    // execFuseClear has to turn it off before its own clear.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    glClear(buffers);
    if (buffers & GL_COLOR_BUFFER_BIT)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    // The default framebuffer is bound on return, so a caller about to draw must bind its own
    // after any clear that ends here.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool residentWhole(const Image& img, const RECT& r) {
    return r.left == 0 && r.top == 0 && static_cast<UINT>(r.right) == img.width &&
           static_cast<UINT>(r.bottom) == img.height;
}

// A stored depth integer as a clear value GL turns back into it, whether it rounds or truncates
// (a quarter unit above it).
double residentDepthValue(std::uint32_t stored, double scale) {
    // For a stored 32768 in D16 the value is 32768.25 / 65535, which GL scales back to about
    // 32768.25: rounding and truncating both give 32768. The largest integer would go past 1 and
    // is capped.
    return std::min(1.0, (stored + 0.25) / scale);
}

}  // namespace

namespace detail {

// Returns the texture of the image's copy, made on first use, or 0 when the image cannot have one.
// An existing copy comes back as it stands: upload is ignored and a held clear stays held, so the
// caller has to settle, fuse or replace it.
GLuint execResident(Executor::Impl& m, const Image& img, bool upload) {
    const ResidentKind kind = residentKind(img);
    if (kind == ResidentKind::kNone) return 0;
    auto [it, made] = m.residents.try_emplace(residentKey(img));
    if (!made) return it->second.name;
    ResidentCopy& copy = it->second;
    // The description is kept with its bits pointer, because execReadResident writes through it
    // later. The memory must still be there at that time.
    copy.image = img;
    const bool colour = kind == ResidentKind::kArgb || kind == ResidentKind::kXrgb;
    if (colour)
        execColourStorage(m, copy.name, static_cast<GLsizei>(img.width),
                          static_cast<GLsizei>(img.height), 1, false);
    else
        glGenTextures(1, &copy.name);
    if (upload) {
        residentUpload(copy.name, img, kind);
    } else {
        // Storage only: the caller writes every texel.
        glBindTexture(GL_TEXTURE_2D, copy.name);
        const auto w = static_cast<GLsizei>(img.width), h = static_cast<GLsizei>(img.height);
        if (kind == ResidentKind::kD24)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL,
                         GL_UNSIGNED_INT_24_8, nullptr);
        else if (kind == ResidentKind::kD16)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_SHORT, nullptr);
        // The texture has one level, while GL's default minifying filter asks for mipmaps and
        // would leave it incomplete when sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    if (kind == ResidentKind::kXrgb) {
        glBindTexture(GL_TEXTURE_2D, copy.name);
        // Shaders see alpha 1 whatever the channel holds. The swizzle does not act on
        // glGetTexImage, so a read-back still gets the stored, inverted byte.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    return copy.name;
}

// Looks up without creating. clearColour and clearDepth call it just after execResident has made
// the entry, so they dereference the result without a null test.
ResidentCopy* execFindResident(Executor::Impl& m, const Image& img) {
    const auto it = m.residents.find(residentKey(img));
    return it == m.residents.end() ? nullptr : &it->second;
}

// Carries out a clear that was only noted. It has to run before the copy is read or partly
// overwritten, or the old clear would later wipe newer texels.
void execSettleClear(Executor::Impl& m, ResidentCopy& copy) {
    if (!copy.clear.held) return;
    copy.clear.held = false;
    const ResidentKind kind = residentKind(copy.image);
    const RECT whole{0, 0, static_cast<std::int32_t>(copy.image.width),
                     static_cast<std::int32_t>(copy.image.height)};
    residentBindClear(m, copy.name, kind);
    if (kind == ResidentKind::kArgb || kind == ResidentKind::kXrgb) {
        // Write masks limit glClear as well, and an earlier draw may have left a channel closed.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(copy.clear.colour[0], copy.clear.colour[1], copy.clear.colour[2],
                     copy.clear.colour[3]);
        residentClearRect(whole, GL_COLOR_BUFFER_BIT);
        return;
    }
    const bool d24 = kind == ResidentKind::kD24;
    glClearDepth(copy.clear.depth);
    glClearStencil(copy.clear.stencil);
    glDepthMask(GL_TRUE);
    glStencilMask(d24 ? 0xFFu : 0u);
    residentClearRect(whole, GL_DEPTH_BUFFER_BIT | (d24 ? GL_STENCIL_BUFFER_BIT : 0u));
}

void execSettleClears(Executor::Impl& m, const std::uint8_t* bits) {
    // A copy is at least 1 pixel wide, so a key of zero size sorts before the real ones at this
    // address. The walk ends at the first other address.
    for (auto it = m.residents.lower_bound({bits, 0, 0, D3DFMT_UNKNOWN});
         it != m.residents.end() && it->first.bits == bits; ++it)
        execSettleClear(m, it->second);
}

// Does the held clear in the framebuffer already bound for a draw, with no bind of its own. t is
// the draw buffer showing the copy; a negative t means the depth attachment. Scissor test and
// write masks change here, so the draw must set its own afterwards.
void execFuseClear(ResidentCopy& copy, int t) {
    if (!copy.clear.held) return;
    copy.clear.held = false;
    glDisable(GL_SCISSOR_TEST);
    if (t >= 0) {
        glColorMaski(static_cast<GLuint>(t), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // This clears draw buffer t alone, where glClear would wipe the other colour targets of
        // the draw too.
        glClearBufferfv(GL_COLOR, t, copy.clear.colour);
        return;
    }
    const bool d24 = residentKind(copy.image) == ResidentKind::kD24;
    glClearDepth(copy.clear.depth);
    glClearStencil(copy.clear.stencil);
    glDepthMask(GL_TRUE);
    glStencilMask(d24 ? 0xFFu : 0u);
    glClear(GL_DEPTH_BUFFER_BIT | (d24 ? GL_STENCIL_BUFFER_BIT : 0u));
}

void execReadResident(Executor::Impl& m, ResidentCopy& copy) {
    execSettleClear(m, copy);
    const Image& img = copy.image;
    const ResidentKind kind = residentKind(img);
    const std::size_t bpp = kind == ResidentKind::kD16 ? 2 : 4;
    const std::size_t rowBytes = static_cast<std::size_t>(img.width) * bpp;
    // Straight into the bits where rows are whole texels apart; packed and copied otherwise.
    const bool inPlace = img.pitch % bpp == 0;
    std::vector<std::uint8_t> packed;
    if (!inPlace) packed.resize(rowBytes * img.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The row length counts texels: a pitch of 256 bytes gives 64. A pitch of 130 for 32 four-byte
    // texels has no whole count, so those rows arrive packed at 128 bytes and are copied one by
    // one.
    glPixelStorei(GL_PACK_ROW_LENGTH, inPlace ? static_cast<GLint>(img.pitch / bpp) : 0);
    glBindTexture(GL_TEXTURE_2D, copy.name);
    void* out = inPlace ? static_cast<void*>(img.bits) : packed.data();
    if (kind == ResidentKind::kD24)
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, out);
    else if (kind == ResidentKind::kD16)
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, out);
    else
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, out);
    // Pack state belongs to the context, so a row length left here would spread out later reads.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    for (UINT y = 0; y < img.height; ++y) {
        std::uint8_t* row = img.bits + static_cast<std::size_t>(y) * img.pitch;
        if (!inPlace) std::memcpy(row, &packed[y * rowBytes], rowBytes);
        // Undoes the inversion the copy keeps: a byte of 0x40 is held as 0xBF and returns as 0x40.
        if (kind == ResidentKind::kXrgb)
            for (UINT x = 0; x < img.width; ++x)
                row[4 * x + 3] = static_cast<std::uint8_t>(255 - row[4 * x + 3]);
    }
}

void execForgetAll(Executor::Impl& m) {
    for (auto& [key, copy] : m.residents) execDeleteColour(m, copy.name);
    // GL may hand a deleted texture name out again, so this flag falls together with the names,
    // here as in Executor::forget.
    m.fboKnown = false;
    m.residents.clear();
    execForgetTextures(m);
}

}  // namespace detail

// Switching off drops the copies without reading them back. Pixels that exist only in GL are lost
// unless readBack ran before.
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
    detail::execReadResident(*impl_, it->second);
    return true;
}

bool Executor::upload(const Image& img) {
    const ResidentKind kind = residentKind(img);
    if (!impl_->resident || kind == ResidentKind::kNone) return false;
    const auto it = impl_->residents.find(residentKey(img));
    if (it == impl_->residents.end()) {
        detail::execResident(*impl_, img);
    } else {
        it->second.clear.held = false;  // every texel replaced
        residentUpload(it->second.name, img, kind);
    }
    return true;
}

bool Executor::clearColour(const Image& img, D3DCOLOR colour, const RECT* rect) {
    const ResidentKind kind = residentKind(img);
    if (!impl_->resident || (kind != ResidentKind::kArgb && kind != ResidentKind::kXrgb))
        return false;
    RECT r;
    const bool any = residentClip(img, rect, r);
    const bool whole = any && residentWhole(img, r);
    // A clear of the whole target leaves no old texel, so the upload is skipped. Other cases, an
    // empty rectangle included, need the bits in the copy.
    const GLuint name = detail::execResident(*impl_, img, !whole);
    if (!any) return true;
    detail::ResidentCopy& copy = *detail::execFindResident(*impl_, img);
    // Bytes as exact fractions of 255; an X8R8G8B8 copy keeps 255 minus the alpha byte.
    std::uint32_t a = colour >> 24;
    if (kind == ResidentKind::kXrgb) a = 255 - a;
    const GLfloat c[4] = {static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(colour & 0xFF) / 255.0f,
                          static_cast<float>(a) / 255.0f};
    if (whole) {
        // Held for the next draw into the copy, or whatever else uses it first.
        copy.clear.held = true;
        std::copy(c, c + 4, copy.clear.colour);
        return true;
    }
    detail::execSettleClear(*impl_, copy);
    residentBindClear(*impl_, name, kind);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c[0], c[1], c[2], c[3]);
    residentClearRect(r, GL_COLOR_BUFFER_BIT);
    return true;
}

bool Executor::clearDepth(const Image& img, float z, DWORD stencil, bool depth, bool stencilToo,
                          const RECT* rect) {
    const ResidentKind kind = residentKind(img);
    if (!impl_->resident || (kind != ResidentKind::kD24 && kind != ResidentKind::kD16))
        return false;
    RECT r;
    const bool any = residentClip(img, rect, r);
    const bool d16 = kind == ResidentKind::kD16;
    // A depth-only clear over a full D24S8 target does not count as whole: the stencil must
    // survive, so the bits are uploaded and the clear runs at once. On D16 depth is all there is.
    const bool everything = depth && (stencilToo || d16);
    const bool whole = any && everything && residentWhole(img, r);
    const GLuint name = detail::execResident(*impl_, img, !whole);
    if (!any || !(depth || (stencilToo && !d16))) return true;  // D16 has no stencil
    detail::ResidentCopy& copy = *detail::execFindResident(*impl_, img);
    // The stored integers the software's fill writes.
    const double value =
        d16 ? residentDepthValue(static_cast<std::uint16_t>(std::lround(z * 65535.0f)), 65535.0)
            : residentDepthValue(
                  static_cast<std::uint32_t>(std::lround(z * 16777215.0f)) & 0xFFFFFFu, 16777215.0);
    if (whole) {
        copy.clear.held = true;
        copy.clear.depth = value;
        copy.clear.stencil = static_cast<GLint>(stencil & 0xFF);
        return true;
    }
    detail::execSettleClear(*impl_, copy);
    residentBindClear(*impl_, name, kind);
    glClearDepth(value);
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glDepthMask(depth ? GL_TRUE : GL_FALSE);
    glStencilMask(stencilToo && !d16 ? 0xFFu : 0u);
    residentClearRect(
        r, (depth ? GL_DEPTH_BUFFER_BIT : 0u) | (stencilToo && !d16 ? GL_STENCIL_BUFFER_BIT : 0u));
    return true;
}

bool Executor::forget(const Image& img) {
    // Every copy at these bits, whatever its size or format: the memory may be reused.
    bool dropped = false;
    auto it = impl_->residents.lower_bound({img.bits, 0, 0, D3DFMT_UNKNOWN});
    while (it != impl_->residents.end() && it->first.bits == img.bits) {
        detail::execDeleteColour(*impl_, it->second.name);
        impl_->fboKnown = false;
        it = impl_->residents.erase(it);
        dropped = true;
    }
    // Textures taken from these bits go as well, so forget can return true where no resident copy
    // existed.
    if (img.bits != nullptr && detail::execDropTextures(*impl_, img.bits)) dropped = true;
    return dropped;
}

void Executor::forgetAll() { detail::execForgetAll(*impl_); }

}  // namespace gl
