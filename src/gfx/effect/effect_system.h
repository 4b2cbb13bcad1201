// The graphics library's effect system and effect objects.
//
// An effect object is one playing instance of an effect data file: one allocation (tag 9) that
// holds the object and its containers (at least one), with the texture set its effects draw
// with. The effect system owns the particle storage pool, the effect random generator and the
// batcher (the particle render context), keeps the scene camera as last set, makes effect
// objects and display lists, and while any system lives keeps the global technique masks.
//
// Reference counts of systems and the count of live systems change under the graphics system
// lock; everything else runs on the thread that updates and draws the effects.
#pragma once

#include <bitset>
#include <cstdint>

#include "gfx/effect/effect_camera.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/particle/effect_batcher.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9EffectDisplayList;
class CDX9GraphicsDevice;
class CEffectData;
class CEffectMeshContainer;
class IEffectShader;
class CSceneContext;
class IMemoryAllocator;
struct S_PARTICLE_BLOCK;
struct SFogRecord;

// One bit per effect-shader technique.
using EffectTechniqueSet = std::bitset<256>;

// Object flags.
enum : std::uint32_t {
    EFFECT_OBJECT_FILE_FLAGS = 0xFu,  // the low 4 bits of the file's flags word
    EFFECT_OBJECT_COLLISION = 1u << 5,
    EFFECT_OBJECT_COUNT_B = 1u << 7,
    EFFECT_OBJECT_COUNT_C = 1u << 8,
};

class CEffectObject : public CResource {
public:
    // Null without data, or when the allocation or a container load fails (nothing is kept).
    // A null allocator means the graphics system's.
    static CEffectObject* createFromData(const CEffectData* data, IMemoryAllocator* allocator,
                                         S_PARTICLE_BLOCK* particleHeap);

    void onFinalRelease() override;

    bool createContainers(const CEffectData* data, S_PARTICLE_BLOCK* particleHeap);
    // Releases the old set and holds the new one (null: none).
    void setTextureResource(CResource* resource);
    void setMeshContainer(CEffectMeshContainer* mesh);
    // Live particles over every container, effect and group.
    std::int32_t countLiveParticles() const;
    // Sets the technique bit of every group of every effect (nested groups: their children).
    void collectTechniques(EffectTechniqueSet& set) const;

    std::uint32_t getContainerCount() const { return m_count; }
    CEffectContainer* getContainer(std::uint32_t i) {
        return i < m_count ? &m_containers[i] : nullptr;
    }
    const CEffectContainer* getContainer(std::uint32_t i) const {
        return i < m_count ? &m_containers[i] : nullptr;
    }
    std::uint32_t flags() const { return m_flags; }
    CResource* textureResource() const { return m_texture; }
    IMemoryAllocator* allocator() const { return m_allocator; }

    // The intrusive links (always null in this system).
    CEffectObject* previous = nullptr;
    CEffectObject* next = nullptr;

private:
    CEffectObject(IMemoryAllocator* allocator, std::uint32_t count);
    ~CEffectObject() override;
    void destroy();

    IMemoryAllocator* m_allocator;
    CResource* m_texture = nullptr;
    std::uint32_t m_count;
    std::uint32_t m_flags = 0;
    CEffectContainer* m_containers;  // in the same allocation, behind the object
};

// Test seam: observes the steps of an object's destruction in order.
struct S_EFFECT_OBJECT_DESTROY_LOG {
    virtual ~S_EFFECT_OBJECT_DESTROY_LOG() = default;
    virtual void step(const char* name) = 0;
};
void setEffectObjectDestroyLogForTests(S_EFFECT_OBJECT_DESTROY_LOG* log);

struct S_EFFECT_SYSTEM_SETTINGS {
    std::uint32_t particleHeapBytes;  // 0: no particle storage pool
};

class CEffectSystem : public CSafeResource {
public:
    void onFinalRelease() override;

    // vertexCapacity 0 means 4 x maxItems; a null allocator means the system's. One reference.
    CDX9EffectDisplayList* createDisplayList(std::uint32_t bucketCount, std::uint32_t maxItems,
                                             std::uint32_t frameCount, IMemoryAllocator* allocator,
                                             std::uint32_t vertexCapacity, std::uint32_t extra);
    // createFromData with the system's pool; every container's context entry 1 is the system
    // camera; the object holds the texture set. One reference.
    CEffectObject* createEffectObject(const CEffectData* data, CResource* textureResource,
                                      IMemoryAllocator* allocator);
    // False without a list or camera, or when the list cannot begin; else the list becomes the
    // current one (one reference held).
    bool beginDisplayList(CDX9EffectDisplayList* list, const S_CAMERA* camera,
                          const SFogRecord* sceneParameters, const CSceneContext* sceneContext);
    // Ends the current list into the batcher and lets it go; answers the built vertex count
    // (0 without a current list).
    std::uint32_t endDisplayList();
    // The list's draw step with the batcher, the shader and a, b, c, then 1, 1, 0.
    bool drawDisplayList(CDX9EffectDisplayList* list, IEffectShader* shader, std::uint32_t a,
                         std::uint32_t b, std::uint32_t c);
    // Copies the record into the system camera.
    void setCamera(const S_CAMERA& camera);

    CDX9EffectDisplayList* currentDisplayList() const { return m_current; }
    const CCamera& camera() const { return m_camera; }
    CCamera& camera() { return m_camera; }
    CEffectBatcher& batcher() { return m_batcher; }
    S_PARTICLE_BLOCK* particleHeap() const { return m_heap; }
    IMemoryAllocator* allocator() const { return m_allocator; }
    CDX9GraphicsDevice* device() const { return m_batcher.device; }

private:
    friend CEffectSystem* createEffectSystem(CDX9GraphicsDevice*, const S_EFFECT_SYSTEM_SETTINGS*,
                                             IMemoryAllocator*);
    CEffectSystem() = default;
    ~CEffectSystem() override = default;
    void destroy();

    IMemoryAllocator* m_allocator = nullptr;
    CDX9EffectDisplayList* m_current = nullptr;
    S_PARTICLE_BLOCK* m_heap = nullptr;
    CEffectBatcher m_batcher;
    CCamera m_camera;
    bool m_randomHeld = false;
};

// Null for a null device or settings, or when the allocation, the batcher's start or the pool
// fails (nothing is kept). A null allocator means the graphics system's. One reference.
CEffectSystem* createEffectSystem(CDX9GraphicsDevice* device,
                                  const S_EFFECT_SYSTEM_SETTINGS* settings,
                                  IMemoryAllocator* allocator);
// Live effect systems (under the system lock).
std::uint32_t liveEffectSystemCount();

// The collision start-up: false while no system lives or the collision library is not ready
// (it never is yet); nothing global is left half made.
bool initEffectCollision(IMemoryAllocator* allocator);

// The two technique masks, written when a system is made.
void initEffectTechniqueMasks();
const EffectTechniqueSet& effectDepthMask();
const EffectTechniqueSet& effectSceneCopyMask();
// True when words 0-3 (techniques 0..127) of the set share a bit with the scene-copy mask.
bool testTechniqueMask(const EffectTechniqueSet& set);

}  // namespace mgfx
