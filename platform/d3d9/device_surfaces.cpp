// Resource creation, render targets, Clear, StretchRect and GetRenderTargetData of the device.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/pixels.h"

namespace d3d9 {

namespace {
// Creates the device's resources and moves pixels between its surfaces. The creation methods log
// the call, clear the output pointer, check the arguments, ask the script for a result and only
// then construct. Clear, StretchRect and GetRenderTargetData work around two pieces of state kept
// on each surface: a whole clear not yet written, and whether the back end holds the pixels. They
// put work off or hand it to the back end where they can, and touch the bytes otherwise. Public
// calls run under DeviceCallGuard, whose recursive lock lets one call another.
bool validRect(const RECT& r, UINT width, UINT height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<UINT>(r.right) <= width && static_cast<UINT>(r.bottom) <= height;
}

// StretchRect offers a copy to the back end only for these formats; other formats are copied in
// the bytes.
bool drawWritesColourFormat(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

RECT wholeRect(const IDirect3DSurface9* s) {
    return {0, 0, static_cast<std::int32_t>(s->width()), static_cast<std::int32_t>(s->height())};
}

// Usage and pool rules shared by the texture kinds.
HRESULT checkTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                     const D3DCAPS9& caps) {
    // A format of zero bits is one that formatBits does not size, and index formats have a size
    // but are no texture format. The limits come from the script's caps, so they can differ from
    // device to device.
    if (width == 0 || height == 0 || width > caps.MaxTextureWidth ||
        height > caps.MaxTextureHeight || formatBits(format) == 0 || format == D3DFMT_INDEX16 ||
        format == D3DFMT_INDEX32 || pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    // Surfaces the device renders into must live in the default pool, which also rules out a
    // managed or system memory target.
    bool special = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    if (special && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && (isDepthFormat(format) || isBlockCompressed(format)))
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && !isDepthFormat(format)) return D3DERR_INVALIDCALL;
    if (isBlockCompressed(format) && (usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    return D3D_OK;
}
}  // namespace

// On failure the caller's pointer is null, provided it passed one: it is cleared before the
// checks, and an allocation that throws leaves it so, with created() turning the exception into
// E_OUTOFMEMORY.
HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                        void*) {
    DeviceCallGuard guard(*state_);
    log("CreateTexture(%u,%u,%u,0x%x,%u,%u)", width, height, levels, usage, format, pool);
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (HRESULT hr = checkTexture(width, height, usage, format, pool, state_->script->caps);
        FAILED(hr))
        return hr;
    // The script is asked after the arguments pass, so an invalid call returns its own error and
    // never reaches take().
    if (HRESULT hr = state_->script->take(Op::CreateTexture); FAILED(hr)) return hr;
    return created([&] {
        *texture = new IDirect3DTexture9(state_, width, height, levels, usage, format, pool);
        (*texture)->markCounted();
    });
}

HRESULT IDirect3DDevice9::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DCubeTexture9** texture, void*) {
    DeviceCallGuard guard(*state_);
    log("CreateCubeTexture(%u,%u,0x%x,%u,%u)", edge, levels, usage, format, pool);
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // A cube face is square, so the edge is checked as both width and height.
    if (HRESULT hr = checkTexture(edge, edge, usage, format, pool, state_->script->caps);
        FAILED(hr))
        return hr;
    // Cube and volume textures ask for the same operation as plain ones, so a result scripted for
    // CreateTexture can meet any of the three.
    if (HRESULT hr = state_->script->take(Op::CreateTexture); FAILED(hr)) return hr;
    return created([&] {
        *texture = new IDirect3DCubeTexture9(state_, edge, levels, usage, format, pool);
        (*texture)->markCounted();
    });
}

HRESULT IDirect3DDevice9::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels,
                                              DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DVolumeTexture9** texture, void*) {
    DeviceCallGuard guard(*state_);
    log("CreateVolumeTexture(%u,%u,%u,%u,0x%x,%u,%u)", width, height, depth, levels, usage, format,
        pool);
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // checkTexture knows nothing of depth and would allow render target usage, so what is special
    // to volumes is refused before it runs.
    if (depth == 0 || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
        isDepthFormat(format))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = checkTexture(width, height, usage, format, pool, state_->script->caps);
        FAILED(hr))
        return hr;
    if (HRESULT hr = state_->script->take(Op::CreateTexture); FAILED(hr)) return hr;
    return created([&] {
        *texture =
            new IDirect3DVolumeTexture9(state_, width, height, depth, levels, usage, format, pool);
        (*texture)->markCounted();
    });
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void*) {
    DeviceCallGuard guard(*state_);
    log("CreateVertexBuffer(%u,0x%x,%u,%u)", length, usage, fvf, pool);
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // The dynamic and managed pair is refused here as in checkTexture, which buffers do not go
    // through.
    if (length == 0 || pool > D3DPOOL_SCRATCH ||
        ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = state_->script->take(Op::CreateBuffer); FAILED(hr)) return hr;
    return created([&] {
        *buffer = new IDirect3DVertexBuffer9(state_, length, usage, fvf, pool);
        (*buffer)->markCounted();
    });
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DIndexBuffer9** buffer, void*) {
    DeviceCallGuard guard(*state_);
    log("CreateIndexBuffer(%u,0x%x,%u,%u)", length, usage, format, pool);
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // Only the two index formats are accepted, so drawCall can tell 32-bit indices with one
    // comparison and take the rest as 16-bit.
    if (length == 0 || pool > D3DPOOL_SCRATCH ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
        ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = state_->script->take(Op::CreateBuffer); FAILED(hr)) return hr;
    return created([&] {
        *buffer = new IDirect3DIndexBuffer9(state_, length, usage, format, pool);
        (*buffer)->markCounted();
    });
}

