// Fuzz target of the shape file reader: the bytes load against a fixed base model; a loaded
// shape makes a shape vertex table, blends every part with weights from the bytes and releases
// everything. Decoding reports the parts, their targets and a blend with every weight 1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/device_resources.h"
#include "gfx/model/model_data.h"
#include "gfx/model/shape_data.h"
#include "system/mgfx/streams.h"
#include "testing/fuzz_support.h"
#include "testing/model_file_writer.h"
#include "testing/shape_file_writer.h"

namespace z64fuzz_shape {

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
// Device buffers above this many bytes are refused by the harness's creation hooks.
constexpr std::uint32_t kMaxShapeBufferBytes = 1 << 20;

using z64test::fuzzCheck;

// One template serves both buffer kinds: kHook picks the plain hook to forward to, which gets its
// own user pointer instead of the one passed here.
template <mgfx::HookIndex kHook>
std::int32_t shapeBoundedHook(void** out, const mgfx::S_DX9_GD_CREATE_ARGS* args, void*) {
    // Returning -1 makes the creation fail, so a huge size in a fuzzed file costs no memory.
    // Exactly 1048576 bytes still passes.
    if (args->width > kMaxShapeBufferBytes) return -1;
    const mgfx::S_DX9_GD_HOOKS& plain = mgfx::plainCreateHooks();
    return plain.hook[kHook](out, args, plain.user[kHook]);
}

struct ShapeFuzzSetup : z64fuzz::FuzzDevice {
    ShapeFuzzSetup() : FuzzDevice(32u << 20) {
        // Set before the base model is made, so its buffers go through the same limit.
        device->setCreateVertexBufferHook(&shapeBoundedHook<mgfx::HOOK_VERTEX_BUFFER>, nullptr);
        device->setCreateIndexBufferHook(&shapeBoundedHook<mgfx::HOOK_INDEX_BUFFER>, nullptr);
        const std::vector<std::uint8_t> bytes = z64test::writeModelFile(
            z64test::simpleModelPlan(z64test::shapeCorpusBasePositions(), 20, 4));
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        base = mgfx::CModelData::CreateModelData(&stream, device, nullptr, nullptr);
        fuzzCheck(base != nullptr);
    }
    // Runs before the FuzzDevice part is destroyed, so the model is released while its device
    // still exists.
    ~ShapeFuzzSetup() { base->release(); }
    ShapeFuzzSetup(const ShapeFuzzSetup&) = delete;
    ShapeFuzzSetup& operator=(const ShapeFuzzSetup&) = delete;

    mgfx::CModelData* base = nullptr;
};

// The base model is built once and shared by every later load, both when fuzzing and when
// decoding.
ShapeFuzzSetup& shapeSetup() {
    static ShapeFuzzSetup setup;
    return setup;
}

// Returns null when the bytes are refused; otherwise the caller has to release the shape.
mgfx::CShapeData* shapeLoad(const std::uint8_t* data, std::size_t size) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    ShapeFuzzSetup& setup = shapeSetup();
    return mgfx::loadShapeData(&stream, setup.base, setup.device, nullptr, nullptr);
}

// Each count is checked against its array limit before it is used for indexing. A negative
// bufferIndex marks a part without a buffer, so its positionOffset is not checked.
void shapeCheckParts(const mgfx::CShapeData& shape) {
    fuzzCheck(shape.partCount <= mgfx::CShapeData::kMaxParts);
    for (std::uint32_t i = 0; i < shape.partCount; ++i) {
        const mgfx::CShapePartData* part = shape.parts[i];
        fuzzCheck(part != nullptr && part->targetCount <= mgfx::CShapePartData::kMaxTargets);
        fuzzCheck(part->base != nullptr);  // a base was given
        if (part->bufferIndex >= 0) fuzzCheck(part->positionOffset >= 0);
    }
}

