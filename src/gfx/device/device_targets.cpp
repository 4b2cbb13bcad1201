// The render-target stack with lazy application, clears, read-back and the 3D draw calls.
#include "gfx/device/device_detail.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"

namespace mgfx {
namespace {

using detail::toD3DColor;

// Clear flags: bits 0-3 colour targets, bit 4 depth, bit 5 stencil; Direct3D takes flags >> 3.
constexpr std::uint32_t kClearColorBits = 0xF;
// Shifted right by 3, this mask becomes 6, which is Direct3D's Z-buffer bit (2) plus its stencil
// bit (4).
constexpr std::uint32_t kClearDepthStencilBits = 0x30;

// The 3D draw calls take types 0..5 only; 6 and 7 belong to 2D stream sets.
detail::Primitive countPrimitives3D(std::uint32_t type, std::uint32_t n) {
    // A zero primitive count is how a refused type is reported; the draw calls below test the
    // count and return before touching the device.
    return type <= 5 ? detail::countPrimitives(type, n)
                     : detail::Primitive{d3d9::D3DPT_TRIANGLELIST, 0};
}

}  // namespace

// ---- The stack --------------------------------------------------------------------------------

bool CDX9GraphicsDevice::pushSet(CDX9Surface* const* colors, std::uint32_t colorCount,
                                 CDX9Surface* depth, bool reset) {
    // More colour targets than Direct3D binds at once cannot be applied.
    if (!m_rtStack || colorCount > m_simultaneousTargets || colorCount > 4) return false;
    // A set takes `length` words plus one trailing word that repeats the length. The trailer lets
    // popRenderTargets find the start of the top set from the end. With 1 word used and a length
    // of 5, the set starts at index 1, its trailer sits at index 6 and the used count becomes 7.
    const std::uint32_t length = TargetSet::wordsFor(colorCount);
    if (m_rtStackUsed + length + 1 > m_rtStackCapacity) return false;

    // Without colours given, the current set's colours (read before anything is written).
    CDX9Surface* chosen[4] = {};
    // An inherited set may have fewer colours than colorCount; the entries beyond it stay null,
    // and null colours are stored but not reference-counted.
    for (std::uint32_t i = 0; i < colorCount; ++i) {
        if (colors) {
            chosen[i] = colors[i];
        } else if (m_currentTargets && i < TargetSet{m_currentTargets}.colorCount()) {
            chosen[i] = TargetSet{m_currentTargets}.color(i);
        }
    }

    std::uintptr_t* words = m_rtStack + m_rtStackUsed;
    words[0] = depth ? 1 : 0;
    words[1] = colorCount;
    words[2] = reinterpret_cast<std::uintptr_t>(depth);
    for (std::uint32_t i = 0; i < colorCount; ++i) {
        words[3 + i] = reinterpret_cast<std::uintptr_t>(chosen[i]);
    }
    words[length] = length;
    m_rtStackUsed += length + 1;

    TargetSet set{words};
    // The stack holds one reference for each non-null entry, so a surface that appears in several
    // pushed sets is counted once per appearance. popRenderTargets gives the same references back.
    if (depth) depth->addRef();
    for (std::uint32_t i = 0; i < colorCount; ++i) {
        if (chosen[i]) chosen[i]->addRef();
    }

    CDX9Surface* main = set.mainSurface();
    // With reset the main surface's rectangles are reset through resetRect. Without it the surface
    // keeps the viewport and scissor stored on it, and they are only sent again if the main
    // surface changes.
    if (reset) {
        if (main) main->resetRect();
        m_viewportDirty = 1;
    } else if (main != m_mainSurface) {
        m_viewportDirty = 1;
        // Direct3D's scissor rectangle belongs to the device, not to the surface.
        if (main) main->m_dirty = 1;
    }
    // Nothing has reached Direct3D yet. The flag makes the next applyRenderTargets bind the set,
    // so pushes and pops with no draw or clear between them cost no device calls.
    m_targetsDirty = 1;
    m_currentTargets = words;
    m_mainSurface = main;
    ++m_rtPushCount;
    return true;
}

bool CDX9GraphicsDevice::pushRenderTargets(CDX9Surface* const* colors, CDX9Surface* depth,
                                           std::uint32_t count, bool reset,
                                           std::uint32_t clearFlags, std::uint32_t clearColor,
                                           float clearDepth, std::uint32_t clearStencil) {
    // Pushing is refused outside a scene and in 2D mode, before the stack or any reference count
    // changes.
    if (!m_inScene || m_2DMode) return false;
    const bool current = m_currentTargets != nullptr;
    TargetSet set{m_currentTargets};
    // With no colours given and none to inherit, this becomes a depth-only push, which also drops
    // the colour clear bits. The test of `current` comes first because the set wraps a null
    // pointer when nothing is pushed.
    if (!colors && (!current || set.colorCount() == 0)) {
        return pushDepthTarget(depth, reset, clearFlags, clearDepth, clearStencil);
    }
    // The same for depth: none given and none to inherit makes it a colour-only push. `colors` may
    // still be null here, in which case pushColorTarget works out the count from the current set
    // again.
    if (!depth && (!current || !set.depth())) {
        return pushColorTarget(colors, count, reset, clearFlags, clearColor);
    }
    // When colours are inherited, the caller's count is replaced by the current set's.
    if (!colors) count = set.colorCount();
    if (!depth) depth = set.depth();
    if (!pushSet(colors, count, depth, reset)) return false;
    // Non-zero clear flags make the push take effect at once, since clear applies the targets
    // first; zero flags leave it pending.
    clear(clearFlags, clearColor, clearDepth, clearStencil);
    return true;
}

bool CDX9GraphicsDevice::pushColorTarget(CDX9Surface* const* colors, std::uint32_t count,
                                         bool reset, std::uint32_t clearFlags,
                                         std::uint32_t clearColor) {
    if (!m_inScene || m_2DMode) return false;
    // Passing no colours repeats the current set's colours but drops its depth surface. With no
    // current set the count is 0 and an empty set is pushed.
    if (!colors) count = m_currentTargets ? TargetSet{m_currentTargets}.colorCount() : 0;
    if (!pushSet(colors, count, nullptr, reset)) return false;
    clear(clearFlags & kClearColorBits, clearColor, 0.0f, 0);
    return true;
}

bool CDX9GraphicsDevice::pushDepthTarget(CDX9Surface* depth, bool reset, std::uint32_t clearFlags,
                                         float clearDepth, std::uint32_t clearStencil) {
    if (!m_inScene || m_2DMode) return false;
    // Without a depth surface the current one is reused. The new set has no colours, so
    // applyRenderTargets leaves whatever is bound at index 0 in place.
    if (!depth && m_currentTargets) depth = TargetSet{m_currentTargets}.depth();
    if (!pushSet(nullptr, 0, depth, reset)) return false;
    clear(clearFlags & kClearDepthStencilBits, 0, clearDepth, clearStencil);
    return true;
}

// Undoes the latest push: reads the trailing length, steps back over the set, releases its
// surfaces and makes the set below current. The bindings on the device change only at the next
// applyRenderTargets.
void CDX9GraphicsDevice::popRenderTargets() {
    if (!m_rtStack || m_rtStackUsed < 2) return;
    const std::uint32_t length = static_cast<std::uint32_t>(m_rtStack[m_rtStackUsed - 1]);
    if (length == 0 || length + 1 > m_rtStackUsed - 1) return;  // only the bottom word is left
    m_rtStackUsed -= length + 1;
    // The popped words are still intact above the new used count, so they can be read here; the
    // next push overwrites them.
    TargetSet top{m_rtStack + m_rtStackUsed};
    if (CDX9Surface* depth = top.depth()) depth->release();
    for (std::uint32_t i = 0; i < top.colorCount(); ++i) {
        if (CDX9Surface* color = top.color(i)) color->release();
    }

    // The word now on top is the trailer of the set below, or 0 at the bottom of the stack. With 7
    // words used and a trailer of 5 at index 6, the previous set starts at 7 - 1 - 5 = 1.
    const std::uint32_t previous = static_cast<std::uint32_t>(m_rtStack[m_rtStackUsed - 1]);
    m_currentTargets = previous ? m_rtStack + (m_rtStackUsed - 1 - previous) : nullptr;
    CDX9Surface* main = m_currentTargets ? TargetSet{m_currentTargets}.mainSurface() : nullptr;
    // The scissor rectangle on the device was set for another surface, so the restored main
    // surface has to send its own again.
    if (main && main != m_mainSurface) main->m_dirty = 1;
    m_mainSurface = main;
    if (m_rtPushCount) --m_rtPushCount;
    m_viewportDirty = 1;
    m_targetsDirty = 1;
}

// ---- Clearing and application -----------------------------------------------------------------

void CDX9GraphicsDevice::clear(std::uint32_t flags, std::uint32_t color, float depth,
                               std::uint32_t stencil) {
    if (flags == 0 || !m_device) return;
    // The targets must be bound before clearing, or the clear would hit the previous ones. The
    // viewport goes out with them, and it matters too: Clear without rectangles is confined to the
    // viewport.
    applyRenderTargets();
    flushIfPending();
    // Flags below bit 3 name no buffer Direct3D can clear; it refuses an empty clear.
    const std::uint32_t d3dFlags = flags >> 3;
    if (d3dFlags == 0) return;
    m_device->Clear(0, nullptr, d3dFlags, toD3DColor(color), depth, stencil);
}

// Brings the device in line with the current set, calling Direct3D only where m_applied, the
// record of what is bound, differs. With no current set or no device it returns with the dirty
// flag still set, so the work waits for a later call.
void CDX9GraphicsDevice::applyRenderTargets() {
    if (!m_targetsDirty || !m_currentTargets || !m_device) return;
    TargetSet set{m_currentTargets};

    // 1. Depth and colour-write states follow the new set.
    applyDepthAndColorWrite();

    // 2. Depth surface.
    CDX9Surface* depth = set.depth();
    if (depth != m_applied.depth) {
        m_device->SetDepthStencilSurface(depth ? depth->m_surface : nullptr);
        m_applied.depth = depth;
    }

    // 3. Colour targets; one surface is never bound at two indices.
    const std::uint32_t count = set.colorCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        CDX9Surface* surface = set.color(i);
        if (surface == m_applied.colors[i]) continue;
        bool laterCopy = false;
        for (std::uint32_t j = i + 1; j < 4; ++j) {
            if (surface && m_applied.colors[j] == surface) laterCopy = true;
        }
        // Swapping shows why: with A at 0 and B at 1, and a new set of B, A, index 1 is unbound
        // first, then B goes to 0, and on the next pass A goes to 1. The `k > 0` test keeps index
        // 0 bound and also stops the unsigned counter from wrapping.
        if (laterCopy) {
            for (std::uint32_t k = 3; k >= i && k > 0; --k) {
                if (!m_applied.colors[k]) continue;
                m_device->SetRenderTarget(k, nullptr);
                m_applied.colors[k] = nullptr;
            }
        }
        d3d9::IDirect3DSurface9* d3dSurface = surface ? surface->m_surface : nullptr;
        if (i == 0) {
            // m_applied keeps the old entry here, because that surface is still the one bound.
            if (!d3dSurface) continue;  // index 0 is never unbound
            // Direct3D resets its viewport and scissor rectangle with target 0.
            m_viewportDirty = 1;
            surface->m_dirty = 1;
        }
        m_device->SetRenderTarget(i, d3dSurface);
        m_applied.colors[i] = surface;
    }

