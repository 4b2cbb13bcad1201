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
class CParticleGroup;
class IEffectShader;
class IInputStream;
class IModelAttachment;
class CSceneContext;
class IMemoryAllocator;
struct S_DX9_GD_VERTEX_ELEMENT;
struct S_PARTICLE_BLOCK;
struct SFogRecord;

// One bit per effect-shader technique.
using EffectTechniqueSet = std::bitset<256>;

// Object flags.
enum : std::uint32_t {
    EFFECT_OBJECT_FILE_FLAGS = 0xFu,  // the low 4 bits of the file's flags word
    EFFECT_OBJECT_FLAG_4 = 1u << 4,
    EFFECT_OBJECT_COLLISION = 1u << 5,
    EFFECT_OBJECT_FLAG_6 = 1u << 6,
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

    // The file read from a stream: the header (refused unless isEffectDataHeader holds, or when
    // its total size cannot hold its containers), the first container offset, then the
    // container records back to back from there (the other offsets are not read). Null on a
    // short read or skip, a failed allocation or a container that cannot be loaded (nothing is
    // kept). A null allocator means the graphics system's.
    static CEffectObject* createFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                                           S_PARTICLE_BLOCK* particleHeap);
    // A new object (one reference) whose containers are cloneFrom copies of these, sharing the
    // texture set and copying the flags; null when anything cannot be made (nothing is kept).
    // A null allocator means the graphics system's.
    CEffectObject* clone(IMemoryAllocator* allocator, S_PARTICLE_BLOCK* particleHeap) const;

    bool createContainers(const CEffectData* data, S_PARTICLE_BLOCK* particleHeap);
    // The draw flags of every container: 3 (true) or 0.
    void setDrawable(bool on);
    // Clears parent and node base of every container that follows the attachment; true when one
    // did (a null attachment detaches nothing).
    bool detachFrom(const IModelAttachment* attachment);
    // Links another object behind or in front of this one (unlinked from its own list first);
    // unlink joins the neighbours and clears both links.
    void insertAfter(CEffectObject* other);
    void insertBefore(CEffectObject* other);
    void unlink();
    // Flag helpers.
    void setFlag4(bool on) { m_flags = setEffectBits(m_flags, EFFECT_OBJECT_FLAG_4, on); }
    void clearFlag6() { m_flags &= ~std::uint32_t{EFFECT_OBJECT_FLAG_6}; }
    // Bit 5: some container has collision.
    void updateCollisionFlag();
    // Bits 7 and 8: the countB and countC sums over every effect are non-zero.
    void updateCountFlags();
    // ORs the low 4 bits of the file's flags word into the flags.
    void addFileFlags(std::uint32_t fileFlags) { m_flags |= fileFlags & EFFECT_OBJECT_FILE_FLAGS; }

    // The kind of manager m of effect e of container c; -1 when an index addresses nothing.
    std::int32_t managerKind(std::uint32_t c, std::uint32_t e, std::uint32_t m) const;
    // That manager when it is a nested one (kind 3 or 8) of a particle effect, else null.
    CParticleGroup* findNestedManager(std::uint32_t c, std::uint32_t e, std::uint32_t m) const;
    // Manager parameters (ids 0, 1, 2, 4, 6, 7, 8, 9, 10 and 11): the writer sends 0x930C, the
    // reader 0x930D, to manager m of effect e of container c with the record {id, value}.
    // Nothing is sent for another id or when an index addresses nothing.
    void writeManagerParameter(std::uint32_t c, std::uint32_t e, std::uint32_t m, std::uint32_t id,
                               const void* value);
    void readManagerParameter(std::uint32_t c, std::uint32_t e, std::uint32_t m, std::uint32_t id,
                              void* value);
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
    // Allocation and construction with room for max(count, 1) containers; null on failure.
    static CEffectObject* allocateObject(IMemoryAllocator* allocator, std::uint32_t count);
    // The particle effect's manager, or null when an index addresses nothing.
    CParticleGroup* manager(std::uint32_t c, std::uint32_t e, std::uint32_t m) const;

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
    // The list's draw with the batcher, the shader, the state words a and b and the matrices
    // (null: the frame camera's), both sides and every pass.
    bool drawDisplayList(CDX9EffectDisplayList* list, IEffectShader* shader, std::uint32_t a,
                         std::uint32_t b, const float* matrices);
    // Copies the record into the system camera.
    void setCamera(const S_CAMERA& camera);
    // drawDisplayList with the pass arguments (sprites, meshes, sweep) = (0, 1, 0), (1, 0, sweep)
    // or as given.
    bool drawDisplayListMeshes(CDX9EffectDisplayList* list, IEffectShader* shader, std::uint32_t a,
                               std::uint32_t b, const float* matrices);
    bool drawDisplayListSprites(CDX9EffectDisplayList* list, IEffectShader* shader, std::uint32_t a,
                                std::uint32_t b, const float* matrices, std::uint32_t sweep);
    bool drawDisplayListPasses(CDX9EffectDisplayList* list, IEffectShader* shader, std::uint32_t a,
                               std::uint32_t b, const float* matrices, std::uint32_t sprites,
                               std::uint32_t meshes, std::uint32_t sweep);
    // As createEffectObject, from a stream (CEffectObject::createFromStream).
    CEffectObject* createEffectObjectFromStream(IInputStream* stream, CResource* textureResource,
                                                IMemoryAllocator* allocator);
    // As createEffectObject, as a clone of the object (which keeps its texture set).
    CEffectObject* cloneEffectObject(const CEffectObject* object, IMemoryAllocator* allocator);
    // Begins the list (with openCount) without making it the current one; the list, or null
    // without a list or camera or when it cannot begin.
    CDX9EffectDisplayList* beginDisplayListOnly(std::uint32_t openCount,
                                                CDX9EffectDisplayList* list, const S_CAMERA* camera,
                                                const SFogRecord* sceneParameters,
                                                const CSceneContext* sceneContext);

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

