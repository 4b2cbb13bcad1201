// The immediate 2D batch: ring-buffered lines, triangles and quads, 2D mode and stream sets.
#include <cstring>

#include "gfx/device/device_detail.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {
namespace {

using detail::toD3DColor;

// Bytes per vertex as writeVertex lays them out: four position floats (16), a packed colour (4)
// and two texture coordinates (8). Lock offsets and the stream stride both rely on it, so it must
// change together with writeVertex and the vertex declarations.
constexpr std::uint32_t kVertexSize = 28;
constexpr std::uint32_t kRingVertices = 1024;
// A quad takes 6 indices for 4 vertices, the highest ratio here, so 1024 vertices need at most
// 1536 indices. That is why only the vertex position is checked against a limit before appending.
constexpr std::uint32_t kRingIndices = 1536;
// A batch starting above this vertex restarts the ring (fewer than 65 vertices left).
constexpr std::uint32_t kLastAppendBase = 959;
// A batch of this kind is drawn first when its vertex end exceeds the limit.
constexpr std::uint32_t kLineLimit = 1022;
// A triangle may still start at vertex 1021, since 1021 + 3 = 1024 just fills the ring.
constexpr std::uint32_t kTriangleLimit = 1021;
// The last quad starts at vertex 1018 and ends at 1022, inside the ring.
constexpr std::uint32_t kQuadLimit = 1018;
// A stream set with this m_primitive value is drawn as an indexed triangle list through the shared
// quad index buffer; the value itself is not passed to Direct3D as a primitive type.
constexpr std::uint32_t kQuadPrimitive = 6;

// The caller must have 28 writable bytes at out. The fixed w of 1 serves both declarations: it is
// the reciprocal w of a pre-transformed position, and it lets the translation row of the world
// matrix take effect on an untransformed one.
void writeVertex(std::uint8_t* out, float x, float y, float z, std::uint32_t color, float u,
                 float v) {
    const float w = 1.0f;
    const std::uint32_t d3dColor = toD3DColor(color);
    std::memcpy(out, &x, 4);
    std::memcpy(out + 4, &y, 4);
    std::memcpy(out + 8, &z, 4);
    std::memcpy(out + 12, &w, 4);
    std::memcpy(out + 16, &d3dColor, 4);
    std::memcpy(out + 20, &u, 4);
    std::memcpy(out + 24, &v, 4);
}

struct StageOps {
    d3d9::DWORD color;
    d3d9::DWORD alpha;
};
// Indexed by pixel modes 0 to 4. Row 0 disables stage 0, which leaves the plain vertex colour; the
// other rows multiply texture by vertex colour, and MODULATE2X doubles the product. The operands
// are the stage arguments set in begin2D. Mode 5 has no row because it uses a pixel shader.
constexpr StageOps kPixelModes[5] = {
    {d3d9::D3DTOP_DISABLE, d3d9::D3DTOP_DISABLE},
    {d3d9::D3DTOP_MODULATE, d3d9::D3DTOP_DISABLE},
    {d3d9::D3DTOP_MODULATE2X, d3d9::D3DTOP_DISABLE},
    {d3d9::D3DTOP_MODULATE, d3d9::D3DTOP_MODULATE},
    {d3d9::D3DTOP_MODULATE2X, d3d9::D3DTOP_MODULATE2X},
};

}  // namespace

// Forgets a pending batch without drawing or unlocking it, so call flushPrimitives first if its
// contents matter. A null m_immVertexWrite is what marks the batch as not open for the other
// methods.
void CDX9GraphicsDevice::resetImmediateBatch() {
    m_immVertexWrite = nullptr;
    m_immIndexWrite = nullptr;
    m_immVertexBase = 0;
    m_immBatchVertices = 0;
    m_immIndexStart = 0;
    m_immBatchIndices = 0;
    m_immPrimitives = 0;
    // The buffers and declarations are new: bind and send them before the next batch.
    m_immRebind = 1;
    m_immDeclResend = 1;
}

