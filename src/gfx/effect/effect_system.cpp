// The in-memory particle-effect system: effect objects, display lists and the system.
#include "gfx/effect/effect_system.h"

#include <new>
#include <thread>

#include "gfx/effect/effect_data.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_pool.h"

namespace mgfx {

EffectShaderKinds effectScreenKinds;

// ---- Effect objects -------------------------------------------------------------------------

CEffectInstance::CEffectInstance(std::uint32_t count, CResource* textureSet)
    : m_textureSet(textureSet),
      m_count(count),
      m_containers(count != 0 ? new (std::nothrow) CEffectContainer[count] : nullptr) {
    if (m_containers == nullptr) m_count = 0;
    if (m_textureSet != nullptr) m_textureSet->addRef();
}

CEffectInstance::~CEffectInstance() {
    m_containers.reset();
    safeRelease(m_mesh);
    safeRelease(m_textureSet);
}

void CEffectInstance::setMeshContainer(CEffectMeshContainer* mesh) {
    if (mesh != nullptr) mesh->addRef();
    safeRelease(m_mesh);
    m_mesh = mesh;
    for (std::uint32_t i = 0; i < m_count; ++i) m_containers[i].setMeshContainer(mesh);
}

void CEffectInstance::restart() {
    for (std::uint32_t i = 0; i < m_count; ++i) m_containers[i].haltEmission();
}

void CEffectInstance::clearAttachments() {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        m_containers[i].parent = nullptr;
        m_containers[i].nodeBase = 0;
    }
}

// ---- Display lists --------------------------------------------------------------------------

CEffectDisplayList::CEffectDisplayList(std::uint32_t entries, std::uint32_t capacity,
                                       std::uint32_t buffers, std::uint32_t vertexRoom)
    : m_entries(entries),
      m_capacity(capacity),
      m_vertexRoom(vertexRoom != 0 ? vertexRoom : capacity * 4),
      m_buffers(buffers) {}

bool CEffectDisplayList::begin(const S_CAMERA& camera, const SFogRecord* fog,
                               CSceneContext* context) {
    if (m_filling.load()) return false;
    m_filled = (m_drawn + 1) % static_cast<std::uint32_t>(m_buffers.size());
    m_buffers[m_filled].clear();
    m_camera = camera;
    m_fog = fog;
    m_context = context;
    m_refused = 0;
    m_filling.store(true);
    return true;
}

bool CEffectDisplayList::add(CEffectContainer* container) {
    if (!m_filling.load() || container == nullptr) return false;
    std::vector<CEffectContainer*>& buffer = m_buffers[m_filled];
    if (buffer.size() >= m_entries) {
        ++m_refused;
        return false;
    }
    buffer.push_back(container);
    return true;
}

void CEffectDisplayList::end(S_EFFECT_STATISTICS* statistics) {
    if (!m_filling.load()) return;
    m_drawn = m_filled;
    if (statistics != nullptr) {
        statistics->containers = static_cast<std::uint32_t>(m_buffers[m_filled].size());
        statistics->refused = m_refused;
    }
    m_filling.store(false);
}

void CEffectDisplayList::waitIdle() const {
    while (m_filling.load()) std::this_thread::yield();
}

// ---- The system -----------------------------------------------------------------------------

CEffectSystem::CEffectSystem(CDX9GraphicsDevice* device, std::uint32_t budget,
                             IMemoryAllocator* allocator)
    : m_device(device), m_budget(budget), m_allocator(allocator) {}

CEffectSystem::~CEffectSystem() {
    safeRelease(m_current);
    if (m_pool != nullptr) destroyParticlePool(m_pool);
    if (m_randomHeld) releaseEffectRandom();
}

void CEffectSystem::setCamera(const CCamera& camera) {
    m_camera = static_cast<const S_CAMERA&>(camera);
}

bool CEffectSystem::beginList(CEffectDisplayList* list, const CCamera* camera,
                              const SFogRecord* fog, CSceneContext* context) {
    if (list == nullptr || camera == nullptr || m_current != nullptr) return false;
    if (!list->begin(static_cast<const S_CAMERA&>(*camera), fog, context)) return false;
    list->addRef();
    m_current = list;
    return true;
}

void CEffectSystem::endList() {
    if (m_current == nullptr) return;
    m_current->end(&m_statistics);
    safeRelease(m_current);
}

CEffectDisplayList* CEffectSystem::createDisplayList(std::uint32_t entries, std::uint32_t capacity,
                                                     std::uint32_t buffers, IMemoryAllocator*,
                                                     std::uint32_t vertexRoom, std::uint32_t) {
    if (entries == 0 || capacity == 0 || buffers == 0) return nullptr;
    auto* list = new CEffectDisplayList(entries, capacity, buffers, vertexRoom);
    list->addRef();
    return list;
}

void CEffectSystem::drawDisplayList(const CEffectDisplayList* list, CMGFXEffectShader* shader,
                                    std::uint32_t flags) {
    if (list == nullptr) return;
    ++m_drawCount;
    m_lastDraw.list = list;
    m_lastDraw.shader = shader;
    m_lastDraw.flags = flags;
    m_lastDraw.containers = static_cast<std::uint32_t>(list->drawBuffer().size());
}

CEffectInstance* CEffectSystem::createEffectObject(const CEffectData* data, CResource* textureSet,
                                                   IMemoryAllocator* allocator) {
    if (data == nullptr || textureSet == nullptr || allocator == nullptr) return nullptr;
    const std::uint32_t count = data->getContainerCount();
    auto* object = new (std::nothrow) CEffectInstance(count, textureSet);
    if (object == nullptr) return nullptr;
    object->addRef();
    if (object->getContainerCount() != count) {
        object->release();
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (object->getContainer(i)->loadFromMemory(data->getContainerRecord(i), allocator,
                                                    m_pool) == nullptr) {
            object->release();
            return nullptr;
        }
    }
    object->m_flags = data->getObjectFlags();
    for (const auto& [from, kinds] : m_dataKinds) {
        if (from == data) object->m_shaderKinds = kinds;
    }
    return object;
}

void CEffectSystem::setDataShaderKinds(const CEffectData* data, const EffectShaderKinds& kinds) {
    for (auto& entry : m_dataKinds) {
        if (entry.first == data) {
            entry.second = kinds;
            return;
        }
    }
    m_dataKinds.emplace_back(data, kinds);
}

CEffectSystem* createEffectSystem(CDX9GraphicsDevice* device,
                                  const S_EFFECT_SYSTEM_SETTINGS& settings,
                                  IMemoryAllocator* allocator) {
    if (device == nullptr || settings.memoryBudget == 0) return nullptr;
    effectScreenKinds.reset();
    effectScreenKinds.set(kEffectKindScreenCopy);
    effectScreenKinds.set(kEffectKindScreenDistort);
    auto* system = new CEffectSystem(device, settings.memoryBudget, allocator);
    // The particle storage of every effect the system makes: a pool of the budget's bytes. A
    // heap without room for it leaves the effects without one (their groups then take blocks
    // from their own allocator or stay full).
    if (allocator != nullptr) system->m_pool = createParticlePool(allocator, settings.memoryBudget);
    // The effects' random generator lives as long as a system holds it.
    system->m_randomHeld = acquireEffectRandom();
    system->addRef();
    return system;
}

}  // namespace mgfx
