// Primitive-set drawing: shader groups over sorted entries, the per-entry state, and one model
// part's submeshes. Every state goes to the device or the shader only when it changed.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_object.h"
#include "gfx/scene/primset.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace {

// Differs from 0, which a draw header uses to say that it has no cull override.
constexpr std::uint32_t kCullNone = 1;
constexpr std::uint32_t kCompareGreater = 4;  // index into the device's comparison table
constexpr std::uint32_t kLightMapKind = 17;
// A bone takes three registers of four floats, twelve floats in all.
constexpr std::uint32_t kMaxPaletteBones = CShaderStateManager::kPaletteRegisters / 3;
// Previous rows are copied straight into the blur shader's storage with kMaxPaletteBones as the
// one limit, so a smaller storage must not build.
static_assert(CMotionBlurShader::kPreviousBoneCapacity >= kMaxPaletteBones);
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The register block size handed with a submesh's bones.
std::uint32_t primSetBlockSize(const S_SG_PRIMSET_DATA& ps) {
    // The row count matters in bone mode 1 alone: 3 rows give 96, and any other number, such as 6,
    // gives 160.
    if (ps.words.boneMode != 1) return 32;
    return ps.boneRows == 3 ? 96 : 160;
}

// The result is used as a divisor, so it must not be 0; a type not listed counts as four bytes.
std::uint32_t primSetElementBytes(std::uint32_t type) {
    switch (type) {
        case SHADER_PARAM_FLOAT4:
            return 16;
        case SHADER_PARAM_MATRIX:
            return 64;
        default:
            return 4;
    }
}

// A null table, an index past the end and a null element all give null, so callers need a single
// test.
template <class T>
const T* primSetTableEntry(const S_MODEL_TABLE<T*>* table, std::uint32_t i) {
    return table && i < table->count ? (*table)[i] : nullptr;
}

// The material parameters of a submesh's material: kind 0 by name, kind 1 through the shader's
// direct operation, kind 2 from the model's override when it has one.
void primSetApplyParameters(CShader* shader, const CModelObject& model,
                            const S_MODEL_MATERIAL* material) {
    if (!material) return;
    const S_MODEL_MATERIAL_PARAM* params = material->parameters();
    for (std::uint32_t i = 0; i < material->parameterCount; ++i) {
        const S_MODEL_MATERIAL_PARAM& p = params[i];
        if (!p.name) continue;
        const void* value = p.value;
        switch (p.kind) {
            case 0:
            case 2: {
                // The override replaces the value alone. Type and byte count still come from the
                // material, so the override's data must have the same layout as the value it
                // replaces.
                if (p.kind == 2 && model.parameterOverride) value = model.parameterOverride;
                // This break leaves the switch and not the loop, so the parameters after an empty
                // one are still applied.
                if (!value) break;
                // A FLOAT4 value of 64 bytes makes 64 / 16 = 4 elements. A division that gives 0
                // is sent as one element.
                const std::uint32_t count = p.valueBytes / primSetElementBytes(p.valueType);
                shader->setParameterByName(p.name, p.valueType, count ? count : 1, value);
                break;
            }
            case 1:
                if (value) shader->setItemParameter(-1, value, p.name);
                break;
            default:
                break;
        }
    }
}

