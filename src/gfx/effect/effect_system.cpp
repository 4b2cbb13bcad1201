// The in-memory particle-effect system: containers, effect objects, display lists and the system.
#include "gfx/effect/effect_system.h"

#include <thread>

#include "gfx/effect/effect_data.h"

namespace mgfx {

EffectShaderKinds effectScreenKinds;

// ---- Containers ----------------------------------------------------------------------------

void CEffectContainer::post(std::uint32_t id, std::uint32_t value) {
    m_messages[m_messageCount % kMessageRoom] = {id, value};
    ++m_messageCount;
}

std::vector<S_EFFECT_MESSAGE> CEffectContainer::messages() const {
    std::vector<S_EFFECT_MESSAGE> out;
    const std::uint32_t kept = m_messageCount < kMessageRoom ? m_messageCount : kMessageRoom;
    out.reserve(kept);
    for (std::uint32_t i = m_messageCount - kept; i < m_messageCount; ++i) {
        out.push_back(m_messages[i % kMessageRoom]);
    }
    return out;
}

void CEffectContainer::setFloatParameter(std::uint32_t index, float value) {
    if (index >= kParameterCount) return;
    m_params[index] = value;
    m_paramMask |= 1u << index;
}

void CEffectContainer::advance(float dt) {
    ++m_advanceCount;
    m_time += dt;
}

bool CEffectContainer::isFinished() const {
    if (m_data == nullptr) return true;
    if (m_data->duration >= 0.0f && m_time >= m_data->duration) return true;
    return m_endTime >= 0.0f && m_time - m_endTime >= m_data->fadeTime;
}

void CEffectContainer::restart() {
    post(kEffectMessageRestart, 0);
    post(kEffectMessageEnd, 0);
}

void CEffectContainer::setVisible(bool on) {
    if (on) {
        m_flags |= kVisible;
    } else {
        m_flags &= ~kVisible;
    }
}

void CEffectContainer::attach(IModelAttachment* attachment, std::int32_t nodeIndex) {
    m_attachment = attachment;
    m_nodeIndex = nodeIndex;
}

void CEffectContainer::sendValue(std::uint32_t value) { post(kEffectMessageValue, value); }

void CEffectContainer::endEmission() {
    ++m_endEmissionCount;
    if (m_endTime < 0.0f) m_endTime = m_time;
}

void CEffectContainer::start() { ++m_startCount; }

// ---- Effect objects -------------------------------------------------------------------------

CEffectInstance::CEffectInstance(const S_EFFECT_DATA& data, CResource* textureSet)
    : m_data(data), m_textureSet(textureSet) {
    if (m_textureSet != nullptr) m_textureSet->addRef();
    m_containers.reserve(data.containerCount);
    for (std::uint32_t i = 0; i < data.containerCount; ++i) m_containers.emplace_back(&m_data);
}

CEffectInstance::~CEffectInstance() {
    safeRelease(m_mesh);
    safeRelease(m_textureSet);
}

void CEffectInstance::setMeshContainer(CEffectMeshContainer* mesh) {
    if (mesh != nullptr) mesh->addRef();
    safeRelease(m_mesh);
    m_mesh = mesh;
    for (CEffectContainer& container : m_containers) container.setMeshContainer(mesh);
}

void CEffectInstance::restart() {
    for (CEffectContainer& container : m_containers) container.restart();
}

void CEffectInstance::clearAttachments() {
    for (CEffectContainer& container : m_containers) container.attach(nullptr, 0);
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

CEffectSystem::~CEffectSystem() { safeRelease(m_current); }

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
                                                   IMemoryAllocator*) {
    if (data == nullptr || textureSet == nullptr) return nullptr;
    auto* object = new CEffectInstance(data->data(), textureSet);
    object->addRef();
    return object;
}

CEffectSystem* createEffectSystem(CDX9GraphicsDevice* device,
                                  const S_EFFECT_SYSTEM_SETTINGS& settings,
                                  IMemoryAllocator* allocator) {
    if (device == nullptr || settings.memoryBudget == 0) return nullptr;
    effectScreenKinds.reset();
    effectScreenKinds.set(kEffectKindScreenCopy);
    effectScreenKinds.set(kEffectKindScreenDistort);
    auto* system = new CEffectSystem(device, settings.memoryBudget, allocator);
    system->addRef();
    return system;
}

}  // namespace mgfx