// The common end of the three surface creators. They log and make the checks special to their
// kind, and this one does the rest; the guard it takes again is harmless because the mutex is
// recursive.
HRESULT IDirect3DDevice9::checkedSurfaceCreate(UINT width, UINT height, D3DFORMAT format,
                                               D3DPOOL pool, DWORD usage, D3DMULTISAMPLE_TYPE ms,
                                               bool lockable, IDirect3DSurface9** surface) {
    DeviceCallGuard guard(*state_);
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || formatBits(format) == 0 || format == D3DFMT_INDEX16 ||
        format == D3DFMT_INDEX32)
        return D3DERR_INVALIDCALL;
    // Too many samples is answered with NOTAVAILABLE rather than INVALIDCALL, so a caller can tell
    // an unsupported level from a bad argument.
    if (ms > state_->script->maxMultiSample) return D3DERR_NOTAVAILABLE;
    if (HRESULT hr = state_->script->take(Op::CreateSurface); FAILED(hr)) return hr;
    return created([&] {
        *surface = new IDirect3DSurface9(state_, width, height, format, pool, usage, ms, lockable,
                                         nullptr);
        (*surface)->markCounted();
    });
}

HRESULT IDirect3DDevice9::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE ms, DWORD quality, BOOL lockable,
                                             IDirect3DSurface9** surface, void*) {
    DeviceCallGuard guard(*state_);
    log("CreateRenderTarget(%u,%u,%u,%u,%u,%d)", width, height, format, ms, quality, lockable);
    // A multisampled target cannot be lockable, and depth formats have their own creation call.
    if (isDepthFormat(format) || isBlockCompressed(format) ||
        (lockable && ms != D3DMULTISAMPLE_NONE)) {
        // checkedSurfaceCreate is not reached on this path, so the output pointer is cleared here,
        // and only if there is one.
        if (surface) *surface = nullptr;
        return D3DERR_INVALIDCALL;
    }
    return checkedSurfaceCreate(width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, ms,
                                lockable != 0, surface);
}

HRESULT IDirect3DDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                    D3DMULTISAMPLE_TYPE ms, DWORD quality,
                                                    BOOL discard, IDirect3DSurface9** surface,
                                                    void*) {
    DeviceCallGuard guard(*state_);
    log("CreateDepthStencilSurface(%u,%u,%u,%u,%u,%d)", width, height, format, ms, quality,
        discard);
    if (!isDepthFormat(format)) {
        if (surface) *surface = nullptr;
        return D3DERR_INVALIDCALL;
    }
    // Depth surfaces made here are not lockable; quality and discard are logged and have no other
    // effect.
    return checkedSurfaceCreate(width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, ms,
                                false, surface);
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                      D3DPOOL pool, IDirect3DSurface9** surface,
                                                      void*) {
    DeviceCallGuard guard(*state_);
    log("CreateOffscreenPlainSurface(%u,%u,%u,%u)", width, height, format, pool);
    if (pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH || isDepthFormat(format)) {
        if (surface) *surface = nullptr;
        return D3DERR_INVALIDCALL;
    }
    // Plain surfaces are lockable and have usage 0. StretchRect accepts such a surface as a
    // destination by that usage and the absence of a container.
    return checkedSurfaceCreate(width, height, format, pool, 0, D3DMULTISAMPLE_NONE, true, surface);
}