// The submesh's bone palette: three rows per bone in the state manager's palette.
void primSetUploadBones(S_SG_DRAW_CONTEXT& ctx, CShader* shader, const S_MODEL_JOINT_MAP* bones,
                        const float* source, std::uint32_t sourceStride) {
    CShaderStateManager* manager = shader->stateManager();
    if (!manager) return;
    float* palette = manager->paletteStorage();
    // Bones beyond the palette's room are left out, which keeps the copies below inside the
    // palette and the local array.
    std::uint32_t count = bones->count < kMaxPaletteBones ? bones->count : kMaxPaletteBones;
    const S_SG_PRIMSET_DATA& ps = *ctx.primSet;
    if (source) {
        const bool previous = ps.words.paletteKind == 1;
        // A motion-blur shader's constants point at the rows until its next bones, so they go to
        // the shader's own palette; other shaders copy them into the state manager's.
        CMotionBlurShader* blur = previous && isMotionBlurShader(shader)
                                      ? static_cast<CMotionBlurShader*>(shader)
                                      : nullptr;
        float previousRows[kMaxPaletteBones * 12];
        float* previousOut = blur ? blur->previousBoneStorage() : previousRows;
        for (std::uint32_t b = 0; b < count; ++b) {
            const float* rows = source + std::size_t{b} * sourceStride;
            std::memcpy(palette + std::size_t{b} * 12, rows, 12 * sizeof(float));
            // Previous rows start halfway through a bone's stride. With three rows the stride is
            // 24 floats, current rows at 0 to 11 and previous ones at 12 to 23. With four rows it
            // is 32 and they start at 16; the fourth row is passed over, as 12 floats are copied.
            if (previous)
                std::memcpy(previousOut + std::size_t{b} * 12, rows + sourceStride / 2,
                            12 * sizeof(float));
        }
        // Shaders other than motion blur get the previous rows only when they ask for them;
        // otherwise the local copy is simply dropped.
        if (blur)
            blur->setPreviousBoneMatrices(previousOut, count);
        else if (previous && shader->wantsPreviousMatrices())
            manager->setPreviousPalette(previousRows, count);
        // Given rows are used as they are, so the model's node matrices below serve only when
        // there is no source.
        return;
    }
    CModelObject& model = *ctx.model;
    const CModelData* data = model.modelData;
    const S_MODEL_JOINT_ITEM* items = bones->items();
    for (std::uint32_t b = 0; b < count; ++b) {
        const S_MODEL_JOINT_ITEM& item = items[b];
        float bone[16];
        model.getNodeMatrix(item.node, bone);
        // Two equal words mean the node matrix is used alone. Otherwise the first word indexes the
        // model's matrix table, and an index past its end also leaves the node matrix as it is.
        if (item.words[0] != item.words[1] && data && data->matrices &&
            item.words[0] < data->matrices->count) {
            // The bone array is both an operand and the result, so multiplyMatrix has to allow the
            // two to overlap.
            multiplyMatrix(bone, (*data->matrices)[item.words[0]].m, bone);
        }
        storeMatrix3x4Transposed(palette, b, bone);
    }
}

}  // namespace

// ---- One model part ---------------------------------------------------------------------------

