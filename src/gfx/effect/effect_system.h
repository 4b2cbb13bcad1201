// The graphics library's particle-effect system, in its least in-memory form: effect objects
// (CEffectInstance) with their containers made from effect data read as opaque blocks
// (effect_data.h), the layer display lists that are filled each frame and drawn with the effect
// shader, and the system that makes them, holding the effect camera and the list being filled.
//
// A container records what it is told (float parameters, messages, attachment, start and end
// of emission, its placement matrix) so that its users can be checked; it plays out by time.
// Game thread only; a display list's fill flag may be watched from another thread (waitIdle).
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <vector>

#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CEffectData;
class CEffectMeshContainer;
class CMGFXEffectShader;
class CSceneContext;
class IMemoryAllocator;
class IModelAttachment;
struct SFogRecord;

// One bit per effect-shader kind.
using EffectShaderKinds = std::bitset<128>;

// The effect-shader kinds that sample the screen copy.
constexpr std::uint32_t kEffectKindScreenCopy = 8;
constexpr std::uint32_t kEffectKindScreenDistort = 9;

// The kinds that sample the screen textures; set when an effect system is created.
extern EffectShaderKinds effectScreenKinds;

// Messages the containers send to their effects.
constexpr std::uint32_t kEffectMessageRestart = 2;
constexpr std::uint32_t kEffectMessageEnd = 21;
constexpr std::uint32_t kEffectMessageValue = 0x950A;

// Effect data in memory: how many containers an object gets, the shader kinds it uses and
// how it plays out. duration < 0: emits until its emission is ended; then fadeTime more seconds.
struct S_EFFECT_DATA {
    std::uint32_t containerCount = 1;
    EffectShaderKinds shaderKinds;
    float duration = -1.0f;
    float fadeTime = 0.0f;
};

struct S_EFFECT_MESSAGE {
    std::uint32_t id;
    std::uint32_t value;
};

class CEffectContainer {
public:
    static constexpr std::uint32_t kParameterCount = 12;
    static constexpr std::uint32_t kMessageRoom = 32;  // only the latest are kept
    static constexpr std::uint32_t kVisible = 1u << 0;

    explicit CEffectContainer(const S_EFFECT_DATA* data) : m_data(data) {}

    // Index above 11 is ignored.
    void setFloatParameter(std::uint32_t index, float value);
    void advance(float dt);
    bool isFinished() const;
    // Messages 2 and 21.
    void restart();
    void setVisible(bool on);
    // (null, 0) detaches.
    void attach(IModelAttachment* attachment, std::int32_t nodeIndex);
    // Message 0x950A with the value.
    void sendValue(std::uint32_t value);
    void endEmission();
    void start();
    void setMatrix(const Matrix4& matrix) { m_matrix = matrix; }
    // The mesh container its mesh effects draw (held by the object).
    void setMeshContainer(const CEffectMeshContainer* mesh) { m_mesh = mesh; }

    // ---- What it was told ------------------------------------------------------------------
    std::uint32_t flags() const { return m_flags; }
    float parameter(std::uint32_t index) const {
        return index < kParameterCount ? m_params[index] : 0.0f;
    }
    // Bit i set: parameter i was set at least once.
    std::uint32_t parameterMask() const { return m_paramMask; }
    const Matrix4& matrix() const { return m_matrix; }
    IModelAttachment* attachment() const { return m_attachment; }
    std::int32_t nodeIndex() const { return m_nodeIndex; }
    const CEffectMeshContainer* meshContainer() const { return m_mesh; }
    float time() const { return m_time; }
    std::uint32_t startCount() const { return m_startCount; }
    std::uint32_t endEmissionCount() const { return m_endEmissionCount; }
    std::uint32_t advanceCount() const { return m_advanceCount; }
    // The latest messages, oldest first, and how many were ever sent.
    std::vector<S_EFFECT_MESSAGE> messages() const;
    std::uint32_t messageCount() const { return m_messageCount; }

private:
    void post(std::uint32_t id, std::uint32_t value);