    // 4. Targets beyond the set's count go; index 0 stays.
    for (std::uint32_t k = count > 1 ? count : 1; k < 4; ++k) {
        if (!m_applied.colors[k]) continue;
        m_device->SetRenderTarget(k, nullptr);
        m_applied.colors[k] = nullptr;
    }

    // 5. Counts, and the sRGB write state of the first colour surface.
    m_applied.colorCount = count;
    if (count > 0) {
        if (CDX9Surface* first = set.color(0); first && first->m_srgb != m_srgbWrite) {
            m_srgbWrite = first->m_srgb;
            m_device->SetRenderState(d3d9::D3DRS_SRGBWRITEENABLE, m_srgbWrite);
        }
    }

    // 6. Viewport and scissor.
    if (m_viewportDirty) applyViewport();
    m_targetsDirty = 0;
}

// Sends the main surface's stored viewport, and its scissor only if that surface is marked dirty.
// Without a main surface nothing is sent, but the viewport flag is still cleared.
void CDX9GraphicsDevice::applyViewport() {
    if (!m_device) return;
    if (CDX9Surface* main = m_mainSurface) {
        const S_DX9_GD_RECT& v = main->m_viewport;
        d3d9::D3DVIEWPORT9 viewport{static_cast<d3d9::DWORD>(v.x),
                                    static_cast<d3d9::DWORD>(v.y),
                                    static_cast<d3d9::DWORD>(v.width),
                                    static_cast<d3d9::DWORD>(v.height),
                                    m_viewportMinZ,
                                    m_viewportMaxZ};
        m_device->SetViewport(&viewport);
        if (main->m_dirty) {
            const S_DX9_GD_RECT& s = main->m_scissor;
            // The scissor is stored as position and size while Direct3D wants edges: 10, 20, 100,
            // 50 becomes 10, 20, 110, 70.
            d3d9::RECT rect{s.x, s.y, s.x + s.width, s.y + s.height};
            m_device->SetScissorRect(&rect);
            main->m_dirty = 0;
        }
    }
    m_viewportDirty = 0;
    if (!m_immVertexShader) m_immDeclResend = 1;
}