void drawModelPrimSet(S_SG_DRAW_CONTEXT& ctx, CDX9GraphicsDevice* device, CShader* shader) {
    const S_SG_PRIMSET_DATA* ps = ctx.primSet;
    const S_MODEL_MESH* header = ctx.header;
    CModelObject* model = ctx.model;
    // Returns before any device state or cache is touched, so an incomplete entry leaves the next
    // one unaffected.
    if (!ps || !header || !model || !model->modelData || !shader || !device) return;
    const CModelData& data = *model->modelData;

    const bool split = ps->mainCount != 0 || ps->secondCount != 0;
    const std::int32_t passCount = ctx.pass ? ps->secondCount : ps->mainCount;
    const std::int32_t passOffset = ctx.pass ? ps->secondOffset : ps->mainOffset;
    if (split) {
        // With split counts, a pass whose own count is 0 draws nothing: mainCount 0 and
        // secondCount 4 draw in the second pass alone. When both are 0 the set is not split and
        // this test is not reached.
        if (passCount <= 0) return;
        for (std::uint32_t k = 0; model->extraStreams && k < model->extraStreamCount; ++k) {
            // The offset is in bytes: a stride of 16 and a pass offset of 2 start the stream at
            // 32. These slots are bound before the submeshes' vertex buffers, so a buffer with the
            // same slot number would replace them.
            const S_MODEL_EXTRA_STREAM& s = model->extraStreams[k];
            device->setVertexStream(s.slot, s.stream, s.stride,
                                    s.stride * static_cast<std::uint32_t>(passOffset));
        }
    }

    // Matrices given per bone: rows of four floats, twice as many when the previous frame's
    // rows follow each bone's own.
    const std::uint32_t rows = ps->words.matrixRows ? ps->words.matrixRows : 3;
    const std::uint32_t stride = rows * 4 * (ps->words.paletteKind == 1 ? 2 : 1);
    const float* source = ps->words.paletteSource;
    // The source covers more than this header's bones, so it is moved to the header's first: bone
    // 5 at a stride of 12 begins at float 60.
    if (source) source += std::size_t{header->firstBone()} * stride;

    const std::uint32_t* submeshes = header->submeshes();
    for (std::uint32_t s = 0; s < header->submeshCount; ++s) {
        const S_MODEL_SUBMESH* sub = primSetTableEntry(data.submeshes, submeshes[s]);
        if (!sub) continue;
        // Material records, lighting records and parameter lists may come from the auxiliary data,
        // which can be null; bones, vertices and indices are still taken from the model's main
        // data.
        const CModelData* records = sub->usesSecondary() ? model->auxiliaryData : &data;

        // Bone palette.
        const S_MODEL_JOINT_MAP* bones = primSetTableEntry(data.jointMaps, sub->jointMap());
        const std::uint32_t boneCount = bones ? bones->count : 0;
        shader->applyModeState(sub->weightCount(), boneCount, primSetBlockSize(*ps), 0);
        if (boneCount != 0) {
            // The palette is reused only for the same primitive set, bone list and shader. The
            // same bone list under another primitive set may have another pose, so it is uploaded
            // again. After clearCaches the null lastBoneList forces an upload.
            const bool inPlace = ctx.primSet == ctx.previousPrimSet && bones == ctx.lastBoneList &&
                                 shader == ctx.lastShader;
            if (!inPlace) primSetUploadBones(ctx, shader, bones, source, stride);
            ctx.lastBoneList = bones;
            // Each submesh's rows follow those of the one before, so the source moves on by the
            // full bone count even when the upload was skipped or limited.
            if (source) source += std::size_t{boneCount} * stride;
        }

        // Material state.
        const S_MODEL_MATERIAL_RECORD* material =
            records ? records->materialRecord(sub->materialRecord()) : nullptr;
        // After a group start the cached shader is null, so the state is applied even if the
        // material is null like the cached one.
        if (material != ctx.lastMaterial || shader != ctx.lastShader) {
            shader->applyDrawStateWord(sub->drawStateWord(),
                                       material ? material->diffuse : nullptr);
            ctx.lastMaterial = material;
            // The alpha test is set in the second pass only, together with the material.
            if (ctx.pass == 1) device->setAlphaTest(kCompareGreater, sub->alphaReference());
        }

        // Lighting record with the model's texture set.
        const S_MODEL_KIND2_ENTRY* lighting =
            records ? records->lightingRecord(sub->lightingRecord()) : nullptr;
        constexpr std::int32_t kTextureOffset = 0;
        // The texture set is compared as well, because two models can share a lighting record and
        // still have different textures. The offset is a constant 0 and the cleared cache holds
        // -1, so the first lighting record of a group is applied.
        if (lighting && (lighting != ctx.lastLighting || model->textureSet != ctx.lastTextureSet ||
                         kTextureOffset != ctx.lastTextureOffset)) {
            shader->applySceneState(reinterpret_cast<const std::uint8_t*>(lighting),
                                    model->textureSet, kTextureOffset);
            ctx.lastLighting = lighting;
            ctx.lastTextureSet = model->textureSet;
            ctx.lastTextureOffset = kTextureOffset;
        }

        primSetApplyParameters(
            shader, *model,
            records ? primSetTableEntry(records->materials, sub->parameterList()) : nullptr);
        // Comes after the mode, bones, material, lighting and parameters, and before the draws, so
        // that one commit covers all of them for this submesh.
        shader->commit();

        // Streams and index ranges.
        const S_MODEL_ATTRIBUTE_SET* attributes =
            primSetTableEntry(data.attributeSets, sub->attributeSet());
        // The index buffer table holds its elements by value and not as pointers, so the bounds
        // test is written out here.
        const S_MODEL_INDEX_BUFFER* indices =
            data.indexBuffers && sub->indexBuffer() < data.indexBuffers->count
                ? &(*data.indexBuffers)[sub->indexBuffer()]
                : nullptr;
        // Without an attribute set or an index buffer nothing is drawn, but the states above have
        // been sent and the caches still describe them.
        if (attributes && indices) {
            device->setVertexDeclaration(attributes->declaration);
            device->setIndexStream(indices->stream);
            const std::uint32_t* buffers = attributes->buffers();
            // Direct3D 9 has at most sixteen vertex streams. A bad buffer index leaves out that
            // one stream; the others keep their slot numbers.
            for (std::uint32_t k = 0; k < attributes->bufferCount && k < 16; ++k) {
                if (!data.vertexBuffers || buffers[k] >= data.vertexBuffers->count) continue;
                const S_MODEL_VERTEX_BUFFER& vb = (*data.vertexBuffers)[buffers[k]];
                device->setVertexStream(k, vb.stream, vb.stride, 0);
            }
            // The pass count reaches the draw call for instanced model data only. Other models
            // pass 0, even if their split has moved the extra streams.
            const std::uint32_t instances =
                data.instanced && passCount > 0 ? static_cast<std::uint32_t>(passCount) : 0;
            const S_MODEL_INDEX_RANGE* ranges = sub->ranges();
            for (std::uint32_t r = 0; r < sub->itemCount(); ++r) {
                const S_MODEL_INDEX_RANGE& range = ranges[r];
                device->drawIndexedRange(range.type, static_cast<std::int32_t>(range.baseVertex),
                                         range.minIndex, range.startIndex + indices->zero,
                                         range.primitiveCount, instances);
            }
        }
        // Set at the end, because the bone and material tests above compare with the shader of the
        // previous submesh. Set earlier, it would make the first submesh of a group look
        // unchanged.
        ctx.lastShader = shader;
    }
}

