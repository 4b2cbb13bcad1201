// Resource objects and creation callbacks: what the loading channels build from resource files.
//
// An archive callback walks the archive's entry table in order, builds one object per present
// entry, registers it under the entry's name and pushes the sub-handle (null for an absent
// entry) onto the archive handle; the archive handle itself keeps no object. Each entry is read
// through a window of exactly its size, so a builder that reads too little or fails leaves the
// next entry where it begins. Kinds whose loaders the engine does not have yet (shaders, shapes)
// build no object: their entries are registered without one, and a single-object request of
// such a kind fails (state 5). Texture sets, models, motions, post effects, effect data, effect
// mesh containers, terrain shaders and terrains are built by the loaders the graphics library
// registers, collision meshes by the loader of the engine's collision world; without them their
// kinds build nothing either.
// Callbacks run on the channel threads; each touches only its own handle, stream and parameter
// block.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/std_allocator.h"
#include "system/files/resource_service.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/resource.h"
#include "system/mgfx/streams.h"

namespace vantor {

// ---- parameter blocks (copied into the load request; pointers must outlive the load)

// The byte the field world sets for model textures; the first texture byte of model archives.
std::uint8_t getModelTextureByte();
void setModelTextureByte(std::uint8_t value);

struct VNModelArchiveParams {
    std::uint8_t deviceFlag = 0;
    std::uint8_t zero[3] = {};
    mgfx::IMemoryAllocator* allocator = nullptr;
    std::uint8_t textureA = 0;
    std::uint8_t textureB = 12;
    std::uint8_t zero2[2] = {};
    std::int32_t heapSelector = 0;
    std::uint32_t word = 0x1234;  // carried, not read