void CDX9GraphicsDevice::setViewportRect(std::int32_t x, std::int32_t y, std::int32_t width,
                                         std::int32_t height) {
    // The rectangle lives on the main surface, so without one there is nowhere to keep it and the
    // call does nothing.
    if (!m_mainSurface) return;
    flushIfPending();
    m_mainSurface->m_viewport = {x, y, width, height};
    m_viewportDirty = 1;
    // Both flags are needed: applyRenderTargets returns early unless the targets are dirty, and it
    // would then never reach the viewport.
    m_targetsDirty = 1;
}

// Takes edges, unlike setViewportRect, and stores position and size: 10, 20, 110, 70 is kept as
// 10, 20, 100, 50. The rectangle goes to the device at once instead of waiting for
// applyRenderTargets.
void CDX9GraphicsDevice::setScissorRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                        std::int32_t bottom) {
    if (!m_mainSurface) return;
    flushIfPending();
    m_mainSurface->m_scissor = {left, top, right - left, bottom - top};
    if (!m_device) {
        m_mainSurface->m_dirty = 1;
        return;
    }
    d3d9::RECT rect{left, top, right, bottom};
    m_device->SetScissorRect(&rect);
    // If the main surface is not bound at index 0 yet, applyRenderTargets marks it dirty again
    // when it binds it, and the scissor is sent a second time.
    m_mainSurface->m_dirty = 0;
}