// Opens the batch by locking both ring buffers. They stay locked across further add calls, which
// return at the first test, until flushPrimitives unlocks them. On failure the write pointers stay
// null, so the next add tries again.
bool CDX9GraphicsDevice::reserveImmediate() {
    if (m_immVertexWrite) return true;
    if (!m_immVertexBuffer || !m_immIndexBuffer) return false;
    void* vertices = nullptr;
    void* indices = nullptr;
    d3d9::HRESULT hr;
    // Base 0 means a fresh start, so it takes the discard path too. DISCARD lets the driver hand
    // out new memory while the GPU still reads the old contents; both positions must return to 0
    // together because both buffers are discarded.
    if (m_immVertexBase < 1 || m_immVertexBase > kLastAppendBase) {
        m_immVertexBase = 0;
        m_immIndexStart = 0;
        hr = m_immVertexBuffer->Lock(0, 0, &vertices, d3d9::D3DLOCK_DISCARD);
        if (d3d9::FAILED(hr) || !vertices) return false;
        hr = m_immIndexBuffer->Lock(0, 0, &indices, d3d9::D3DLOCK_DISCARD);
    } else {
        // The append path locks only the unused tail. With base 100 the offset is 2800 bytes and
        // the length 28672 - 2800 = 25872. NOOVERWRITE is a promise not to touch data that earlier
        // draws may still be reading, so writes must stay behind these offsets.
        const std::uint32_t vertexOffset = m_immVertexBase * kVertexSize;
        const std::uint32_t indexOffset = m_immIndexStart * 2;
        hr = m_immVertexBuffer->Lock(vertexOffset, kRingVertices * kVertexSize - vertexOffset,
                                     &vertices, d3d9::D3DLOCK_NOOVERWRITE);
        if (d3d9::FAILED(hr) || !vertices) return false;
        hr = m_immIndexBuffer->Lock(indexOffset, kRingIndices * 2 - indexOffset, &indices,
                                    d3d9::D3DLOCK_NOOVERWRITE);
    }
    // The vertex buffer is already locked here and must be released, or it would stay locked with
    // no write pointer for flushPrimitives to act on.
    if (d3d9::FAILED(hr) || !indices) {
        m_immVertexBuffer->Unlock();
        return false;
    }
    m_immVertexWrite = static_cast<std::uint8_t*>(vertices);
    m_immIndexWrite = static_cast<std::uint16_t*>(indices);
    return true;
}

// ---- Batch operations -----------------------------------------------------------------------

bool CDX9GraphicsDevice::addLine(float x0, float y0, float x1, float y1, std::uint32_t color,
                                 float z) {
    return addLine(x0, y0, x1, y1, color, color, z);
}

bool CDX9GraphicsDevice::addLine(float x0, float y0, float x1, float y1, std::uint32_t color0,
                                 std::uint32_t color1, float z) {
    // Flushing has to come before the type is stored, because the pending batch is drawn with the
    // old m_immBatchType. If no batch is open the flush does nothing, and reserveImmediate
    // restarts a ring that is nearly full.
    if (m_immBatchType != d3d9::D3DPT_LINELIST ||
        m_immVertexBase + m_immBatchVertices > kLineLimit) {
        flushPrimitives();
    }
    m_immBatchType = d3d9::D3DPT_LINELIST;
    if (!reserveImmediate()) return false;
    std::uint8_t* v = m_immVertexWrite + m_immBatchVertices * kVertexSize;
    writeVertex(v, x0, y0, z, color0, 0.0f, 0.0f);
    writeVertex(v + kVertexSize, x1, y1, z, color1, 0.0f, 0.0f);
    // Write pointers are relative to the start of the lock, but index values count from the start
    // of the ring. With base 100 and 4 vertices pending, the line is written 112 bytes into the
    // lock and its indices are 104 and 105.
    const auto h = static_cast<std::uint16_t>(m_immVertexBase + m_immBatchVertices);
    std::uint16_t* i = m_immIndexWrite + m_immBatchIndices;
    i[0] = h;
    i[1] = static_cast<std::uint16_t>(h + 1);
    m_immBatchVertices += 2;
    m_immBatchIndices += 2;
    m_immPrimitives += 1;
    return true;
}