    // Main allocator, the model texture byte, 12, heap selector 0, word 0x1234.
    void setDefaults();
    // The defaults with the heap selector (negative: 0) and the word given.
    void set(std::int32_t heapSelector, std::uint32_t word);
};

// Terrain, cover terrain, single model.
struct VNModelParams {
    std::uint8_t deviceFlag = 0;
    std::uint8_t zero[3] = {};
    mgfx::IMemoryAllocator* allocator = nullptr;
    std::int32_t heapSelector = 0;
};

// Single texture and texture pack.
struct VNTextureParams {
    std::uint8_t deviceFlag = 0;
    std::uint8_t textureA = 0;
    std::uint8_t textureB = 12;
    std::uint8_t zero = 0;
    std::int32_t heapSelector = 0;
};

// Effect data and effect pack.
struct VNEffectParams {
    void* device = nullptr;
    mgfx::IMemoryAllocator* allocator = nullptr;
    std::uint8_t textureA = 0;
    std::uint8_t textureB = 12;
    std::uint8_t zero[2] = {};
    std::int32_t heapSelector = 0;
};

struct VNEffectMeshParams {
    void* device = nullptr;
    mgfx::IMemoryAllocator* allocator = nullptr;
    std::int32_t heapSelector = 0;
};

// Field-stage package and grouped model package; the collision world is the registered
// collision loader's, for the collision-mesh entries.
struct VNPackageParams {
    std::uint8_t deviceFlag = 0;
    std::uint8_t zero[3] = {};
    mgfx::IMemoryAllocator* allocator = nullptr;
    void* collisionWorld = nullptr;
    std::uint8_t textureA = 0;
    std::uint8_t textureB = 12;
    std::uint8_t zero2[2] = {};
    std::int32_t heapSelector = 0;
};

// Collision mesh (from a file or a resource); the world is the registered collision loader's.
struct VNCollisionParams {
    void* collisionWorld = nullptr;
    std::int32_t heapSelector = 0;
};

// Motion data and motion pack.
struct VNMotionParams {
    mgfx::IMemoryAllocator* allocator = nullptr;
    std::int32_t heapSelector = 0;
};

// Post effect and post-effect pack.
struct VNPostEffectParams {
    void* postEffectSystem = nullptr;
    std::int32_t heapSelector = 0;
};

// Model-and-texture pair archive.
struct VNModelDataParams {
    std::uint8_t deviceFlag = 0;
    std::uint8_t zero[3] = {};
    mgfx::IMemoryAllocator* allocator = nullptr;
    void* unused = nullptr;
    std::uint8_t textureA = 0;
    std::uint8_t textureB = 12;
    std::uint8_t zero2[2] = {};
    std::int32_t heapSelector = 0;
};

// ---- texture sets: built by the graphics library, which registers how (it lies above this
// service and cannot be called from here). Without a registered loader, or without a device,
// texture kinds build nothing.

struct VNTextureLoader {
    // The graphics device (vantor::getGraphicsDevice), or null.
    void* (*device)();
    // The device's flag byte that request blocks carry.
    std::uint8_t (*deviceFlag)(void* device);
    // One texture file read from the stream with the two texture bytes of a request: the
    // texture set (count 1) or null.
    mgfx::CResource* (*load)(void* device, mgfx::IInputStream* stream, std::uint8_t textureA,
                             std::uint8_t textureB);
    // In every texture of the set: the 32-bit state word becomes value.
    void (*setStateWord)(mgfx::CResource* set, std::uint32_t value);
    // In every texture of the set: the 16-bit state word keeps the bits of keep and gets the
    // bits of add; the byte after it becomes next.
    void (*setStateHalf)(mgfx::CResource* set, std::uint16_t keep, std::uint16_t add,
                         std::uint8_t next);
};
// The loader must outlive its registration; null removes it. Any thread.
void setTextureLoader(const VNTextureLoader* loader);
const VNTextureLoader* getTextureLoader();
// The registered loader's device and flag byte for request blocks (null and 0 without one).
void* currentGraphicsDevice();
std::uint8_t currentDeviceFlag();

// ---- models and motions: built by the graphics library, which registers how. Without a
// registered loader their kinds build nothing (and single requests fail).

struct VNModelLoader {
    // One model file read with the graphics device (null: the device of the texture loader)
    // and the allocator (null: the graphics library's own): the model data (count 1) or null.
    mgfx::CResource* (*loadModel)(void* device, mgfx::IInputStream* stream,
                                  mgfx::IMemoryAllocator* allocator);
    // One motion file: the motion data (count 1) or null.
    mgfx::CResource* (*loadMotion)(mgfx::IInputStream* stream, mgfx::IMemoryAllocator* allocator);
    // One shape file of a model archive, its parts prepared against base (a model this loader
    // built, or null): the shape data (count 1) or null. Null: shape slots stay empty.
    mgfx::CResource* (*loadShape)(void* device, mgfx::IInputStream* stream, mgfx::CResource* base,
                                  mgfx::IMemoryAllocator* allocator) = nullptr;
};
// The loader must outlive its registration; null removes it. Any thread.
void setModelLoader(const VNModelLoader* loader);
const VNModelLoader* getModelLoader();

// ---- post effects: built by the graphics library's post-effect system, which registers how.

struct VNPostEffectLoader {
    // The post-effect system (carried in request blocks), or null while there is none.
    void* (*system)();
    // One post-effect stream read by the system: the effect (count 1) or null.
    mgfx::CResource* (*load)(void* system, mgfx::IInputStream* stream);
};
// The loader must outlive its registration; null removes it. Any thread.
void setPostEffectLoader(const VNPostEffectLoader* loader);
const VNPostEffectLoader* getPostEffectLoader();
// The registered loader's system, or null.
void* currentPostEffectSystem();

// ---- collision meshes: built by the collision world the engine holds, which registers how
// when it acquires the world (this service lies below the collision library). Without a
// registered loader, or with a block that names no world or another one, collision-mesh
// entries build nothing and single requests fail.

struct VNCollisionLoader {
    // The collision world that request blocks carry, or null while there is none.
    void* (*world)();
    // One "OC9V" collision file read by the world: the object set (count 1), or null with
    // nothing left allocated.
    mgfx::CResource* (*load)(void* world, mgfx::IInputStream* stream);
};
// The loader must outlive its registration; null removes it. Any thread.
void setCollisionLoader(const VNCollisionLoader* loader);
const VNCollisionLoader* getCollisionLoader();
// The registered loader's world, or null.
void* currentCollisionWorld();

// ---- effect data and effect mesh containers: read by the graphics library's effect system,
// which registers how. Without a registered loader their entries build nothing.

struct VNEffectLoader {
    // One effect file: the effect data (count 1) or null.
    mgfx::CResource* (*loadData)(mgfx::IInputStream* stream, mgfx::IMemoryAllocator* allocator);
    // One effect mesh file read for the graphics device (null: the current device): the mesh
    // container (count 1) or null.
    mgfx::CResource* (*loadMeshContainer)(void* device, mgfx::IInputStream* stream,
                                          mgfx::IMemoryAllocator* allocator);
};
// The loader must outlive its registration; null removes it. Any thread.
void setEffectLoader(const VNEffectLoader* loader);
const VNEffectLoader* getEffectLoader();

// ---- terrain shaders: built by the graphics library, which registers how. Without a
// registered loader a field stage's terrain-shader entry builds nothing.

struct VNTerrainShaderLoader {
    // One shader file read for the graphics device (null: the graphics library's) with the
    // allocator (null: the graphics system's) and prepared for the device: the terrain shader
    // (count 1), or null for a file that is not a compiled shader or cannot be built.
    mgfx::CResource* (*load)(void* device, mgfx::IInputStream* stream,
                             mgfx::IMemoryAllocator* allocator);
};
// The loader must outlive its registration; null removes it. Any thread.
void setTerrainShaderLoader(const VNTerrainShaderLoader* loader);
const VNTerrainShaderLoader* getTerrainShaderLoader();

// ---- terrains: built by the graphics library's terrain module, which registers how. Without
// a registered loader terrain requests fail and a field stage's terrain entry builds nothing.

struct VNTerrainLoader {
    // One blend-map terrain file read for the graphics device (null: the graphics library's)
    // with the allocator (null: the graphics system's): the terrain (count 1), or null with
    // nothing left allocated.
    mgfx::CResource* (*loadBlendMap)(void* device, mgfx::IInputStream* stream,
                                     mgfx::IMemoryAllocator* allocator);
    // One cover terrain file, likewise.
    mgfx::CResource* (*loadCover)(void* device, mgfx::IInputStream* stream,
                                  mgfx::IMemoryAllocator* allocator);
};
// The loader must outlive its registration; null removes it. Any thread.
void setTerrainLoader(const VNTerrainLoader* loader);
const VNTerrainLoader* getTerrainLoader();

// ---- objects only archives contain

// Object-id table: name -> index, read as length-prefixed names up to a 255 end mark (length 0
// is skipped and takes no index; a repeated name keeps its later index).
class VNResourceOid : public mgfx::CResource {
public:
    // From allocator (the main heap when null), tag 44, count 1; names read until the end mark
    // or the end of the stream. Null when the object or its names cannot be had (the names
    // live in the standard-container heap).
    static VNResourceOid* create(mgfx::IInputStream* stream, mgfx::IMemoryAllocator* allocator);

