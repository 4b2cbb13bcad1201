// The shader's per-draw state: the texture-stage layout and its stage steps, the draw-state word
// and the skinning mode.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace {

using SM = CShaderStateManager;

constexpr std::uint32_t kLayoutMaxRecords = 16;

// Joins two bytes, low byte first, so 0x34 0x12 reads as 0x1234 whatever the alignment of the
// layout.
std::uint16_t layoutHalf(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Record and stage counts, at most the 16 records a layout holds.
std::uint32_t layoutRecordCount(const std::uint8_t* layout) {
    const std::uint32_t n = layoutHalf(layout);
    return n < kLayoutMaxRecords ? n : kLayoutMaxRecords;
}
std::uint32_t layoutStageCount(const std::uint8_t* layout) {
    const std::uint32_t n = layoutHalf(layout + 2);
    return n < kLayoutMaxRecords ? n : kLayoutMaxRecords;
}
// The sphere-map record, or -1 (also for an index outside the 16 records).
std::int32_t layoutSpecial(const std::uint8_t* layout) {
    // The cast to a signed half turns 0xFFFF into -1, which the range test then reports as no
    // record.
    const std::int32_t s = static_cast<std::int16_t>(layoutHalf(layout + 4));
    return s >= 0 && s < static_cast<std::int32_t>(kLayoutMaxRecords) ? s : -1;
}

// One decoded 12-byte record. Records start 8 bytes into the layout, so record 2 begins at byte
// 32. The texture index is signed, so a stored 0xFFFF becomes -1 and textureOfSet answers null for
// it.
struct LayoutRecord {
    std::int32_t texture;
    std::uint16_t coordinates, codeA, codeB, operation, argument;
};
LayoutRecord layoutRecord(const std::uint8_t* layout, std::uint32_t i) {
    const std::uint8_t* r = layout + 8 + 12 * i;
    return {static_cast<std::int16_t>(layoutHalf(r)),
            layoutHalf(r + 2),
            layoutHalf(r + 4),
            layoutHalf(r + 6),
            layoutHalf(r + 8),
            layoutHalf(r + 10)};
}

// Every unusable case, such as no set, a negative index or one past the set's count, gives null,
// so callers can store the result in a slot without testing it.
const S_DX9_GD_TEXTURE* textureOfSet(const CDX9TexContext* set, std::int32_t index) {
    if (!set || index < 0 || static_cast<std::uint32_t>(index) >= set->m_count || !set->m_textures)
        return nullptr;
    return set->m_textures[index];
}

// "vSAMap" for a stage kind, halved for shaders below pixel model 2.0.
void stageKindVector(float out[4], std::uint32_t kind, bool halve) {
    static const float kKind4[4] = {-1.007874f, 1.9921875f, 0.0f, 2.007874f};
    static const float kKind2[4] = {0, 0, 1, 1};
    static const float kKind0[4] = {1, 0, 1, 0};
    static const float kOther[4] = {1, 1, 0, 0};
    const float* v = kind == 4 ? kKind4 : kind == 2 ? kKind2 : kind == 0 ? kKind0 : kOther;
    // Halving applies to all four components: kind 2 gives {0, 0, 1, 1}, or {0, 0, 0.5, 0.5} when
    // halved.
    for (int i = 0; i < 4; ++i) out[i] = halve ? v[i] * 0.5f : v[i];
}

void setGlobalFloat(CShaderStateManager* m, std::uint32_t slot, float value) {
    if (CShaderParameterBlock* g = m->block(SM::BLOCK_GLOBAL))
        g->setValue(slot, SHADER_PARAM_FLOAT, &value);
}

void setGlobalVector(CShaderStateManager* m, std::uint32_t slot, const float v[4]) {
    if (CShaderParameterBlock* g = m->block(SM::BLOCK_GLOBAL)) setCachedShaderVector(g, slot, v);
}

// The binding-table entry of a code in one half, or null for a code that names none.
const SShaderSamplerRoute* routeOf(const SShaderSamplerBindingTable& t, std::uint32_t half,
                                   std::uint32_t code) {
    const std::int32_t at = shaderBindingIndex(code);
    return at < 0 ? nullptr : &t.halves[half][at];
}

}  // namespace

