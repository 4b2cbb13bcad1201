// Effect mesh files: meshes, declarations, index formats and sub-meshes; damaged files and
// failed allocations that keep nothing; custom callbacks; loading through the resource service.
#include "gfx/effect/effect_mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/effect/effect_loader_test_support.h"
#include "platform/d3d9/d3d9.h"
#include "app/memory/memory_allocator.h"
#include "system/files/resource_requests.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/effect_mesh_writer.h"
#include "testing/failing_allocator.h"
#include "testing/known_answer.h"

namespace mgfx {
namespace effect_mesh_test {

using Bytes = std::vector<std::uint8_t>;

// A stand-in device whose every block, and every container, comes from one counting allocator.
class EffectMeshTest : public ::testing::Test {
protected:
    // The order matters: the device needs the factory, and the baseline is taken after setupDevice
    // so that the device's own blocks do not count as leaks. A failed ASSERT returns early and
    // leaves the later pointers null.
    void SetUp() override {
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        param.direct3D = factory;
        device = createGraphicsDevice(&param, &heap);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->setupDevice(testing::smallDisplay(), true));
        baseLive = heap.live();
    }
    // GoogleTest runs this even after a fatal failure in SetUp, hence the null checks. The device
    // goes first, and a final count of 0 on each shows that no test left a reference behind.
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->release(), 0);
        }
        if (factory) {
            EXPECT_EQ(factory->Release(), 0u);
        }
    }
    // Hands the device's allocator to the loader as well, so that one live count covers the
    // container, its declarations and its buffers. The stream can be a local because the loader
    // reads it to the end before returning.
    CEffectMeshContainer* load(const Bytes& file, ICreateEffectMeshContainerCallBack* cb = nullptr) {
        CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
        return loadEffectMeshContainer(device, &stream, &heap, cb);
    }

    // Declared first so that it is destroyed last, after the allocator below it. The size is 8
    // MiB.
    z64test::BareSystem system{8u << 20};
    z64test::FailingAllocator heap;
    d3d9::IDirect3D9* factory = nullptr;
    S_DX9_GD_CREATE_PARAM param;
    CDX9GraphicsDevice* device = nullptr;
    // Live blocks with the device set up and nothing loaded; tests compare with it after a release
    // or a failed load.
    long baseLive = 0;
};

// Copies the contents out, so that a mismatch is reported as two byte lists.
Bytes meshTestBufferBytes(d3d9::IDirect3DBuffer9* buffer) {
    return Bytes(buffer->bytes(), buffer->bytes() + buffer->size());
}

// Three meshes in the 16-bit, 32-bit and byte index formats, the last with an element on
// stream 3 and no end element, and four sub-meshes.
z64test::EffectMeshFilePlan meshTestThreeFormats() {
    z64test::EffectMeshFilePlan plan;
    // Mesh 0 keeps the plan's default layout and indices.
    plan.meshes.resize(3);
    plan.meshes[1].indexFormat = 2;
    // 0x10002 does not fit 16 bits; cut short it would turn into 2 and the comparison would show
    // it.
    plan.meshes[1].indices = {2, 1, 0, 0x10002};
    plan.meshes[2].indexFormat = 0;
    plan.meshes[2].elements = {{3, 0, 2, 0, 0, 0}};
    plan.meshes[2].stride = 12;
    plan.meshes[2].vertexCount = 4;
    // 0xFE has its top bit set, so widening it with a sign would give 0xFFFE instead of 0x00FE.
    plan.meshes[2].indices = {3, 2, 0xFE, 0};
    plan.parts = {{0, 4, 0, 3, 0, 3}, {1, 5, 1, 2, 3, 1}, {2, 4, 0, 4, 0, 4}, {1, 4, 0, 3, 0, 4}};
    return plan;
}

