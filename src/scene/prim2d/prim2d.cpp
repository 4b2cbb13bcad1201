// The 2D primitive base: region, vertex access, colour words, the 2D shader roles and the
// draw with its shadow and outline passes.
#include "scene/prim2d/prim2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "app/memory/memory_allocator.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/shader_list/shader_list.h"

namespace vantor {

namespace {

// Keeps each 2D primitive as a run of vertices in a region of the shared vertex pool and draws it
// with a shader picked by name, mode and texture. initialize takes the region, the setters write
// vertices and mark them dirty, and draw uploads them when needed before it runs the shadow,
// outline and body passes through render. Sprites, fans, quads and lines add only their vertex
// layout on top of the base. The shader roles are global: setPrim2DShaders installs them, and
// lookupPrim2DShaderHandles must follow so that the parameter indices belong to the installed
// shaders.
constexpr float kPrim2DByteScale = 0.003921569f;  // 1 / 255
constexpr std::uint32_t kPrim2DStride = sizeof(VNPrim2DVertex);

struct Prim2DShaderRoleState {
    mgfx::CShader* shader = nullptr;
    VNPrim2DShaderHandles handles;
};
// Indexed by role. Each entry owns one reference to its shader; the handles are parameter indices
// that mean something for that shader only.
Prim2DShaderRoleState g_prim2DRoles[PRIM2D_SHADER_ROLE_COUNT];

std::int32_t prim2DParameterIndex(mgfx::CShader* shader, const char* name) {
    // -1 stands for no shader here, and prim2DSetParameter skips negative indices.
    return shader ? shader->ownParameterIndex(name) : -1;
}

std::uint32_t prim2DColorByte(float component) {
    const float scaled = component * 255.0f;
    if (!(scaled > 0.0f)) return 0;  // also NaN
    if (scaled >= 255.0f) return 255;
    // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127. The two tests above keep
    // the conversion in range, since casting a negative or too large float to an integer is
    // undefined.
    return static_cast<std::uint32_t>(scaled);
}

// Sets one parameter through its looked-up index (useIndex) or by name.
void prim2DSetParameter(mgfx::CShader* shader, bool useIndex, std::int32_t index, const char* name,
                        std::int32_t type, const void* data) {
    if (useIndex) {
        if (index >= 0) shader->setParameter(index, type, 1, data, nullptr);
    } else {
        shader->setParameterByName(name, type, 1, data);
    }
}

}  // namespace

// ---- Colour words ------------------------------------------------------------------------------

void colorWordToFloats(std::uint32_t word, float out[4]) {
    // Component 0 is the low byte and alpha the high one: 0xFF000080 gives about 0.502, 0, 0 and
    // 1.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>((word >> (8 * i)) & 0xFF) * kPrim2DByteScale;
}

std::uint32_t floatsToColorWord(const float color[4]) {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= prim2DColorByte(color[i]) << (8 * i);
    return word;
}

// ---- Shader roles
// --------------------------------------------------------------------------------

void setPrim2DShaders(mgfx::CShader* textured, mgfx::CShader* colorOnly, mgfx::CShader* hdrOff) {
    mgfx::CShader* const shaders[PRIM2D_SHADER_ROLE_COUNT] = {textured, colorOnly, hdrOff};
    for (std::uint32_t i = 0; i < PRIM2D_SHADER_ROLE_COUNT; ++i) {
        // The new reference is taken before the old one is dropped, so installing the same shader
        // again cannot destroy it in between. A null argument empties the role.
        if (shaders[i]) shaders[i]->addRef();
        mgfx::CShader* old = g_prim2DRoles[i].shader;
        g_prim2DRoles[i].shader = shaders[i];
        if (old) old->release();
    }
}

void lookupPrim2DShaderHandles() {
    // A role without a shader gets -1 for its handles, which replaces any indices of a shader it
    // held before.
    for (Prim2DShaderRoleState& role : g_prim2DRoles) {
        role.handles.materialColor = prim2DParameterIndex(role.shader, "materialColor");
        role.handles.maskFlag = prim2DParameterIndex(role.shader, "maskFlag");
        role.handles.ignoreVtxColorFlag = prim2DParameterIndex(role.shader, "ignoreVtxColorFlag");
    }
}

mgfx::CShader* getPrim2DShader(VNPrim2DShaderRole role) {
    return role < PRIM2D_SHADER_ROLE_COUNT ? g_prim2DRoles[role].shader : nullptr;
}

VNPrim2DShaderHandles getPrim2DShaderHandles(VNPrim2DShaderRole role) {
    return role < PRIM2D_SHADER_ROLE_COUNT ? g_prim2DRoles[role].handles : VNPrim2DShaderHandles{};
}

// ---- Base
// ----------------------------------------------------------------------------------------

VNPrimBase2D::VNPrimBase2D() {
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix, so this is the identity.
    for (int i = 0; i < 16; ++i) worldMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

VNPrimBase2D::~VNPrimBase2D() { release(); }

bool VNPrimBase2D::initialize(std::int32_t primitiveType, std::uint32_t vertexCount,
                              mgfx::S_DX9_GD_TEXTURE* texture) {
    // A held region would be entered in the pool's list twice.
    if (m_region) release();
    VNPrim2DVertexPool* pool = getPrim2DVertexPool();
    m_declaration = pool ? pool->declaration() : nullptr;
    m_primitiveType = primitiveType;
    m_texture = texture;
    m_capacity = 0;
    // Type, texture and declaration are already stored here, but with a capacity of 0 the
    // primitive has no vertices: vertexAt answers null and draw returns at once.
    if (!pool || vertexCount == 0) return false;
    // Regions are engine objects of the default heap (the C++ heap when none is registered).
    mgfx::IMemoryAllocator* heap = nullptr;
    VNPrim2DVertexRegion* region = defaultHeapNew<VNPrim2DVertexRegion>(heap);
    if (!region) return false;
    // The region is entered in the primitive before the pool is asked, so that release can give
    // back both region and memory when the allocation fails.
    m_region = region;
    m_regionHeap = heap;
    if (!pool->allocate(region, vertexCount) || region->vertexCount() != vertexCount ||
        !region->vertices()) {
        release();
        return false;
    }
    // Set last, because a nonzero capacity is what lets vertexAt hand out vertices; it therefore
    // implies a held region with vertex memory.
    m_capacity = vertexCount;
    return true;
}

void VNPrimBase2D::release() {
    // Safe to repeat, as the region pointer is nulled. Without a pool the region clears itself,
    // and it is destroyed on the heap it was made on. Texture and primitive type stay, so that a
    // caller can initialize again with them.
    if (m_region) {
        if (VNPrim2DVertexPool* pool = getPrim2DVertexPool())
            pool->free(m_region);
        else
            m_region->clear();
        defaultHeapDestroy(m_region, m_regionHeap);
        m_region = nullptr;
        m_regionHeap = nullptr;
    }
    m_capacity = 0;
    m_usedCount = 0;
}

VNPrim2DVertex* VNPrimBase2D::vertexAt(std::uint32_t n) {
    // The bound is the capacity, not the used count, so vertices can be written before they count
    // as drawn. The pointer is into the region and ends with it.
    return (m_region && n < m_capacity) ? m_region->vertices() + n : nullptr;
}

const VNPrim2DVertex* VNPrimBase2D::vertexAt(std::uint32_t n) const {
    return (m_region && n < m_capacity) ? m_region->vertices() + n : nullptr;
}

void VNPrimBase2D::fillColor(std::uint32_t color) {
    // Covers the whole capacity, so vertices that come into use later already have the colour. The
    // index stays below m_capacity, hence vertexAt is not null here.
    for (std::uint32_t i = 0; i < m_capacity; ++i) vertexAt(i)->color = color;
    m_dirty = true;
}

void VNPrimBase2D::setVertexColor(std::uint32_t color) {
    const VNPrim2DVertex* first = vertexAt(0);
    // The first vertex stands for all: if it already has the colour, nothing is written and no
    // upload is caused. fillColor writes without this test.
    if (!first || first->color == color) return;
    fillColor(color);
}

void VNPrimBase2D::setAlpha(std::uint8_t alpha) {
    const VNPrim2DVertex* first = vertexAt(0);
    if (!first || (first->color >> 24) == alpha) return;
    for (std::uint32_t i = 0; i < m_capacity; ++i) {
        VNPrim2DVertex* v = vertexAt(i);
        // Alpha is the top byte, so the mask keeps the three colour bytes of each vertex: alpha
        // 0x80 turns 0xFF102030 into 0x80102030.
        v->color = (v->color & 0x00FFFFFFu) | (std::uint32_t{alpha} << 24);
    }
    m_dirty = true;
}

void VNPrimBase2D::getBounds(float position[4], float size[2]) const {
    for (int i = 0; i < 4; ++i) position[i] = 0.0f;
    size[0] = size[1] = 0.0f;
    const VNPrim2DVertex* first = vertexAt(0);
    if (!first) return;
    float minX = first->x, maxX = first->x, minY = first->y, maxY = first->y;
    // Vertices not yet written must not widen the box. After setRect(10, 20, 0, 30, 40) the result
    // is position 10, 20, 0 and size 30, 40; z is that of the first vertex alone, and position[3]
    // stays 0.
    const std::uint32_t used = m_usedCount < m_capacity ? m_usedCount : m_capacity;
    for (std::uint32_t i = 1; i < used; ++i) {
        const VNPrim2DVertex* v = vertexAt(i);
        if (v->x < minX) minX = v->x;
        if (v->x > maxX) maxX = v->x;
        if (v->y < minY) minY = v->y;
        if (v->y > maxY) maxY = v->y;
    }
    position[0] = minX;
    position[1] = minY;
    position[2] = first->z;
    size[0] = maxX - minX;
    size[1] = maxY - minY;
}

void VNPrimBase2D::setVertexPosition(std::uint32_t n, float x, float y, float z) {
    VNPrim2DVertex* v = vertexAt(n);
    if (!v) return;
    v->x = x;
    v->y = y;
    v->z = z;
    v->w = 1.0f;
    // The used count is a high-water mark and decides how many vertices are drawn. Writing vertex
    // 3 first makes it 4, so vertices 0 to 2 are then drawn as they stand. The dirty flag is left
    // to the caller.
    if (m_usedCount < n + 1) m_usedCount = n + 1;
}

void VNPrimBase2D::getVertexPosition(std::uint32_t n, float out[4]) const {
    const VNPrim2DVertex* v = vertexAt(n);
    out[0] = v ? v->x : 0.0f;
    out[1] = v ? v->y : 0.0f;
    out[2] = v ? v->z : 0.0f;
    out[3] = v ? v->w : 0.0f;
}

void VNPrimBase2D::setVertexUV(std::uint32_t n, float u, float v) {
    if (VNPrim2DVertex* p = vertexAt(n)) {
        p->u = u;
        p->v = v;
    }
}

void VNPrimBase2D::setVertexColorAt(std::uint32_t n, std::uint32_t color) {
    // Does not mark the vertices dirty; callers such as setCornerColor and setLineColor do so once
    // after their last write.
    if (VNPrim2DVertex* p = vertexAt(n)) p->color = color;
}

std::uint32_t VNPrimBase2D::getVertexColorAt(std::uint32_t n) const {
    const VNPrim2DVertex* p = vertexAt(n);
    return p ? p->color : 0;
}

void VNPrimBase2D::setVertexAlphaAt(std::uint32_t n, std::uint8_t alpha) {
    VNPrim2DVertex* p = vertexAt(n);
    if (!p) return;
    p->color = (p->color & 0x00FFFFFFu) | (std::uint32_t{alpha} << 24);
    m_dirty = true;
}

std::uint8_t VNPrimBase2D::getVertexAlphaAt(std::uint32_t n) const {
    const VNPrim2DVertex* p = vertexAt(n);
    return p ? static_cast<std::uint8_t>(p->color >> 24) : 0;
}

void VNPrimBase2D::setMaterialColor(std::uint32_t color) {
    colorWordToFloats(color, m_materialColor);
}
std::uint32_t VNPrimBase2D::getMaterialColor() const { return floatsToColorWord(m_materialColor); }
// Material and bold colour are kept as floats, because drawTinted multiplies them; the getters
// turn them back into a word with the truncation of floatsToColorWord.
void VNPrimBase2D::setBoldColor(std::uint32_t color) { colorWordToFloats(color, m_boldColor); }
std::uint32_t VNPrimBase2D::getBoldColor() const { return floatsToColorWord(m_boldColor); }

bool VNPrimBase2D::uploadVertices() {
    if (m_region && m_region->vertices()) m_region->upload();
    return true;
}

// ---- Draw
// ----------------------------------------------------------------------------------------

void VNPrimBase2D::draw(mgfx::CDX9GraphicsDevice* device) {
    if (!visible || m_capacity == 0 || !m_region || !device) return;
    // An upload still pending in the region is finished here even if no vertex has changed since.
    if (m_dirty || m_region->uploadPending()) {
        m_dirty = false;
        // A failed upload keeps the vertices dirty and skips the frame: the device buffer may
        // hold another primitive's or stale vertices here.
        if (!m_region->upload() || m_region->uploadPending()) {
            m_dirty = true;
            return;
        }
    }
    // Blend and cull mode are set once and serve the shadow, outline and body passes alike.
    device->setBlendMode(m_blendWord);
    device->setCullMode(static_cast<std::uint32_t>(m_cullMode));
    // Shadow and outline go out before the body, so that the body is drawn over them. The shadow
    // tint is black at half the material's alpha, moved by 3 in x and y.
    if (dropShadow) {
        const float shadow[4] = {0.0f, 0.0f, 0.0f, 0.5f};
        const float offset[3] = {3.0f, 3.0f, 0.0f};
        drawTinted(device, shadow, offset);
    }
    if (boldSize > 0.0f && m_boldColor[3] > 0.0f) {
        // The caller's mask flag is put back after the outline, so the body is drawn with it. The
        // ignore flag needs no saving: it is raised for the outline alone and is false otherwise.
        const bool savedMask = maskFlag;
        maskFlag = true;
        m_ignoreVertexColor = true;
        drawBold(device);
        maskFlag = savedMask;
        m_ignoreVertexColor = false;
    }
    render(device);
}

void VNPrimBase2D::drawTinted(mgfx::CDX9GraphicsDevice* device, const float color[4],
                              const float offset[3]) {
    float savedColor[4];
    float savedWorld[16];
    std::memcpy(savedColor, m_materialColor, sizeof savedColor);
    std::memcpy(savedWorld, worldMatrix, sizeof savedWorld);
    // The tint multiplies the material colour, so a primitive faded to alpha 0.4 gets a shadow of
    // alpha 0.2. render reads the members, which is why they are changed and then restored.
    for (int i = 0; i < 4; ++i) m_materialColor[i] = savedColor[i] * color[i];
    // world x translation(offset), row vectors: each row gains its w column times the offset.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            worldMatrix[r * 4 + c] = savedWorld[r * 4 + c] + savedWorld[r * 4 + 3] * offset[c];
    render(device);
    std::memcpy(m_materialColor, savedColor, sizeof savedColor);
    std::memcpy(worldMatrix, savedWorld, sizeof savedWorld);
}

void VNPrimBase2D::drawBold(mgfx::CDX9GraphicsDevice* device) {
    const float b = boldSize;
    if (!(b > 0.0f) || !std::isfinite(b)) return;
    const double twice = std::ceil(static_cast<double>(b)) * 2.0;
    if (twice > 64.0) return;  // an outline of more than 65 x 65 draws is not an outline
    // Twice the rounded-up size gives the steps per axis, at least 2 because b is above 0. A size
    // of 1.5 gives n = 4 and step 0.75, so offsets -1.5, -0.75, 0, 0.75 and 1.5 and 25 draws.
    const int n = static_cast<int>(twice);
    const float step = 2.0f * b / static_cast<float>(n);
    // The draws overlap, so each carries only a part of the bold alpha: with n = 4 an alpha of 1
    // becomes 0.25.
    const float tint[4] = {m_boldColor[0], m_boldColor[1], m_boldColor[2],
                           m_boldColor[3] / static_cast<float>(n)};
    // Offsets by index, so that rounding never drops the last row or column.
    for (int i = 0; i <= n; ++i) {
        const float dx = -b + static_cast<float>(i) * step;
        for (int j = 0; j <= n; ++j) {
            const float offset[3] = {dx, -b + static_cast<float>(j) * step, 0.0f};
            drawTinted(device, tint, offset);
        }
    }
}

void VNPrimBase2D::render(mgfx::CDX9GraphicsDevice* device) {
    if (m_capacity == 0 || !m_region) return;
    mgfx::CShader* shader = nullptr;
    bool useIndex = false;
    VNPrim2DShaderHandles handles;
    // A shader name wins over shaderMode and texture. Parameters then go by name, since the
    // looked-up indices belong to the role shaders.
    if (!m_shaderName.empty()) {
        shader = getShaderByName(m_shaderName.c_str());
    } else if (shaderMode == 0 && m_texture) {
        shader = g_prim2DRoles[PRIM2D_SHADER_TEXTURED].shader;
        handles = g_prim2DRoles[PRIM2D_SHADER_TEXTURED].handles;
        useIndex = true;
    } else if (shaderMode == 0) {
        // useIndex stays false here, so the parameters of this role are set by name and the
        // default handles are not read.
        shader = g_prim2DRoles[PRIM2D_SHADER_COLOR_ONLY].shader;
    } else if (shaderMode == 1) {
        shader = g_prim2DRoles[PRIM2D_SHADER_HDR_OFF].shader;
        handles = g_prim2DRoles[PRIM2D_SHADER_HDR_OFF].handles;
        useIndex = true;
    }
    // A mode other than 0 or 1 without a shader name ends here as well, with nothing drawn.
    if (!shader || !shader->activate()) return;

    const std::int32_t maskValue = maskFlag ? 1 : 0;
    const std::int32_t ignoreValue = m_ignoreVertexColor ? 1 : 0;
    const std::uint32_t used = m_usedCount < m_capacity ? m_usedCount : m_capacity;
    const std::uint32_t passes = shader->getTechniqueCount();
    // Each technique is one full pass with its own parameters, commit and draw call.
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        shader->setTechnique(static_cast<std::int32_t>(pass));
        if (mgfx::CShaderStateManager* manager = shader->stateManager()) {
            float* palette = manager->paletteStorage();
            if (mgfx::CShaderParameterBlock* block =
                    manager->block(mgfx::CShaderStateManager::BLOCK_TRANSFORM)) {
                block->setDataPointer(mgfx::CShaderStateManager::T_L2W, palette,
                                      static_cast<std::int32_t>(kPaletteBytes));
                mgfx::markShaderConstantsDirty(block, mgfx::CShaderStateManager::T_L2W, 0, 3);
            }
            // The constant block points at this palette storage, so the matrix has to be in it
            // before commit sends the constants.
            mgfx::storeMatrix3x4Transposed(palette, 0, worldMatrix);
        }
        prim2DSetParameter(shader, useIndex, handles.materialColor, "materialColor",
                           mgfx::SHADER_PARAM_FLOAT4, m_materialColor);
        prim2DSetParameter(shader, useIndex, handles.maskFlag, "maskFlag", mgfx::SHADER_PARAM_BOOL,
                           &maskValue);
        prim2DSetParameter(shader, useIndex, handles.ignoreVtxColorFlag, "ignoreVtxColorFlag",
                           mgfx::SHADER_PARAM_BOOL, &ignoreValue);
        // After the parameters and before the draw call, so that the draw sees the values of this
        // pass.
        shader->commit();
        if (used > 0) {
            if (m_texture) {
                // The primitive's filter and address modes are written into the texture's own
                // sampler record, so they stay there for whoever uses the texture next. They must
                // be set before the texture is bound.
                mgfx::S_DX9_GD_SAMPLER& s = m_texture->sampler;
                s.filter = static_cast<std::uint16_t>(
                    (s.filter & 0xF000u) | (static_cast<std::uint32_t>(magFilter) & 0xF) |
                    ((static_cast<std::uint32_t>(minFilter) & 0xF) << 4));
                s.addressing = static_cast<std::uint16_t>(
                    (s.addressing & 0xFF00u) | (static_cast<std::uint32_t>(addressU) & 0xF) |
                    ((static_cast<std::uint32_t>(addressV) & 0xF) << 4));
                device->setTextureStage(0, m_texture);
            }
            device->setVertexDeclaration(m_declaration);
            device->setVertexStream(0, m_region->buffer(), kPrim2DStride, 0);
            // The region is a slice of a buffer shared through the pool, so drawing starts at its
            // first vertex and not at 0.
            device->drawPrimitive(static_cast<std::uint32_t>(m_primitiveType),
                                  m_region->firstVertex(), used);
        }
        shader->clearTechnique();
    }
    shader->endItem();
    shader->detachTextureSet();
}

// ---- Sprite
// --------------------------------------------------------------------------------------

VNPrimSprite2D::VNPrimSprite2D() {
    // If the pool cannot give four vertices the sprite stays empty: the setters then write nothing
    // and draw skips it.
    initialize(PRIM_TRIANGLE_STRIP, 4, nullptr);
    setVertexColor(0xFFFFFFFFu);
}

void VNPrimSprite2D::setRect(float x, float y, float z, float w, float h) {
    // Strip order is top left, top right, bottom left, bottom right, so the two triangles share
    // the edge from top right to bottom left. setUV follows the same order.
    setVertexPosition(0, x, y, z);
    setVertexPosition(1, x + w, y, z);
    setVertexPosition(2, x, y + h, z);
    setVertexPosition(3, x + w, y + h, z);
    m_dirty = true;
}

void VNPrimSprite2D::setUV(float ul, float vt, float ur, float vb) {
    setVertexUV(0, ul, vt);
    setVertexUV(1, ur, vt);
    setVertexUV(2, ul, vb);
    setVertexUV(3, ur, vb);
    m_dirty = true;
}

// ---- Fan
// -----------------------------------------------------------------------------------------

VNPrimFan2D::VNPrimFan2D() {
    // One vertex for the centre and one for each segment.
    initialize(PRIM_TRIANGLE_FAN, static_cast<std::uint32_t>(m_segments) + 1, m_texture);
}

void VNPrimFan2D::setShape(const float centre[4], float radius, float uOffset, float vOffset,
                           float textureWidth, float textureHeight, std::int32_t segments,
                           float startAngle, float sweep) {
    if (segments < 0) segments = 0;
    // The region is replaced only when the vertex count changes; a new radius, angle or sweep is
    // written into the one already held.
    if (segments != m_segments) {
        release();
        initialize(PRIM_TRIANGLE_FAN, static_cast<std::uint32_t>(segments) + 1, m_texture);
    }
    for (int i = 0; i < 4; ++i) m_centre[i] = centre[i];
    m_radius = radius;
    m_uOffset = uOffset;
    m_vOffset = vOffset;
    m_textureWidth = textureWidth;
    m_textureHeight = textureHeight;
    m_segments = segments;
    m_startAngle = startAngle;
    rebuild(sweep);
    m_dirty = true;
}

void VNPrimFan2D::rebuild(float sweep) {
    const float r = m_radius;
    setVertexPosition(0, m_centre[0], m_centre[1], m_centre[2]);
    // The circle is mapped to a square of side 2r whose top left is at the offset in texels. With
    // offset 0, r = 16 and width 64 the centre has u = 0.25 and the rightmost rim point u = 0.5.
    setVertexUV(0, (m_uOffset + r) / m_textureWidth, (m_vOffset + r) / m_textureHeight);
    const std::int32_t s = m_segments;
    for (std::int32_t i = 0; i < s; ++i) {
        // The last rim vertex sits exactly at start + sweep; one segment is the start alone.
        float part = 0.0f;
        if (i == s - 1)
            part = s > 1 ? sweep : 0.0f;
        else
            part = static_cast<float>(i) * sweep / static_cast<float>(s - 1);
        const float angle = part + m_startAngle;
        // Angle 0 points to -y and a growing angle turns towards +x: with r = 10 it gives (0,
        // -10), and a quarter turn gives (10, 0).
        const float dx = r * std::sin(angle);
        const float dy = -r * std::cos(angle);
        const auto n = static_cast<std::uint32_t>(i) + 1;
        setVertexPosition(n, m_centre[0] + dx, m_centre[1] + dy, 0.0f);
        setVertexUV(n, (m_uOffset + dx + r) / m_textureWidth,
                    (m_vOffset + dy + r) / m_textureHeight);
    }
    // A rebuild brings the fan back to white, so a vertex colour has to be set after setShape.
    setVertexColor(0xFFFFFFFFu);
    m_dirty = true;
}

// ---- Quads
// ---------------------------------------------------------------------------------------

VNPrimQuads2D::VNPrimQuads2D(std::uint32_t count, mgfx::S_DX9_GD_TEXTURE* texture) {
    setQuadCount(count, texture);
}

void VNPrimQuads2D::setQuadCount(std::uint32_t count, mgfx::S_DX9_GD_TEXTURE* texture) {
    // The division keeps count * 6 from overflowing. A count beyond the pool's capacity becomes 0
    // vertices, which leaves the primitive empty.
    const std::uint32_t vertices = count <= VNPrim2DVertexPool::kCapacity / 6 ? count * 6 : 0;
    initialize(PRIM_TRIANGLE_STRIP, vertices, texture);
    fillColor(0xFFFFFFFFu);
}

void VNPrimQuads2D::renewQuads(std::uint32_t keptQuads, mgfx::S_DX9_GD_TEXTURE* texture) {
    // Keeps the region and the contents of the first quads. With 10 quads and 3 kept, vertices 18
    // to 59 are reset to zero with white colour.
    const std::uint32_t kept = std::min(keptQuads, getQuadCount()) * 6;
    VNPrim2DVertex fresh{};
    fresh.color = 0xFFFFFFFFu;
    for (std::uint32_t i = kept; i < m_capacity; ++i) *vertexAt(i) = fresh;
    // Kept quads are not drawn either until a position is written again; writing quad 2 raises the
    // count to 18 and so brings quads 0 and 1 back with it.
    m_usedCount = 0;
    m_texture = texture;
    m_dirty = true;
    // The settings of a new primitive.
    for (int i = 0; i < 16; ++i) worldMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    visible = true;
    dropShadow = false;
    boldSize = 0.0f;
    magFilter = 0;
    minFilter = 1;
    shaderMode = 0;
    addressU = addressV = 1;
    maskFlag = false;
    m_blendWord = kDefaultBlendWord;
    m_cullMode = 1;
    for (int i = 0; i < 4; ++i) {
        m_materialColor[i] = 1.0f;
        m_boldColor[i] = i == 3 ? 1.0f : 0.0f;
    }
    m_ignoreVertexColor = false;
    m_shaderName.clear();
}

// The quad setters write their six vertices (and the join before them) in one go, as the
// per-vertex setters would.
void VNPrimQuads2D::setQuadCorners(std::uint32_t n, const float topLeft[3], const float topRight[3],
                                   const float bottomLeft[3], const float bottomRight[3]) {
    if (n >= getQuadCount()) return;
    const std::uint32_t at = n * 6;
    VNPrim2DVertex* v = vertexAt(at);
    const auto put = [](VNPrim2DVertex& vertex, const float p[3]) {
        vertex.x = p[0];
        vertex.y = p[1];
        vertex.z = p[2];
        vertex.w = 1.0f;
    };
    put(v[0], topLeft);
    put(v[1], topRight);
    put(v[2], bottomLeft);
    // Six vertices per quad let one strip hold separate quads. Slots 3 and 4 repeat the bottom
    // right, and slot 5 is the join to the next quad. The four triangles between two quads then
    // have two equal corners and cover no area, and the even count keeps the winding the same for
    // every quad.
    for (std::uint32_t i = 3; i < 6; ++i) put(v[i], bottomRight);
    // Moves the join of the previous quad to this quad's top left. Quads are therefore written in
    // ascending order, since writing a quad also sets its own slot 5 back to its bottom right.
    // Quad 0 has no vertex before it.
    if (n > 0) put(v[-1], topLeft);
    if (m_usedCount < at + 6) m_usedCount = at + 6;
    m_dirty = true;
}

void VNPrimQuads2D::setQuadPosSize(std::uint32_t n, float x, float y, float z, float w, float h) {
    const float topLeft[3] = {x, y, z};
    const float topRight[3] = {x + w, y, z};
    const float bottomLeft[3] = {x, y + h, z};
    const float bottomRight[3] = {x + w, y + h, z};
    setQuadCorners(n, topLeft, topRight, bottomLeft, bottomRight);
}

void VNPrimQuads2D::setQuadUV(std::uint32_t n, float ul, float vt, float ur, float vb) {
    if (n >= getQuadCount()) return;
    const std::uint32_t at = n * 6;
    VNPrim2DVertex* v = vertexAt(at);
    const auto put = [](VNPrim2DVertex& vertex, float u, float vv) {
        vertex.u = u;
        vertex.v = vv;
    };
    put(v[0], ul, vt);
    put(v[1], ur, vt);
    put(v[2], ul, vb);
    for (std::uint32_t i = 3; i < 6; ++i) put(v[i], ur, vb);
    // The join vertex takes the texture coordinates of the corner whose position it shares.
    if (n > 0) put(v[-1], ul, vt);
    m_dirty = true;
}

void VNPrimQuads2D::setQuadColor(std::uint32_t n, std::uint32_t color) {
    if (n >= getQuadCount()) return;
    VNPrim2DVertex* v = vertexAt(n * 6);
    // Slot 5 is coloured too, though as a join it belongs only to triangles without area.
    for (std::uint32_t i = 0; i < 6; ++i) v[i].color = color;
    m_dirty = true;
}

void VNPrimQuads2D::setQuad(std::uint32_t n, float x, float y, float z, float w, float h,
                            const float* uv, std::uint32_t color) {
    // One bounds check covers all the writes below, including the join, which lies in quad n - 1.
    if (n >= getQuadCount()) return;
    const std::uint32_t at = n * 6;
    VNPrim2DVertex* v = vertexAt(at);
    const float x1 = x + w, y1 = y + h;
    const auto put = [](VNPrim2DVertex& vertex, float px, float py, float pz) {
        vertex.x = px;
        vertex.y = py;
        vertex.z = pz;
        vertex.w = 1.0f;
    };
    put(v[0], x, y, z);
    put(v[1], x1, y, z);
    put(v[2], x, y1, z);
    for (std::uint32_t i = 3; i < 6; ++i) put(v[i], x1, y1, z);
    if (n > 0) put(v[-1], x, y, z);
    // The order is left, top, right, bottom. A null pointer leaves the texture coordinates as they
    // are, so a caller can move and colour a quad without giving them again.
    if (uv != nullptr) {
        const float ul = uv[0], vt = uv[1], ur = uv[2], vb = uv[3];
        v[0].u = ul;
        v[0].v = vt;
        v[1].u = ur;
        v[1].v = vt;
        v[2].u = ul;
        v[2].v = vb;
        for (std::uint32_t i = 3; i < 6; ++i) {
            v[i].u = ur;
            v[i].v = vb;
        }
        if (n > 0) {
            v[-1].u = ul;
            v[-1].v = vt;
        }
    }
    for (std::uint32_t i = 0; i < 6; ++i) v[i].color = color;
    if (m_usedCount < at + 6) m_usedCount = at + 6;
    m_dirty = true;
}

void VNPrimQuads2D::setCornerColor(std::uint32_t n, std::uint32_t corner, std::uint32_t color) {
    if (n >= getQuadCount()) return;
    const std::uint32_t at = n * 6;
    if (corner <= 2) {
        setVertexColorAt(at + corner, color);
    } else {
        // Any corner above 2 means the bottom right, whose colour is in slots 3 to 5 and must be
        // the same in all of them.
        for (std::uint32_t i = 3; i < 6; ++i) setVertexColorAt(at + i, color);
    }
    m_dirty = true;
}

// ---- Lines
// ---------------------------------------------------------------------------------------

VNPrimLines2D::VNPrimLines2D(std::uint32_t count) { setLineCount(count); }

void VNPrimLines2D::setLineCount(std::uint32_t count) {
    // Two vertices per line, with the same guard as for quads: too large a count gives an empty
    // primitive and not an overflowed product.
    const std::uint32_t vertices = count <= VNPrim2DVertexPool::kCapacity / 2 ? count * 2 : 0;
    initialize(PRIM_LINE_LIST, vertices, nullptr);
    m_lineCount = count;
    fillColor(0xFFFFFFFFu);
}

void VNPrimLines2D::setLine(std::uint32_t n, const float start[3], const float end[3]) {
    if (n >= m_capacity / 2) return;
    setVertexPosition(2 * n, start[0], start[1], start[2]);
    setVertexPosition(2 * n + 1, end[0], end[1], end[2]);
    m_dirty = true;
}

void VNPrimLines2D::setLineColor(std::uint32_t n, std::uint32_t color) {
    if (n >= m_capacity / 2) return;
    setVertexColorAt(2 * n, color);
    setVertexColorAt(2 * n + 1, color);
    m_dirty = true;
}

}  // namespace vantor