    const S_EFFECT_DATA* m_data;
    std::uint32_t m_flags = kVisible;
    std::array<float, kParameterCount> m_params{};
    std::uint32_t m_paramMask = 0;
    Matrix4 m_matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    IModelAttachment* m_attachment = nullptr;
    std::int32_t m_nodeIndex = 0;
    const CEffectMeshContainer* m_mesh = nullptr;
    float m_time = 0.0f;
    float m_endTime = -1.0f;  // time at the end of emission, -1 while emitting
    std::uint32_t m_startCount = 0;
    std::uint32_t m_endEmissionCount = 0;
    std::uint32_t m_advanceCount = 0;
    std::array<S_EFFECT_MESSAGE, kMessageRoom> m_messages{};
    std::uint32_t m_messageCount = 0;
};

// An effect object: a playing effect, its containers in order. It holds a reference to its
// texture set and, once given one, to its mesh container. Reference counted; deleted at 0.
class CEffectInstance : public CResource {
public:
    // The data's container count of containers (at least none).
    CEffectInstance(const S_EFFECT_DATA& data, CResource* textureSet);
    ~CEffectInstance() override;
    void onFinalRelease() override { delete this; }

    std::uint32_t getContainerCount() const {
        return static_cast<std::uint32_t>(m_containers.size());
    }
    CEffectContainer* getContainer(std::uint32_t i) {
        return i < m_containers.size() ? &m_containers[i] : nullptr;
    }
    // The containers follow one another from here (null without any).
    CEffectContainer* containers() { return m_containers.empty() ? nullptr : m_containers.data(); }
    // Adds the kinds of the instance's effects to out.
    void collectShaderKinds(EffectShaderKinds& out) const { out |= m_data.shaderKinds; }
    CResource* textureSet() const { return m_textureSet; }

    // Gives the mesh container to every container (held; null lets the previous one go).
    void setMeshContainer(CEffectMeshContainer* mesh);
    CEffectMeshContainer* meshContainer() const { return m_mesh; }
    // Restarts every container.
    void restart();
    // Clears the attachment and node index of every container.
    void clearAttachments();

private:
    S_EFFECT_DATA m_data;
    CResource* m_textureSet;
    CEffectMeshContainer* m_mesh = nullptr;
    std::vector<CEffectContainer> m_containers;
};

// What a display list filled when it was closed last.
struct S_EFFECT_STATISTICS {
    std::uint32_t containers = 0;  // containers added
    std::uint32_t refused = 0;     // adds refused because every entry was used
};

// A layer's list of containers to draw: filled between begin and end, drawn from the buffer
// filled last. Reference counted; deleted at count 0.
class CEffectDisplayList : public CResource {
public:
    CEffectDisplayList(std::uint32_t entries, std::uint32_t capacity, std::uint32_t buffers,
                       std::uint32_t vertexRoom);
    void onFinalRelease() override { delete this; }

    // False while a fill is open.
    bool begin(const S_CAMERA& camera, const SFogRecord* fog, CSceneContext* context);
    // False (not added) when the buffer has all its entries or no fill is open.
    bool add(CEffectContainer* container);
    // Closes the fill; the filled buffer becomes the one drawn and, when a record is given, what
    // was filled is written into it. Nothing while no fill is open.
    void end(S_EFFECT_STATISTICS* statistics = nullptr);
    // Yields while the current buffer is being filled.
    void waitIdle() const;

