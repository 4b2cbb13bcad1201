// The shader state manager: creation and defaults, the block table, the current shader, the
// camera inputs of a view, commit, and the matrix helpers.
#include "gfx/shader/shader_state_manager.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

constexpr std::int32_t kStateManagerTag = 6;
constexpr std::uint8_t kV = SHADER_PARAM_VERTEX;
constexpr std::uint8_t kP = SHADER_PARAM_PIXEL;
constexpr std::uint8_t kVP = SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL;

// Row order must follow TransformSlot, because the code reaches these parameters by enum value
// only. The 384 entries of both palettes equal kPaletteRegisters, the size of the arrays the
// constructor binds to them.
const SShaderParamDesc kTransformParams[] = {
    {"mL2W", kV, SHADER_PARAM_FLOAT4, 384},     {"mW2P", 31, SHADER_PARAM_MATRIX, 0},
    {"mW2S", 11, SHADER_PARAM_MATRIX, 4},       {"mP2S", kVP, SHADER_PARAM_MATRIX, 4},
    {"mL2WPrev", kV, SHADER_PARAM_FLOAT4, 384},
};
// Rows follow MaterialSlot. A row added here also needs a larger BlockMemory for the block in the
// class.
const SShaderParamDesc kMaterialParams[] = {
    {"cDiff", kVP, SHADER_PARAM_FLOAT4, 0},    {"cAmb", kVP, SHADER_PARAM_FLOAT4, 0},
    {"cSpec", kVP, SHADER_PARAM_FLOAT4, 0},    {"cEmis", kVP, SHADER_PARAM_FLOAT4, 0},
    {"vDiffSrc", kVP, SHADER_PARAM_FLOAT4, 0}, {"vMatSrc", kVP, SHADER_PARAM_FLOAT4, 0},
    {"bSpec", kVP, SHADER_PARAM_BOOL, 0},
};
// Rows follow LightingSlot. The six rows from "litDir" to "litCos" must stay together, since the
// constructor tags them with one loop from L_DIR to L_COS.
const SShaderParamDesc kLightingParams[] = {
    {"ambLit", kVP, SHADER_PARAM_FLOAT4, 0},  {"fog", 19, SHADER_PARAM_FLOAT4, 0},
    {"cFog", kVP, SHADER_PARAM_FLOAT4, 0},    {"litDir", 19, SHADER_PARAM_FLOAT4, 24},
    {"litPos", kVP, SHADER_PARAM_FLOAT4, 16}, {"litCol", kVP, SHADER_PARAM_FLOAT4, 32},
    {"litAmb", kVP, SHADER_PARAM_FLOAT4, 24}, {"litAtt", kVP, SHADER_PARAM_FLOAT4, 16},
    {"litCos", kVP, SHADER_PARAM_FLOAT4, 8},
};
const SShaderParamDesc kViewParams[] = {
    {"vEye", 31, SHADER_PARAM_FLOAT4, 0},
    {"vCamD", kVP, SHADER_PARAM_FLOAT4, 0},
};
// Rows follow GlobalSlot, and a row's position is also its bit in a shader's global mask and in
// the block's dirty mask. The four light counts must stay in the order directional, point, spot,
// hemisphere, because setCountConstant adds the light kind to G_DIR_LIT.
const SShaderParamDesc kGlobalParams[] = {
    {"mL2P", kV, SHADER_PARAM_MATRIX, 0},
    {"mL2WT", kV, SHADER_PARAM_FLOAT4, 3},
    {"bSkin", kV, SHADER_PARAM_BOOL, 3},
    {"nBLoop", kV, SHADER_PARAM_INT, 0},
    {"wmask", kV, SHADER_PARAM_FLOAT4, 2},
    {"nStageNum", kVP, SHADER_PARAM_FLOAT, 0},
    {"texIdx", kVP, SHADER_PARAM_FLOAT4, 2},
    {"texBlend", kP, SHADER_PARAM_FLOAT4, 21},
    {"vSpMap", kP, SHADER_PARAM_FLOAT4, 0},
    {"vSAMap", kP, SHADER_PARAM_FLOAT4, 0},
    {"bSM", kP, SHADER_PARAM_BOOL, 3},
    {"bMatIdx", kV, SHADER_PARAM_FLOAT, 0},
    {"bNN", kV, SHADER_PARAM_BOOL, 0},
    {"vCtrl", kV, SHADER_PARAM_FLOAT4, 1},
    {"txTrs01", kV, SHADER_PARAM_FLOAT4, 0},
    {"txTrs23", kV, SHADER_PARAM_FLOAT4, 0},
    {"txTrs45", kV, SHADER_PARAM_FLOAT4, 0},
    {"txTrs67", kV, SHADER_PARAM_FLOAT4, 0},
    {"vDithAlp", kP, SHADER_PARAM_FLOAT4, 0},
    {"nDirLit", kVP, SHADER_PARAM_INT, 0},
    {"nPtLit", kVP, SHADER_PARAM_INT, 0},
    {"nSpotLit", kVP, SHADER_PARAM_INT, 0},
    {"nHemiLit", kVP, SHADER_PARAM_INT, 0},
    {"nSSLoop", kP, SHADER_PARAM_INT, 0},
    {"jitter", kP, SHADER_PARAM_FLOAT4, 0},
    {"Scat", 19, SHADER_PARAM_FLOAT4, 4},
    {"sdplane", kP, SHADER_PARAM_FLOAT4, 0},
    {"scSM", kP, SHADER_PARAM_FLOAT4, 0},
    {"scSM2", kP, SHADER_PARAM_FLOAT4, 0},
    {"vLPlane", kP, SHADER_PARAM_FLOAT4, 12},
    {"vTimer", 0, SHADER_PARAM_FLOAT4, 0},
    {"vS2VZ", kP, SHADER_PARAM_FLOAT4, 0},
    {"vSMDF", kP, SHADER_PARAM_FLOAT4, 0},
    {"vSMOf", kP, SHADER_PARAM_FLOAT4, 4},
    {"vCbW2S", kVP, SHADER_PARAM_FLOAT4, 2},
    {"mWV", 35, SHADER_PARAM_FLOAT4, 3},
    {"vATest", kP, SHADER_PARAM_FLOAT, 0},
    {"vS2LZ", kP, SHADER_PARAM_FLOAT4, 8},
    {"fLSize", kP, SHADER_PARAM_FLOAT, 0},
    {"scSMD", kP, SHADER_PARAM_FLOAT4, 4},
    {"scSM2D", kP, SHADER_PARAM_FLOAT4, 4},
    {"nSFilter", kP, SHADER_PARAM_INT, 0},
    {"fogParam1For3PL", kVP, SHADER_PARAM_FLOAT4, 0},
    {"fogParam2For3PL", kP, SHADER_PARAM_FLOAT4, 0},
};
// Catches a row added without its enum value or the reverse. It compares lengths only, so two
// swapped rows still compile and would send values under the wrong name.
static_assert(sizeof kGlobalParams / sizeof kGlobalParams[0] == CShaderStateManager::G_SLOT_COUNT);
// The first four rows are indexed by ShaderLightKind. Divided by the registers per record they
// hold eight lights each: 16 / 2, 32 / 4, 48 / 6 and 24 / 3.
const SShaderParamDesc kLightTableParams[] = {
    {"DirLit", 0, SHADER_PARAM_FLOAT4, 16},  {"PointLit", 0, SHADER_PARAM_FLOAT4, 32},
    {"SpotLit", 0, SHADER_PARAM_FLOAT4, 48}, {"HemiLit", 0, SHADER_PARAM_FLOAT4, 24},
    {"MainLit", 0, SHADER_PARAM_FLOAT4, 6},
};