// Loads the three-format plan and compares each entry with the plan, then releases the container
// and checks that the heap is back at its baseline. A file with neither meshes nor sub-meshes
// follows.
TEST_F(EffectMeshTest, ReadsMeshesDeclarationsIndexFormatsAndParts) {
    const z64test::EffectMeshFilePlan plan = meshTestThreeFormats();
    CEffectMeshContainer* c = load(z64test::effectMeshFile(plan));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->getMeshCount(), 3u);
    ASSERT_EQ(c->getPartCount(), 4u);
    // The loader hands over exactly one reference, which the release at the end returns.
    EXPECT_EQ(c->getRefCount(), 1);
    EXPECT_TRUE(c->isSafe());

    struct Expect {
        std::uint32_t fileElements;  // before the end element
        Bytes indices;               // as the index stream holds them
        std::uint32_t indexSize;
    };
    // Index bytes are listed low byte first: 0x10002 is 2, 0, 1, 0 in the 32-bit stream.
    const Expect expect[3] = {
        {2, {0, 0, 1, 0, 2, 0}, 2},
        {2, {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0}, 4},
        // One byte per index in the file, held as 16-bit indices.
        {1, {3, 0, 2, 0, 0xFE, 0, 0, 0}, 2},
    };
    for (std::uint32_t m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        const S_EFFECT_MESH* mesh = c->getMesh(m);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->stride, plan.meshes[m].stride);
        EXPECT_EQ(mesh->vertexOffset, 0u);
        EXPECT_EQ(mesh->indexBase, 0u);
        ASSERT_NE(mesh->vertexStream, nullptr);
        ASSERT_NE(mesh->indexStream, nullptr);
        EXPECT_EQ(meshTestBufferBytes(mesh->vertexStream->m_buffer),
                  z64test::effectMeshVertexBytes(plan.meshes[m]));
        EXPECT_EQ(meshTestBufferBytes(mesh->indexStream->m_buffer), expect[m].indices);
        EXPECT_EQ(mesh->indexStream->m_indexSize, expect[m].indexSize);

        // 16 slots hold the largest declaration the loader accepts, 5 instance elements and 11
        // from the file.
        S_DX9_GD_VERTEX_ELEMENT got[16];
        ASSERT_NE(mesh->declaration, nullptr);
        const std::int32_t n = mesh->declaration->getElements(got);
        // The end element is not part of the count: meshes 0 and 1 give 5 + 2 = 7, the last mesh 5
        // + 1 = 6.
        ASSERT_EQ(n, static_cast<std::int32_t>(kEffectMeshInstanceElements + expect[m].fileElements));
        const std::uint16_t instanceOffsets[5] = {0, 16, 32, 48, 56};
        const std::uint8_t instanceUsages[5] = {1, 2, 7, 10, 5};
        const std::uint8_t instanceIndices[5] = {0, 0, 0, 1, 3};
        // The instance elements come first in each declaration, whatever the file holds, and they
        // alone are on stream 1.
        for (std::uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(got[i].stream, 1u);
            EXPECT_EQ(got[i].offset, instanceOffsets[i]);
            EXPECT_EQ(got[i].usage, instanceUsages[i]);
            EXPECT_EQ(got[i].usageIndex, instanceIndices[i]);
        }
        for (std::uint32_t i = 0; i < expect[m].fileElements; ++i) {
            const z64test::EffectMeshElementPlan& e = plan.meshes[m].elements[i];
            EXPECT_EQ(got[5 + i].stream, 0u);  // stream 3 in the last mesh's file
            EXPECT_EQ(got[5 + i].offset, e.offset);
            EXPECT_EQ(got[5 + i].type, e.type);
            EXPECT_EQ(got[5 + i].usage, e.usage);
        }
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const S_EFFECT_MESH_PART* part = c->getPart(p);
        const z64test::EffectMeshPartPlan& want = plan.parts[p];
        ASSERT_NE(part, nullptr);
        // Compares addresses: a sub-mesh must point at the container's own entry, not at a copy.
        EXPECT_EQ(part->mesh, c->getMesh(want.mesh));
        EXPECT_EQ(part->primitiveType, want.primitiveType);
        EXPECT_EQ(part->minVertex, want.minVertex);
        EXPECT_EQ(part->vertexCount, want.vertexCount);
        EXPECT_EQ(part->startIndex, want.startIndex);
        EXPECT_EQ(part->indexCount, want.indexCount);
    }
    // One past the last entry answers null for meshes and sub-meshes alike.
    EXPECT_EQ(c->getMesh(3), nullptr);
    EXPECT_EQ(c->getPart(4), nullptr);
    EXPECT_EQ(c->release(), 0);
    EXPECT_EQ(heap.live(), baseLive);

    // A header with both counts 0 is a valid file and still yields a container, with empty arrays.
    z64test::EffectMeshFilePlan empty;
    empty.meshes.clear();
    empty.parts.clear();
    c = load(z64test::effectMeshFile(empty));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getMeshCount(), 0u);
    EXPECT_EQ(c->getPartCount(), 0u);
    EXPECT_EQ(c->release(), 0);
    EXPECT_EQ(heap.live(), baseLive);
}