    // The name's index; a name not in the table is added with index 0.
    std::int32_t& indexOf(const std::string& name);
    // Appends (name, index), in name order, for every name containing the pattern.
    void collectNames(std::vector<std::pair<std::string, std::int32_t>>& list,
                      const std::string& pattern) const;
    std::size_t size() const { return m_names.size(); }

    void onFinalRelease() override;

private:
    explicit VNResourceOid(mgfx::IMemoryAllocator* allocator) : m_allocator(allocator) {}
    using NameTable = std::map<String, std::int32_t, std::less<>,
                               StdAllocator<std::pair<const String, std::int32_t>>>;
    NameTable m_names;
    mgfx::IMemoryAllocator* m_allocator;
};

// A raw block of bytes: the data comes from the default heap (tag 45).
class VNResourceData : public mgfx::CResource {
public:
    // From allocator (the main heap when null), tag 44, count 1, no data; null on failure.
    static VNResourceData* create(mgfx::IInputStream* stream, mgfx::IMemoryAllocator* allocator);
    // Reads size bytes from the stream into a new block; false (no data kept) when the block
    // cannot be had or the stream ends first.
    bool fill(mgfx::IInputStream& stream, std::uint32_t size);

    const std::uint8_t* data() const { return m_data; }
    std::uint32_t size() const { return m_size; }