    bool isFilling() const { return m_filling.load(); }
    std::uint32_t entryCount() const { return m_entries; }
    std::uint32_t capacity() const { return m_capacity; }
    std::uint32_t bufferCount() const { return static_cast<std::uint32_t>(m_buffers.size()); }
    std::uint32_t vertexRoom() const { return m_vertexRoom; }
    // The containers of the buffer drawn next.
    const std::vector<CEffectContainer*>& drawBuffer() const { return m_buffers[m_drawn]; }
    const S_CAMERA& camera() const { return m_camera; }
    const SFogRecord* fog() const { return m_fog; }
    CSceneContext* context() const { return m_context; }

private:
    std::uint32_t m_entries;
    std::uint32_t m_capacity;
    std::uint32_t m_vertexRoom;
    std::vector<std::vector<CEffectContainer*>> m_buffers;
    std::uint32_t m_filled = 0;  // buffer being or last filled
    std::uint32_t m_drawn = 0;
    std::atomic<bool> m_filling{false};
    std::uint32_t m_refused = 0;  // adds refused during the open fill
    S_CAMERA m_camera;
    const SFogRecord* m_fog = nullptr;
    CSceneContext* m_context = nullptr;
};

struct S_EFFECT_SYSTEM_SETTINGS {
    std::uint32_t memoryBudget;  // bytes
};

// The last draw of a display list, for checks.
struct S_EFFECT_DRAW {
    const CEffectDisplayList* list = nullptr;
    const CMGFXEffectShader* shader = nullptr;
    std::uint32_t flags = 0;
    std::uint32_t containers = 0;
};

// Its count changes under the graphics system lock.
class CEffectSystem : public CSafeResource {
public:
    CEffectSystem(CDX9GraphicsDevice* device, std::uint32_t budget, IMemoryAllocator* allocator);
    // Drops a list still current.
    ~CEffectSystem() override;
    void onFinalRelease() override { delete this; }

    // No collision library is linked: nothing is made and the answer is false.
    bool initCollision() { return false; }
    // vertexRoom 0 means four times the capacity. Null for a zero entry, capacity or buffer
    // count. One reference for the caller.
    CEffectDisplayList* createDisplayList(std::uint32_t entries, std::uint32_t capacity,
                                          std::uint32_t buffers, IMemoryAllocator* allocator,
                                          std::uint32_t vertexRoom, std::uint32_t reserved);
    // Draws the list's drawn buffer with the shader; a null list does nothing.
    void drawDisplayList(const CEffectDisplayList* list, CMGFXEffectShader* shader,
                         std::uint32_t flags);
    // An effect object of one container per effect data, holding the texture set; one
    // reference. Null without effect data or texture set. The allocator is carried.
    CEffectInstance* createEffectObject(const CEffectData* data, CResource* textureSet,
                                        IMemoryAllocator* allocator);

    // Takes the camera's record as the system's camera.
    void setCamera(const CCamera& camera);
    // False without a list or a camera, while another list is current, or when the list cannot
    // begin (for the camera, fog a and scene context b); else the list becomes the current list
    // (one reference taken).
    bool beginList(CEffectDisplayList* list, const CCamera* camera, const SFogRecord* fog,
                   CSceneContext* context);
    // Closes the current list into the statistics record and drops it; nothing without one.
    void endList();
    CEffectDisplayList* currentList() const { return m_current; }
    const S_EFFECT_STATISTICS& statistics() const { return m_statistics; }

    const S_CAMERA& camera() const { return m_camera; }
    std::uint32_t memoryBudget() const { return m_budget; }
    CDX9GraphicsDevice* device() const { return m_device; }
    IMemoryAllocator* allocator() const { return m_allocator; }
    std::uint32_t drawCount() const { return m_drawCount; }
    const S_EFFECT_DRAW& lastDraw() const { return m_lastDraw; }

private:
    CDX9GraphicsDevice* m_device;
    std::uint32_t m_budget;
    IMemoryAllocator* m_allocator;
    S_CAMERA m_camera;
    CEffectDisplayList* m_current = nullptr;  // one reference while a list is open
    S_EFFECT_STATISTICS m_statistics;
    std::uint32_t m_drawCount = 0;
    S_EFFECT_DRAW m_lastDraw;
};

// Null without a device or with a zero budget; otherwise one reference for the caller and the
// screen kinds set.
CEffectSystem* createEffectSystem(CDX9GraphicsDevice* device,
                                  const S_EFFECT_SYSTEM_SETTINGS& settings,
                                  IMemoryAllocator* allocator);

}  // namespace mgfx