// Writes the exact bits, so 1.0f becomes " 3f800000" and 0 and -0 stay distinct. Space, eight
// digits and terminator take 10 of the 16 characters.
void shapeBits(std::string& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char text[16];
    std::snprintf(text, sizeof text, " %08x", bits);
    out += text;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(shape)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    mgfx::CShapeData* shape = shapeLoad(data, size);
    if (shape == nullptr) return 0;
    shapeCheckParts(*shape);
    // A null table is accepted here: blending is skipped and the shape is still released.
    if (mgfx::SShapeVertexTable* table = shape->createShapeVertexTable(shapeSetup().base)) {
        float weights[64];
        for (std::size_t i = 0; i < 64; ++i) {
            // Steps through the input 7 bytes at a time and wraps: with size 50, weight 10 reads
            // byte 20, and a value of 32 gives 0.5. Weights reach 255/64, well above 1. The size
            // test avoids a modulo by zero.
            weights[i] = size > 0 ? static_cast<float>(data[(i * 7) % size]) / 64.0f : 1.0f;
        }
        for (std::uint32_t i = 0; i < shape->partCount; ++i)
            shape->parts[i]->blend(table, weights, 64);
        // The table is given back through the shape, so this has to come before the shape's own
        // release.
        shape->releaseShapeVertexTable(table);
    }
    fuzzCheck(shape->release() == 0);
    return 0;
}

// The text payload of testing/shape_file_writer.h (shapeFileCorpus).
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    mgfx::CShapeData* shape = shapeLoad(data, size);
    if (shape == nullptr) return false;
    mgfx::SShapeVertexTable* table = shape->createShapeVertexTable(shapeSetup().base);
    // Without a table the loop is skipped, and the result is false although the "parts" line is
    // still written to out.
    bool ok = table != nullptr;
    std::string text = "parts " + std::to_string(shape->partCount) + "\n";
    for (std::uint32_t i = 0; i < shape->partCount && ok; ++i) {
        mgfx::CShapePartData* part = shape->parts[i];
        text += "part " + std::to_string(part->attributeSet) + " " +
                std::to_string(part->targetCount) + " " + std::to_string(part->bufferIndex) + " " +
                std::to_string(part->positionOffset) + "\n";
        for (std::uint32_t j = 0; j < part->targetCount; ++j) {
            const mgfx::S_SHAPE_POSITIONS& target = part->targets[j];
            text += "target " + std::to_string(target.count);
            for (std::uint32_t k = 0; k < target.count; ++k) {
                // Positions are stored four floats apart and the fourth is left out: vertex 2
                // reads floats 8, 9 and 10.
                for (int c = 0; c < 3; ++c) shapeBits(text, target.positions[4 * k + c]);
            }
            text += "\n";
        }
        // A part without a buffer gets its part and target lines but no blend line.
        if (part->bufferIndex < 0) continue;
        const std::vector<float> ones(part->targetCount, 1.0f);
        part->blend(table, ones.data(), part->targetCount);
        const mgfx::S_MODEL_VERTEX_BUFFER& entry =
            (*table)[static_cast<std::uint32_t>(part->bufferIndex)];
        // The blended positions are read back from the vertex buffer itself, so the text shows
        // what blend stored there. If the lock fails, the loop ends and the result is false.
        const auto* bytes = static_cast<const std::uint8_t*>(entry.stream->lock(0));
        ok = bytes != nullptr;
        if (!ok) break;
        // Prints only vertices that the base and every non-empty target cover: a base of 20 with
        // targets of 8, 0 and 12 gives 8.
        std::uint32_t vertices = part->base->count;
        for (std::uint32_t j = 0; j < part->targetCount; ++j) {
            const std::uint32_t count = part->targets[j].count;
            if (count > 0 && count < vertices) vertices = count;
        }
        text += "blend";
        for (std::uint32_t k = 0; k < vertices; ++k) {
            float p[3];
            // Copied bytewise because stride and offset need not be aligned for floats. With a
            // stride of 32 and an offset of 12, vertex 2 starts at byte 76.
            std::memcpy(p, bytes + std::size_t{k} * entry.stride + part->positionOffset, sizeof p);
            for (float v : p) shapeBits(text, v);
        }
        text += "\n";
        entry.stream->unlock();
    }
    // Reached after a failed lock as well, so table and shape are released on that path too.
    if (table != nullptr) shape->releaseShapeVertexTable(table);
    shape->release();
    out.assign(text.begin(), text.end());
    return ok;
}

}  // namespace z64fuzz_shape
