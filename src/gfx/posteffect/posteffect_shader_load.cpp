// Loading a post-effect shader stream: the header, the table walk with its checks, the lookups
// and the per-pass binding lists.
#include <cstring>
#include <new>

#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/string_hash.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Shared by all three allocations made here: the shader object, the stream body and the runtime
// block.
constexpr S_ALLOCATION_INFO kPeShaderAlloc{25, 0};
// Bodies larger than this are refused rather than allocated.
constexpr std::uint64_t kPeMaxBody = 64u << 20;
// Binding lists past this are refused.
constexpr std::uint64_t kPeMaxBindings = 1u << 22;
// Compiled-shader counts past this are refused.
constexpr std::uint32_t kPeMaxShaders = 0xFFFF;

// These are record strides in stream bytes, not sizes of the desc structs in the header. The fixed
// offsets used by the lookups must stay inside them: the last parameter field read is 4 bytes at
// offset 40, which ends exactly at 44.
constexpr std::uint32_t kPeParamSize = 44;
constexpr std::uint32_t kPeAnnotationSize = 68;
constexpr std::uint32_t kPeTextureSize = 24;
constexpr std::uint32_t kPeFormatSize = 24;
constexpr std::uint32_t kPeSamplerSize = 20;
constexpr std::uint32_t kPeTechniqueSize = 12;
constexpr std::uint32_t kPePassSize = 28;
constexpr std::uint32_t kPeSetupSize = 48;
constexpr std::uint32_t kPeRenderStateSize = 12;

// Goes through memcpy because table records follow a string area of arbitrary length, so a field
// can sit at any address; a direct 32-bit load could be misaligned.
std::uint32_t peLoad32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint16_t peLoad16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Rounds up to a multiple of 16: 40 becomes 48, while 48 and 0 stay as they are.
std::size_t peAlign(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

}  // namespace

// Only sets up an empty object; the tables stay null until load() runs. The allocator is kept in
// the shader because the body, the runtime block and the object itself are all freed through it.
CPostEffectShader* CPostEffectShader::create(IMemoryAllocator* allocator,
                                             CDX9GraphicsDevice* device) {
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (!allocator) return nullptr;
    void* memory = allocator->allocateZeroed(sizeof(CPostEffectShader), &kPeShaderAlloc);
    if (!memory) return nullptr;
    auto* shader = new (memory) CPostEffectShader();
    shader->m_allocator = allocator;
    // The reference taken here is the one the destructor gives back.
    if (device) device->addRef();
    shader->m_device = device;
    shader->addRef();
    return shader;
}

// Counted objects are released before the memory that holds their pointers: the pixel and vertex
// shader pointers live inside m_runtime, so that block must outlast the loop.
CPostEffectShader::~CPostEffectShader() {
    // m_runtimePasses stays null until buildRuntime() has its block, so a shader whose load failed
    // earlier skips the loop even though m_passCount may already be set.
    for (std::uint32_t k = 0; m_runtimePasses && k < m_passCount; ++k) {
        safeRelease(m_runtimePasses[k].pixelShader);
        safeRelease(m_runtimePasses[k].vertexShader);
    }
    releaseOutputs();
    safeRelease(m_currentFunctor);
    if (m_runtime) m_allocator->free(m_runtime);
    if (m_data) m_allocator->free(m_data);
    m_runtime = nullptr;
    m_data = nullptr;
    safeRelease(m_device);
}

void CPostEffectShader::onFinalRelease() {
    // The allocator pointer is copied first because the member can't be read once the destructor
    // has run, and the object's own memory still has to be freed.
    IMemoryAllocator* owner = m_allocator;
    this->~CPostEffectShader();
    owner->free(this);
}

void CPostEffectShader::releaseOutputs() {
    // Walks all four slots rather than m_outputCount, so no held reference depends on the count
    // being right.
    for (std::uint32_t i = 0; i < kMaxOutputs; ++i) safeRelease(m_outputs[i]);
    m_outputCount = 0;
}

void CPostEffectShader::setBaseSize(std::uint32_t width, std::uint32_t height) {
    m_hasBaseSize = 1;
    m_baseWidth = width;
    m_baseHeight = height;
}