// ---- Receiving the layout ----------------------------------------------------------------------

bool CShader::applySceneState(const std::uint8_t* layout, CDX9TexContext* textureSet,
                              std::int32_t textureOffset) {
    if (!layout) return false;
    // The comparison has to come before the copy below, which would make both sides equal. It is
    // skipped when the flag is already set or when there is no choice of state-4 rows to make.
    if (hasSeveral(4) && !(m_status & STAGE_LAYOUT_CHANGED) &&
        std::memcmp(layout, m_layout, kLayoutBytes) != 0)
        m_status |= STAGE_LAYOUT_CHANGED;
    // A caller may hand back the stored layout itself, which needs no copy. memmove also tolerates
    // a source that partly overlaps it.
    if (layout != m_layout) std::memmove(m_layout, layout, kLayoutBytes);
    if (textureSet != m_textureSet) {
        // The new set gains its reference before the old one loses its own. Slots still pointing
        // at the old set's textures are emptied while that set can still be read.
        if (textureSet) textureSet->addRef();
        CDX9TexContext* old = m_textureSet;
        m_textureSet = textureSet;
        clearSlotsOf(old);
        if (old) old->release();
    }
    // The offset is applied to the stored copy, not to the caller's layout. Index 5 with offset 3
    // becomes 8 and is written back low byte first.
    if (textureOffset != 0) {
        const std::uint32_t records = layoutRecordCount(m_layout);
        for (std::uint32_t i = 0; i < records; ++i) {
            std::uint8_t* r = m_layout + 8 + 12 * i;
            const auto index = static_cast<std::uint16_t>(layoutHalf(r) + textureOffset);
            r[0] = static_cast<std::uint8_t>(index);
            r[1] = static_cast<std::uint8_t>(index >> 8);
        }
    }
    // Nothing is bound here. The flags make the next bindMaterialState lay out the stages and
    // route the extra records again.
    m_status |= STAGE_TEXTURES_STALE | BINDINGS_CHANGED;
    if (m_state0.v8 != 0)
        m_status |= SHADOW_TEXTURES;
    else
        m_status &= ~std::uint32_t{SHADOW_TEXTURES};
    // Depth-stage shaders skip the match here, since layoutDepthStages chooses their row once it
    // has counted the stages it really uses.
    if (hasTable(4) && !(m_status & DEPTH_STAGES)) return matchStageLayout(m_layout, m_textureSet);
    return true;
}

