// Fuzz target of the effect pack index: the bytes are the index's XML, read by the effect pack
// table over a data folder that holds two real effect packs, with the resource service, a
// headless device and the engine's effect system. Every query of the table runs after it is
// made, and each step's result must agree with the table's state; destroying it leaves nothing.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_system.h"
#include "platform/d3d9/d3d9.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "system/files/engine_files.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"
#include "testing/effect_pack_writer.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/platform_hooks.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 14;
constexpr const char* kIndexName = "Saves/effect/eff_pack_list.xml";

using z64test::fuzzCheck;
using Table = vantor::VNNumberedResourceTable;

// A graphics system whose file system sees a temporary folder as "ROOT:" and its Data/Win32 as
// "RES:", the resource service with the texture and effect loaders, a device and the engine's
// effect system.
struct EffectIndexFuzzSetup {
    EffectIndexFuzzSetup() {
        d3d9::setCallLogDefault(0);
        folder = std::filesystem::temp_directory_path() /
                 ("z64-effect-index-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "Saves" / "effect");
        for (const z64test::EffectPackFuzzPack& pack : z64test::effectPackFuzzPacks()) {
            const std::filesystem::path path = folder / "Data" / "Win32" / pack.path;
            std::filesystem::create_directories(path.parent_path());
            const std::vector<std::uint8_t> bytes = z64test::effectPack(pack.plan);
            writeFile(path, bytes.data(), bytes.size());
        }
        mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
        config.fileSystem.mountCount = 4;
        config.fileSystem.handleCount = 24;
        system = mgfx::createSystemInBlock(block.data(), block.size(), &config);
        fuzzCheck(system != nullptr);
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(4u << 20);
        fuzzCheck(vantor::initFileSystem(&heaps->main()));
        vantor::mountPathAlias(native(folder).c_str(), "ROOT:");
        vantor::mountPathAlias(native(folder / "Data" / "Win32").c_str(), "RES:");

        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        fuzzCheck(factory != nullptr);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        fuzzCheck(device != nullptr);
        fuzzCheck(device->setupDevice(mgfx::S_DX9_GD_DISPLAY_SETTING{}, true));
        device->getD3DDevice()->enableCallLog(0);
        mgfx::registerTextureLoader();
        mgfx::registerEffectLoader();
        fuzzCheck(vantor::startResourceService(system->getAllocator(), 5, 64));
        vantor::initializeEffectSystem();
        fuzzCheck(vantor::isEffectSystemRunning());
    }
    ~EffectIndexFuzzSetup() {
        Table::destroy();
        vantor::finalizeEffectSystem();
        vantor::shutdownResourceService();
        vantor::setEffectLoader(nullptr);
        vantor::setTextureLoader(nullptr);
        device->release();
        factory->Release();
        vantor::shutdownFileSystem();
        system->getFileSystem()->unmount("ROOT:");
        system->getFileSystem()->unmount("RES:");
        heaps.reset();
        system->release();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static std::string native(const std::filesystem::path& path) {
        std::string out = "Z:" + path.string();
        for (char& c : out) c = c == '/' ? '\\' : c;
        return out;
    }
    static void writeFile(const std::filesystem::path& path, const void* data, std::size_t size) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    z64test::InstantSleep instantSleep;
    std::vector<unsigned char> block = std::vector<unsigned char>(4 << 20);
    mgfx::CDX9System* system = nullptr;
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
    std::filesystem::path folder;
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
};

EffectIndexFuzzSetup& effectIndexFuzzSetup() {
    static EffectIndexFuzzSetup setup;
    return setup;
}

bool effectIndexFuzzLoaded(const Table::PackState& pack) {
    return pack.handle != nullptr && pack.handle->state() == vantor::RESOURCE_LOADED;
}

// The payload lines of the table as create left it.
void effectIndexFuzzDescribe(std::string& out) {
    for (const Table::PackState& pack : Table::packs()) {
        out += "pack " + std::to_string(pack.number) + " " + pack.path + " " +
               std::to_string(pack.references) + "\n";
    }
    for (const Table::EffectPlace& effect : Table::effects()) {
        const char* name = Table::getEffectName(effect.number);
        out += "effect " + std::to_string(effect.number) + " " + std::to_string(effect.pack) + " " +
               std::to_string(effect.index) + " " + (name != nullptr ? name : "-") + "\n";
    }
}

// Every query of the table, each checked against the state it leaves.
void effectIndexFuzzQueries() {
    const std::vector<Table::PackState> packs = Table::packs();
    for (const Table::PackState& pack : packs) {
        fuzzCheck(pack.references >= 0);
        fuzzCheck((pack.handle != nullptr) == (pack.references > 0));
        Table::isPackLoaded(pack.number);
        Table::acquire(pack.number, true);
        Table::release(pack.number, false);
    }
    for (const Table::EffectPlace& effect : Table::effects()) {
        fuzzCheck(Table::hasEffect(effect.number));
        const char* name = Table::getEffectName(effect.number);
        mgfx::CEffectInstance* object = Table::createEffect(effect.number);
        if (object != nullptr) {
            fuzzCheck(object->getContainerCount() == 1);
            vantor::releaseEffectInstance(object);
            fuzzCheck(object == nullptr);
        }
        if (name != nullptr) Table::findEffectNumber(name);
    }
    for (const char* text : {"", "fire", "_", "v9t", "mesh"}) {
        const int number = Table::findEffectNumber(text);
        fuzzCheck(number >= -99 && number <= 999);
    }
    fuzzCheck(Table::findEffectNumber(nullptr) == -1);
    Table::releaseAll();
    std::size_t position = 0;
    for (const Table::PackState& pack : Table::packs()) {
        if (position++ >= 2) fuzzCheck(pack.handle == nullptr && pack.references == 0);
    }
    Table::acquireAll();
    for (const Table::PackState& pack : Table::packs())
        fuzzCheck(pack.references >= 0 && (pack.handle != nullptr) == (pack.references > 0));
    Table::forceReleaseAll();
    for (const Table::PackState& pack : Table::packs())
        fuzzCheck(pack.handle == nullptr && pack.references == 0);
    Table::clear();
    fuzzCheck(Table::packs().empty() && Table::effects().empty());
}

// Makes the table from the bytes, runs the queries and destroys it; the payload when out is
// given and the index reads.
bool effectIndexFuzzRun(const std::uint8_t* data, std::size_t size, std::string* out) {
    EffectIndexFuzzSetup& setup = effectIndexFuzzSetup();
    EffectIndexFuzzSetup::writeFile(setup.folder / kIndexName, data, size);
    const bool read = Table::create(kIndexName);
    fuzzCheck(Table::exists());
    if (!read) fuzzCheck(Table::packs().empty() && Table::effects().empty());
    std::size_t position = 0;
    for (const Table::PackState& pack : Table::packs()) {
        if (position++ < 2) {
            fuzzCheck(pack.references == (pack.handle != nullptr ? 1 : 0));
        } else {
            fuzzCheck(pack.handle == nullptr && pack.references == 0);
            fuzzCheck(!effectIndexFuzzLoaded(pack));
        }
    }
    if (out != nullptr && read) effectIndexFuzzDescribe(*out);
    effectIndexFuzzQueries();
    Table::destroy();
    fuzzCheck(!Table::exists());
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    effectIndexFuzzRun(data, size, nullptr);
    return 0;
}

bool z64fuzz::decodeForReplay(const std::uint8_t* data, std::size_t size,
                              std::vector<std::uint8_t>& out) {
    std::string text;
    if (!effectIndexFuzzRun(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}