// ---- The per-entry state ----------------------------------------------------------------------

std::uint32_t CScene::primSetSlot(const S_MODEL_MESH& header,
                                  const S_SG_PRIMSET_DATA& primSet) const {
    // The same sum is the key the coordinator sorts by, which puts entries of one shader next to
    // each other. Number 12 with a stride of 2 and an offset of 1 gives slot 25. The sum must not
    // be negative, as the cast would wrap it.
    const std::int32_t number = primSet.shaderNumber + header.shaderOffset();
    return static_cast<std::uint32_t>(number) * m_slotStride + m_slotOffset;
}

void CScene::applyPrimSetState(const SPrimSetEntry& entry, S_SG_DRAW_CONTEXT& ctx) {
    const S_SG_PRIMSET_DATA* ps = entry.primSet;
    if (!ps || !entry.header) return;
    // With a fixed context the scene's current one stays for all entries; otherwise the model's
    // own light context goes before the base context.
    if (!m_fixedContext) {
        CSceneContext* context =
            ps->model && ps->model->lightContext ? ps->model->lightContext : m_baseContext;
        setSceneContext(context);
    }
    CShaderStateManager* manager = m_stateManager;
    // Flags 0x23, for example, hold blend mode 3 in the low four bits and PRIMSET_NO_CULL_MAIN.
    const std::uint16_t flags = static_cast<std::uint16_t>(ps->flags);
    if (manager && !m_skipMaterialColor) manager->setDrawStateColor(ps->color ? ps->color : kWhite);
    if (manager && !m_skipFogBlend) {
        // Fog needs both sides to agree: the view must have a fog type, and the primitive set must
        // not switch it off.
        const bool fog = (flags & PRIMSET_NO_FOG) == 0 && m_view.fog.type != kFogKindNone;
        if (fog != manager->fogEnabled()) {
            manager->setFogEnable(fog);
            manager->updateFog();
        }
        const std::uint32_t blend = flags & PRIMSET_BLEND_MASK;
        if (blend != manager->blendMode()) manager->setBlendMode(blend);
    }
    std::uint32_t cull = entry.header->cullOverride();
    // The fallback is the cull mode the device had when drawEntries began, not the one left by the
    // entry before.
    if (cull == 0) cull = m_savedCullMode;
    // The flags are tested last, so they win over the header's override, but each in its own pass:
    // 0x20 turns culling off in the main pass and leaves the second as chosen above.
    if ((ctx.pass == 0 && (flags & PRIMSET_NO_CULL_MAIN)) ||
        (ctx.pass == 1 && (flags & PRIMSET_NO_CULL_SECOND)))
        cull = kCullNone;
    if (m_device && cull != m_device->getCachedCullMode()) m_device->setCullMode(cull);
}

// ---- Per-entry draws --------------------------------------------------------------------------