    void onFinalRelease() override;

private:
    explicit VNResourceData(mgfx::IMemoryAllocator* allocator) : m_allocator(allocator) {}
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    mgfx::IMemoryAllocator* m_allocator;
    mgfx::CResource* m_held = nullptr;  // a further resource it holds (none so far)
};

// ---- creation callbacks (null stream or block: nothing, null answered)

// Model archive (VNModelArchiveParams): model, texture set, [object-id table when more than 2
// entries], further models (entries 3 .. n-2 when n >= 5), shape slot (entry n-1 when n >= 5,
// else entry 3).
mgfx::CResource* createModelArchive(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                    std::uint32_t paramLength, const void* params);
// Effect pack (VNEffectParams): effects 0 .. n-3, texture set n-2, effect mesh container n-1.
mgfx::CResource* createEffectPack(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params);
// One effect file (VNEffectParams): the effect data is the handle's object; a file that cannot
// be read, or no loader, fails the load.
mgfx::CResource* createEffectData(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params);
// One effect mesh file (VNEffectMeshParams), likewise.
mgfx::CResource* createEffectMesh(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params);
// Field-stage package (VNPackageParams): terrain, terrain shader, two texture sets, object
// placement, collision mesh, raw data, then a texture set and raw data when present. The
// terrain entry is a blend-map or a cover terrain by its file's tag ("NQGM" or "DQGM").
mgfx::CResource* createStagePackage(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                    std::uint32_t paramLength, const void* params);
// Groups of six (VNPackageParams): three models, collision mesh, motion, texture set. Collision
// meshes are read by the block's collision world.
mgfx::CResource* createModelGroups(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                   std::uint32_t paramLength, const void* params);
// One motion per entry (VNMotionParams).
mgfx::CResource* createMotionPack(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params);
// One post effect per entry (VNPostEffectParams).
mgfx::CResource* createPostEffectPack(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                      std::uint32_t paramLength, const void* params);
// Pairs (VNModelDataParams): entry 2k a model, 2k + 1 a texture set.
mgfx::CResource* createModelTexturePairs(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                         std::uint32_t paramLength, const void* params);
// One texture file (VNTextureParams): the texture set is the handle's object (null when the
// file cannot be read); without a loader or device the load fails.
mgfx::CResource* createTexture(mgfx::IInputStream* stream, VNResourceHandle* handle,
                               std::uint32_t paramLength, const void* params);
// One blend-map terrain file (VNModelParams): the terrain is the handle's object; a file that
// cannot be read, or no loader, fails the load.
mgfx::CResource* createTerrain(mgfx::IInputStream* stream, VNResourceHandle* handle,
                               std::uint32_t paramLength, const void* params);
// One cover terrain file (VNModelParams), likewise.
mgfx::CResource* createCoverTerrain(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                    std::uint32_t paramLength, const void* params);
// One model file (VNModelParams): the model data is the handle's object; a file that cannot be
// read, or no loader, fails the load.
mgfx::CResource* createModel(mgfx::IInputStream* stream, VNResourceHandle* handle,
                             std::uint32_t paramLength, const void* params);
// One motion file (VNMotionParams), likewise.
mgfx::CResource* createMotionData(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params);
// One post-effect stream (VNPostEffectParams) read by the system in the block: the effect is
// the handle's object; without a system or loader, or a stream it cannot read, the load fails.
mgfx::CResource* createPostEffect(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                  std::uint32_t paramLength, const void* params);
// One texture set per entry (VNTextureParams).
mgfx::CResource* createTexturePack(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                   std::uint32_t paramLength, const void* params);
// One "OC9V" collision file (VNCollisionParams) read by the block's collision world: the object
// set is the handle's object; a file the world refuses, or no loader or world, fails the load.
mgfx::CResource* createCollisionMesh(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                     std::uint32_t paramLength, const void* params);
// For single-object kinds with no loader yet: marks the load failed.
mgfx::CResource* createWithoutLoader(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                     std::uint32_t paramLength, const void* params);

}  // namespace vantor
