// The graphics library's particle-effect system, in its least in-memory form: effect objects
// (CEffectInstance) with their containers loaded from effect data (effect_data.h), the layer
// display lists that are filled each frame and drawn with the effect shader, and the system
// that makes them, holding the effect camera and the list being filled.
//
// Game thread only; a display list's fill flag may be watched from another thread (waitIdle).
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gfx/effect/effect_container.h"
#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CEffectData;
class CEffectMeshContainer;
class CMGFXEffectShader;
class CSceneContext;
struct S_PARTICLE_BLOCK;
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

// An effect object: a playing effect, its containers back to back, built from the containers
// of its effect data. It holds a reference to its texture set and, once given one, to its mesh
// container. Reference counted; deleted at 0.
class CEffectInstance : public CResource {
public:
    ~CEffectInstance() override;
    void onFinalRelease() override { delete this; }

    std::uint32_t getContainerCount() const { return m_count; }
    CEffectContainer* getContainer(std::uint32_t i) {
        return i < m_count ? &m_containers[i] : nullptr;
    }
    const CEffectContainer* getContainer(std::uint32_t i) const {
        return i < m_count ? &m_containers[i] : nullptr;
    }
    // The containers follow one another from here (null without any).
    CEffectContainer* containers() { return m_count != 0 ? m_containers.get() : nullptr; }
    // The low 4 bits of the data's object flags.
    std::uint32_t flags() const { return m_flags; }
    // Adds the shader kinds the instance was given to out.
    void collectShaderKinds(EffectShaderKinds& out) const { out |= m_shaderKinds; }
    CResource* textureSet() const { return m_textureSet; }

    // Gives the mesh container to every container (held; null lets the previous one go).
    void setMeshContainer(CEffectMeshContainer* mesh);
    CEffectMeshContainer* meshContainer() const { return m_mesh; }
    // Halts the emission of every container.
    void restart();
    // Clears the parent and node base of every container.
    void clearAttachments();

private:
    friend class CEffectSystem;
    CEffectInstance(std::uint32_t count, CResource* textureSet);

    CResource* m_textureSet;
    CEffectMeshContainer* m_mesh = nullptr;
    std::uint32_t m_flags = 0;
    EffectShaderKinds m_shaderKinds;
    std::uint32_t m_count;
    std::unique_ptr<CEffectContainer[]> m_containers;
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
    // An effect object of the data's containers, their effects made from the allocator, holding
    // the texture set; one reference. Null without effect data, texture set or allocator, or
    // when a container cannot be loaded (nothing is kept then).
    CEffectInstance* createEffectObject(const CEffectData* data, CResource* textureSet,
                                        IMemoryAllocator* allocator);
    // Test seam: the shader kinds of the objects made from the data from now on.
    void setDataShaderKinds(const CEffectData* data, const EffectShaderKinds& kinds);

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
    // The particle storage pool handed to every effect, or null.
    S_PARTICLE_BLOCK* particlePool() const { return m_pool; }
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
    std::vector<std::pair<const CEffectData*, EffectShaderKinds>> m_dataKinds;
    bool m_randomHeld = false;           // one reference on the effect random generator
    S_PARTICLE_BLOCK* m_pool = nullptr;  // the effects' particle storage, or none

    friend CEffectSystem* createEffectSystem(CDX9GraphicsDevice* device,
                                             const S_EFFECT_SYSTEM_SETTINGS& settings,
                                             IMemoryAllocator* allocator);
};

// Null without a device or with a zero budget; otherwise one reference for the caller, the
// screen kinds set, the effect random generator acquired and a particle storage pool of the
// budget's bytes made from the allocator (none without an allocator or room for it). The pool
// and the generator go with the system.
CEffectSystem* createEffectSystem(CDX9GraphicsDevice* device,
                                  const S_EFFECT_SYSTEM_SETTINGS& settings,
                                  IMemoryAllocator* allocator);

}  // namespace mgfx