namespace {

// The kind-1 palette: the matrices of the draw header's material, whole, into the bone block.
void primSetBindMaterialPalette(const S_SG_DRAW_CONTEXT& ctx, CShader* shader) {
    CShaderStateManager* manager = shader ? shader->stateManager() : nullptr;
    if (!manager || !ctx.model) return;
    const S_MODEL_MATERIAL* material =
        modelMaterialByNumber(*ctx.model, ctx.header->materialNumber());
    if (!material) return;
    const S_MODEL_MATERIAL_PARAM* params = material->parameters();
    for (std::uint32_t i = 0; i < material->parameterCount; ++i) {
        // The first matrix parameter with a value is used and the search ends there. A matrix has
        // 64 bytes, so 256 bytes are passed as 4 matrices.
        if (params[i].valueType != SHADER_PARAM_MATRIX || !params[i].value) continue;
        manager->setBonePaletteBlock(static_cast<const float*>(params[i].value),
                                     params[i].valueBytes / 64);
        return;
    }
}

void primSetDrawEntry(S_SG_DRAW_CONTEXT& ctx, const S_MODEL_MESH* header,
                      const S_SG_PRIMSET_DATA* primSet, CDX9GraphicsDevice* device,
                      CShader* shader) {
    // The old set is saved before the new one replaces it; the bone upload is skipped only when
    // the two are equal.
    ctx.previousPrimSet = ctx.primSet;
    ctx.primSet = primSet;
    ctx.header = header;
    ctx.model = primSet ? primSet->model : nullptr;
    // The header is read without a test, so callers pass drawable entries only. An unknown kind
    // draws nothing, though the context already names its entry.
    switch (header->drawKind()) {
        case 0:
        case 2:
            drawModelPrimSet(ctx, device, shader);
            break;
        case 1:
            primSetBindMaterialPalette(ctx, shader);
            drawModelPrimSet(ctx, device, shader);
            break;
        default:
            break;
    }
}

void primSetDrawEntry(S_SG_DRAW_CONTEXT& ctx, const SPrimSetEntry& e, CDX9GraphicsDevice* device,
                      CShader* shader) {
    primSetDrawEntry(ctx, e.header, e.primSet, device, shader);
}

// A light-map entry first puts its page in the model's texture table and the shader's
// light-map sampler.
void primSetDrawEntry(S_SG_DRAW_CONTEXT& ctx, const SLightMapPrimSetEntry& e,
                      CDX9GraphicsDevice* device, CShader* shader) {
    const S_DX9_GD_TEXTURE* page = lightMapPage(e.lightMap, e.value);
    CModelObject* model = e.primSet ? e.primSet->model : nullptr;
    CDX9TexContext* table = model ? model->textureSet : nullptr;
    // The sign is tested before the cast, so sampler -1, the mark for none, cannot turn into a
    // large index.
    if (page && table && table->m_textures && e.sampler >= 0 &&
        static_cast<std::uint32_t>(e.sampler) < table->m_count)
        table->m_textures[e.sampler] = const_cast<S_DX9_GD_TEXTURE*>(page);
    // Made for entries without a page too, with a null page, and before the draw so that its
    // commit comes later.
    if (shader) shader->onSetParameter(kLightMapKind, page, e.lightMap);
    primSetDrawEntry(ctx, e.header, e.primSet, device, shader);
}

// applyPrimSetState takes plain entries, so the light-map kind is cut down to its header and
// primitive set. With two overloads drawEntries can treat both kinds alike.
SPrimSetEntry primSetPlain(const SPrimSetEntry& e) { return e; }
SPrimSetEntry primSetPlain(const SLightMapPrimSetEntry& e) { return {e.header, e.primSet}; }

}  // namespace

namespace primset_detail {

// Entries in walking order.
template <class Entry>
class PrimSetWalk {
public:
    // A null entry array counts as empty, whatever count is given.
    PrimSetWalk(std::uint32_t count, const Entry* entries, bool backward)
        : m_count(entries ? count : 0), m_entries(entries), m_backward(backward) {}
    std::uint32_t size() const { return m_count; }
    const Entry& operator[](std::uint32_t i) const {
        // Walking five entries backward, index 0 reads entry 4 and index 4 reads entry 0.
        return m_entries[m_backward ? m_count - 1 - i : i];
    }
    // Both pointers can be null in sorted entries: the set for a record that closed no instance
    // batch, the header for a slot that was counted but not filled.
    bool drawable(std::uint32_t i) const {
        return (*this)[i].primSet != nullptr && (*this)[i].header != nullptr;
    }

private:
    std::uint32_t m_count;
    const Entry* m_entries;
    bool m_backward;
};

}  // namespace primset_detail

