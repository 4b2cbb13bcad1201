// The scene's light contexts (replace, add, remove, fixed context and fog suspension) and the
// binding of model shader references to slots.
#include <cstddef>
#include <cstring>

#include "gfx/model/model_data.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"

namespace mgfx {

namespace {

// Switches the lights that shaders see by editing the scene's view record and the state manager's
// further lights, and writes shader slot numbers into a model's meshes. applySceneContext, which a
// fixed context or an open pass blocks, and setFixedSceneContext both go through setSceneContext,
// which takes the current context out before putting the next one in. Additive contexts lie over
// the base context alone, so m_currentContext must name what the view record holds at each step.
// Edits of the record reach the state manager through handViewOver.
bool sceneContextAdditive(const CSceneContext* context) {
    return context && context->mode() == CSceneContext::MODE_ADDITIVE;
}

}  // namespace

// The context's lights written over the header's, kind by kind.
void CScene::replaceLights(const CSceneContext* context) {
    const CSceneContext* previous = m_currentContext;
    for (std::uint32_t k = 0; k < 4; ++k) {
        const bool inNew = context->records(k) != nullptr;
        const bool inOld = previous && previous->records(k) != nullptr;
        // A kind that only the outgoing context has is still rewritten, so its lights do not
        // linger; a kind that neither has stays as it is.
        if (!inNew && !inOld) continue;
        m_view.lightCounts[k] = context->count(k);
        // Stores the pointer, not the lights, so the context's array must stay alive while the
        // record points at it.
        m_view.lights[k] = context->records(k);
    }
    if (context->hasAmbient() || (previous && previous->hasAmbient())) {
        if (context->hasAmbient()) {
            std::memcpy(m_view.ambient, context->ambient(), sizeof m_view.ambient);
        } else {
            std::memset(m_view.ambient, 0, sizeof m_view.ambient);
        }
    }
    handViewOver();
}

// The context's lights as the state manager's further lights, its ambient added.
void CScene::addLights(const CSceneContext* context) {
    for (std::uint32_t k = 0; k < 4; ++k)
        if (context->count(k) != 0)
            m_stateManager->setLocalLights(static_cast<ShaderLightKind>(k), context->count(k),
                                           context->records(k));
    if (context->hasAmbient()) {
        for (int c = 0; c < 4; ++c) m_view.ambient[c] += context->ambient()[c];
        handViewOver();
    }
}

// Undoes addLights. The ambient is written anew from the base context instead of subtracted, so no
// rounding error builds up: 0.1 + 0.2 goes back to exactly the base's 0.1.
void CScene::removeLights(const CSceneContext* context) {
    for (std::uint32_t k = 0; k < 4; ++k)
        if (context->records(k) != nullptr)
            m_stateManager->setLocalLights(static_cast<ShaderLightKind>(k), 0, nullptr);
    if (context->hasAmbient()) {
        if (m_baseContext && m_baseContext->hasAmbient()) {
            std::memcpy(m_view.ambient, m_baseContext->ambient(), sizeof m_view.ambient);
        } else {
            std::memset(m_view.ambient, 0, sizeof m_view.ambient);
        }
        handViewOver();
    }
}

void CScene::setSceneContext(CSceneContext* context) {
    // Adding the current additive context again would count its ambient twice, hence the early
    // return.
    if (!isOpen() || !context || context == m_currentContext) return;
    switch (context->mode()) {
        case CSceneContext::MODE_REPLACE:
            if (sceneContextAdditive(m_currentContext)) {
                removeLights(m_currentContext);
                // The record now holds the base's lights, so replaceLights has to compare against
                // the base. Compared with the additive context, a kind that only the base has
                // would be skipped and stay lit.
                m_currentContext = m_baseContext;
            }
            replaceLights(context);
            m_currentContext = context;
            break;
        case CSceneContext::MODE_ADDITIVE:
            if (m_currentContext != m_baseContext && !sceneContextAdditive(m_currentContext)) {
                // An additive context needs the base's lights beneath it, so a replacing context
                // makes way first.
                replaceLights(m_baseContext);
                m_currentContext = m_baseContext;
            }
            if (sceneContextAdditive(m_currentContext)) {
                removeLights(m_currentContext);
                m_currentContext = m_baseContext;
            }
            addLights(context);
            m_currentContext = context;
            break;
        default:
            break;
    }
}

void CScene::applySceneContext(CSceneContext* context) {
    if (m_fixedContext || m_activePass) return;
    setSceneContext(context ? context : m_baseContext);
}

bool CScene::setFixedSceneContext(CSceneContext* context, bool suspendFog) {
    if (m_activePass || !isOpen()) return false;
    m_fixedContext = nullptr;
    setSceneContext(context ? context : m_baseContext);
    // Null here lets applySceneContext through again.
    m_fixedContext = context;

    SFogRecord& fog = m_view.fog;
    if (fog.type != kFogKindNone) {
        // Kind 4 keeps its two range words; every other kind its colour.
        void* kept = fog.type == kFogKindTwoWords ? static_cast<void*>(&fog.start)
                                                  : static_cast<void*>(fog.color);
        // Eight bytes are start and end, sixteen the four colour floats.
        const std::size_t bytes = fog.type == kFogKindTwoWords ? 8 : 16;
        static_assert(offsetof(SFogRecord, end) == offsetof(SFogRecord, start) + 4);
        // Without the flag a second suspension would save the zeros over the kept values.
        if (suspendFog && !m_fogSuspended) {
            std::memcpy(m_fogSave, kept, bytes);
            std::memset(kept, 0, bytes);
            m_fogSuspended = true;
        } else if (!suspendFog && m_fogSuspended) {
            std::memcpy(kept, m_fogSave, bytes);
            m_fogSuspended = false;
        }
    }
    // The fog changed after setSceneContext handed the record over, if it did so at all.
    handViewOver();
    return true;
}

// True only if every mesh found a slot that holds a shader. A miss does not stop the loop, so the
// remaining meshes still get their slots.
bool CScene::bindModelShaders(CModelData& model, bool /*allLists*/) {
    if (!model.meshGroups) return true;
    S_MODEL_MESH_GROUP_TABLE& table = *model.meshGroups;
    bool allResolved = true;
    for (std::uint32_t list = 0; list < 2; ++list) {
        S_MODEL_MESH_GROUP* const* groups = list == 0 ? table.setZero : table.setOne;
        const std::uint32_t count = list == 0 ? table.setZeroCount : table.setOneCount;
        for (std::uint32_t g = 0; groups && g < count; ++g) {
            S_MODEL_MESH_GROUP* group = groups[g];
            if (!group) continue;
            S_MODEL_MESH* const* meshes = group->meshes();
            for (std::uint32_t m = 0; m < group->listOne + group->listTwo; ++m) {
                S_MODEL_MESH* mesh = meshes[m];
                if (!mesh) continue;
                std::int32_t slot = findShaderSlot(mesh->nameHash);
                // The callback may fill a slot for the key, so the lookup is repeated after it.
                if (slot < 0 && m_unresolved) {
                    m_unresolved(*this, mesh->nameHash, list, m_unresolvedUser);
                    slot = findShaderSlot(mesh->nameHash);
                }
                // A missing key stores -1. A slot that has the key but no shader is stored as
                // well, yet makes the result false.
                mesh->setShaderOffset(static_cast<std::int16_t>(slot));
                if (slot < 0 || !m_shaders[slot]) allResolved = false;
            }
        }
    }
    return allResolved;
}

}  // namespace mgfx