// Keeps the selected state-4 row if it can draw the layout and selects another if not, then writes
// the globals that depend on the row. The result is false for a null layout or when the selection
// was not exact; in the latter case the globals are still written.
bool CShader::matchStageLayout(const std::uint8_t* layout, CDX9TexContext* textureSet) {
    if (!layout) return false;
    const std::uint32_t n = layoutStageCount(layout);
    const std::uint32_t records = layoutRecordCount(layout);
    const std::int32_t special = layoutSpecial(layout);
    const LayoutRecord first = layoutRecord(layout, 0);
    bool answer = true;

    // Routed records whose binding names a coordinate slot must use that coordinate set.
    auto routedCoordinatesAgree = [&]() {
        // Records before the stage count are plain stages. Those from it up to the record count
        // are routed through the binding table, and only they are checked here.
        for (std::uint32_t r = n; r < records; ++r) {
            const LayoutRecord rec = layoutRecord(layout, r);
            const SShaderSamplerRoute* a = routeOf(m_bindings, 0, rec.codeA);
            const SShaderSamplerRoute* b = routeOf(m_bindings, 1, rec.codeB);
            if (a && a->coordinateSlot < kNoCoordinate && a->coordinateSlot != rec.coordinates)
                return false;
            if (b && b->coordinateSlot < kNoCoordinate && b->coordinateSlot != rec.coordinates)
                return false;
        }
        return true;
    };
    // A sphere-map record at index 0 shares the first stage, unless there are no stages at all. In
    // the remaining cases it needs a place of its own.
    const bool specialElsewhere = special >= 0 && (special != 0 || n == 0);
    auto specialCheck = [&](std::uint32_t f) {
        if (!specialElsewhere) return true;
        const std::uint32_t set =
            layoutRecord(layout, static_cast<std::uint32_t>(special)).coordinates;
        // With 0x80 set and both bits of 0x140 clear, the record's coordinate set must equal the
        // slot bound to code 2 in the second half. Otherwise only set 0 will do.
        if ((f & 0x80) && !(f & 0x140)) {
            const SShaderSamplerRoute* route = routeOf(m_bindings, 1, 2);
            return route && static_cast<std::int32_t>(set) == route->coordinateSlot;
        }
        return set == 0;
    };

    if (hasSeveral(4) && (m_status & STAGE_LAYOUT_CHANGED)) {
        // The flag is used up here, so an unchanged layout is not matched again on the next call.
        m_status &= ~std::uint32_t{STAGE_LAYOUT_CHANGED};
        const std::uint32_t F = m_state4.flags;
        // Flag 0x1 lets a row serve fewer stages than its count: a row of 4 takes a layout of 3
        // only with that flag set.
        bool fits = (F & 0x1) ? m_state4.count >= n : m_state4.count == n;
        const std::uint16_t firstArgument = first.codeB == 2 ? 0 : first.argument;
        if (n > 0) {
            if (m_state4.h == 0 && firstArgument != 0) fits = false;
            if (!(F & 0x100) && first.codeB == 4) fits = false;
            if (!(F & 0x2))
                for (std::uint32_t i = 1; i < n; ++i) {
                    const LayoutRecord rec = layoutRecord(layout, i);
                    // Stage 0 has no pair, so stage i uses entries 2(i-1) and 2(i-1)+1: stage 3
                    // reads 4 and 5. From stage 8 on the array has no entry, and the row fits only
                    // if operation and argument are both 0.
                    const std::uint32_t p = 2 * (i - 1);
                    const std::uint16_t op = p < 14 ? m_state4.pairs[p] : 0;
                    const std::uint16_t arg = p < 14 ? m_state4.pairs[p + 1] : 0;
                    if (rec.operation != op || rec.argument != arg) fits = false;
                }
        }
        bool remapped = false;
        bool routedAgree = true;
        // Either bit of 0x208 frees the row from fixed coordinates. Without them stage i must use
        // set i, and routed records must agree with their bindings.
        if (!(F & 0x208)) {
            for (std::uint32_t i = 0; i < n; ++i)
                if (layoutRecord(layout, i).coordinates != i) remapped = true;
            if (remapped) fits = false;
            routedAgree = routedCoordinatesAgree();
            if (!routedAgree) fits = false;
        }
        // Three cases: no sphere-map record, one with its own place, and one sharing stage 0. Each
        // demands different row flags, so a row made for one case is not taken for another by
        // accident.
        if (special < 0) {
            if (!((F & 0x10) || !(F & 0x60))) fits = false;
        } else if (specialElsewhere) {
            if (!((F & 0x20) && ((F & 0x208) || specialCheck(F)))) fits = false;
        } else {
            if (!(F & 0x160) || ((F & 0x80) && !(F & 0x208))) fits = false;
        }
        if (!fits) {
            // The key describes the layout in the terms of a row. A record with its own place asks
            // for 0x20, plus 0x80 if its coordinate set is not 0; one sharing stage 0 asks for
            // 0x100 or 0x40, depending on codeB.
            S_SHADER_STATE4 key{};
            if (specialElsewhere)
                key.flags = layoutRecord(layout, static_cast<std::uint32_t>(special)).coordinates
                                ? 160u
                                : 32u;
            else if (special == 0)
                key.flags = first.codeB == 4 ? 256u : 64u;
            if (remapped) key.flags |= 8;
            key.count = n;
            if (n > 0) {
                key.reserved = first.operation;
                key.h = firstArgument;
            }
            // At most seven pairs fit, for stages 1 to 7. Entries that are not filled stay 0 from
            // the key's initialisation.
            for (std::uint32_t i = 1; i < n && 2 * (i - 1) < 14; ++i) {
                const LayoutRecord rec = layoutRecord(layout, i);
                key.pairs[2 * (i - 1)] = rec.operation;
                key.pairs[2 * (i - 1) + 1] = rec.argument;
            }
            Selection s = selectStateSet4(key);
            // The flags are read again because the selection may have changed m_state4. If the new
            // row has fixed coordinates that the layout breaks, bit 8 is added and the selection
            // runs a second time.
            const std::uint32_t G = m_state4.flags;
            if (!(G & 0x208) && !(key.flags & 8) &&
                (!routedCoordinatesAgree() || !specialCheck(G))) {
                key.flags |= 8;
                s = selectStateSet4(key);
            }
            answer = s.exact;
        }
    }

    CShaderStateManager* m = m_stateManager;
    // Read after any selection, so that the globals below follow the row now in force and not the
    // one held on entry.
    const std::uint32_t F = m_state4.flags;
    // Without a texture set the stage number is 0, even when the layout lists stages.
    setGlobalFloat(m, SM::G_STAGE_NUM, textureSet ? static_cast<float>(n) : 0.0f);
    if (F & 0x2) {
        // Here the pairs are indexed from 2i, unlike the row's pairs, which start at stage 1. The
        // blend stages are sent again only if one of stages 1 to 7 differs.
        const std::uint16_t* used = m->textureBlendPairs();
        bool differ = false;
        for (std::uint32_t i = 1; i < n && i < 8 && !differ; ++i) {
            const LayoutRecord rec = layoutRecord(layout, i);
            differ = rec.operation != used[2 * i] || rec.argument != used[2 * i + 1];
        }
        if (differ) m->setTextureBlendStages(layout, kLayoutBytes);
    }
    if (F & 0x10) {
        static const float kNone[4] = {0, 0, 1, 1};
        static const float kFirst[4] = {0, 1, 0, 1};
        static const float kOther[4] = {1, 0, 1, 0};
        const float* v = special < 0                              ? kNone
                         : (special == 0 && n > 0 && (F & 0x140)) ? kFirst
                                                                  : kOther;
        setGlobalVector(m, SM::G_SP_MAP, v);
    }
    if (F & 0x102) {
        float v[4];
        stageKindVector(v, first.codeB, m_data && m_data->pixelProfile() < 0x10010);
        setGlobalVector(m, SM::G_SA_MAP, v);
    }
    return answer;
}