// ---- Copies -------------------------------------------------------------------------------------

std::int32_t CDX9GraphicsDevice::stretchRect(std::uint32_t colorIndex,
                                             const S_DX9_GD_BOUNDS* sourceRect, CDX9Surface* dest,
                                             const S_DX9_GD_BOUNDS* destRect) {
    flushIfPending();
    // The index refers to the current set on the stack, which may not have been applied to the
    // device yet.
    CDX9Surface* source = getColorTarget(colorIndex);
    if (!m_device || !source || !dest) return d3d9::D3DERR_INVALIDCALL;
    // The casts rely on S_DX9_GD_BOUNDS having the same layout as RECT: left, top, right, bottom.
    // A null rectangle means the whole surface.
    return m_device->StretchRect(source->m_surface, reinterpret_cast<const d3d9::RECT*>(sourceRect),
                                 dest->m_surface, reinterpret_cast<const d3d9::RECT*>(destRect),
                                 d3d9::D3DTEXF_POINT);
}

// Copies a colour target into system memory and writes it to the stream row by row, rowSize bytes
// per row. Returns the sum of what the stream's writes report, or 0 on failure.
std::uint32_t CDX9GraphicsDevice::readColorTarget(IOutputStream* stream, std::uint32_t colorIndex,
                                                  std::uint32_t rowSize) {
    CDX9Surface* target = getColorTarget(colorIndex);
    if (!stream || !target || !target->m_surface || !m_device) return 0;
    const auto width = static_cast<std::uint32_t>(target->m_width);
    const auto height = static_cast<std::uint32_t>(target->m_height);
    const auto format = static_cast<d3d9::D3DFORMAT>(d3dFormatOf(target->m_format));

    // GetRenderTargetData only copies into a system-memory surface of the same size and format,
    // which is why both come from the target.
    d3d9::IDirect3DSurface9* copy = nullptr;
    if (d3d9::FAILED(m_device->CreateOffscreenPlainSurface(
            width, height, format, d3d9::D3DPOOL_SYSTEMMEM, &copy, nullptr)) ||
        !copy) {
        return 0;
    }
    flushIfPending();
    // The scene is closed for the copy. From here on every way out must call BeginScene again and
    // release `copy`; the returns above happen before the scene is closed.
    m_device->EndScene();

    bool ok;
    if (target->m_multiSample == 0) {
        ok = d3d9::SUCCEEDED(m_device->GetRenderTargetData(target->m_surface, copy));
    } else {
        // A multisampled target is resolved into a plain one first.
        d3d9::IDirect3DSurface9* resolved = nullptr;
        // GetRenderTargetData does not accept a multisampled source. Each step runs only if the
        // one before succeeded, and the temporary target is released either way.
        ok = d3d9::SUCCEEDED(m_device->CreateRenderTarget(
                 width, height, format, d3d9::D3DMULTISAMPLE_NONE, 0, 0, &resolved, nullptr)) &&
             resolved;
        ok = ok && d3d9::SUCCEEDED(m_device->StretchRect(target->m_surface, nullptr, resolved,
                                                         nullptr, d3d9::D3DTEXF_POINT));
        ok = ok && d3d9::SUCCEEDED(m_device->GetRenderTargetData(resolved, copy));
        if (resolved) resolved->Release();
    }
    d3d9::D3DLOCKED_RECT locked{};
    ok = ok && d3d9::SUCCEEDED(copy->LockRect(&locked, nullptr, d3d9::D3DLOCK_READONLY)) &&
         locked.pBits;
    if (!ok) {
        copy->Release();
        m_device->BeginScene();
        return 0;
    }

    std::uint32_t total = 0;
    // At 32 bits per pixel and a width of 100, a row is 4 * 100 = 400 bytes. A rowSize of 512 then
    // adds 112 zero bytes to each row, while a rowSize of 256 writes only the first 256 bytes.
    const std::uint32_t packed = (formatBitsPerPixel(target->m_format) >> 3) * width;
    const auto* row = static_cast<const std::uint8_t*>(locked.pBits);
    if (rowSize > packed) {
        const std::uint32_t padding = rowSize - packed;
        if (void* filler = allocateZeroed(padding)) {
            // Rows in the locked surface are Pitch bytes apart, which can be more than the packed
            // size, so the pointer moves by Pitch and not by the bytes written.
            for (std::uint32_t y = 0; y < height; ++y, row += locked.Pitch) {
                total += stream->write(row, 0, packed);
                total += stream->write(filler, 0, padding);
            }
            deallocate(filler);
        }
    } else {
        for (std::uint32_t y = 0; y < height; ++y, row += locked.Pitch) {
            total += stream->write(row, 0, rowSize);
        }
    }
    copy->UnlockRect();
    copy->Release();
    m_device->BeginScene();
    return total;
}