bool CPostEffectShader::getBaseSize(std::uint32_t* width, std::uint32_t* height) const {
    // Without an earlier setBaseSize() the outputs are left untouched, so callers must test the
    // result.
    if (!m_hasBaseSize) return false;
    if (width) *width = m_baseWidth;
    if (height) *height = m_baseHeight;
    return true;
}

// Runs in a fixed order: header, body, parseTables(), then buildRuntime(), which relies on the
// ranges parseTables() has checked. Nothing is rolled back on failure; the destructor frees what
// was allocated. Once the body is allocated, a further load() on the same object is refused, even
// if the first one failed.
bool CPostEffectShader::load(IInputStream* stream) {
    if (!stream || m_data) return false;
    if (stream->read(m_header, 0, kPostEffectHeaderSize) != kPostEffectHeaderSize) return false;
    if (std::memcmp(m_header, "_SPZ", 4) != 0) return false;
    m_version = peLoad32(m_header + 4);
    if (m_version != kPostEffectVersion3100 && m_version != kPostEffectVersion4100) return false;
    // An entry is 4 leading bytes plus the pass mask: one 32-bit word in version 3100 (8 bytes),
    // three words otherwise (16 bytes). It must be set before parseTables(), which sizes the mask
    // tables with it.
    m_maskEntrySize = m_version == kPostEffectVersion3100 ? 8 : 16;
    const std::uint32_t headerSize = peLoad32(m_header + 0x10);
    const std::uint32_t dataSize = peLoad32(m_header + 0x54);
    // The data size counts the header too, so the body is the difference: 5000 with a header size
    // of 100 leaves 4900 bytes. This test keeps the subtraction from wrapping.
    if (dataSize < headerSize) return false;
    const std::uint64_t bodySize = std::uint64_t{dataSize} - headerSize;
    // The upper limit also makes the later casts of bodySize to 32 bits lossless.
    if (bodySize == 0 || bodySize > kPeMaxBody) return false;
    m_vertexShaderCount = peLoad32(m_header + 0x4C);
    m_pixelShaderCount = peLoad32(m_header + 0x50);
    m_largestShader = peLoad32(m_header + 0x60);
    if (m_vertexShaderCount > kPeMaxShaders || m_pixelShaderCount > kPeMaxShaders) return false;
    if (m_largestShader > kPeMaxBody) return false;
    m_data = static_cast<std::uint8_t*>(
        m_allocator->allocateZeroed(static_cast<std::size_t>(bodySize), &kPeShaderAlloc));
    if (!m_data) return false;
    // A short read fails the load, so the table walk never runs over the zeroed remainder of a
    // truncated body.
    if (stream->read(m_data, 0, static_cast<std::uint32_t>(bodySize)) != bodySize) return false;
    if (!parseTables(static_cast<std::uint32_t>(bodySize))) return false;
    return buildRuntime();
}

