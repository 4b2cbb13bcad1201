// Fuzz target of the multi-BRDF table reader: one option byte (bit 0: load the names), then a
// table read alone from an in-memory stream bounded by its size, on a device whose textures are
// bounded. A loaded table's entries, names and lookups stay inside it; releasing it returns
// every allocation.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/multi_brdf_data.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_multi_brdf {

namespace {

constexpr std::size_t kBRDFFuzzMaxInput = 1 << 20;
constexpr std::uint64_t kBRDFFuzzMaxTextureBytes = 1 << 20;

using z64test::fuzzCheck;

template <mgfx::HookIndex kHook>
std::int32_t brdfFuzzTextureHook(void** out, const mgfx::S_DX9_GD_CREATE_ARGS* args, void*) {
    const std::uint64_t faces = kHook == mgfx::HOOK_CUBE_TEXTURE ? 6 : 1;
    const std::uint64_t depth = args->depth > 0 ? args->depth : 1;
    const std::uint64_t bytes = std::uint64_t{args->width} * args->height * depth * faces *
                                (mgfx::formatBitsPerPixel(args->format) + 7) / 8;
    if (bytes > kBRDFFuzzMaxTextureBytes) return -1;
    const mgfx::S_DX9_GD_HOOKS& plain = mgfx::plainCreateHooks();
    return plain.hook[kHook](out, args, plain.user[kHook]);
}

struct BRDFFuzzSetup : z64fuzz::FuzzDevice {
    BRDFFuzzSetup() : FuzzDevice(8u << 20) {
        device->setCreateTextureHook(&brdfFuzzTextureHook<mgfx::HOOK_TEXTURE>, nullptr);
        device->setCreateCubeTextureHook(&brdfFuzzTextureHook<mgfx::HOOK_CUBE_TEXTURE>, nullptr);
        device->setCreateVolumeTextureHook(&brdfFuzzTextureHook<mgfx::HOOK_VOLUME_TEXTURE>,
                                           nullptr);
    }
    z64test::FailingAllocator allocator;
};

BRDFFuzzSetup& brdfFuzzSetup() {
    static BRDFFuzzSetup setup;
    return setup;
}

// Loads the input, checks the table and answers its payload; false when it does not load.
bool brdfFuzzRun(const std::uint8_t* data, std::size_t size, std::string* payload) {
    BRDFFuzzSetup& s = brdfFuzzSetup();
    const bool names = (data[0] & 1) != 0;
    const auto blockSize = static_cast<std::uint32_t>(size - 1);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data + 1, 0, blockSize);
    mgfx::CMultiBRDFData* table =
        mgfx::loadMultiBRDFData(&stream, s.device, &s.allocator, names, blockSize);
    if (!table) {
        fuzzCheck(s.allocator.live() == 0);
        return false;
    }
    fuzzCheck(table->getRefCount() == 1);
    fuzzCheck(s.allocator.live() == 1);
    fuzzCheck(table->count() > 0);
    fuzzCheck(std::uint64_t{32} + std::uint64_t{96} * table->count() <= blockSize);
    fuzzCheck(table->entryAt(table->count()) == nullptr);
    fuzzCheck(table->textures() != nullptr);
    if (payload) *payload = "count " + std::to_string(table->count()) + "\n";
    for (std::uint32_t i = 0; i < table->count(); ++i) {
        const char* name = table->nameOf(i);
        fuzzCheck((name != nullptr) == table->hasNames());
        if (!name) continue;
        const std::uint32_t offset = table->entryAt(i)->nameOffset;
        const std::uint32_t length = table->nameLength(i);
        fuzzCheck(offset < table->nameBytes());
        fuzzCheck(std::uint64_t{offset} + length <= table->nameBytes());
        fuzzCheck(std::strlen(name) == length);
        // The first entry of an equal name answers for it.
        const std::int32_t found = table->indexOf(std::string(name, length).c_str());
        fuzzCheck(found >= 0 && static_cast<std::uint32_t>(found) <= i);
        if (payload)
            *payload += "entry " + std::to_string(i) + " " + std::to_string(length) + " " +
                        std::string(name, length) + "\n";
    }
    if (payload) *payload += "textures " + std::to_string(table->textures()->m_count) + "\n";
    fuzzCheck(table->release() == 0);
    fuzzCheck(s.allocator.live() == 0);
    return true;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(multi_brdf)(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kBRDFFuzzMaxInput) return 0;
    (void)brdfFuzzRun(data, size, nullptr);
    return 0;
}

// A table that loads decodes to its count, its names and its texture count.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    if (size < 1 || size > kBRDFFuzzMaxInput) return false;
    std::string payload;
    if (!brdfFuzzRun(data, size, &payload)) return false;
    out.assign(payload.begin(), payload.end());
    return true;
}

}  // namespace z64fuzz_multi_brdf