// Tells whether the surfaces can be used together, without binding anything. Without colours a
// depth surface is enough. With colours, colors[0] is read even when count is 0 and must not be
// null.
bool CDX9GraphicsDevice::checkRenderTargetSet(CDX9Surface* const* colors, CDX9Surface* depth,
                                              std::uint32_t count) {
    if (!colors) return depth != nullptr;
    const CDX9Surface* first = colors[0];
    if (!first) return false;
    // A multisampled colour target is accepted only on its own.
    if (first->m_multiSample != 0 && count != 1) return false;
    // Depth may be larger than the colours but not smaller: 1024x768 depth fits an 800x600 target
    // if the multisample settings match.
    if (depth && (depth->m_multiSample != first->m_multiSample || depth->m_width < first->m_width ||
                  depth->m_height < first->m_height)) {
        return false;
    }
    // Every colour must match the first in size, format, multisampling and sRGB setting; a null
    // entry fails the whole set.
    for (std::uint32_t i = 0; i < count; ++i) {
        const CDX9Surface* c = colors[i];
        if (!c || c->m_multiSample != first->m_multiSample || c->m_width != first->m_width ||
            c->m_height != first->m_height || c->m_format != first->m_format ||
            c->m_srgb != first->m_srgb) {
            return false;
        }
    }
    return true;
}