// Turns the header's counts into table pointers inside m_data, then checks the ranges that other
// methods use without testing again. The pointers may be relied on only when this returns true.
bool CPostEffectShader::parseTables(std::uint32_t bodySize) {
    const std::uint8_t* h = m_header;
    m_paramCount = peLoad16(h + 0x34);
    m_textureCount = peLoad16(h + 0x36);
    m_samplerCount = peLoad16(h + 0x38);
    m_passCount = peLoad16(h + 0x3A);
    m_techniqueCount = peLoad16(h + 0x3C);
    m_annotationCount = peLoad16(h + 0x3E);
    m_formatCount = peLoad16(h + 0x40);
    const std::uint32_t setupCount = peLoad16(h + 0x42);
    const std::uint32_t renderStateCount = peLoad16(h + 0x46);
    // Passes, setups, render states and runtime passes are all addressed by the same index k, so
    // one bound, m_passCount, has to hold for each of them.
    if (setupCount != m_passCount || renderStateCount != m_passCount) return false;
    m_stringSize = peLoad32(h + 0x58);
    m_defaultSize = peLoad32(h + 0x5C);

    // Running offset of the next table. It is 64 bits wide so that sums of hostile or damaged
    // counts can't wrap and pass the final size check.
    std::uint64_t at = 0;
    auto take = [&](std::uint64_t bytes) -> std::uint8_t* {
        // A table that would start past the end gets the body's start instead, so no out-of-range
        // pointer is formed. The offset still advances, and the single check after the last table
        // then rejects the stream.
        std::uint8_t* p = m_data + (at <= bodySize ? at : 0);
        at += bytes;
        return p;
    };
    const std::uint64_t masks = std::uint64_t{m_techniqueCount} * m_maskEntrySize;
    // The tables lie back to back in the stream, so the order of these calls is the file layout.
    // Moving, adding or dropping one shifts every table after it.
    m_strings = take(m_stringSize);
    m_params = take(std::uint64_t{m_paramCount} * kPeParamSize);
    m_annotations = take(std::uint64_t{m_annotationCount} * kPeAnnotationSize);
    m_defaults = take(m_defaultSize);
    m_textures = take(std::uint64_t{m_textureCount} * kPeTextureSize);
    m_formats = take(std::uint64_t{m_formatCount} * kPeFormatSize);
    m_samplers = take(std::uint64_t{m_samplerCount} * kPeSamplerSize);
    m_samplerStates = take(std::uint64_t{m_samplerCount} * kPeSamplerSize);
    m_techniques = take(std::uint64_t{m_techniqueCount} * kPeTechniqueSize);
    // One mask entry per technique and parameter, stored technique by technique; the sampler masks
    // that follow have the same shape.
    m_paramMasks = take(masks * m_paramCount);
    m_samplerMasks = take(masks * m_samplerCount);
    m_passes = take(std::uint64_t{m_passCount} * kPePassSize);
    m_passSetups = take(std::uint64_t{m_passCount} * kPeSetupSize);
    m_renderStates = take(std::uint64_t{m_passCount} * kPeRenderStateSize);
    if (at > bodySize) return false;

    // Every pass range lies inside the passes and the version's pass limit.
    const std::uint32_t limit = m_version == kPostEffectVersion3100 ? kMaxPasses3100 : kMaxPasses;
    for (std::uint32_t t = 0; t < m_techniqueCount; ++t) {
        const std::uint8_t* r = m_techniques + t * kPeTechniqueSize;
        const std::uint32_t first = peLoad16(r + 8);
        const std::uint32_t count = peLoad16(r + 10);
        // Both values come from 16-bit fields, so the sum can't wrap. The limits match the mask
        // widths: 32 passes fit one word and 96 fit three, which keeps buildRuntime()'s bit lookup
        // inside its array.
        if (count > limit || first + count > m_passCount) return false;
    }
    // Every value lies inside the default block.
    for (std::uint32_t p = 0; p < m_paramCount; ++p) {
        const std::uint8_t* r = m_params + p * kPeParamSize;
        // Added in 64 bits: an offset of 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
        // and seem to fit. getParameterValue() relies on this check and makes none of its own on
        // the offset.
        const std::uint64_t end = std::uint64_t{peLoad32(r + 40)} + peLoad32(r + 36);
        if (end > m_defaultSize) return false;
    }
    return true;
}

// Finds the entry at technique * columns + column and skips its first 4 bytes. With 16-byte
// entries, 3 columns, technique 2 and column 1, that is entry 7 at byte 112, and word 1 is read at
// byte 120.
std::uint32_t CPostEffectShader::maskWord(const std::uint8_t* table, std::uint32_t columns,
                                          std::uint32_t technique, std::uint32_t column,
                                          std::uint32_t word) const {
    if (technique >= m_techniqueCount || column >= columns || word >= 3) return 0;
    // An 8-byte entry holds just one mask word; reading further would run into the next entry. The
    // missing words count as no passes.
    if (m_maskEntrySize == 8 && word > 0) return 0;
    const std::uint8_t* e = table + (std::size_t{technique} * columns + column) * m_maskEntrySize;
    return peLoad32(e + 4 + word * 4);
}

bool CPostEffectShader::getParameterMask(std::uint32_t technique, std::uint32_t parameter,
                                         std::uint32_t out[3]) const {
    // On failure out is not written; on success all three words are set, with zeros for those the
    // version doesn't store.
    if (!m_data || technique >= m_techniqueCount || parameter >= m_paramCount) return false;
    for (std::uint32_t w = 0; w < 3; ++w)
        out[w] = maskWord(m_paramMasks, m_paramCount, technique, parameter, w);
    return true;
}

bool CPostEffectShader::getSamplerMask(std::uint32_t technique, std::uint32_t sampler,
                                       std::uint32_t out[3]) const {
    if (!m_data || technique >= m_techniqueCount || sampler >= m_samplerCount) return false;
    for (std::uint32_t w = 0; w < 3; ++w)
        out[w] = maskWord(m_samplerMasks, m_samplerCount, technique, sampler, w);
    return true;
}