// ---- Stage steps
// ---------------------------------------------------------------------------------

std::uint32_t CShader::layoutStages() {
    // Fills the slots in three steps: stages backed by the layout, then the row's surplus stages,
    // then the sphere map. The result is m_stageSamplers, which bindMaterialState keeps as
    // m_stageResult and uploadStageCoordinates uses as a bound.
    const std::uint32_t F = m_state4.flags;
    const std::uint32_t stages = m_state4.count < kTextureSlots ? m_state4.count : kTextureSlots;
    const std::uint32_t layoutStages = layoutStageCount(m_layout);
    std::uint32_t i = 0;
    if (m_textureSet)
        for (; i < stages && i < layoutStages; ++i) {
            const LayoutRecord rec = layoutRecord(m_layout, i);
            m_textures[i] = textureOfSet(m_textureSet, rec.texture);
            m_stageCoordinates[i] = static_cast<float>(rec.coordinates);
        }
    // Surplus stages get no texture and their own index as coordinate set. Without a texture set
    // this loop starts at 0 and covers them all.
    for (; i < stages; ++i) {
        m_textures[i] = nullptr;
        m_stageCoordinates[i] = static_cast<float>(i);
    }
    // The sphere map takes the slot just behind the row's stages, hence the test that one is left.
    // That slot is null when the record shares stage 0 and the row has a bit of 0x140.
    if ((F & 0x20) && stages < kTextureSlots) {
        const std::int32_t special = layoutSpecial(m_layout);
        const S_DX9_GD_TEXTURE* t = nullptr;
        if (m_textureSet && special >= 0 && !(special == 0 && layoutStages > 0 && (F & 0x140)))
            t = textureOfSet(m_textureSet,
                             layoutRecord(m_layout, static_cast<std::uint32_t>(special)).texture);
        m_textures[stages] = t;
        if (F & 0x80)
            m_stageCoordinates[stages] =
                special >= 0
                    ? static_cast<float>(
                          layoutRecord(m_layout, static_cast<std::uint32_t>(special)).coordinates)
                    : 0.0f;
    }
    return m_stageSamplers;
}