// Damaged files are refused before a single allocation is asked for.
TEST_F(EffectMeshTest, RefusesDamagedFilesBeforeAllocatingAnything) {
    using Plan = z64test::EffectMeshFilePlan;
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*damage)(Plan&);
    };
    // Each case alters one aspect of a valid plan. The wrong tag has the right bytes in reverse
    // order, and the short header lacks one byte of 16. With a mesh count of 2 the third mesh's
    // record is taken for sub-meshes: its stride, 12, lands where the second sub-mesh's mesh index
    // belongs, and 12 is not below 2. Five sub-meshes need 80 bytes where 64 remain, and cutting
    // one byte leaves 63, enough for three of the four.
    const Case cases[] = {
        {"wrong tag", [](Plan& p) { p.tag = 0x4D453956u; }},
        {"non-zero word", [](Plan& p) { p.zeroWord = 1; }},
        {"short header", [](Plan& p) { p.cutAt = 15; }},
        {"twelve elements", [](Plan& p) { p.meshes[0].elements.assign(12, {}); }},
        {"sub-mesh of mesh M", [](Plan& p) { p.parts[3].mesh = 3; }},
        {"vertex size wraps",
         [](Plan& p) {
             // 0x80000000 x 2 is 0x100000000, which is 0 in 32 bits; a check done in 32 bits would
             // let it through as an empty buffer.
             p.meshes[0].vertexCountWord = 0x80000000u;
             p.meshes[0].strideWord = 2;
         }},
        {"index size wraps",
         [](Plan& p) {
             // The same wrap through the index format: 0x40000000 indices of 4 bytes are
             // 0x100000000 bytes.
             p.meshes[0].indexFormat = 2;
             p.meshes[0].indexCountWord = 0x40000000u;
         }},
        {"vertices past the end", [](Plan& p) { p.meshes[0].vertexCountWord = 1000; }},
        {"indices past the end", [](Plan& p) { p.meshes[0].indexCountWord = 5000; }},
        {"mesh count past the end", [](Plan& p) { p.meshCount = 2; }},
        {"part count past the end", [](Plan& p) { p.partCount = 5; }},
        {"last part cut", [](Plan& p) { p.cutAt = z64test::effectMeshFile(p).size() - 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh plan for each case, so that damage does not add up.
        Plan plan = meshTestThreeFormats();
        c.damage(plan);
        // Counts requests as well as live blocks, because a block taken and given back before the
        // refusal would not show in the live count.
        const long before = heap.requests();
        EXPECT_EQ(load(z64test::effectMeshFile(plan)), nullptr);
        EXPECT_EQ(heap.requests(), before);
        EXPECT_EQ(heap.live(), baseLive);
    }
    // Exactly 11 elements are fine.
    Plan eleven = meshTestThreeFormats();
    // The highest accepted count, next to the case of twelve above.
    eleven.meshes[0].elements.assign(11, {});
    CEffectMeshContainer* c = load(z64test::effectMeshFile(eleven));
    ASSERT_NE(c, nullptr);
    c->release();
    // A stream without a buffer is enough here, since a null device is refused before anything is
    // read.
    CByteArrayInputStream nothing;
    EXPECT_EQ(loadEffectMeshContainer(device, nullptr, &heap, nullptr), nullptr);
    EXPECT_EQ(loadEffectMeshContainer(nullptr, &nothing, &heap, nullptr), nullptr);
}

// Fails the first request of a load, then the second, and so on, until a load gets through. After
// each failure the live count must be back at the baseline, which exercises the clean-up at each
// stage of the loader.
TEST_F(EffectMeshTest, EveryFailedAllocationLeavesNothing) {
    const Bytes file = z64test::effectMeshFile(meshTestThreeFormats());
    long failures = 0;
    for (long k = 0;; ++k) {
        // Ends the test if loads keep failing, which would otherwise loop forever.
        ASSERT_LT(k, 200);
        // The failing point is an absolute request number, so k is added to the requests made so
        // far: with 50 made, k = 2 selects number 52.
        heap.failAt(heap.requests() + k);
        CEffectMeshContainer* c = load(file);
        // Switched off right after the load, so the clean-up and the next round start without a
        // pending failure.
        heap.failAt(-1);
        // Reached once k is past the last request the load makes, so each of its requests has
        // failed once by then.
        if (c != nullptr) {
            EXPECT_EQ(c->getMeshCount(), 3u);
            c->release();
            break;
        }
        ++failures;
        EXPECT_EQ(heap.live(), baseLive) << "failing request " << k;
    }
    // The container, two declarations (meshes 0 and 1 share one) and six streams at least.
    EXPECT_GE(failures, 9);
    EXPECT_EQ(heap.live(), baseLive);
}

// Places the buffers itself: streams made without reading, at fixed offsets.
class EffectMeshTestPlacer : public ICreateEffectMeshContainerCallBack {
public:
    // Leaves the input untouched, so the loader itself has to skip the vertex bytes before it
    // comes to the index data.
    bool createVertexBuffer(CDX9VertexStream** stream, std::uint32_t* offset,
                            std::uint32_t* bytesRead, const S_EFFECT_MESH_VERTEX_DESC& desc,
                            IInputStream*, CDX9GraphicsDevice* device) override {
        vertexDescs.push_back(desc);
        *stream = device->createVertexStream(nullptr, 64, 0);
        *offset = 7;
        *bytesRead = 0;
        return *stream != nullptr;
    }
    bool createIndexBuffer(CDX9IndexStream** stream, std::uint32_t* offset,
                           std::uint32_t* bytesRead, const S_EFFECT_MESH_INDEX_DESC& desc,
                           IInputStream* input, CDX9GraphicsDevice* device) override {
        indexDescs.push_back(desc);
        // Reading more than the mesh's index bytes ends at them.
        std::uint8_t spill[64];
        *bytesRead = input->read(spill, 0, sizeof spill);
        // The stream's contents do not matter to the test, only that there is a stream; four
        // 16-bit zeros are enough.
        const std::uint16_t zeros[4] = {};
        *stream = device->createIndexStream(zeros, sizeof zeros, 1, 0);
        *offset = 11 + static_cast<std::uint32_t>(indexDescs.size());
        // With failIndex set, the stream has already been handed out when the call answers false,
        // so the loader must release it.
        return *stream != nullptr && !failIndex;
    }
    // Descriptions in the order of the calls, which is the order of the meshes in the file.
    std::vector<S_EFFECT_MESH_VERTEX_DESC> vertexDescs;
    std::vector<S_EFFECT_MESH_INDEX_DESC> indexDescs;
    bool failIndex = false;
};

// Checks that a callback sees the counts, strides and formats as the file gives them, and that its
// offsets are kept unchanged. One-byte indices arrive with their original format, because widening
// is the default callback's work.
TEST_F(EffectMeshTest, CustomCallbackOffsetsBecomeStreamOffsetAndIndexBase) {
    const z64test::EffectMeshFilePlan plan = meshTestThreeFormats();
    EffectMeshTestPlacer placer;
    CEffectMeshContainer* c = load(z64test::effectMeshFile(plan), &placer);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(placer.vertexDescs.size(), 3u);
    for (std::uint32_t m = 0; m < 3; ++m) {
        EXPECT_EQ(placer.vertexDescs[m].count, plan.meshes[m].vertexCount);
        EXPECT_EQ(placer.vertexDescs[m].stride, plan.meshes[m].stride);
        EXPECT_EQ(placer.indexDescs[m].count, plan.meshes[m].indices.size());
        EXPECT_EQ(placer.indexDescs[m].format, plan.meshes[m].indexFormat);
        EXPECT_EQ(c->getMesh(m)->vertexOffset, 7u);
        // The index callback answers 11 plus the number of calls so far, so the meshes get 12, 13
        // and 14, and a mixed-up order would show.
        EXPECT_EQ(c->getMesh(m)->indexBase, 12u + m);
    }
    // Records after the data still line up.
    EXPECT_EQ(c->getPart(3)->indexCount, 4u);
    c->release();
    EXPECT_EQ(heap.live(), baseLive);

    // The first mesh now fails at its index buffer, when its declaration and both streams exist;
    // all of them must go together with the container.
    placer.failIndex = true;
    EXPECT_EQ(load(z64test::effectMeshFile(plan), &placer), nullptr);
    EXPECT_EQ(heap.live(), baseLive);
}

// A file written once by the known-answer generator: the writer still lays it out, and it loads.
TEST_F(EffectMeshTest, ReadsTheKnownAnswerFile) {
    const Bytes file = z64test::readKnownAnswer("src/gfx/effect/testdata/three_formats.me9v");
    // Stops here on an empty result, before the comparison below reports a long and misleading
    // difference.
    ASSERT_FALSE(file.empty());
    // The other tests build their files with the writer, so a layout change made in writer and
    // loader alike would pass them. Comparing with stored bytes catches it.
    EXPECT_EQ(file, z64test::effectMeshFile(meshTestThreeFormats()));
    CEffectMeshContainer* c = load(file);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getMeshCount(), 3u);
    EXPECT_EQ(c->getMesh(1)->indexStream->m_indexSize, 4u);
    EXPECT_EQ(c->getPart(1)->primitiveType, 5u);
    c->release();
}