// Works in two rounds over the same masks: the first counts the bindings to size one block, the
// second fills it. Both rounds must select the same bits, or the lists would overrun the block.
// The block holds texture pointers, runtime passes, parameter bindings and sampler bindings, in
// that order.
bool CPostEffectShader::buildRuntime() {
    auto bit = [](const std::uint32_t mask[3], std::uint32_t j) {
        // Pass numbers here are relative to the technique: pass 40 is bit 8 of word 1.
        return (mask[j / 32] >> (j % 32)) & 1u;
    };
    std::uint64_t paramBindings = 0;
    std::uint64_t samplerBindings = 0;
    std::uint32_t mask[3];
    for (std::uint32_t t = 0; t < m_techniqueCount; ++t) {
        SPostEffectTechniqueDesc tech;
        getTechniqueDesc(t, &tech);
        for (std::uint32_t j = 0; j < tech.passCount; ++j) {
            for (std::uint32_t p = 0; p < m_paramCount; ++p) {
                getParameterMask(t, p, mask);
                paramBindings += bit(mask, j);
            }
            for (std::uint32_t s = 0; s < m_samplerCount; ++s) {
                getSamplerMask(t, s, mask);
                samplerBindings += bit(mask, j);
            }
        }
        // Checked after each technique, so an oversized stream stops early and the byte sizes
        // below stay small.
        if (paramBindings + samplerBindings > kPeMaxBindings) return false;
    }
    // Each section but the last is rounded up to 16 bytes so that the next one starts at an
    // aligned offset for its structs.
    const std::size_t pointerBytes = peAlign(sizeof(S_DX9_GD_TEXTURE*) * m_textureCount);
    const std::size_t passBytes = peAlign(sizeof(SPostEffectRuntimePass) * m_passCount);
    const std::size_t paramBytes = peAlign(sizeof(SPostEffectParamBinding) * paramBindings);
    const std::size_t samplerBytes = sizeof(SPostEffectSamplerBinding) * samplerBindings;
    const std::size_t total = pointerBytes + passBytes + paramBytes + samplerBytes;
    m_runtime = static_cast<std::uint8_t*>(
        m_allocator->allocateZeroed(total ? total : 16, &kPeShaderAlloc));
    if (!m_runtime) return false;
    m_texturePointers = reinterpret_cast<const S_DX9_GD_TEXTURE**>(m_runtime);
    m_runtimePasses = reinterpret_cast<SPostEffectRuntimePass*>(m_runtime + pointerBytes);
    for (std::uint32_t k = 0; k < m_passCount; ++k)
        new (&m_runtimePasses[k]) SPostEffectRuntimePass{};
    auto* params = reinterpret_cast<SPostEffectParamBinding*>(m_runtime + pointerBytes + passBytes);
    auto* samplers = reinterpret_cast<SPostEffectSamplerBinding*>(m_runtime + pointerBytes +
                                                                  passBytes + paramBytes);
    for (std::uint32_t t = 0; t < m_techniqueCount; ++t) {
        SPostEffectTechniqueDesc tech;
        getTechniqueDesc(t, &tech);
        for (std::uint32_t j = 0; j < tech.passCount; ++j) {
            SPostEffectRuntimePass& rp = m_runtimePasses[tech.firstPass + j];
            // Each pass's list begins where the previous one ended; the params and samplers
            // cursors move on only after a list is complete.
            rp.parameters = params;
            rp.parameterCount = 0;
            for (std::uint32_t p = 0; p < m_paramCount; ++p) {
                getParameterMask(t, p, mask);
                if (!bit(mask, j)) continue;
                SPostEffectParamBinding& b = params[rp.parameterCount++];
                // The index fits 16 bits because m_paramCount itself was read from a 16-bit field.
                b.parameter = static_cast<std::uint16_t>(p);
                // The element count and the two shader handles stay zero from the zeroed
                // allocation, since they depend on the compiled shaders, which are bound later.
                b.typeCode = peLoad32(m_params + p * kPeParamSize + 20);
            }
            params += rp.parameterCount;
            rp.samplers = samplers;
            rp.samplerCount = 0;
            for (std::uint32_t s = 0; s < m_samplerCount; ++s) {
                getSamplerMask(t, s, mask);
                if (!bit(mask, j)) continue;
                samplers[rp.samplerCount++].sampler = static_cast<std::uint16_t>(s);
            }
            samplers += rp.samplerCount;
        }
    }
    return true;
}

