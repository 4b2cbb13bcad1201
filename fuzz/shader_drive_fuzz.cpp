// Fuzz target of the shader object over a loaded shader file: a shader made from an accepted
// file is driven over every state-table entry, variation and technique, with a commit after
// each, and goes away with every reference it took.
#include <cstdint>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_shader_drive {

namespace {

using z64test::fuzzCheck;

constexpr std::size_t kMaxDriveInput = 1 << 20;
// Caps on the walk, so that a file with huge counts costs a bounded number of commits.
constexpr std::uint32_t kMaxDriveEntries = 32;
constexpr std::uint32_t kMaxDriveTechniques = 32;

// One per process. The allocator serves the file and the shader of each input, and its live count
// must be back at zero when an input that loaded ends; a block kept here between inputs would
// break that check.
struct DriveFuzzSetup : z64fuzz::FuzzDevice {
    DriveFuzzSetup() : FuzzDevice(16u << 20) {
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        fuzzCheck(manager != nullptr);
    }
    ~DriveFuzzSetup() { manager->release(); }
    z64test::FailingAllocator allocator;
    mgfx::CShaderStateManager* manager = nullptr;
};

DriveFuzzSetup& driveFuzzSetup() {
    static DriveFuzzSetup setup;
    return setup;
}

// Commits what was just selected and checks the bound on the stage result, so a failure points at
// the latest selection.
void driveCommit(mgfx::CShader& shader) {
    shader.commit();
    fuzzCheck(shader.stageResult() <= mgfx::CShader::kTextureSlots + 1);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(shader_drive)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxDriveInput) return 0;
    DriveFuzzSetup& s = driveFuzzSetup();
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    mgfx::CShaderFile* file = mgfx::loadShaderFile(&stream, &s.allocator, &s.allocator);
    if (!file) return 0;
    mgfx::SShaderCreateInfo info;
    info.device = s.device;
    info.allocator = &s.allocator;
    info.data = file;
    info.stateManager = s.manager;
    mgfx::CShader* shader = mgfx::createShader(info);
    // A file that loads may still give no shader; then only the file's release and the allocator
    // are checked.
    if (shader) {
        shader->activate();
        driveCommit(*shader);
        // The loop number serves both as the Count value and as the table number of the selection.
        for (std::uint32_t k = 0; k < 6; ++k) {
            const std::uint32_t n = file->count(static_cast<mgfx::CShaderFile::Count>(k));
            for (std::uint32_t i = 0; i < n && i < kMaxDriveEntries; ++i) {
                fuzzCheck(shader->selectStateSetIndex(k, i));
                fuzzCheck(shader->selectedIndex(k) == i);
                driveCommit(*shader);
            }
            // The index just past the end must be refused. With 40 entries, 0 to 31 are selected
            // and 40 is refused; an empty table refuses index 0.
            fuzzCheck(!shader->selectStateSetIndex(k, n));
        }
        const std::uint32_t variations = file->count(mgfx::CShaderFile::VARIATIONS);
        for (std::uint32_t v = 0; v < variations && v < kMaxDriveEntries; ++v) {
            // Selecting sets the index, and the request follows before the commit.
            shader->selectVariationIndex(v);
            shader->requestVariation();
            driveCommit(*shader);
        }
        const std::uint32_t techniques = shader->getTechniqueCount();
        for (std::uint32_t t = 0; t < techniques && t < kMaxDriveTechniques; ++t) {
            shader->setTechnique(static_cast<std::int32_t>(t));
            driveCommit(*shader);
        }
        // A negative technique must be refused; the next commit then runs after the technique has
        // been cleared.
        fuzzCheck(!shader->setTechnique(-1));
        shader->clearTechnique();
        shader->createAllConstantTables();
        driveCommit(*shader);
        // The manager drops the shader first, so that the release below can be the last.
        s.manager->setShader(nullptr, {});
        fuzzCheck(shader->release() == 0);
    }
    // Released after the shader: a count above zero here would mean that a reference to the file
    // was left behind.
    fuzzCheck(file->release() == 0);
    fuzzCheck(s.allocator.live() == 0);
    return 0;
}

// No payload of its own: the corpus is replayed for crashes only.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_shader_drive