// ---- Accessors ----------------------------------------------------------------------------------

CDX9Surface* CDX9GraphicsDevice::getColorTarget(std::uint32_t i) const {
    if (!m_currentTargets) return nullptr;
    TargetSet set{m_currentTargets};
    return i < set.colorCount() ? set.color(i) : nullptr;
}

CDX9Surface* CDX9GraphicsDevice::getBackBuffer(std::uint32_t i) const {
    if (!m_defaultTargets) return nullptr;
    TargetSet set{m_defaultTargets};
    return i < set.colorCount() ? set.color(i) : nullptr;
}

CDX9Surface* CDX9GraphicsDevice::getDefaultDepthSurface() const {
    return m_defaultTargets ? TargetSet{m_defaultTargets}.depth() : nullptr;
}

// ---- Drawing with caller-bound buffers ----------------------------------------------------------

std::int32_t CDX9GraphicsDevice::drawPrimitive(std::uint32_t type, std::uint32_t startVertex,
                                               std::uint32_t vertexCount) {
    const detail::Primitive p = countPrimitives3D(type, vertexCount);
    // A skipped draw returns 0, the same value as D3D_OK, so callers cannot tell it from a
    // successful one.
    if (!m_declaration || !m_device || p.count == 0) return 0;
    // Pending target, viewport and scissor changes reach the device here, just before the draw
    // that depends on them.
    applyRenderTargets();
    updateSoftwareProcessing();
    const std::int32_t hr = m_device->DrawPrimitive(p.type, startVertex, p.count);
    // Counts draws handed to Direct3D, including those it rejects.
    ++m_draw3D;
    return hr;
}