// ---- Lookups ------------------------------------------------------------------------------------

const char* CPostEffectShader::getString(std::uint32_t offset) const {
    if (!m_strings || offset >= m_stringSize) return nullptr;
    // The terminator must lie within the string area. With a size of 10 and offset 8, only 2 bytes
    // are searched; without a zero there the result is null. The returned pointer refers to the
    // body itself and lives as long as the shader.
    const void* end = std::memchr(m_strings + offset, 0, m_stringSize - offset);
    return end ? reinterpret_cast<const char*>(m_strings + offset) : nullptr;
}

const std::uint8_t* CPostEffectShader::record(const std::uint8_t* base, std::uint32_t count,
                                              std::uint32_t size, std::uint32_t index) const {
    // The common bounds check of the record lookups: null before a body is loaded or when the
    // index is at or past the count.
    if (!m_data || !base || index >= count) return nullptr;
    return base + std::size_t{index} * size;
}

bool CPostEffectShader::getParameterDesc(std::uint32_t index, SPostEffectParamDesc* out) const {
    const std::uint8_t* r = record(m_params, m_paramCount, kPeParamSize, index);
    if (!r || !out) return false;
    out->name = getString(peLoad32(r));
    // The word at offset 12 tells whether there is a semantic at all; when it is zero, the string
    // offset at 4 is ignored.
    out->semantic = peLoad32(r + 12) ? getString(peLoad32(r + 4)) : nullptr;
    out->nameHash = peLoad32(r + 8);
    out->semanticHash = hashPostEffectName(out->semantic);
    out->typeCode = peLoad32(r + 20);
    out->elementCount = r[26];
    out->inContainer = r[28];
    out->inContainer2 = r[29];
    const std::uint32_t annotation = peLoad16(r + 32);
    // 255 means none even when the table has more entries than that, and an index past the table
    // is turned into the same 0xFFFF.
    out->annotation = (annotation == 255 || annotation >= m_annotationCount) ? 0xFFFF : annotation;
    out->valueSize = peLoad32(r + 36);
    out->valueOffset = peLoad32(r + 40);
    return true;
}

const void* CPostEffectShader::getParameterValue(std::uint32_t index) const {
    const std::uint8_t* r = record(m_params, m_paramCount, kPeParamSize, index);
    return r ? m_defaults + peLoad32(r + 40) : nullptr;
}

// Points into the default block itself, so a write through it changes the value that later readers
// see. Callers must keep to the parameter's value size, since the next value may follow directly.
void* CPostEffectShader::getParameterValue(std::uint32_t index) {
    const std::uint8_t* r = record(m_params, m_paramCount, kPeParamSize, index);
    return r ? m_defaults + peLoad32(r + 40) : nullptr;
}

// Compares hashes only, never the strings, and the first match wins; two names with the same hash
// can't be told apart.
std::int32_t CPostEffectShader::findParameter(const char* name) const {
    const std::uint32_t hash = hashPostEffectName(name);
    for (std::uint32_t p = 0; p < m_paramCount; ++p)
        if (peLoad32(m_params + p * kPeParamSize + 8) == hash) return static_cast<std::int32_t>(p);
    return -1;
}

std::int32_t CPostEffectShader::findParameterBySemantic(const char* semantic) const {
    const std::uint32_t hash = hashPostEffectName(semantic);
    SPostEffectParamDesc d;
    // Parameters without a semantic carry hash 0, so the null test keeps them from matching a
    // search whose hash is also 0.
    for (std::uint32_t p = 0; p < m_paramCount; ++p)
        if (getParameterDesc(p, &d) && d.semantic && d.semanticHash == hash)
            return static_cast<std::int32_t>(p);
    return -1;
}