bool CDX9GraphicsDevice::addTriangle(const float positions[6], const float uvs[6],
                                     const std::uint32_t colors[3], float z) {
    if (m_immBatchType != d3d9::D3DPT_TRIANGLELIST ||
        m_immVertexBase + m_immBatchVertices > kTriangleLimit) {
        flushPrimitives();
    }
    m_immBatchType = d3d9::D3DPT_TRIANGLELIST;
    if (!reserveImmediate()) return false;
    std::uint8_t* v = m_immVertexWrite + m_immBatchVertices * kVertexSize;
    const auto h = static_cast<std::uint16_t>(m_immVertexBase + m_immBatchVertices);
    std::uint16_t* i = m_immIndexWrite + m_immBatchIndices;
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines texels
        // up with pixels. Quads get the same shift; lines are untextured and do not.
        writeVertex(v + k * kVertexSize, positions[2 * k] - 0.5f, positions[2 * k + 1] - 0.5f, z,
                    colors[k], uvs[2 * k], uvs[2 * k + 1]);
        i[k] = static_cast<std::uint16_t>(h + k);
    }
    m_immBatchVertices += 3;
    m_immBatchIndices += 3;
    m_immPrimitives += 1;
    return true;
}

bool CDX9GraphicsDevice::addTriangle(const float positions[6], const float uvs[6],
                                     std::uint32_t color, float z) {
    const std::uint32_t colors[3] = {color, color, color};
    return addTriangle(positions, uvs, colors, z);
}

bool CDX9GraphicsDevice::addQuad(const float positions[8], const float uvs[8],
                                 const std::uint32_t colors[4], float z) {
    return writeQuad(positions, uvs, colors, z);
}

bool CDX9GraphicsDevice::addQuad(const float positions[8], const float uvs[8], std::uint32_t color,
                                 float z) {
    const std::uint32_t colors[4] = {color, color, color, color};
    return writeQuad(positions, uvs, colors, z);
}

// The colour is converted here and again in writeVertex. Swapping red and blue twice cancels out:
// 0xFF112233 becomes 0xFF332211 and then 0xFF112233 in the buffer.
bool CDX9GraphicsDevice::drawQuad2D(const float positions[8], const float uvs[8],
                                    std::uint32_t argb, float z) {
    // ARGB and the batch's red-first colours differ by the red and blue bytes.
    return addQuad(positions, uvs, toD3DColor(argb), z);
}