std::int32_t CDX9GraphicsDevice::drawIndexedPrimitive(std::uint32_t type, std::uint32_t minIndex,
                                                      std::uint32_t vertexCount,
                                                      std::uint32_t startIndex,
                                                      std::uint32_t indexCount) {
    // The primitive count comes from the number of indices; vertexCount and minIndex only describe
    // the range of vertices the indices refer to.
    const detail::Primitive p = countPrimitives3D(type, indexCount);
    if (!m_declaration || !m_device || p.count == 0) return 0;
    applyRenderTargets();
    updateSoftwareProcessing();
    const std::int32_t hr =
        m_device->DrawIndexedPrimitive(p.type, 0, minIndex, vertexCount, startIndex, p.count);
    ++m_draw3D;
    return hr;
}

// Sets the frequency of each stream the declaration uses; an instanceCount of 0 puts them back to
// 1. It reads m_declaration and m_device unchecked, so callers must test both first.
void CDX9GraphicsDevice::setInstanceFrequencies(std::uint32_t instanceCount) {
    const std::uint8_t* slots = m_declaration->m_streams;
    // The slot list ends at the first value of 16 or more, or after 16 entries; the bound is
    // tested before the entry is read.
    for (std::uint32_t k = 0; k < 16 && slots[k] < 16; ++k) {
        CDX9VertexStream* stream = m_streams[slots[k]];
        if (!stream) continue;
        std::uint32_t frequency = 1;
        if (instanceCount != 0) {
            // Geometry streams carry the number of repeats, so 50 instances give 0x40000000 | 50 =
            // 0x40000032. The other streams get 0x80000001, which advances them by one element per
            // instance.
            frequency = stream->m_geometry ? (d3d9::D3DSTREAMSOURCE_INDEXEDDATA | instanceCount)
                                           : (d3d9::D3DSTREAMSOURCE_INSTANCEDATA | 1u);
        }
        m_device->SetStreamSourceFreq(slots[k], frequency);
        m_streamFreq[slots[k]] = frequency;
    }
}

std::int32_t CDX9GraphicsDevice::drawIndexedInstanced(std::uint32_t type,
                                                      std::uint32_t instanceCount) {
    if (!m_declaration || !m_indexStream || !m_device) return 0;
    // Draws the whole index stream: the index count, lowest index and vertex range all come from
    // m_indexStream.
    const detail::Primitive p = countPrimitives3D(type, m_indexStream->m_count);
    if (p.count == 0) return 0;
    applyRenderTargets();
    setInstanceFrequencies(instanceCount);
    updateSoftwareProcessing();
    const std::int32_t hr = m_device->DrawIndexedPrimitive(p.type, 0, m_indexStream->m_minIndex,
                                                           m_indexStream->m_range, 0, p.count);
    // Stream frequencies stay set on the device, so they go back to 1 or later ordinary draws
    // would still be treated as instanced.
    setInstanceFrequencies(0);
    ++m_draw3D;
    return hr;
}

std::int32_t CDX9GraphicsDevice::drawIndexedRange(std::uint32_t type, std::int32_t baseVertex,
                                                  std::uint32_t minIndex, std::uint32_t startIndex,
                                                  std::uint32_t primitiveCount,
                                                  std::uint32_t instanceCount) {
    if (!m_declaration || !m_indexStream || !m_device) return 0;
    // The type is checked here because this method calls detail::countPrimitives directly and so
    // bypasses the limit in countPrimitives3D.
    if (type > 5 || primitiveCount == 0) return 0;
    // Only the mapped primitive type is used; the count comes from the caller.
    const d3d9::D3DPRIMITIVETYPE primitive = detail::countPrimitives(type, 0).type;
    applyRenderTargets();
    // An instanceCount of 0 means an ordinary draw, and the stream frequencies are left alone both
    // before and after it.
    if (instanceCount != 0) setInstanceFrequencies(instanceCount);
    updateSoftwareProcessing();
    const std::int32_t hr = m_device->DrawIndexedPrimitive(
        primitive, baseVertex, minIndex, m_indexStream->m_range, startIndex, primitiveCount);
    if (instanceCount != 0) setInstanceFrequencies(0);
    ++m_draw3D;
    return hr;
}

}  // namespace mgfx