bool CPostEffectShader::getTextureDesc(std::uint32_t index, SPostEffectTextureDesc* out) const {
    const std::uint8_t* r = record(m_textures, m_textureCount, kPeTextureSize, index);
    if (!r || !out) return false;
    out->name = getString(peLoad32(r));
    out->semantic = peLoad32(r + 12) ? getString(peLoad32(r + 4)) : nullptr;
    out->nameHash = peLoad32(r + 8);
    out->semanticHash = hashPostEffectName(out->semantic);
    out->kind = peLoad32(r + 16);
    const std::uint32_t format = peLoad16(r + 20);
    // An index past the format table becomes 0xFFFF, so any other value can go straight to
    // getFormatDesc().
    out->formatIndex = format < m_formatCount ? format : 0xFFFF;
    return true;
}

bool CPostEffectShader::getFormatDesc(std::uint32_t index, SPostEffectFormatDesc* out) const {
    const std::uint8_t* r = record(m_formats, m_formatCount, kPeFormatSize, index);
    if (!r || !out) return false;
    out->format = static_cast<std::int32_t>(peLoad32(r));
    out->fixedWidth = peLoad32(r + 4);
    out->fixedHeight = peLoad32(r + 8);
    std::memcpy(&out->widthScale, r + 12, 4);
    std::memcpy(&out->heightScale, r + 16, 4);
    out->flags[0] = r[20];
    out->flags[1] = r[21];
    out->flags[2] = r[22];
    return true;
}

bool CPostEffectShader::getTechniqueDesc(std::uint32_t index, SPostEffectTechniqueDesc* out) const {
    const std::uint8_t* r = record(m_techniques, m_techniqueCount, kPeTechniqueSize, index);
    if (!r || !out) return false;
    out->name = getString(peLoad32(r));
    out->nameHash = peLoad32(r + 4);
    out->firstPass = peLoad16(r + 8);
    out->passCount = peLoad16(r + 10);
    return true;
}

std::int32_t CPostEffectShader::findTechnique(const char* name) const {
    const std::uint32_t hash = hashPostEffectName(name);
    for (std::uint32_t t = 0; t < m_techniqueCount; ++t)
        if (peLoad32(m_techniques + t * kPeTechniqueSize + 4) == hash)
            return static_cast<std::int32_t>(t);
    return -1;
}

bool CPostEffectShader::getPassSetup(std::uint32_t k, SPostEffectPassSetup* out) const {
    const std::uint8_t* r = record(m_passSetups, m_passCount, kPeSetupSize, k);
    if (!r || !out) return false;
    out->functorName = getString(peLoad32(r));
    // An empty name is treated like a missing one, which leaves callers a single null test for a
    // pass without a functor.
    if (out->functorName && !out->functorName[0]) out->functorName = nullptr;
    std::memcpy(out->arguments, r + 4, 16);
    out->outputKey = peLoad16(r + 20);
    out->inputKey = peLoad16(r + 22);
    out->clearColor = peLoad32(r + 24);
    out->clear = r[28];
    out->clearOnce = r[29];
    std::memcpy(&out->targetMarginX, r + 32, 2);
    std::memcpy(&out->targetMarginY, r + 34, 2);
    std::memcpy(&out->sourceMarginX, r + 36, 2);
    std::memcpy(&out->sourceMarginY, r + 38, 2);
    const std::uint32_t sample = peLoad32(r + 40);
    // Any index past the parameters becomes kPostEffectNone, so a stored value is either usable as
    // a parameter index or clearly none.
    out->sampleOffsetParam = sample < m_paramCount ? sample : kPostEffectNone;
    // Copied as stored, without a check against the technique's passes; getPassLinks() does that
    // filtering.
    std::memcpy(out->links, r + 44, 4);
    return true;
}

std::int32_t CPostEffectShader::getPassIndex(std::uint32_t technique, std::uint32_t pass) const {
    SPostEffectTechniqueDesc t;
    if (!getTechniqueDesc(technique, &t) || pass >= t.passCount) return -1;
    // With a first pass of 4, pass 2 of the technique is runtime pass 6. parseTables() guarantees
    // that the result is below m_passCount.
    return static_cast<std::int32_t>(t.firstPass + pass);
}

bool CPostEffectShader::getPassSetup(std::uint32_t technique, std::uint32_t pass,
                                     SPostEffectPassSetup* out) const {
    const std::int32_t k = getPassIndex(technique, pass);
    return k >= 0 && getPassSetup(static_cast<std::uint32_t>(k), out);
}