// Both rectangles are left, top, right, bottom, not position and size. They are expanded into the
// corner order writeQuad expects.
bool CDX9GraphicsDevice::addQuadRect(const float rect[4], const float uvRect[4],
                                     const std::uint32_t colors[4], float z) {
    const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    const float u0 = uvRect[0], v0 = uvRect[1], u1 = uvRect[2], v1 = uvRect[3];
    const float positions[8] = {l, t, r, t, l, b, r, b};
    const float uvs[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    return writeQuad(positions, uvs, colors, z);
}

bool CDX9GraphicsDevice::addQuadRect(const float rect[4], const float uvRect[4],
                                     std::uint32_t color, float z) {
    const std::uint32_t colors[4] = {color, color, color, color};
    return addQuadRect(rect, uvRect, colors, z);
}

bool CDX9GraphicsDevice::writeQuad(const float positions[8], const float uvs[8],
                                   const std::uint32_t colors[4], float z) {
    if (m_immBatchType != d3d9::D3DPT_TRIANGLELIST ||
        m_immVertexBase + m_immBatchVertices > kQuadLimit) {
        flushPrimitives();
    }
    m_immBatchType = d3d9::D3DPT_TRIANGLELIST;
    if (!reserveImmediate()) return false;
    std::uint8_t* v = m_immVertexWrite + m_immBatchVertices * kVertexSize;
    for (std::uint32_t k = 0; k < 4; ++k) {
        writeVertex(v + k * kVertexSize, positions[2 * k] - 0.5f, positions[2 * k + 1] - 0.5f, z,
                    colors[k], uvs[2 * k], uvs[2 * k + 1]);
    }
    // Corners run top-left, top-right, bottom-left, bottom-right.
    const auto h = static_cast<std::uint16_t>(m_immVertexBase + m_immBatchVertices);
    // Two triangles share the diagonal from corner 0 to corner 3 and wind the same way. With h = 8
    // the indices are 8, 10, 11 and 8, 11, 9. Reordering the corners in a caller without changing
    // this pattern would fold the quad.
    const std::uint16_t pattern[6] = {0, 2, 3, 0, 3, 1};
    std::uint16_t* i = m_immIndexWrite + m_immBatchIndices;
    for (std::uint32_t k = 0; k < 6; ++k) i[k] = static_cast<std::uint16_t>(h + pattern[k]);
    m_immBatchVertices += 4;
    m_immBatchIndices += 6;
    m_immPrimitives += 2;
    return true;
}

// ---- Drawing the batch ----------------------------------------------------------------------

void CDX9GraphicsDevice::flushPrimitives() {
    // An open batch holds at least one primitive, since the add methods append right after
    // reserveImmediate succeeds; no empty draw is issued.
    if (!m_immVertexWrite) return;
    // Nothing is pending from here on, so the state changes below do not flush again.
    m_immVertexWrite = nullptr;
    m_immIndexWrite = nullptr;
    if (m_targetsDirty) applyRenderTargets();
    applyImmediatePixelMode(m_immBatchType);
    // Both buffers must be unlocked before Direct3D can draw from them.
    m_immVertexBuffer->Unlock();
    m_immIndexBuffer->Unlock();
    applyImmediateTransform();
    if (m_immRebind) {
        m_device->SetIndices(m_immIndexBuffer);
        m_device->SetStreamSource(0, m_immVertexBuffer, 0, kVertexSize);
        m_immRebind = 0;
    }
    // The base vertex is 0 because the indices already include m_immVertexBase, which is passed as
    // the lowest index used. Passing it as the base as well would count it twice.
    m_device->DrawIndexedPrimitive(static_cast<d3d9::D3DPRIMITIVETYPE>(m_immBatchType), 0,
                                   m_immVertexBase, m_immBatchVertices, m_immIndexStart,
                                   m_immPrimitives);
    // Moving past the drawn data makes the next append lock start behind it, which keeps the
    // NOOVERWRITE promise.
    m_immIndexStart += m_immBatchIndices;
    m_immVertexBase += m_immBatchVertices;
    ++m_draw2D;
    m_immBatchVertices = 0;
    m_immBatchIndices = 0;
    m_immPrimitives = 0;
}

// Reads m_immPixelMode and m_immPixelShader at draw time, so their setters must flush before
// changing a value that a pending batch depends on.
void CDX9GraphicsDevice::applyImmediatePixelMode(std::uint32_t batchType) {
    // Lines are drawn untextured whatever the mode.
    const std::uint32_t mode = batchType == d3d9::D3DPT_LINELIST ? 0 : m_immPixelMode;
    if (mode == 5) {
        // m_batchPixelShader remembers what the last shader batch set, so a run of batches with
        // one shader sets it once.
        if (m_batchPixelShader != m_immPixelShader) {
            setPixelShader(m_immPixelShader);
            m_batchPixelShader = m_immPixelShader;
        }
        return;
    }
    if (m_batchPixelShader) {
        setPixelShader(nullptr);
        m_batchPixelShader = nullptr;
    }
    // A mode above 5 falls back to row 0 instead of reading past the table.
    const StageOps& ops = kPixelModes[mode < 5 ? mode : 0];
    m_device->SetTextureStageState(0, d3d9::D3DTSS_COLOROP, ops.color);
    m_device->SetTextureStageState(0, d3d9::D3DTSS_ALPHAOP, ops.alpha);
    forgetTextureStageState(0, d3d9::D3DTSS_COLOROP);
    forgetTextureStageState(0, d3d9::D3DTSS_ALPHAOP);
}

void CDX9GraphicsDevice::applyImmediateTransform() {
    // begin2D and setImmediateVertexShader clear this flag when a vertex shader is in use, which
    // keeps the declaration they chose from being replaced here.
    if (!m_immDeclResend) return;
    const S_DX9_GD_RECT* viewport = m_mainSurface ? &m_mainSurface->m_viewport : nullptr;
    if (viewport && (viewport->x != 0 || viewport->y != 0)) {
        // Pre-transformed positions ignore the viewport offset: map pixels of the viewport
        // to clip space instead.
        m_device->SetVertexDeclaration(m_immDeclUntransformed);
        d3d9::D3DMATRIX identity{};
        for (int k = 0; k < 4; ++k) identity.m[k][k] = 1.0f;
        m_device->SetTransform(d3d9::D3DTS_VIEW, &identity);
        m_device->SetTransform(d3d9::D3DTS_PROJECTION, &identity);
        d3d9::D3DMATRIX world = identity;
        // Row-vector scaling, completed by the translation in row 3. For an 800 by 600 viewport, x
        // = 400 gives 400 * 2 / 800 - 1 = 0, and y = 600 gives -2 + 1 = -1, the bottom edge. An
        // empty viewport gets scale 0 instead of a division by zero.
        world.m[0][0] = viewport->width ? 2.0f / static_cast<float>(viewport->width) : 0.0f;
        world.m[1][1] = viewport->height ? -2.0f / static_cast<float>(viewport->height) : 0.0f;
        world.m[3][0] = -1.0f;
        world.m[3][1] = 1.0f;
        m_device->SetTransform(d3d9::D3DTS_WORLD, &world);
        // Untransformed vertices go through fixed-function processing, where lighting would
        // replace the vertex colour with a computed one.
        m_device->SetRenderState(d3d9::D3DRS_VERTEXBLEND, 0);
        m_device->SetRenderState(d3d9::D3DRS_LIGHTING, 0);
        m_device->SetRenderState(d3d9::D3DRS_COLORVERTEX, 1);
        forgetRenderState(d3d9::D3DRS_VERTEXBLEND);
        forgetRenderState(d3d9::D3DRS_LIGHTING);
        forgetRenderState(d3d9::D3DRS_COLORVERTEX);
    } else {
        m_device->SetVertexDeclaration(m_immDeclTransformed);
    }
    m_immDeclResend = 0;
}

std::int32_t CDX9GraphicsDevice::drawStreamSet(CDX92DStreamset* set, std::uint32_t startVertex,
                                               std::uint32_t vertexCount) {
    if (!set || !set->m_buffer) return d3d9::D3DERR_INVALIDCALL;
    // Stay within the set's buffer, and for quads within the shared quad index buffer.
    if (startVertex > set->m_capacity || vertexCount > set->m_capacity - startVertex) {
        return d3d9::D3DERR_INVALIDCALL;
    }
    const bool quads = set->m_primitive == kQuadPrimitive;
    if (quads && vertexCount / 4 > m_quadCount) return d3d9::D3DERR_INVALIDCALL;
    const detail::Primitive draw = detail::countPrimitives(set->m_primitive, vertexCount);
    // Nothing to draw counts as success, and the pending batch is left open.
    if (draw.count == 0) return 0;

    // Drawing the pending batch first keeps the order of the calls on screen. The targets are
    // checked again below because a flush with no open batch returns before applying them.
    flushPrimitives();
    if (m_targetsDirty) applyRenderTargets();
    // Passing the triangle type applies the current pixel mode whatever the set's own primitive
    // is.
    applyImmediatePixelMode(d3d9::D3DPT_TRIANGLELIST);
    applyImmediateTransform();
    m_device->SetStreamSource(0, set->m_buffer, 0, kVertexSize);
    d3d9::HRESULT hr;
    if (quads) {
        m_device->SetIndices(m_quadIndexBuffer);
        // Here startVertex is the base vertex, so the shared indices can be used from their
        // beginning: with startVertex 8, index 0 reads vertex 8.
        hr = m_device->DrawIndexedPrimitive(d3d9::D3DPT_TRIANGLELIST,
                                            static_cast<std::int32_t>(startVertex), 0, vertexCount,
                                            0, draw.count);
    } else {
        hr = m_device->DrawPrimitive(draw.type, startVertex, draw.count);
    }
    ++m_draw2D;
    // Stream 0, and for quads the index buffer, now belong to the set, so the next batch has to
    // bind the ring again.
    m_immRebind = 1;
    return hr;
}

// ---- 2D mode --------------------------------------------------------------------------------

bool CDX9GraphicsDevice::begin2D() {
    // 2D mode does not nest: a second call before end2D returns false and changes nothing.
    if (!m_inScene || !m_currentTargets || m_2DMode) return false;
    // A pending batch keeps its place in the ring: draw it before restarting.
    flushPrimitives();
    m_2DMode = 1;
    m_immRebind = 1;
    // Base 0 sends the next reserveImmediate down its discard path.
    m_immVertexBase = 0;
    m_immIndexStart = 0;

    setPixelShader(nullptr);
    m_batchPixelShader = nullptr;

    if (TargetSet{m_currentTargets}.depth()) {
        // The value 19 records that depth testing was on and was turned off here; end2D looks for
        // it and turns it into 1. A test that was already off stays 0, so end2D leaves it off.
        // Depth writes use the same mark.
        if (m_zEnable != 0 && m_zEnable != 19) {
            m_device->SetRenderState(d3d9::D3DRS_ZENABLE, 0);
            m_appliedZEnable = 0;
            m_zEnable = 19;
        }
        if (m_zWriteEnable != 0 && m_zWriteEnable != 19) {
            m_device->SetRenderState(d3d9::D3DRS_ZWRITEENABLE, 0);
            m_appliedZWrite = 0;
            m_zWriteEnable = 19;
        }
    }
    // m_cullMode and m_clipPlaneWord keep the caller's values while the device state differs,
    // which is what end2D restores from.
    if (m_cullMode != d3d9::D3DCULL_NONE) {
        m_device->SetRenderState(d3d9::D3DRS_CULLMODE, d3d9::D3DCULL_NONE);
    }
    if (m_clipPlaneWord != 0) m_device->SetRenderState(d3d9::D3DRS_CLIPPLANEENABLE, 0);

    // applyImmediatePixelMode sets only the operations, so the texture and vertex colour operands
    // have to be in place before any batch is drawn.
    m_device->SetTextureStageState(0, d3d9::D3DTSS_COLORARG1, d3d9::D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, d3d9::D3DTSS_COLORARG2, d3d9::D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, d3d9::D3DTSS_ALPHAARG1, d3d9::D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, d3d9::D3DTSS_ALPHAARG2, d3d9::D3DTA_DIFFUSE);
    for (const std::uint32_t type : {d3d9::D3DTSS_COLORARG1, d3d9::D3DTSS_COLORARG2,
                                     d3d9::D3DTSS_ALPHAARG1, d3d9::D3DTSS_ALPHAARG2}) {
        forgetTextureStageState(0, type);
    }

    setVertexShader(m_immVertexShader);
    // Pre-transformed vertices skip the vertex shader, so a shader needs the untransformed
    // declaration. Without one, the choice is left to applyImmediateTransform at the first draw.
    if (m_immVertexShader) {
        m_device->SetVertexDeclaration(m_immDeclUntransformed);
        m_immDeclResend = 0;
    } else {
        m_immDeclResend = 1;
    }

    if ((m_createParam.behaviorFlags & d3d9::D3DCREATE_MIXED_VERTEXPROCESSING) &&
        m_softwareProcessing) {
        m_device->SetSoftwareVertexProcessing(0);
        m_softwareProcessing = 0;
    }
    return true;
}

void CDX9GraphicsDevice::end2D() {
    if (!m_2DMode) return;
    // The pending batch must be drawn while the 2D states are still set.
    flushPrimitives();
    if (m_clipPlaneWord != 0) {
        m_device->SetRenderState(d3d9::D3DRS_CLIPPLANEENABLE, encodeClipPlanes(m_clipPlaneWord));
    }
    if (m_zEnable == 19) {
        m_zEnable = 1;
        // With targets bound but no depth surface, only the recorded value is restored and the
        // device is left alone.
        if (!m_currentTargets || TargetSet{m_currentTargets}.depth()) {
            m_device->SetRenderState(d3d9::D3DRS_ZENABLE, 1);
            m_appliedZEnable = 1;
        }
    }
    if (m_zWriteEnable == 19) setZWriteEnable(true);
    if (m_cullMode != d3d9::D3DCULL_NONE) {
        m_device->SetRenderState(d3d9::D3DRS_CULLMODE, m_cullMode);
    }
    // Puts back the caller's declaration, stream 0 and indices, which the batch replaced. A
    // binding the caller did not have is skipped, so the device keeps the 2D one.
    if (m_declaration) m_device->SetVertexDeclaration(m_declaration->m_declaration);
    if (m_streams[0]) {
        m_device->SetStreamSource(0, m_streams[0]->m_buffer, m_streamOffsets[0],
                                  m_streamStrides[0]);
    }
    if (m_indexStream) m_device->SetIndices(m_indexStream->m_buffer);
    // The caller's bindings replaced the immediate ones.
    m_immRebind = 1;
    m_immDeclResend = 1;
    m_2DMode = 0;
    // Shaders bound before begin2D are not restored; the caller has to set them again.
    setVertexShader(nullptr);
    setPixelShader(nullptr);
    m_batchPixelShader = nullptr;
}

void CDX9GraphicsDevice::setImmediatePixelMode(std::uint32_t mode, CDX9HLPixelShader* shader) {
    if (mode != m_immPixelMode) {
        flushPrimitives();
        m_immPixelMode = mode;
    }
    if (shader != m_immPixelShader) {
        // Only mode 5 batches use the shader. When the mode changed as well, the flush above has
        // already drawn the batch with the old mode and shader, and this one does nothing.
        if (mode == 5) flushPrimitives();
        // The new reference is taken before the old one is released, and the old shader is
        // released only after the member stops pointing to it.
        if (shader) shader->addRef();
        CDX9HLPixelShader* old = m_immPixelShader;
        m_immPixelShader = shader;
        if (old) old->release();
    }
    setPixelShader(shader);
}

void CDX9GraphicsDevice::setImmediateVertexShader(CDX9HLVertexShader* shader) {
    if (shader != m_immVertexShader) {
        if (m_2DMode) flushPrimitives();
        if (shader) shader->addRef();
        CDX9HLVertexShader* old = m_immVertexShader;
        m_immVertexShader = shader;
        if (old) old->release();
    }
    // Outside 2D mode the shader is only stored; begin2D applies it later.
    if (!m_2DMode) return;
    setVertexShader(shader);
    // The same choice of declaration as in begin2D; keep the two in step.
    if (shader) {
        m_device->SetVertexDeclaration(m_immDeclUntransformed);
        m_immDeclResend = 0;
    } else {
        m_immDeclResend = 1;
    }
}

}  // namespace mgfx