// Packs the records that matter for depth into consecutive slots, selects a row for the resulting
// count if needed, and empties what the row has beyond it.
std::uint32_t CShader::layoutDepthStages() {
    CShaderStateManager* m = m_stateManager;
    const std::uint32_t records = layoutRecordCount(m_layout);
    if (records == 0) {
        setGlobalFloat(m, SM::G_STAGE_NUM, 0.0f);
        return 0;
    }
    std::uint32_t stages = m_state4.count < kTextureSlots ? m_state4.count : kTextureSlots;
    if (!m_textureSet) {
        for (std::uint32_t i = 0; i < stages; ++i) {
            m_stageCoordinates[i] = 0.0f;
            m_textures[i] = nullptr;
        }
        return stages;
    }
    const LayoutRecord first = layoutRecord(m_layout, 0);
    std::uint32_t k = 0;
    bool remapped = false;
    // Only codeB 1 or 4 gives record 0 a slot. Otherwise k stays 0 and the first accepted later
    // record takes slot 0.
    if (first.codeB == 1 || first.codeB == 4) {
        m_textures[0] = textureOfSet(m_textureSet, first.texture);
        m_stageCoordinates[0] = static_cast<float>(first.coordinates);
        float v[4];
        stageKindVector(v, first.codeB, m_data && m_data->pixelProfile() < 0x10010);
        setGlobalVector(m, SM::G_SA_MAP, v);
        k = 1;
    }
    for (std::uint32_t r = 1; r < records; ++r) {
        const LayoutRecord rec = layoutRecord(m_layout, r);
        // Later records count only with codeB 1 and argument 4. If records 0, 2 and 3 qualify they
        // fill slots 0, 1 and 2, so record 3 is remapped unless its coordinate set is 2.
        if (rec.codeB != 1 || rec.argument != 4) continue;
        m_textures[k] = textureOfSet(m_textureSet, rec.texture);
        m_stageCoordinates[k] = static_cast<float>(rec.coordinates);
        if (rec.coordinates != k) remapped = true;
        ++k;
    }
    setGlobalFloat(m, SM::G_STAGE_NUM, static_cast<float>(k));
    if (hasSeveral(4) && (m_status & STAGE_LAYOUT_CHANGED)) {
        m_status &= ~std::uint32_t{STAGE_LAYOUT_CHANGED};
        const std::uint32_t F = m_state4.flags;
        // The row must hold k stages, exactly or at least k with flag 0x1. It also needs 0x100 for
        // a first codeB of 4 and a bit of 0x208 for remapped coordinates.
        const bool fits = ((F & 0x1) ? m_state4.count >= k : m_state4.count == k) &&
                          (first.codeB != 4 || (F & 0x100)) && (!remapped || (F & 0x208));
        if (!fits) {
            S_SHADER_STATE4 key{};
            key.flags = (first.codeB == 4 ? 256u : 0u) | (remapped ? 8u : 0u);
            key.count = k;
            key.reserved = 4;
            key.h = 4;
            for (std::uint16_t& p : key.pairs) p = 4;
            selectStateSet4(key);
            // The newly selected row may have another count, and the clearing loop below relies on
            // the current one.
            stages = m_state4.count < kTextureSlots ? m_state4.count : kTextureSlots;
        }
    }
    for (std::uint32_t i = k; i < stages; ++i) {
        m_stageCoordinates[i] = 0.0f;
        m_textures[i] = nullptr;
    }
    return k > stages ? k : stages;
}

