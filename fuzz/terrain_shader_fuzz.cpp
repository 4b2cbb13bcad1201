// Fuzz target of the terrain shader's creation from a shader file: one option byte picks the
// extra blocks, preparation, an alternative code allocator and a failing allocation (as
// testing/terrain_shader_corpus.h describes); the rest is the file. An accepted file gives one
// shader, plain or decorated as the file's accessories say, with the accessories' blocks and
// the extra ones (at most four); it is driven through its techniques and let go, after which
// every allocation and block reference is returned. A refusal keeps nothing.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/shader/shader_accessory.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "gfx/shader/terrain_shader.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/terrain_shader_corpus.h"

namespace z64fuzz_terrain_shader {

namespace {

using vantor::VNTerrainShader;
using z64test::fuzzCheck;

constexpr std::size_t kTerrainFuzzMaxInput = 1 << 20;
constexpr std::uint32_t kTerrainFuzzMaxTechniques = 32;
constexpr std::uint32_t kTerrainFuzzBlocks = 7;

const mgfx::SShaderParamDesc kTerrainFuzzParams[] = {
    {"vTerrainFuzz", mgfx::SHADER_PARAM_VERTEX, mgfx::SHADER_PARAM_FLOAT4, 0}};
const mgfx::SShaderParamTable kTerrainFuzzTable{nullptr, 0, 1, kTerrainFuzzParams};

// Each accessory gives the setup's accessory block.
class TerrainFuzzAccessory : public mgfx::CShaderAccessory {
public:
    explicit TerrainFuzzAccessory(mgfx::CShaderParameterBlock* block) : m_block(block) {}
    mgfx::CShaderParameterBlock* createParameterBlock(mgfx::IMemoryAllocator*) override {
        return m_block;
    }

private:
    mgfx::CShaderParameterBlock* m_block;
};

class TerrainFuzzCreator : public mgfx::CShaderAccessoryCreator {
public:
    TerrainFuzzCreator() : CShaderAccessoryCreator(z64test::kTerrainShaderFuzzAccessory) {}
    std::size_t getAccessorySize(const std::uint8_t*) const override {
        return sizeof(TerrainFuzzAccessory);
    }
    mgfx::CShaderAccessory* createAccessory(void* memory, const std::uint8_t*) override {
        return new (memory) TerrainFuzzAccessory(block);
    }
    mgfx::CShaderParameterBlock* block = nullptr;
};

struct TerrainFuzzSetup : z64fuzz::FuzzDevice {
    TerrainFuzzSetup() : FuzzDevice(16u << 20) {
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        fuzzCheck(manager != nullptr);
        manager->setView(&view);
        creator.block = mgfx::createParameterBlock(&blockAllocator, &kTerrainFuzzTable, 0);
        fuzzCheck(creator.block != nullptr);
        for (mgfx::CShaderParameterBlock*& b : blocks) {
            b = mgfx::createParameterBlock(&blockAllocator, &kTerrainFuzzTable, 0);
            fuzzCheck(b != nullptr);
        }
    }
    ~TerrainFuzzSetup() {
        for (mgfx::CShaderParameterBlock* b : blocks) b->release();
        creator.block->release();
        manager->setView(nullptr);
        manager->release();
    }
    TerrainFuzzSetup(const TerrainFuzzSetup&) = delete;
    TerrainFuzzSetup& operator=(const TerrainFuzzSetup&) = delete;

    // Between inputs every block holds the setup's one reference.
    void checkCounts() const {
        fuzzCheck(creator.block->m_refCount == 1);
        for (const mgfx::CShaderParameterBlock* b : blocks) fuzzCheck(b->m_refCount == 1);
        fuzzCheck(blockAllocator.live() == kTerrainFuzzBlocks + 1);
        fuzzCheck(allocator.live() == 0);
        fuzzCheck(codeAllocator.live() == 0);
    }