// Takes the row count from the array type, so a table cannot disagree with its own list. The table
// keeps a pointer to the list, which therefore needs static lifetime.
template <std::size_t N>
constexpr SShaderParamTable managerTable(const SShaderParamDesc (&params)[N]) {
    return {nullptr, 0, static_cast<std::uint32_t>(N), params};
}
const SShaderParamTable kTransformTable = managerTable(kTransformParams);
const SShaderParamTable kMaterialTable = managerTable(kMaterialParams);
const SShaderParamTable kLightingTable = managerTable(kLightingParams);
const SShaderParamTable kViewTable = managerTable(kViewParams);
const SShaderParamTable kGlobalTable = managerTable(kGlobalParams);
const SShaderParamTable kLightTableTable = managerTable(kLightTableParams);

constexpr std::uint16_t kLightUploadStorage = 5;  // lighting slots written by the light upload

// Holds no reference of its own. getInstance sets it and onFinalRelease clears it, both under the
// system lock.
CShaderStateManager* g_stateManager = nullptr;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Ties a slot to memory inside the manager. Later writers copy into that memory directly and then
// have to mark the slot dirty themselves.
void bindStorage(CShaderParameterBlock* block, std::uint32_t slot, void* data, std::size_t bytes) {
    block->setDataPointer(slot, data, static_cast<std::int32_t>(bytes));
}

// Sets the slot's dirty bit and leaves its dirty range alone. The 64-bit one is needed because
// global slots go past 31: G_WV is 35. A slot number must stay below 64.
void markSlot(CShaderParameterBlock* block, std::uint32_t slot) {
    block->m_dirty |= std::uint64_t{1} << slot;
}

}  // namespace

// ---- Creation and release ----------------------------------------------------------------------