class EffectMeshResourceTest : public testing::EffectLoaderTest {};

// Loads a damaged and a good file by name through the resource service. The damaged one must end
// as failed and leave the main heap empty; the good one must give a container that lives until its
// handle is released.
TEST_F(EffectMeshResourceTest, RequestsLoadOrFailLeavingNothing) {
    z64test::EffectMeshFilePlan damaged = meshTestThreeFormats();
    // The last mesh has one-byte indices, so this claims 4096 bytes where 4 index bytes and four
    // 16-byte sub-meshes, 68 bytes in all, remain.
    damaged.meshes[2].indexCountWord = 0x1000;
    writeResource("Effect/good.mesh", z64test::effectMeshFile(meshTestThreeFormats()));
    writeResource("Effect/damaged.mesh", z64test::effectMeshFile(damaged));
    // Containers come from the main heap, buffers and declarations from the system's.
    z64test::FailingAllocator mainHeap;
    // Kept so that the last line can put the normal heap back for later tests.
    IMemoryAllocator* previous = vantor::heapForType(vantor::HEAP_MAIN);
    vantor::setHeapForType(vantor::HEAP_MAIN, &mainHeap);
    IMemoryAllocator* systemHeap = getSystem()->getAllocator();

    vantor::VNResourceHandle* bad = vantor::requestEffectMesh("Effect/damaged.mesh", 1);
    ASSERT_NE(bad, nullptr);
    // Waits for the request to finish, so the checks after it see the final state.
    EXPECT_EQ(bad->wait(), vantor::RESOURCE_FAILED);
    EXPECT_EQ(bad->get(), nullptr);
    EXPECT_EQ(bad->release(), 0);
    EXPECT_EQ(mainHeap.live(), 0);
    // Taken between the two requests, so that the growth checked below belongs to the good file
    // alone.
    const std::int32_t systemBlocks = systemHeap->getBlockCount();

    vantor::VNResourceHandle* good = vantor::requestEffectMesh("Effect/good.mesh", 1);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->wait(), vantor::RESOURCE_LOADED);
    // The handle gives out a base pointer, and the cast also proves the resource's type. The
    // handle keeps the ownership, so c is not released here and must not be used after
    // good->release().
    auto* c = dynamic_cast<CEffectMeshContainer*>(good->get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getMeshCount(), 3u);
    EXPECT_EQ(c->getPartCount(), 4u);
    EXPECT_GE(mainHeap.live(), 1);
    EXPECT_GT(systemHeap->getBlockCount(), systemBlocks);
    // Dropping the last reference to the handle frees the container too, as the empty main heap
    // shows.
    EXPECT_EQ(good->release(), 0);
    EXPECT_EQ(mainHeap.live(), 0);
    vantor::setHeapForType(vantor::HEAP_MAIN, previous);
}

}  // namespace effect_mesh_test
}  // namespace mgfx
