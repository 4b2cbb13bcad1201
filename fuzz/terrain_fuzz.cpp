// Fuzz target of the terrain file readers: the bytes load as a blend-map or cover terrain on a
// device whose buffers are bounded, from an allocator of fixed budget, with the height-field
// reader installed. A loaded terrain's tables are checked against its counts, then it fills a
// display list for a camera above it and draws every pass with a writer-made shader of its kind;
// at the end nothing is left allocated.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/blend_map_terrain_shader.h"
#include "gfx/shader/cover_terrain_shader.h"
#include "gfx/shader/shader_create_internal.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/byte_writer.h"
#include "testing/cover_shader_writer.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/terrain_shader_writer.h"

namespace z64fuzz_terrain {

namespace {

// Both entry points test this before reading any byte. An input of exactly 1 MiB is still tried.
constexpr std::size_t kMaxInput = 1 << 20;
// Limits each buffer on its own, not the sum of a terrain's vertex and index buffers.
constexpr std::uint32_t kMaxBufferBytes = 1 << 20;
constexpr std::size_t kBudget = 4u << 20;

using z64test::fuzzCheck;

// The slot is a template argument, so one body serves both buffer kinds. Each instance forwards to
// the plain hook of its own slot with that slot's user pointer, and ignores its own.
template <mgfx::HookIndex kHook>
std::int32_t boundedBufferHook(void** out, const mgfx::S_DX9_GD_CREATE_ARGS* args, void*) {
    // Refused before the plain hook runs, so an oversized request creates nothing: 1048576 passes,
    // 1048577 returns -1.
    if (args->width > kMaxBufferBytes) return -1;
    const mgfx::S_DX9_GD_HOOKS& plain = mgfx::plainCreateHooks();
    return plain.hook[kHook](out, args, plain.user[kHook]);
}

// A fixed budget, as a small program heap would give.
class BudgetAllocator : public z64test::FailingAllocator {
public:
    std::size_t getCapacity() override { return kBudget; }
    void* allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override {
        // Comparing with the remainder avoids a sum that could overflow for a huge size. With 3
        // MiB in use, a request of exactly 1 MiB passes and one byte more returns null. The
        // subtraction is unsigned, so it relies on the used size staying within kBudget.
        return size > kBudget - getUsedSize() ? nullptr : FailingAllocator::allocate(size, info);
    }
    void* allocateAligned(std::size_t size, std::size_t alignment,
                          const mgfx::S_ALLOCATION_INFO* info) override {
        return size > kBudget - getUsedSize()
                   ? nullptr
                   : FailingAllocator::allocateAligned(size, alignment, info);
    }
};

// The stream reads the caller's bytes in place. The constructor passes temporaries, which live
// until the end of the full call expression and so outlast the load.
template <class T>
T* shaderFromFile(mgfx::CDX9GraphicsDevice* device, const std::vector<std::uint8_t>& bytes,
                  mgfx::IMemoryAllocator* allocator, mgfx::CShaderStateManager* manager) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    mgfx::CShaderFile* data = mgfx::loadShaderFile(&stream, allocator, allocator);
    return mgfx::createFromData<T>(device, data, 0, nullptr, allocator, true, manager);
}

// Built once and shared by all inputs, so whatever a run changes on the device, the manager or the
// shaders must be undone before the next input.
struct Setup : z64fuzz::FuzzDevice {
    Setup() : FuzzDevice(16u << 20) {
        device->setCreateVertexBufferHook(&boundedBufferHook<mgfx::HOOK_VERTEX_BUFFER>, nullptr);
        device->setCreateIndexBufferHook(&boundedBufferHook<mgfx::HOOK_INDEX_BUFFER>, nullptr);
        // This reader is static state of the terrain class, not of the device, so the destructor
        // has to clear it.
        mgfx::CTerrain::setHeightFieldReader(&mgfx::CCollisionHeightFieldData::load);
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        fuzzCheck(manager != nullptr);
        const float eye[4] = {4, 30, -6, 1}, target[4] = {4, 0, 4, 1}, up[4] = {0, 1, 0, 0};
        camera.setup(eye, target, up, 0, 1.0f, 1.0f, 200.0f, 1.0f, 1.0f);
        // The manager is given the address of view, which points at camera. Both are members of a
        // static object that stays in place, and the destructor clears the view before they go.
        view.camera = &camera;
        manager->setView(&view);
        // Has to follow camera.setup, which prepares the matrix passed here.
        manager->setWorldToProjection(camera.viewProjection);
        z64test::TerrainShaderPlan blendPlan;
        blendPlan.ranges = z64test::terrainShaderRanges({0, 0x1000, 0x2110});
        blend = shaderFromFile<mgfx::CBlendMapTerrainShader>(
            device, z64test::terrainShaderFile(blendPlan), &allocator, manager);
        cover = shaderFromFile<mgfx::CCoverTerrainShader>(device, z64test::coverShaderFile({}),
                                                          &allocator, manager);
        fuzzCheck(blend != nullptr && cover != nullptr);
    }
    ~Setup() {
        // The shaders were created with the manager, so they are released before it, while the
        // allocator member they came from still exists.
        cover->release();
        blend->release();
        manager->setView(nullptr);
        manager->release();
        mgfx::CTerrain::setHeightFieldReader(nullptr);
    }