// Sends each record behind the plain stages to the registers its two codes name in the binding
// table. It runs after the layout step, so a routed texture replaces what that step put in the
// same slot.
void CShader::routeLayoutStages() {
    const std::uint32_t records = layoutRecordCount(m_layout);
    for (std::uint32_t r = layoutStageCount(m_layout); r < records; ++r) {
        const LayoutRecord rec = layoutRecord(m_layout, r);
        const S_DX9_GD_TEXTURE* texture = textureOfSet(m_textureSet, rec.texture);
        const std::int32_t at[2] = {shaderBindingIndex(rec.codeA), shaderBindingIndex(rec.codeB)};
        for (std::uint32_t half = 0; half < 2; ++half) {
            // A code that names no binding skips its half only; the other half of the record is
            // still routed.
            if (at[half] < 0) continue;
            SShaderSamplerRoute& e = m_bindings.halves[half][at[half]];
            e.routedRecord = static_cast<std::int32_t>(r);
            // An entry without a sampler register or coordinate slot routes nothing there.
            if (e.samplerRegister >= 0 && e.samplerRegister < kNoSampler) {
                m_textures[e.samplerRegister] = texture;
                m_samplerNames[e.samplerRegister] = e.name;
            }
            if (e.coordinateSlot >= 0 && e.coordinateSlot < kNoCoordinate)
                m_stageCoordinates[e.coordinateSlot] = static_cast<float>(rec.coordinates);
        }
    }
    // With no coordinate slot in use, the dirty flag is dropped even if the layout step has just
    // set it, and the upload is skipped.
    if (m_bindings.highestSlot != 0)
        m_status |= COORDINATES_DIRTY;
    else
        m_status &= ~std::uint32_t{COORDINATES_DIRTY};
}

void CShader::bindShadowTextures() {
    const SViewRecord* view = m_stateManager ? m_stateManager->view() : nullptr;
    if (!view || !view->shadowMapper || m_firstShadow < 0) return;
    const CShadowMapper* mapper = view->shadowMapper;
    const auto first = static_cast<std::uint32_t>(m_firstShadow);
    for (std::uint32_t i = 0; i < m_shadowCount; ++i) {
        // A shader may declare more shadow slots than the mapper has textures. The extra ones are
        // set to null, not left with an earlier texture.
        const CDX9Texture* texture =
            i < CShadowMapper::kMaxShadowTextures ? mapper->receiverTextures[i] : nullptr;
        setTextureSlot(first + i, texture != nullptr ? &texture->m_record : nullptr);
    }
    // Mappers bring no jitter texture: the jitter slot stays empty.
    if (m_state0.v8 & 0x4) setTextureSlot(first + m_shadowCount, nullptr);
}

void CShader::uploadStageCoordinates() {
    // Only rows with a bit of 0x208 take their coordinate sets from a constant; for the others
    // there is nothing to upload.
    if (!(m_state4.flags & 0x208)) return;
    CShaderParameterBlock* g = m_stateManager->block(SM::BLOCK_GLOBAL);
    SShaderParamSlot* slot = g ? g->slot(SM::G_TEX_IDX) : nullptr;
    // The values are written through the slot's data pointer, so the slot must refer to the
    // caller's array and not hold its value inline.
    if (!slot || !isBoundToCallerData(*slot)) return;
    auto* texIdx = static_cast<float*>(slot->value.ref.data);
    std::uint32_t highest = m_bindings.highestSlot < 8 ? m_bindings.highestSlot : 8;
    // The larger bound decides how many values are compared: a highest slot of 3 and a stage
    // result of 5 compare five. With both at 0 nothing differs and nothing is sent.
    std::uint32_t k = highest > m_stageResult ? highest : m_stageResult;
    if (k > 8) k = 8;  // "texIdx" holds eight values
    bool differ = false;
    for (std::uint32_t i = 0; i < k && !differ; ++i) differ = texIdx[i] != m_stageCoordinates[i];
    if (!differ) return;
    // All eight values are copied although fewer may have been compared. They fill two registers
    // of four floats, which is the range marked dirty.
    std::memcpy(texIdx, m_stageCoordinates, 8 * sizeof(float));
    markShaderConstantsDirty(g, SM::G_TEX_IDX, 0, 2);
}