    z64test::FailingAllocator allocator;
    z64test::FailingAllocator codeAllocator;
    z64test::FailingAllocator blockAllocator;
    TerrainFuzzCreator creator;
    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::SViewRecord view{};
    mgfx::CShaderParameterBlock* blocks[kTerrainFuzzBlocks] = {};
};

TerrainFuzzSetup& terrainFuzzSetup() {
    static TerrainFuzzSetup setup;
    return setup;
}

// Activates, asks readiness and commits with no technique and with each one; answers the
// technique count.
std::uint32_t terrainFuzzDrive(TerrainFuzzSetup& s, VNTerrainShader& shader) {
    (void)shader.activate();
    const bool ready = shader.isReady();
    fuzzCheck(static_cast<int>(ready) == 0 || static_cast<int>(ready) == 1);
    shader.commit();
    const std::uint32_t techniques = shader.getTechniqueCount();
    for (std::uint32_t t = 0; t < techniques && t < kTerrainFuzzMaxTechniques; ++t) {
        (void)shader.setTechnique(static_cast<std::int32_t>(t));
        shader.commit();
    }
    shader.clearTechnique();
    shader.commit();
    shader.detachTextureSet();
    s.manager->setShader(nullptr, {});
    return techniques;
}

// One input with every check; the payload of an accepted one goes to 'payload' when given.
bool terrainFuzzRun(const std::uint8_t* data, std::size_t size, std::string* payload) {
    TerrainFuzzSetup& s = terrainFuzzSetup();
    const std::uint32_t extra = data[0] & 0x07u;
    const bool prepare = (data[0] & 0x08) != 0;
    const bool alternative = (data[0] & 0x10) != 0;
    const std::uint32_t failing = data[0] >> 5;
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data + 1, 0, static_cast<std::uint32_t>(size - 1));
    const long codeRequests = s.codeAllocator.requests();
    if (failing) s.allocator.failAt(s.allocator.requests() + failing - 1);
    VNTerrainShader* shader = vantor::loadTerrainShaderWithAccessories(
        s.device, &stream, extra, s.blocks, &s.allocator, prepare, s.manager,
        alternative ? &s.codeAllocator : nullptr);
    s.allocator.failAt(-1);
    if (!alternative || !prepare) fuzzCheck(s.codeAllocator.requests() == codeRequests);
    if (shader == nullptr) {
        s.checkCounts();
        return false;
    }
    fuzzCheck(extra <= 4);
    fuzzCheck(shader->getRefCount() == 1);
    fuzzCheck(shader->data() != nullptr && shader->data()->getRefCount() == 1);
    if (prepare) fuzzCheck(!shader->data()->hasCode());
    auto* decorated = dynamic_cast<mgfx::CShaderDecorator<VNTerrainShader>*>(shader);
    std::uint32_t accessories = 0;
    if (decorated) {
        for (mgfx::CShaderAccessory* a = decorated->accessoryHead(); a; a = a->next) ++accessories;
        fuzzCheck(accessories != 0);
    }
    fuzzCheck(accessories + extra <= mgfx::CShader::kExternalBlocks);
    std::uint32_t blocks = 0;
    while (blocks < mgfx::CShader::kExternalBlocks && shader->externalBlock(blocks)) ++blocks;
    fuzzCheck(blocks == accessories + extra);
    for (std::uint32_t i = 0; i < accessories; ++i)
        fuzzCheck(shader->externalBlock(i) == s.creator.block);
    for (std::uint32_t i = 0; i < extra; ++i)
        fuzzCheck(shader->externalBlock(accessories + i) == s.blocks[i]);
    const std::uint32_t techniques = terrainFuzzDrive(s, *shader);
    if (payload) {
        *payload = decorated ? "class decorated\n" : "class plain\n";
        *payload += "accessories " + std::to_string(accessories) + "\n";
        *payload += "blocks " + std::to_string(blocks) + "\n";
        *payload += "techniques " + std::to_string(techniques) + "\n";
    }
    fuzzCheck(shader->release() == 0);
    s.checkCounts();
    return true;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(terrain_shader)(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kTerrainFuzzMaxInput) return 0;
    (void)terrainFuzzRun(data, size, nullptr);
    return 0;
}

// An input the creation accepts decodes to the class, accessories, blocks and techniques.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    if (size < 1 || size > kTerrainFuzzMaxInput) return false;
    std::string payload;
    if (!terrainFuzzRun(data, size, &payload)) return false;
    out.assign(payload.begin(), payload.end());
    return true;
}

}  // namespace z64fuzz_terrain_shader