HRESULT IDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    DeviceCallGuard guard(*state_);
    // The names are built as arguments, so the test spares that work when nothing is logged.
    if (logging()) log("SetRenderTarget(%u,%s)", index, objectName(surface).c_str());
    // Slot 0 cannot be emptied, while a higher slot accepts null to unbind it. The lower of the
    // array size and the scripted cap bounds the index.
    if (index >= std::min<DWORD>(kMaxTargets, state_->script->caps.NumSimultaneousRTs) ||
        (index == 0 && !surface) || (surface && !(surface->usage() & D3DUSAGE_RENDERTARGET)))
        return D3DERR_INVALIDCALL;
    // rebind adds the new reference before releasing the old one, so binding the surface that is
    // already bound cannot destroy it.
    rebind(targets_[index], surface);
    // A new main target resets the viewport and scissor to its full size: a 640 x 480 surface
    // gives 0, 0, 640, 480 with depth 0 to 1. A caller that wants other values must set them after
    // this call; the higher slots leave them alone.
    if (index == 0) {
        viewport_ = {0, 0, surface->width(), surface->height(), 0.0f, 1.0f};
        scissor_ = wholeRect(surface);
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    DeviceCallGuard guard(*state_);
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // The surface is returned with a reference of its own, which the caller has to release.
    if (index >= kMaxTargets || !targets_[index]) return D3DERR_NOTAVAILABLE;
    *surface = targets_[index];
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    DeviceCallGuard guard(*state_);
    if (logging()) log("SetDepthStencilSurface(%s)", objectName(surface).c_str());
    // Null is accepted and unbinds the depth surface; Clear then refuses depth and stencil flags.
    if (surface && !(surface->usage() & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    rebind(depth_, surface);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    DeviceCallGuard guard(*state_);
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = depth_;
    if (!depth_) return D3DERR_NOTAVAILABLE;
    depth_->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color,
                                float z, DWORD stencil) {
    DeviceCallGuard guard(*state_);
    log("Clear(%u,0x%x,0x%08x,%g,%u)", count, flags, color, double(z), stencil);
    if ((count > 0 && !rects) || flags == 0 || z < 0.0f || z > 1.0f) return D3DERR_INVALIDCALL;
    // Checked before anything is filled, so a call that asks for colour and depth without a depth
    // surface leaves the colour untouched as well.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_) return D3DERR_INVALIDCALL;
    RECT view{static_cast<std::int32_t>(viewport_.X), static_cast<std::int32_t>(viewport_.Y),
              static_cast<std::int32_t>(viewport_.X + viewport_.Width),
              static_cast<std::int32_t>(viewport_.Y + viewport_.Height)};
    // The overlap may come out empty or inverted; fill skips such rectangles.
    if (renderStates_[D3DRS_SCISSORTESTENABLE]) {
        view.left = std::max(view.left, scissor_.left);
        view.top = std::max(view.top, scissor_.top);
        view.right = std::min(view.right, scissor_.right);
        view.bottom = std::min(view.bottom, scissor_.bottom);
    }
    // Clears one surface, rectangle by rectangle, by the first way that applies: in the back end,
    // as a remembered whole clear, or in the bytes. The bounds are cut to each surface because
    // targets can differ in size.
    auto fill = [&](IDirect3DSurface9* s, bool depth) {
        RECT bounds = view;
        bounds.right = std::min<std::int32_t>(bounds.right, static_cast<std::int32_t>(s->width()));
        bounds.bottom =
            std::min<std::int32_t>(bounds.bottom, static_cast<std::int32_t>(s->height()));
        // Without rectangles the loop still runs once, over the bounds. With a viewport of 0 to
        // 640, a surface 512 wide and a rectangle from 100 to 600, the columns cleared are 100 to
        // 511.
        for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
            RECT r = bounds;
            if (count > 0) {
                r.left = std::max(r.left, rects[i].left);
                r.top = std::max(r.top, rects[i].top);
                r.right = std::min(r.right, rects[i].right);
                r.bottom = std::min(r.bottom, rects[i].bottom);
            }
            if (r.left >= r.right || r.top >= r.bottom) continue;
            const DWORD kind =
                depth ? flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL) : D3DCLEAR_TARGET;
            // A surface the back end holds is cleared there, after the whole clear still
            // pending on it (which is older than this one).
            if (s->backendHeld_ && !s->locked() && backendTarget(s) && s->backendHeld_) {
                const raster::Image image = imageOfSurface(s);
                const bool done =
                    depth ? state_->backend->clearDepth(image, z, stencil,
                                                        (kind & D3DCLEAR_ZBUFFER) != 0,
                                                        (kind & D3DCLEAR_STENCIL) != 0, &r)
                          : state_->backend->clearColour(image, color, &r);
                // A refusal is no error: the same rectangle goes on to the ways below.
                if (done) {
                    backendWrote(s);
                    continue;
                }
            }
            // The whole of an unlocked surface: remembered, written when the bytes are needed.
            const bool whole = r.left == 0 && r.top == 0 &&
                               r.right == static_cast<std::int32_t>(s->width()) &&
                               r.bottom == static_cast<std::int32_t>(s->height());
            // A locked surface is written at once, since the caller may be looking at its bytes
            // and would not see a clear that is merely remembered.
            if (whole && !s->locked()) {
                s->clearWhole(kind, color, z, stencil);
                continue;
            }
            // bytes() settles an older pending clear first, so this partial fill lands on top of
            // it and not beneath.
            if (depth)
                fillDepth(s->bytes(), s->pitch(), s->format(), r, kind, z, stencil);
            else
                fillColor(s->bytes(), s->pitch(), s->format(), r, color);
        }
    };
    if (flags & D3DCLEAR_TARGET)
        for (IDirect3DSurface9* t : targets_)
            if (t) fill(t, false);
    // depth_ cannot be null here, as the check at the top has already refused these flags without
    // it.
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) fill(depth_, true);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                                      IDirect3DSurface9* dest, const RECT* destRect,
                                      D3DTEXTUREFILTERTYPE filter) {
    DeviceCallGuard guard(*state_);
    if (logging())
        log("StretchRect(%s,%s,%u)", objectName(source).c_str(), objectName(dest).c_str(), filter);
    // Formats must match because pixels are copied as they are, with no conversion, and
    // block-compressed ones cannot be copied pixel by pixel.
    if (!source || !dest || source == dest || source->pool() != D3DPOOL_DEFAULT ||
        dest->pool() != D3DPOOL_DEFAULT || source->format() != dest->format() || source->locked() ||
        dest->locked() || isDepthFormat(source->format()) || isBlockCompressed(source->format()) ||
        dest->multiSample() != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    bool destTarget = (dest->usage() & D3DUSAGE_RENDERTARGET) != 0;
    bool destPlain = dest->container_ == nullptr && dest->usage() == 0;
    if (!destTarget && !destPlain) return D3DERR_INVALIDCALL;
    RECT s = sourceRect ? *sourceRect : wholeRect(source);
    RECT d = destRect ? *destRect : wholeRect(dest);
    // Valid rectangles are never empty, which keeps the divisions by the destination's size below
    // from dividing by zero.
    if (!validRect(s, source->width(), source->height()) ||
        !validRect(d, dest->width(), dest->height()))
        return D3DERR_INVALIDCALL;
    // A copy over the whole destination replaces every pixel a pending clear would write.
    const bool wholeDest = d.left == 0 && d.top == 0 &&
                           static_cast<UINT>(d.right) == dest->width() &&
                           static_cast<UINT>(d.bottom) == dest->height();
    // This waits until all checks have passed, since a refused call must not lose the clear. A
    // copy over part of the destination keeps it, because the pixels outside still need it.
    if (wholeDest) dest->dropPending();
    // Every source pixel still holds a pending colour clear: the destination takes the clear
    // instead of the pixels (same format, so the same values), and neither is written now.
    if (wholeDest && source->pendingFlags_ == D3DCLEAR_TARGET) {
        dest->clearWhole(D3DCLEAR_TARGET, source->pendingColor_, 0.0f, 0);
        return D3D_OK;
    }
    // Either side held by the back end: the copy is made there.
    if (state_->backend && (source->backendHeld_ || dest->backendHeld_) &&
        drawWritesColourFormat(source->format()) && backendTarget(source) &&
        backendTarget(dest) &&
        state_->backend->stretch(imageOfSurface(source), s, imageOfSurface(dest), d)) {
        // The source was only read, so it is marked as held but not as newer; the destination is
        // marked as both.
        source->backendHeld_ = true;
        backendWrote(dest);
        return D3D_OK;
    }
    const std::size_t bytes = formatBits(source->format()) / 8;
    const auto sw = static_cast<std::int64_t>(s.right - s.left);
    const auto sh = static_cast<std::int64_t>(s.bottom - s.top);
    const auto dw = static_cast<std::int64_t>(d.right - d.left);
    const auto dh = static_cast<std::int64_t>(d.bottom - d.top);
    // Takes the nearest source pixel at each destination pixel's centre, whatever filter was asked
    // for; the filter is only logged.
    for (std::int64_t y = 0; y < dh; ++y) {
        // Doubling both sides keeps the half-pixel centre in whole numbers. Shrinking 4 rows to 2
        // reads rows 1 and 3; growing 2 rows to 4 reads 0, 0, 1, 1. The quotient stays below sh,
        // so the row never leaves the source rectangle.
        std::int64_t sy = s.top + (2 * y + 1) * sh / (2 * dh);
        std::uint8_t* out = dest->bytes() + static_cast<std::size_t>(d.top + y) * dest->pitch();
        const std::uint8_t* in =
            source->readBytes() + static_cast<std::size_t>(sy) * source->pitch();
        // Only the widths need to match: the rows may still be stretched vertically, as sy has
        // already picked the source row.
        if (sw == dw) {  // one to one: the row as it is
            std::memcpy(out + static_cast<std::size_t>(d.left) * bytes,
                        in + static_cast<std::size_t>(s.left) * bytes,
                        static_cast<std::size_t>(dw) * bytes);
            continue;
        }
        for (std::int64_t x = 0; x < dw; ++x) {
            // The same centre rule as for rows, in 64 bits so that the product of two widths
            // cannot overflow.
            std::int64_t sx = s.left + (2 * x + 1) * sw / (2 * dw);
            std::memcpy(out + static_cast<std::size_t>(d.left + x) * bytes,
                        in + static_cast<std::size_t>(sx) * bytes, bytes);
        }
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dest) {
    DeviceCallGuard guard(*state_);
    if (logging())
        log("GetRenderTargetData(%s,%s)", objectName(target).c_str(), objectName(dest).c_str());
    // This call neither scales nor converts: size and format must match, the destination must be
    // in system memory, and neither side may be locked.
    if (!target || !dest || !(target->usage() & D3DUSAGE_RENDERTARGET) ||
        target->multiSample() != D3DMULTISAMPLE_NONE || dest->pool() != D3DPOOL_SYSTEMMEM ||
        target->width() != dest->width() || target->height() != dest->height() ||
        target->format() != dest->format() || dest->locked() || target->locked())
        return D3DERR_INVALIDCALL;
    // Every pixel of the destination is about to be replaced. Dropping its clear before bytes()
    // saves writing it first.
    dest->dropPending();
    std::uint8_t* out = dest->bytes();
    const std::uint8_t* in = target->readBytes();
    // Row by row: a texture level's rows may be padded, and the other surface's not.
    const std::size_t rowBytes = std::min(target->pitch(), dest->pitch());
    // The loop counts rows of storage through rowCount, which depends on the format, and not the
    // height in pixels directly.
    for (UINT y = 0; y < rowCount(target->format(), target->height()); ++y)
        std::memcpy(out + std::size_t{y} * dest->pitch(), in + std::size_t{y} * target->pitch(),
                    rowBytes);
    return D3D_OK;
}

}  // namespace d3d9