// ---- Per-item state
// ------------------------------------------------------------------------------

bool CShader::applyDrawStateWord(std::uint32_t word, const float* material) {
    if (!hasTable(3)) return true;
    bool answer = true;
    if (word != m_state3.word && hasSeveral(3)) {
        const std::uint32_t e = m_state3.word, f = m_state3.flags;
        auto agrees = [&](std::uint32_t bit) { return ((word ^ e) & bit) == 0; };
        // The row is kept if the word asks for no bit the row lacks and bits 1, 5, 9 and 13 agree
        // or are waived by flags. For a row word of 0x11, word 0x01 keeps it, while 0x101 forces a
        // new selection.
        const bool keep = (word & ~e) == 0 && ((f & 0x1) || agrees(1u << 1)) &&
                          ((f & 0x2) || agrees(1u << 5)) && ((f & 0x4) || agrees(1u << 9)) &&
                          ((f & 0x8) || agrees(1u << 13));
        if (!keep) answer = selectStateSet3(S_SHADER_STATE3{0, word}).exact;
    }
    // The caller's word is applied, not the row's, and this happens even when the selection was
    // not exact.
    m_stateManager->applyMaterial(word, material);
    return answer;
}

bool CShader::applyModeState(std::uint32_t weights, std::uint32_t bones, std::uint32_t requestFlags,
                             std::uint32_t fourth) {
    if (!hasTable(2)) return true;
    bool answer = true;
    if (hasSeveral(2)) {
        const S_SHADER_STATE2& e = m_state2;
        const std::uint32_t F = e.flags;
        // Any single mismatch is enough to reselect. Bits 0xc0 must match exactly, while 0x20
        // matters only when the row has it and the request does not.
        const bool reselect =
            (!(F & 0x4) && ((e.b == 0) != (bones == 0))) || (e.b < bones && bones >= 2) ||
            e.c < fourth || (e.c != 0 && fourth == 0) || (!(F & 0x1) && e.a != weights) ||
            (!(requestFlags & 0x20) && (F & 0x20)) || ((requestFlags ^ F) & 0xc0) != 0;
        if (reselect) {
            const Selection s =
                selectStateSet2(S_SHADER_STATE2{requestFlags & 0xe0, weights, bones, fourth});
            if (!s.exact) {
                answer = false;
                // An inexact row may support fewer bones than asked for. The count is cut to the
                // row's limit, so the palette range below follows the row and not the request.
                if (bones > m_state2.b) bones = m_state2.b;
            }
        }
    } else if (bones > m_state2.b) {
        bones = m_state2.b;
    }
    CShaderStateManager* m = m_stateManager;
    m->setSkinWeightCount(weights);
    const bool skinning = bones > 0;
    // Each matrix takes three registers. 20 bones give 60, or 120 with flag 0x80; without bones, 2
    // weights give 3 matrices and 9 registers. The cap keeps the dirty range inside the palette.
    std::uint64_t registers = (skinning ? std::uint64_t{bones} : std::uint64_t{weights} + 1) * 3;
    if (requestFlags & 0x80) registers *= 2;
    if (registers > SM::kPaletteRegisters) registers = SM::kPaletteRegisters;
    if (CShaderParameterBlock* t = m->block(SM::BLOCK_TRANSFORM))
        if (SShaderParamSlot* palette = t->slot(SM::T_L2W)) {
            // No matrix is copied here. Only the palette's range and the block's dirty bit are
            // set, for a later commit to pick up.
            palette->dirtyStart = 0;
            palette->dirtyCount = static_cast<std::uint16_t>(registers);
            t->m_dirty |= std::uint64_t{1} << SM::T_L2W;
        }
    setGlobalFloat(m, SM::G_MAT_IDX, skinning ? 1.0f : 0.0f);
    return answer;
}

}  // namespace mgfx
