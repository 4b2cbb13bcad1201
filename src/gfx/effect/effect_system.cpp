// The in-memory particle-effect system: containers, instances, display lists and the system.
#include "gfx/effect/effect_system.h"

#include <thread>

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

// ---- Instances ------------------------------------------------------------------------------

CEffectInstance::CEffectInstance(const S_EFFECT_DATA& data, const void* shared)
    : m_data(data), m_shared(shared) {
    m_containers.reserve(data.containerCount);
    for (std::uint32_t i = 0; i < data.containerCount; ++i) m_containers.emplace_back(&m_data);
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
    m_filling.store(true);
    return true;
}

bool CEffectDisplayList::add(CEffectContainer* container) {
    if (!m_filling.load() || container == nullptr) return false;
    std::vector<CEffectContainer*>& buffer = m_buffers[m_filled];
    if (buffer.size() >= m_entries) return false;
    buffer.push_back(container);
    return true;
}

void CEffectDisplayList::end() {
    if (!m_filling.load()) return;
    m_drawn = m_filled;
    m_filling.store(false);
}

void CEffectDisplayList::waitIdle() const {
    while (m_filling.load()) std::this_thread::yield();
}

// ---- The system -----------------------------------------------------------------------------

CEffectSystem::CEffectSystem(CDX9GraphicsDevice* device, std::uint32_t budget,
                             IMemoryAllocator* allocator)
    : m_device(device), m_budget(budget), m_allocator(allocator) {}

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

CEffectInstance* CEffectSystem::createInstance(const S_EFFECT_DATA* data, const void* shared,
                                               IMemoryAllocator*) {
    if (data == nullptr) return nullptr;
    auto* instance = new CEffectInstance(*data, shared);
    instance->addRef();
    return instance;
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