CShaderStateManager::CShaderStateManager(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
    : m_device(device), m_allocator(allocator) {
    // Paired with the release in onFinalRelease. A null device is accepted, and the later uses of
    // the device test for it.
    if (m_device) m_device->addRef();

    // The default camera: looking down +z from the origin.
    DefaultCamera& c = m_camera;
    const float target[3] = {0, 0, 1};
    const float up[3] = {0, 1, 0};
    std::memcpy(c.target, target, sizeof target);
    std::memcpy(c.up, up, sizeof up);
    makeLookAt(c.view, c.eye, c.target, c.up);
    std::memcpy(c.viewCopy, c.view, sizeof c.view);
    c.nearDistance = 0.01f;
    c.farDistance = 1.0f;
    c.fov = 0.7853982f;
    c.aspect = 1.0f;
    c.extra[1] = 1.0f;
    c.extra[3] = 2.0f;
    // Flag value 2 picks the [0, 1] depth form. With near 0.01 and far 1 that gives out[10] =
    // -1.0101 and out[14] = -0.0101, so depth runs from 0 at the near plane to 1 at the far plane.
    makePerspective(c.projection, c.fov, c.aspect, c.nearDistance, c.farDistance, 2, 1.0f);
    // View comes first because the matrices act on row vectors.
    d3d9::D3DXMatrixMultiply(reinterpret_cast<d3d9::D3DXMATRIX*>(c.viewProjection),
                             reinterpret_cast<const d3d9::D3DXMATRIX*>(c.view),
                             reinterpret_cast<const d3d9::D3DXMATRIX*>(c.projection));

    // The six shared blocks are built inside the manager's own memory, so they live exactly as
    // long as it does and are never freed separately. Each BlockMemory's slot count has to match
    // the length of the table given here.
    m_blocks[BLOCK_TRANSFORM] =
        CShaderParameterBlock::createAt(&m_transformMemory, &kTransformTable);
    m_blocks[BLOCK_MATERIAL] = CShaderParameterBlock::createAt(&m_materialMemory, &kMaterialTable);
    m_blocks[BLOCK_LIGHTING] = CShaderParameterBlock::createAt(&m_lightingMemory, &kLightingTable);
    m_blocks[BLOCK_VIEW] = CShaderParameterBlock::createAt(&m_viewMemory, &kViewTable);
    m_blocks[BLOCK_GLOBAL] = CShaderParameterBlock::createAt(&m_globalMemory, &kGlobalTable);
    m_blocks[BLOCK_LIGHT_TABLE] =
        CShaderParameterBlock::createAt(&m_lightTableMemory, &kLightTableTable);

    Storage& s = m_storage;
    CShaderParameterBlock* t = m_blocks[BLOCK_TRANSFORM];
    bindStorage(t, T_L2W, s.palette, sizeof s.palette);
    bindStorage(t, T_W2P, s.w2p, sizeof s.w2p);
    bindStorage(t, T_W2S, s.w2s, sizeof s.w2s);
    bindStorage(t, T_P2S, s.p2s, sizeof s.p2s);
    bindStorage(t, T_L2W_PREV, s.prevPalette, sizeof s.prevPalette);
    CShaderParameterBlock* g = m_blocks[BLOCK_GLOBAL];
    bindStorage(g, G_L2P, s.l2p, sizeof s.l2p);
    bindStorage(g, G_L2WT, s.l2wt, sizeof s.l2wt);
    bindStorage(g, G_TEX_IDX, s.texIdx, sizeof s.texIdx);
    bindStorage(g, G_TEX_BLEND, s.texBlend, sizeof s.texBlend);
    bindStorage(g, G_SCAT, s.scat, sizeof s.scat);
    bindStorage(g, G_WMASK, s.wmask, sizeof s.wmask);
    bindStorage(g, G_WV, s.wv, sizeof s.wv);
    g->setDataPointer(G_CTRL, nullptr, 0);
    // Only the slots filled by the light upload get this tag; the ambient and fog slots before
    // L_DIR keep their ordinary storage and are set as plain values.
    for (std::uint32_t n = L_DIR; n <= L_COS; ++n)
        m_blocks[BLOCK_LIGHTING]->slot(n)->storage = kLightUploadStorage;
    // From here on m_view is never null: setView also falls back to this empty record, which has
    // no lights and no camera.
    m_view = &m_defaultView;

    // Defaults, each marked dirty.
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    const float diffuseSource[4] = {0, 0, 1, 1};
    CShaderParameterBlock* m = m_blocks[BLOCK_MATERIAL];
    m->setValue(M_DIFF, SHADER_PARAM_FLOAT4, white);
    m->setValue(M_AMB, SHADER_PARAM_FLOAT4, white);
    m->setValue(M_SPEC, SHADER_PARAM_FLOAT4, black);
    m->setValue(M_EMIS, SHADER_PARAM_FLOAT4, black);
    m->setValue(M_DIFF_SRC, SHADER_PARAM_FLOAT4, diffuseSource);
    const std::int32_t no = 0;
    m->setValue(M_SPEC_ON, SHADER_PARAM_BOOL, &no);
    // The explicit mark makes the slot dirty whatever setValue decides about a zero, so the
    // default is part of the first upload.
    markSlot(m, M_SPEC_ON);

    g->setValue(G_BLOOP, SHADER_PARAM_INT, &no);
    const std::int32_t three[3] = {0, 0, 0};
    g->setValues(G_SKIN, SHADER_PARAM_BOOL, 0, 3, three);
    g->setValues(G_SM, SHADER_PARAM_BOOL, 0, 3, three);
    // Laid out as setElapsedTime writes it: time within the period, whole periods passed, period
    // length, and a w that is later kept.
    const float timer[4] = {0, 0, 3600.0f, 0};
    g->setValue(G_TIMER, SHADER_PARAM_FLOAT4, timer);
    g->setValue(G_JITTER, SHADER_PARAM_FLOAT4, white);
    // These defaults are all zero. "wmask" has no setValue here: its bound storage is already
    // zeroed by the member initialiser, so the mark alone is enough.
    for (std::uint32_t n : {G_BLOOP, G_SKIN, G_SM, G_WMASK}) markSlot(g, n);

    std::memcpy(s.l2p, kIdentity, sizeof kIdentity);
    storeMatrix3x4Transposed(&s.l2wt[0][0], 0, kIdentity);
    std::memcpy(s.w2p, kIdentity, sizeof kIdentity);
    for (int i = 0; i < 4; ++i) {
        std::memcpy(s.w2s[i], kIdentity, sizeof kIdentity);
        std::memcpy(s.p2s[i], kIdentity, sizeof kIdentity);
    }
    std::memcpy(s.wv, kIdentity, sizeof kIdentity);
    // The matrices above were copied straight into bound storage, which sets no dirty bit, so
    // every one of them is marked by hand.
    markSlot(g, G_L2P);
    markSlot(g, G_L2WT);
    markSlot(g, G_WV);
    markSlot(t, T_W2P);
    markSlot(t, T_W2S);
    markSlot(t, T_P2S);
    std::memcpy(s.sceneColor, white, sizeof white);
    std::memcpy(s.cachedDiffuse, white, sizeof white);
    std::memcpy(s.cachedAmbient, white, sizeof white);
}

CShaderStateManager* CShaderStateManager::getInstance(CDX9GraphicsDevice* device,
                                                      IMemoryAllocator* allocator) {
    CDX9System* system = getSystem();
    if (!system) return nullptr;
    // The lock covers both the test and the creation, so two callers cannot each build a manager.
    // Both paths below must unlock before returning.
    system->lockSystem();
    // A manager on its way out (count 0) is not handed out again.
    if (g_stateManager && g_stateManager->getRefCount() > 0) {
        // The reference is taken while the lock is still held. An existing manager keeps its own
        // device and allocator; the arguments of this call are then ignored.
        g_stateManager->addRef();
        CShaderStateManager* found = g_stateManager;
        system->unlockSystem();
        return found;
    }
    if (!allocator) allocator = system->getAllocator();
    CShaderStateManager* made = nullptr;
    if (allocator) {
        S_ALLOCATION_INFO info{kStateManagerTag, 0};
        // Aligned allocation is needed because the class holds members aligned to 16 bytes.
        void* memory = allocator->allocateAligned(sizeof(CShaderStateManager),
                                                  alignof(CShaderStateManager), &info);
        if (memory) {
            made = new (memory) CShaderStateManager(device, allocator);
            // This is the caller's reference. The global pointer adds none, so the manager goes
            // away once its users have released it.
            made->addRef();
            g_stateManager = made;
        }
    }
    system->unlockSystem();
    return made;
}

// Takes neither the lock nor a reference, and gives null before the first getInstance and after
// the final release. The pointer is good only while someone else holds a reference.
CShaderStateManager* CShaderStateManager::instance() { return g_stateManager; }

void CShaderStateManager::onFinalRelease() {
    CDX9System* system = getSystem();
    if (system) system->lockSystem();
    // While this object was on its way out, getInstance may already have put a new manager here.
    // The comparison keeps that newer one registered.
    if (g_stateManager == this) g_stateManager = nullptr;
    if (system) system->unlockSystem();
    // Both pointers are copied out first, because the members may not be read once the destructor
    // has run. The allocator is never null, since getInstance creates a manager only with one.
    CDX9GraphicsDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CShaderStateManager();
    if (device) device->release();
    allocator->free(this);
}

// ---- Blocks and the current shader -------------------------------------------------------------

void CShaderStateManager::setBlock(std::uint32_t index, CShaderParameterBlock* block) {
    if (index >= BLOCK_COUNT) return;
    // A newly bound block has to send all its values, not just recent changes. Binding the same
    // block again keeps its present dirty state, and null simply empties the entry.
    if (block && block != m_blocks[index]) block->markAllDirty();
    m_blocks[index] = block;
}

void CShaderStateManager::setShader(CShader* shader, const SShaderBindings& bindings) {
    // A repeated shader returns before its bindings are read, so changed bindings for the same
    // shader take effect only after another shader or null was set in between.
    if (shader == m_shader && shader) return;
    m_shader = shader;
    if (!shader) {
        // Clears the shader's own block and the four accessories. The six shared blocks before
        // BLOCK_SHADER stay, as they belong to the manager.
        for (std::uint32_t i = BLOCK_SHADER; i < BLOCK_COUNT; ++i) m_blocks[i] = nullptr;
        m_globalList.assign(0, G_SLOT_COUNT);
        return;
    }
    setBlock(BLOCK_SHADER, bindings.own);
    // All four entries are written each time, so accessories of the previous shader do not linger
    // where this one has none.
    for (std::uint32_t i = 0; i < 4; ++i) setBlock(BLOCK_ACCESSORY0 + i, bindings.accessories[i]);
    // The global block has G_SLOT_COUNT slots: higher mask bits name nothing.
    m_globalList.assign(bindings.globalMask, G_SLOT_COUNT);
    if (bindings.requestedLights) {
        // One byte per kind, directional lowest, each the smaller of what the shader asks for and
        // what the view and local lights supply. Asking for 3 directional and 1 point with 2 and 5
        // present gives 2 and 1, packed as 0x0102.
        std::uint32_t packed = 0;
        for (std::uint32_t k = 0; k < 4; ++k) {
            // Added in 64 bits so that two large 32-bit counts cannot wrap.
            std::uint64_t have = std::uint64_t{viewLightCount(k)} + m_localCounts[k];
            std::uint64_t n =
                bindings.requestedLights[k] < have ? bindings.requestedLights[k] : have;
            // The limit of 255 keeps a count from spilling into the next kind's byte.
            packed |= static_cast<std::uint32_t>(n > 0xFF ? 0xFF : n) << (8 * k);
        }
        // A different mix of lights marks the whole directional slot of the light table dirty,
        // even when the records themselves are unchanged. The held counts are only compared here,
        // not updated.
        if (packed != m_lastLightCounts) {
            CShaderParameterBlock* table = m_blocks[BLOCK_LIGHT_TABLE];
            SShaderParamSlot* dir = table->slot(LIGHT_DIRECTIONAL);
            table->m_dirty |= 1;
            dir->dirtyStart = 0;
            dir->dirtyCount = dir->elementCount;
        }
    }
}

// Sums the vertex counts of the transform, material, lighting and view blocks, then adds one for
// each global slot that is both in the mask and has a vertex order. A negative order means the
// stage does not read the slot, so its mask bit adds nothing.
std::uint32_t CShaderStateManager::countVertexParameters(std::uint64_t globalMask) const {
    std::uint32_t n = 0;
    for (std::uint32_t b = BLOCK_TRANSFORM; b <= BLOCK_VIEW; ++b) n += m_blocks[b]->m_vertexCount;
    const SShaderParamSlot* g = m_blocks[BLOCK_GLOBAL]->slots();
    for (std::uint32_t s = 0; s < G_SLOT_COUNT; ++s)
        if ((globalMask >> s) & 1 && g[s].vertexOrder >= 0) ++n;
    return n;
}

std::uint32_t CShaderStateManager::countPixelParameters(std::uint64_t globalMask) const {
    std::uint32_t n = 0;
    for (std::uint32_t b = BLOCK_TRANSFORM; b <= BLOCK_VIEW; ++b) n += m_blocks[b]->m_pixelCount;
    const SShaderParamSlot* g = m_blocks[BLOCK_GLOBAL]->slots();
    for (std::uint32_t s = 0; s < G_SLOT_COUNT; ++s)
        if ((globalMask >> s) & 1 && g[s].pixelOrder >= 0) ++n;
    return n;
}

// ---- Values ------------------------------------------------------------------------------------

bool CShaderStateManager::setBlockBools(std::uint32_t block, std::uint32_t slot,
                                        std::uint32_t first, std::uint32_t count,
                                        const std::int32_t* values) {
    // The lookup gives null for an index out of range as well as for an empty entry, and both end
    // in false.
    CShaderParameterBlock* b = this->block(block);
    return b && b->setValues(slot, SHADER_PARAM_BOOL, first, count, values);
}

void CShaderStateManager::setBlockScalar(std::uint32_t block, std::uint32_t slot,
                                         std::uint32_t value) {
    CShaderParameterBlock* b = this->block(block);
    SShaderParamSlot* s = b ? b->slot(slot) : nullptr;
    if (!s) return;
    // Compares raw bits, so a float passed by its bit pattern counts 0.0 and -0.0 as different. A
    // slot whose storage is not inline is always written, because its inline bytes are not the
    // value in use.
    if (s->storage == SHADER_STORAGE_INLINE && std::memcmp(s->value.bytes, &value, 4) == 0) return;
    std::memcpy(s->value.bytes, &value, 4);
    s->storage = SHADER_STORAGE_INLINE;
    markSlot(b, slot);
}

void CShaderStateManager::setWorldToProjection(const float matrix[16]) {
    bool equal = true;
    // Compared as floats: 0.0 equals -0.0, while a matrix containing a NaN never matches and is
    // stored on every call. Skipping an equal matrix also spares deriveLocalMatrices a new
    // product.
    for (int i = 0; i < 16 && equal; ++i) equal = m_storage.w2p[i] == matrix[i];
    if (equal) return;
    std::memcpy(m_storage.w2p, matrix, sizeof m_storage.w2p);
    markSlot(m_blocks[BLOCK_TRANSFORM], T_W2P);
}

// ---- Draw-state colour, blend mode and palettes ------------------------------------------------

void CShaderStateManager::writeLightProducts() {
    float products[2][4];
    // Multiplies all four components, alpha included: a base of 0.5 under a draw colour of 0.5
    // gives 0.25. The factors are kept apart from the product, so repeated colour changes do not
    // build up.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i) products[k][i] = m_baseLight[k][i] * m_drawStateColor[i];
    CShaderParameterBlock* m = m_blocks[BLOCK_MATERIAL];
    setCachedShaderVector(m, M_DIFF, products[0]);
    setCachedShaderVector(m, M_AMB, products[1]);
}

void CShaderStateManager::setDrawStateColor(const float color[4]) {
    if (color[0] == m_drawStateColor[0] && color[1] == m_drawStateColor[1] &&
        color[2] == m_drawStateColor[2] && color[3] == m_drawStateColor[3])
        return;
    std::memcpy(m_drawStateColor, color, sizeof m_drawStateColor);
    writeLightProducts();
}

void CShaderStateManager::setBaseLightColors(const float first[4], const float second[4]) {
    std::memcpy(m_baseLight[0], first, sizeof m_baseLight[0]);
    std::memcpy(m_baseLight[1], second, sizeof m_baseLight[1]);
    writeLightProducts();
}

void CShaderStateManager::setBlendMode(std::uint32_t mode) {
    // The mode is stored even if nothing is sent to the device. Only the low four bits count, so
    // 17 becomes 1 and 16 becomes 0.
    m_blendMode = mode & 15;
    static constexpr std::uint32_t kBlendWords[4] = {0, 0x554400, 0x114400, 0x114422};
    if (m_blendMode == 0 || m_blendMode > 3 || !m_device) return;
    m_device->setBlendMode(kBlendWords[m_blendMode]);
}

void CShaderStateManager::setPreviousPalette(const float* rows, std::uint32_t count) {
    // Three registers per matrix.
    std::uint32_t limit = kPaletteRegisters / 3;
    std::uint32_t n = count < limit ? count : limit;
    if (n == 0 || !rows) return;
    std::memcpy(m_storage.prevPalette, rows, std::size_t{n} * 3 * sizeof m_storage.prevPalette[0]);
    // Only the registers just written are marked, so a short palette does not cause all 384 to be
    // sent.
    markShaderConstantsDirty(m_blocks[BLOCK_TRANSFORM], T_L2W_PREV, 0, n * 3);
}

void CShaderStateManager::setBonePaletteBlock(const float* matrices, std::uint32_t count) {
    // Four registers per matrix.
    std::uint32_t limit = kPaletteRegisters / 4;
    std::uint32_t n = count < limit ? count : limit;
    if (n == 0 || !matrices) return;
    std::memcpy(m_storage.palette, matrices, std::size_t{n} * 4 * sizeof m_storage.palette[0]);
    markShaderConstantsDirty(m_blocks[BLOCK_TRANSFORM], T_L2W, 0, n * 4);
}

// ---- View
// ----------------------------------------------------------------------------------------

std::uint32_t CShaderStateManager::viewLightCount(std::uint32_t kind) const {
    // A count without a record array is treated as zero, so callers never index a null array.
    return m_view && m_view->lights[kind] ? m_view->lightCounts[kind] : 0;
}

const float* CShaderStateManager::viewLights(std::uint32_t kind) const {
    return m_view ? m_view->lights[kind] : nullptr;
}

void CShaderStateManager::setCountConstant(std::uint32_t kind, std::int32_t value) {
    m_blocks[BLOCK_GLOBAL]->setValue(G_DIR_LIT + kind, SHADER_PARAM_INT, &value);
}

void CShaderStateManager::setView(const SViewRecord* view) {
    // The pointer is kept and read again by later calls, so the caller's record must stay alive
    // until another view is set.
    m_view = view ? view : &m_defaultView;
    static constexpr std::uint32_t kRecordRegisters[4] = {2, 4, 6, 3};
    CShaderParameterBlock* table = m_blocks[BLOCK_LIGHT_TABLE];
    for (std::uint32_t k = 0; k < 4; ++k) {
        std::uint32_t count = m_view->lights[k] ? m_view->lightCounts[k] : 0;
        // Three point lights make 12 registers, or 192 bytes. The product is formed in 64 bits and
        // then limited so that the byte size still fits a signed 32-bit integer.
        std::uint64_t registers = std::uint64_t{count} * kRecordRegisters[k];
        if (registers > 0x7FFFFFFF / 16) registers = 0x7FFFFFFF / 16;
        table->setDataPointer(k, const_cast<float*>(m_view->lights[k]),
                              static_cast<std::int32_t>(registers * 16));
        if (registers != 0)
            markShaderConstantsDirty(table, k, 0, static_cast<std::uint32_t>(registers));
        std::int64_t sum = std::int64_t{count} + m_localCounts[k];
        // m_mainLightKind is one-based with 0 for none, hence k + 1. One light of that kind is
        // left out of the loop count: two directional view lights and one local light with a
        // directional main light give 2. The sum never drops below zero.
        if (m_mainLightKind == k + 1 && sum > 0) --sum;
        setCountConstant(k, static_cast<std::int32_t>(sum > 0x7FFFFFFF ? 0x7FFFFFFF : sum));
    }
    // Only flags the work; uploadAll computes the scattering once a commit needs it.
    m_scatterDirty = true;

    setCachedShaderVector(m_blocks[BLOCK_LIGHTING], L_AMBIENT, m_view->ambient);
    if (const CCamera* camera = m_view->camera) {
        CShaderParameterBlock* v = m_blocks[BLOCK_VIEW];
        setCachedShaderVector(v, V_EYE, camera->eye);
        float n = camera->nearDistance;
        float f = camera->farDistance;
        float range = f - n;
        // x and y map a view distance to 0..1 between the planes: near 1 and far 101 give {0.01,
        // -0.01, 100, 1}, so distance 51 becomes 0.51 - 0.01 = 0.5. The two planes must differ, as
        // the range is a divisor.
        const float camD[4] = {1.0f / range, -n / range, range, n};
        setCachedShaderVector(v, V_CAMD, camD);
        setWorldToProjection(camera->viewProjection);
        // After the transpose each register holds one column of the view matrix. Three registers
        // are marked because the slot has only three; the fourth column is not sent.
        transposeMatrix(m_storage.wv, camera->view);
        CShaderParameterBlock* g = m_blocks[BLOCK_GLOBAL];
        markShaderConstantsDirty(g, G_WV, 0, 3);
    }
    setFog(m_view->fog);
}

// ---- Commit
// ----------------------------------------------------------------------------------------

void CShaderStateManager::deriveLocalMatrices() {
    constexpr std::uint64_t kL2P = std::uint64_t{1} << G_L2P;
    constexpr std::uint64_t kL2WT = std::uint64_t{1} << G_L2WT;
    std::uint64_t used = m_globalList.mask;
    std::uint64_t dirty = m_blocks[BLOCK_TRANSFORM]->m_dirty;
    // Leaves early unless the current shader reads one of the two matrices and one of the first
    // three transform slots is dirty. It has to run before the blocks are sent, so that new
    // results go out in the same commit.
    if (!(used & (kL2P | kL2WT)) || !(dirty & 7)) return;
    // The first palette matrix: three float4 rows, transposed, last column (0, 0, 0, 1).
    float m[16];
    for (int r = 0; r < 4; ++r) {
        // Turns three registers with the translation in w into a row-vector matrix with the
        // translation in its last row. For example palette[0][3], the x translation, lands in
        // m[12].
        for (int c = 0; c < 3; ++c) m[r * 4 + c] = m_storage.palette[c][r];
        m[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
    }
    CShaderParameterBlock* g = m_blocks[BLOCK_GLOBAL];
    // This product depends on both the palette and the view-projection, so either dirty bit
    // triggers it. The inverse below depends on the palette alone and tests only bit 0.
    if ((used & kL2P) && (dirty & 3)) {
        d3d9::D3DXMatrixMultiply(reinterpret_cast<d3d9::D3DXMATRIX*>(m_storage.l2p),
                                 reinterpret_cast<const d3d9::D3DXMATRIX*>(m),
                                 reinterpret_cast<const d3d9::D3DXMATRIX*>(m_storage.w2p));
        markSlot(g, G_L2P);
    }
    if ((used & kL2WT) && (dirty & 1)) {
        float inverse[16];
        // With a singular matrix the previous contents stay and nothing is marked. Otherwise
        // register r receives column r of the inverse, with w = 0.
        if (invertRotation(inverse, m)) {
            storeMatrix3x4Transposed(&m_storage.l2wt[0][0], 0, inverse);
            markShaderConstantsDirty(g, G_L2WT, 0, 3);
        }
    }
}

enum ManagerUploadMode : unsigned { UPLOAD_NORMAL, UPLOAD_VERTEX_HANDLES, UPLOAD_PIXEL_HANDLES };

void CShaderStateManager::uploadAll(unsigned mode) {
    // Both derived matrices are declared for the vertex stage only, so the pixel pass has no need
    // of them.
    if (mode != UPLOAD_PIXEL_HANDLES) deriveLocalMatrices();
    // In other fog modes the flag stays set, so a change of view is still picked up when mode 4 is
    // chosen later.
    if (m_scatterDirty && m_fogMode == 4) {
        computeScattering();
        m_scatterDirty = false;
    }
    SShaderUploadTarget target = m_device ? uploadTargetOf(*m_device) : SShaderUploadTarget{};
    auto send = [&](CShaderParameterBlock* b) {
        // The shader's own block and the accessories may be null, notably after the shader was
        // unbound.
        if (!b) return;
        if (mode == UPLOAD_VERTEX_HANDLES)
            b->uploadVertexByHandle(target);
        else if (mode == UPLOAD_PIXEL_HANDLES)
            b->uploadPixelByHandle(target);
        else
            b->upload(target);
    };
    for (std::uint32_t b = BLOCK_TRANSFORM; b <= BLOCK_VIEW; ++b) send(m_blocks[b]);
    // A normal commit sends only the global slots on the current shader's list, while the handle
    // modes pass the whole block. The light table is sent by neither this branch nor the loops
    // around it.
    if (mode == UPLOAD_NORMAL)
        m_blocks[BLOCK_GLOBAL]->uploadListed(m_globalList, target);
    else
        send(m_blocks[BLOCK_GLOBAL]);
    for (std::uint32_t b = BLOCK_SHADER; b < BLOCK_COUNT; ++b) send(m_blocks[b]);
}

void CShaderStateManager::commit() { uploadAll(UPLOAD_NORMAL); }
void CShaderStateManager::commitVertexHandles() { uploadAll(UPLOAD_VERTEX_HANDLES); }
void CShaderStateManager::commitPixelHandles() { uploadAll(UPLOAD_PIXEL_HANDLES); }

// ---- Matrix helpers
// --------------------------------------------------------------------------------

void makePerspective(float out[16], float fov, float aspect, float nearDistance, float farDistance,
                     std::uint32_t flags, float zoom) {
    // A field of view of 90 degrees with zoom 1 gives e = 1, and an aspect of 2 then makes out[0]
    // = 0.5. A larger zoom value makes e smaller and so widens the view.
    float e = 1.0f / (std::tan(fov * 0.5f) * zoom);
    for (int i = 0; i < 16; ++i) out[i] = 0;
    out[0] = e / aspect;
    out[5] = e;
    // Makes w equal to -z, which fits a right-handed view space looking down -z.
    out[11] = -1.0f;
    if (flags & 2) {
        // With near 1 and far 2 both terms are -2: z = -1 gives depth 0 and z = -2 gives 2 / 2 =
        // 1. The other branch yields -3 and -4 and maps the same two points to -1 and 1. Near and
        // far must differ in both.
        out[10] = farDistance / (nearDistance - farDistance);
        out[14] = out[10] * nearDistance;
    } else {
        out[10] = (nearDistance + farDistance) / (nearDistance - farDistance);
        out[14] = 2.0f * nearDistance * farDistance / (nearDistance - farDistance);
    }
}

void makeLookAt(float out[16], const float eye[3], const float target[3], const float up[3]) {
    d3d9::D3DXVECTOR3 e{eye[0], eye[1], eye[2]};
    d3d9::D3DXVECTOR3 t{target[0], target[1], target[2]};
    d3d9::D3DXVECTOR3 u{up[0], up[1], up[2]};
    d3d9::D3DXMATRIX m;
    // The right-handed form matches makePerspective; a left-handed view would put the scene behind
    // its w.
    d3d9::D3DXMatrixLookAtRH(&m, &e, &t, &u);
    std::memcpy(out, m.m, sizeof m.m);
}

bool invertRotation(float out[16], const float m[16]) {
    auto a = [m](int r, int c) { return m[r * 4 + c]; };
    float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    // Only an exact zero counts as singular; a tiny determinant passes and gives very large
    // entries.
    if (det == 0.0f) return false;
    float k = 1.0f / det;
    // Built in a local array because m is still being read, so out may be the same array as m. A
    // uniform scale of 2 has c00 = 4 and det = 8, which gives 0.5 on the diagonal.
    float r[16] = {};
    r[0] = c00 * k;
    r[1] = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * k;
    r[2] = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * k;
    r[4] = c01 * k;
    r[5] = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * k;
    r[6] = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * k;
    r[8] = c02 * k;
    r[9] = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * k;
    r[10] = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * k;
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof r);
    return true;
}

void CShaderStateManager::setElapsedTime(double seconds) {
    CShaderParameterBlock* g = m_blocks[BLOCK_GLOBAL];
    const SShaderParamSlot* slot = g ? g->slot(G_TIMER) : nullptr;
    if (!slot || !std::isfinite(seconds)) return;
    // Works in double and narrows only the small remainder, which keeps fractions of a second
    // after long runs. 7325.5 seconds give 2 periods and 125.5 left over. Since floor rounds down,
    // -10 gives -1 and 3590, so the remainder is not negative.
    const double periods = std::floor(seconds / kTimerPeriod);
    const float timer[4] = {static_cast<float>(seconds - periods * kTimerPeriod),
                            static_cast<float>(periods), static_cast<float>(kTimerPeriod),
                            slot->value.f[3]};
    setCachedShaderVector(g, G_TIMER, timer);
}

void CShaderStateManager::frameTimeTerms(float out[3]) const {
    const SShaderParamSlot* slot = m_blocks[BLOCK_GLOBAL] ? m_blocks[BLOCK_GLOBAL]->slot(G_TIMER)
                                                          : nullptr;
    // The value is read only while the slot holds it inline; otherwise all three terms are zero.
    const bool held = slot && slot->storage == SHADER_STORAGE_INLINE;
    out[0] = held ? slot->value.f[0] : 0.0f;
    // Period and period count change places against the slot's order. For 7325.5 seconds the
    // result is 125.5, 3600, 2.
    out[1] = held ? slot->value.f[2] : 0.0f;
    out[2] = held ? slot->value.f[1] : 0.0f;
}

}  // namespace mgfx