    // Holds the shaders' memory apart from the allocator made for each input, so they use none of
    // its budget and do not show in its final live count.
    z64test::FailingAllocator allocator;
    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::CCamera camera;
    mgfx::SViewRecord view{};
    mgfx::CBlendMapTerrainShader* blend = nullptr;
    mgfx::CCoverTerrainShader* cover = nullptr;
};

Setup& sharedSetup() {
    static Setup setup;
    return setup;
}

mgfx::CTerrain* loadTerrain(const std::uint8_t* data, std::size_t size,
                            mgfx::IMemoryAllocator* allocator) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    return mgfx::loadTerrainData(&stream, sharedSetup().device, allocator, nullptr);
}

// Every index a record holds stays inside its table.
void checkTables(const mgfx::CTerrain& t) {
    const mgfx::S_TERRAIN_COUNTS& c = t.counts();
    fuzzCheck(c.leaves <= c.nodes);
    const std::uint8_t indexSize = t.parameters().indexSize();
    fuzzCheck(indexSize == 2 || indexSize == 4);
    for (std::uint32_t i = 0; i < c.patches; ++i) {
        const mgfx::S_TERRAIN_PATCH& p = t.patches()[i];
        fuzzCheck(p.material >= 0 && static_cast<std::uint32_t>(p.material) < c.materials);
        // Summed in 64 bits because a 32-bit sum could wrap: 0xFFFFFFFF + 2 would become 1 and
        // pass. It comes before the loop below, which indexes the range table with these values.
        fuzzCheck(std::uint64_t{p.firstRange} + p.rangeCount <= c.ranges);
        for (std::uint32_t k = 0; k < p.rangeCount; ++k) {
            const mgfx::S_TERRAIN_DRAW_RANGE& r = t.ranges()[p.firstRange + k];
            // vertexOffset is in bytes, while minVertex and vertexSpan count vertices. With offset
            // 32, minimum 2, span 4 and stride 16, the range ends at 32 + 6 * 16 = 128 bytes.
            fuzzCheck(p.vertexOffset +
                          (std::uint64_t{r.minVertex} + r.vertexSpan) * t.vertexStride() <=
                      c.vertexBytes);
            // Here all three terms count indices, so the whole sum is scaled: (10 + 6 + 12) * 2 =
            // 56 bytes.
            fuzzCheck((std::uint64_t{p.firstIndex} + r.startIndex + r.indexCount) * indexSize <=
                      c.indexBytes);
        }
    }
    // Goes over the whole table, so ranges that no patch refers to are checked too.
    for (std::uint32_t i = 0; i < c.ranges; ++i) {
        const mgfx::S_TERRAIN_DRAW_RANGE& r = t.ranges()[i];
        fuzzCheck(r.layerCount <= 3);
        for (std::uint32_t k = 0; k < r.layerCount; ++k) fuzzCheck(r.layers[k] < c.layers);
    }
}

