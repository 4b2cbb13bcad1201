// Fuzz target of effect mesh files: arbitrary bytes go through the loader with the default
// buffers on a stand-in device. A refused file keeps nothing; a read one keeps meshes whose
// streams hold their data and sub-meshes that point at its meshes. The payload of a read file
// is a line "meshes M parts S", a line per mesh (its declaration's elements, stride, vertices,
// indices and index size) and a line per sub-mesh.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_mesh.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_effect_mesh {

namespace {

// 65536 bytes. Both entry points turn away only larger inputs, before the load, so the size always
// fits the 32-bit length handed to the stream.
constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

// One graphics system and stand-in device for the whole run, its blocks counted.
struct EffectMeshFuzzDevice {
    EffectMeshFuzzDevice() {
        d3d9::setCallLogDefault(0);
        // The factory has to exist before the device: it goes into the creation parameters that
        // createGraphicsDevice reads.
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        fuzzCheck(factory != nullptr);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, &heap);
        fuzzCheck(device != nullptr);
        mgfx::S_DX9_GD_DISPLAY_SETTING display;
        display.width = 64;
        display.height = 32;
        display.backBufferCount = 1;
        display.colorFormat = 1;
        display.depthWidth = 64;
        display.depthHeight = 32;
        fuzzCheck(device->setupDevice(display, true));
    }
    // Releases the device before the factory it was created with. The members go after this body
    // in reverse order, so the heap and then the graphics system outlive both.
    ~EffectMeshFuzzDevice() {
        mgfx::safeRelease(device);
        if (factory != nullptr) factory->Release();
    }
    EffectMeshFuzzDevice(const EffectMeshFuzzDevice&) = delete;
    EffectMeshFuzzDevice& operator=(const EffectMeshFuzzDevice&) = delete;

    z64test::BareSystem graphics{4u << 20};
    // Serves the device alone; each load brings its own allocator, so the two counts can be
    // checked apart.
    z64test::FailingAllocator heap;
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
};

// Built on the first call and then shared by every input, so whatever one load left on the device
// would carry over to the next.
EffectMeshFuzzDevice& effectMeshFuzzDevice() {
    static EffectMeshFuzzDevice d;
    return d;
}

bool effectMeshFuzzLoad(const std::uint8_t* data, std::size_t size, std::string* out) {
    EffectMeshFuzzDevice& d = effectMeshFuzzDevice();
    // The device holds blocks of its own between inputs, so its heap is compared with this
    // starting count, not with zero.
    const long live = d.heap.live();
    z64test::FailingAllocator allocator;
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    mgfx::CEffectMeshContainer* c =
        mgfx::loadEffectMeshContainer(d.device, &stream, &allocator, nullptr);
    if (c == nullptr) {
        fuzzCheck(allocator.live() == 0 && d.heap.live() == live);
        return false;
    }
    if (out != nullptr) {
        *out = "meshes " + std::to_string(c->getMeshCount()) + " parts " +
               std::to_string(c->getPartCount()) + "\n";
    }
    std::uint64_t dataBytes = 0;
    for (std::uint32_t i = 0; i < c->getMeshCount(); ++i) {
        const mgfx::S_EFFECT_MESH* m = c->getMesh(i);
        fuzzCheck(m != nullptr && m->declaration != nullptr && m->vertexStream != nullptr &&
                  m->indexStream != nullptr);
        mgfx::S_DX9_GD_VERTEX_ELEMENT elements[16];
        const std::int32_t n = m->declaration->getElements(elements);
        // The first five elements must be on stream 1 and the rest on stream 0: with n = 7,
        // elements 0 to 4 are on stream 1, and 5 and 6 on stream 0.
        fuzzCheck(n >= 5 && n <= 16);
        for (std::int32_t e = 0; e < n; ++e) fuzzCheck(elements[e].stream == (e < 5 ? 1 : 0));
        const std::uint32_t vertexBytes = m->vertexStream->m_size;
        const std::uint32_t indices = m->indexStream->m_count;
        // A zero stride is let through without dividing by it. Otherwise the stream must hold
        // whole vertices: 96 bytes at stride 32 are 3 vertices, while 100 bytes leave 4 over and
        // fail.
        fuzzCheck(m->stride == 0 || vertexBytes % m->stride == 0);
        dataBytes += vertexBytes + indices;
        if (out != nullptr) {
            *out += "mesh " + std::to_string(i) + " elements " + std::to_string(n) + " stride " +
                    std::to_string(m->stride) + " vertices " +
                    std::to_string(m->stride == 0 ? 0 : vertexBytes / m->stride) + " indices " +
                    std::to_string(indices) + " size " +
                    std::to_string(m->indexStream->m_indexSize) + "\n";
        }
    }
    // Indices were added by count, not by byte size, so the sum is a lower bound: 96 vertex bytes
    // and 6 indices add 102. It must not exceed the input.
    fuzzCheck(dataBytes <= size);
    for (std::uint32_t i = 0; i < c->getPartCount(); ++i) {
        const mgfx::S_EFFECT_MESH_PART* p = c->getPart(i);
        // Takes the meshes as one array, which also lets the payload get a mesh's index by
        // subtraction. Without meshes the range is empty, so a single part fails here.
        fuzzCheck(p != nullptr && p->mesh >= c->getMesh(0) &&
                  p->mesh < c->getMesh(0) + c->getMeshCount());
        if (out != nullptr) {
            *out += "part " + std::to_string(i) + " mesh " +
                    std::to_string(p->mesh - c->getMesh(0)) + " primitive " +
                    std::to_string(p->primitiveType) + " min " + std::to_string(p->minVertex) +
                    " vertices " + std::to_string(p->vertexCount) + " start " +
                    std::to_string(p->startIndex) + " indices " + std::to_string(p->indexCount) +
                    "\n";
        }
    }
    // Zero means this was the last reference. The mesh and part pointers end with it, so the text
    // is finished first.
    fuzzCheck(c->release() == 0);
    fuzzCheck(allocator.live() == 0 && d.heap.live() == live);
    return true;
}

}  // namespace

// Refused and read inputs both return 0; only a failed check reports a problem. Passing no string
// skips the text but none of the checks.
extern "C" int Z64_FUZZ_ENTRY(effect_mesh)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    effectMeshFuzzLoad(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    std::string text;
    // On a refusal the caller's vector stays as it was, since it is assigned only after a
    // successful load.
    if (!effectMeshFuzzLoad(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_effect_mesh