template <class Entry>
void CScene::drawEntries(std::uint32_t count, const Entry* entries, S_SG_DRAW_CONTEXT& ctx,
                         bool backward) {
    if (!m_device) return;
    // Kept for two uses: the fallback for entries without a cull override, and the mode restored
    // at the end.
    m_savedCullMode = m_device->getCachedCullMode();
    const primset_detail::PrimSetWalk<Entry> walk(count, entries, backward);
    // Reads through the header and the primitive set, so it may be called for drawable entries
    // only.
    auto shaderAt = [&](std::uint32_t i) {
        return shader(primSetSlot(*walk[i].header, *walk[i].primSet));
    };
    auto drawOne = [&](std::uint32_t i, CShader* s) {
        applyPrimSetState(primSetPlain(walk[i]), ctx);
        primSetDrawEntry(ctx, walk[i], m_device, s);
    };

    std::uint32_t i = 0;
    while (i < walk.size()) {
        if (!walk.drawable(i)) {
            ++i;
            continue;
        }
        CShader* s = shaderAt(i);
        // Binding another shader makes the remembered states meaningless, so each group starts
        // with empty caches and sends its states anew.
        ctx.clearCaches();
        // The group: this entry and the following ones of the same shader (or none).
        std::uint32_t end = i + 1;
        while (end < walk.size() && (!walk.drawable(end) || shaderAt(end) == s)) ++end;
        // A group without a usable shader is passed over as a whole. Moving to its end also keeps
        // the loop advancing.
        if (!s || !bindShader(s)) {
            i = end;
            continue;
        }
        // An item-major shader runs all its techniques on one entry before the next and ends each
        // entry with endItem. Other shaders run one technique over the whole group, then the next,
        // with a single endItem.
        if (s->status() & CShader::ITEM_MAJOR) {
            for (std::uint32_t k = i; k < end; ++k) {
                if (!walk.drawable(k)) continue;
                applyPrimSetState(primSetPlain(walk[k]), ctx);
                const std::uint32_t passes = s->getTechniqueCount();
                for (std::uint32_t n = 0; n < passes; ++n) {
                    // A refused technique ends this entry's run without clearTechnique, which
                    // pairs with a successful setTechnique; endItem below is still reached.
                    if (!s->setTechnique(static_cast<std::int32_t>(n))) break;
                    // Makes the lighting record be applied again under the new technique, even
                    // when it is the one last sent.
                    ctx.lastLighting = nullptr;
                    primSetDrawEntry(ctx, walk[k], m_device, s);
                    s->clearTechnique();
                }
                s->endItem();
            }
        } else {
            // Every run that began with getTechniqueCount ends, drawn or not (a shader may
            // have changed device states at its start).
            const std::uint32_t passes = s->getTechniqueCount();
            if (passes != 0 && s->setTechnique(0)) {
                for (std::uint32_t n = 0; n < passes; ++n) {
                    // Technique 0 was set before the loop, where a refusal skips all drawing, so
                    // it is not set twice. With three techniques the group is walked three times.
                    if (n != 0 && !s->setTechnique(static_cast<std::int32_t>(n))) break;
                    ctx.lastLighting = nullptr;
                    // Entry state is set again in every technique, because the walk has since
                    // moved through the other entries of the group.
                    for (std::uint32_t k = i; k < end; ++k)
                        if (walk.drawable(k)) drawOne(k, s);
                    s->clearTechnique();
                }
            }
            s->endItem();
        }
        i = end;
    }
    if (m_device->getCachedCullMode() != m_savedCullMode) m_device->setCullMode(m_savedCullMode);
}

void CScene::drawPrimSets(std::uint32_t count, const SPrimSetEntry* entries,
                          S_SG_DRAW_CONTEXT& context, bool backward) {
    drawEntries(count, entries, context, backward);
}

void CScene::drawLightMapPrimSets(std::uint32_t count, const SLightMapPrimSetEntry* entries,
                                  S_SG_DRAW_CONTEXT& context, bool backward) {
    drawEntries(count, entries, context, backward);
}

}  // namespace mgfx