void selectAndDraw(mgfx::CTerrain& terrain, mgfx::IMemoryAllocator* allocator) {
    Setup& s = sharedSetup();
    mgfx::CTerrainDisplayList* list =
        mgfx::CTerrainDisplayList::create(terrain.getLeafCount(), allocator);
    // Running out of budget is a valid outcome here, so a null list skips the drawing without
    // failing the run.
    if (!list) return;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The same list is filled twice, so the count check below also covers a rebuild over old
    // entries.
    for (float detail : {0.0f, 1.0f}) {
        fuzzCheck(terrain.buildDrawList(list, s.camera, identity, detail));
        fuzzCheck(list->getCount() <= terrain.getLeafCount());
        // Only kind 0 gets the offset pass; other kinds draw with the cover shader. The second
        // shader is the blend one for both.
        if (terrain.getKind() == 0) {
            terrain.setShader(s.blend);
            terrain.drawOffsetPass(s.device, list);
        } else {
            terrain.setShader(s.cover);
        }
        terrain.draw(s.device, list, nullptr, nullptr);
        terrain.setSecondShader(s.blend);
        terrain.drawWithSecondShader(s.device, list);
    }
    // The shaders stay in the shared setup for later inputs, while this terrain is released right
    // after the function returns.
    terrain.setShader(nullptr);
    terrain.setSecondShader(nullptr);
    // Zero means that neither the terrain nor the device kept a reference to the list.
    fuzzCheck(list->release() == 0);
    // The device holds the bindings of the last draw.
    s.device->setVertexDeclaration(nullptr);
    s.device->setVertexStream(0, nullptr, 0, 0);
    s.device->setIndexStream(nullptr);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(terrain)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    // Forces construction before the live count below. Otherwise the first input would build the
    // device inside loadTerrain, and a refused file would seem to leave objects behind.
    sharedSetup();
    // A refused file leaves the stand-in as it found it. After a draw the Direct3D device may
    // still hold the last vertex buffer bound (a null binding does not reach it), so a loaded
    // terrain is checked through its allocator only.
    const std::size_t liveBefore = d3d9::liveObjectCount();
    BudgetAllocator allocator;
    mgfx::CTerrain* terrain = loadTerrain(data, size, &allocator);
    if (terrain) {
        checkTables(*terrain);
        selectAndDraw(*terrain, &allocator);
        fuzzCheck(terrain->release() == 0);
    } else {
        fuzzCheck(d3d9::liveObjectCount() == liveBefore);
    }
    // Covers both branches: a refused file must also give back whatever it allocated before the
    // refusal.
    fuzzCheck(allocator.live() == 0);
    return 0;
}

// A loaded terrain: its eight counts, then the bytes of its vertex stream and its index stream.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    BudgetAllocator allocator;
    mgfx::CTerrain* terrain = loadTerrain(data, size, &allocator);
    if (!terrain) return false;
    out.clear();
    const mgfx::S_TERRAIN_COUNTS& c = terrain->counts();
    // The order is part of the output, since the replay bytes carry no labels.
    for (std::uint32_t word : {c.layers, c.materials, c.nodes, c.leaves, c.patches, c.ranges,
                               c.vertexBytes, c.indexBytes})
        z64test::appendWord(out, word);
    // A missing stream is not a failure and adds no bytes. A failed lock makes the result false,
    // even though out already holds the counts.
    bool ok = true;
    if (mgfx::CDX9VertexStream* vertices = terrain->vertexStream()) {
        const auto* bytes = static_cast<const std::uint8_t*>(vertices->lock(0));
        ok = bytes != nullptr;
        if (ok) out.insert(out.end(), bytes, bytes + vertices->m_size);
        vertices->unlock();
    }
    // The index stream is skipped once the vertex lock has failed.
    if (mgfx::CDX9IndexStream* indices = terrain->indexStream(); ok && indices) {
        void* locked = nullptr;
        ok = indices->m_buffer->Lock(0, 0, &locked, d3d9::D3DLOCK_READONLY) == d3d9::D3D_OK &&
             locked != nullptr;
        if (ok) {
            const auto* bytes = static_cast<const std::uint8_t*>(locked);
            out.insert(out.end(), bytes, bytes + c.indexBytes);
            indices->m_buffer->Unlock();
        }
    }
    // Reached on every path after a successful load, so the terrain is gone before its local
    // allocator is destroyed.
    terrain->release();
    return ok;
}

}  // namespace z64fuzz_terrain