std::int32_t CPostEffectShader::getOutputKey(std::uint32_t technique, std::uint32_t pass) const {
    SPostEffectPassSetup s;
    if (!getPassSetup(technique, pass, &s)) return -1;
    // The 16-bit key is returned as stored, so a pass without one gives 65535 (kPostEffectNoKey),
    // while -1 means that the pass doesn't exist.
    return s.outputKey;
}

std::int32_t CPostEffectShader::getLinkedOutputKey(std::uint32_t technique, std::uint32_t pass,
                                                   std::uint32_t link) const {
    const std::int32_t k = getPassIndex(technique, pass);
    if (k < 0 || link >= 4) return -1;
    std::uint8_t links[4];
    if (!getPassLinks(technique, pass, links) || links[link] == 255) return -1;
    // A link is a pass number within the same technique, not a runtime index, so it goes through
    // the technique again: link 2 with first pass 4 reads the setup of runtime pass 6.
    return getOutputKey(technique, links[link]);
}

// The links are not taken from setup k directly: pass record k names, at offset 22, the setup
// record that supplies them.
bool CPostEffectShader::getPassLinks(std::uint32_t technique, std::uint32_t pass,
                                     std::uint8_t out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = 255;
    const std::int32_t k = getPassIndex(technique, pass);
    SPostEffectTechniqueDesc t;
    if (k < 0 || !getTechniqueDesc(technique, &t)) return false;
    const std::uint8_t* r =
        record(m_passes, m_passCount, kPePassSize, static_cast<std::uint32_t>(k));
    SPostEffectPassSetup linked;
    // A setup index outside the table is not an error; the pass simply has no links, and all four
    // bytes stay 255.
    if (!getPassSetup(peLoad16(r + 22), &linked)) return true;
    for (int i = 0; i < 4; ++i)
        if (linked.links[i] < t.passCount) out[i] = linked.links[i];
    return true;
}

bool CPostEffectShader::getPassShaderIndices(std::uint32_t k, std::uint32_t* vertex,
                                             std::uint32_t* pixel) const {
    const std::uint8_t* r = record(m_passes, m_passCount, kPePassSize, k);
    if (!r) return false;
    // Both indices are handed out as stored and are not compared with the shader counts here.
    if (vertex) *vertex = peLoad32(r + 12);
    if (pixel) *pixel = peLoad32(r + 16);
    return true;
}

std::uint32_t CPostEffectShader::getSamplerNameOffset(std::uint32_t sampler) const {
    const std::uint8_t* r = record(m_samplers, m_samplerCount, kPeSamplerSize, sampler);
    // The failure value is at or past any string size, so passing it on to getString() yields
    // null.
    return r ? peLoad32(r) : 0xFFFFFFFFu;
}

// Takes two steps: the sampler record holds a 16-bit index into the sampler-state table, and that
// state's first word is the texture index. Both are bounds-checked, since parseTables() doesn't
// look at them.
std::int32_t CPostEffectShader::getSamplerTexture(std::uint32_t sampler) const {
    const std::uint8_t* r = record(m_samplers, m_samplerCount, kPeSamplerSize, sampler);
    if (!r) return -1;
    std::uint16_t stateIndex;
    std::memcpy(&stateIndex, r + 16, 2);
    const std::uint8_t* state = record(m_samplerStates, m_samplerCount, kPeSamplerSize, stateIndex);
    if (!state) return -1;
    const std::uint32_t texture = peLoad32(state);
    return texture < m_textureCount ? static_cast<std::int32_t>(texture) : -1;
}

const S_DX9_GD_TEXTURE* CPostEffectShader::getTexturePointer(std::uint32_t i) const {
    // Entries start out null in the zeroed runtime block, so null can mean an unset entry as well
    // as an index out of range.
    return (m_texturePointers && i < m_textureCount) ? m_texturePointers[i] : nullptr;
}

// The writable view used while compiled shaders are bound. References stored in the record's two
// shader pointers are released by the destructor.
SPostEffectRuntimePass* CPostEffectShader::runtimePass(std::uint32_t k) {
    return (m_runtimePasses && k < m_passCount) ? &m_runtimePasses[k] : nullptr;
}

const SPostEffectRuntimePass* CPostEffectShader::getRuntimePass(std::uint32_t k) const {
    return (m_runtimePasses && k < m_passCount) ? &m_runtimePasses[k] : nullptr;
}

}  // namespace mgfx