// The collision start-up: makes the effect collision system and the particle manager table
// once (they go with the last system); false while no system lives or there is no collision
// world, and when either cannot be made (nothing global is left half made).
bool initEffectCollision(IMemoryAllocator* allocator);

// The two technique masks, written when a system is made.
void initEffectTechniqueMasks();
const EffectTechniqueSet& effectDepthMask();
const EffectTechniqueSet& effectSceneCopyMask();
// True when words 0-3 (techniques 0..127) of the set share a bit with the scene-copy mask.
bool testTechniqueMask(const EffectTechniqueSet& set);
// The same against the depth mask and against the third mask (techniques 13-16, 33, 64, 71, 74
// and 76).
bool testDepthTechniqueMask(const EffectTechniqueSet& set);
bool testThirdTechniqueMask(const EffectTechniqueSet& set);
const EffectTechniqueSet& effectThirdTechniqueMask();
// True when words 0-3 of the two sets share a bit.
bool techniqueSetsShareBit(const EffectTechniqueSet& a, const EffectTechniqueSet& b);

// Manager parameter writers and readers on a nested manager (kind 3 or 8): 0x930C / 0x930D
// with bits 16-31 set, straight to the handleMessage of its child manager 'child'. Nothing for
// another manager kind or id, or a child index past the count.
void writeNestedManagerParameter(CParticleGroup* nested, std::uint32_t child, std::uint32_t id,
                                 const void* value);
void readNestedManagerParameter(CParticleGroup* nested, std::uint32_t child, std::uint32_t id,
                                void* value);

// Equal when the counts match and every element's stream, offset, type and usage do.
bool sameVertexElements(const S_DX9_GD_VERTEX_ELEMENT* a, std::uint32_t countA,
                        const S_DX9_GD_VERTEX_ELEMENT* b, std::uint32_t countB);

}  // namespace mgfx
