// Fuzz target of the effect pack index: the bytes are the index's XML, read by the effect pack
// table over a data folder that holds two real effect packs, with the resource service, a
// headless device and the engine's effect system. Every query of the table runs after it is
// made, and each step's result must agree with the table's state; destroying it leaves nothing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_system.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"
#include "testing/effect_pack_writer.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_effect_pack_index {

namespace {

constexpr std::size_t kMaxInput = 1 << 14;
constexpr const char* kIndexName = "Saves/effect/eff_pack_list.xml";

using z64test::fuzzCheck;
using Table = vantor::VNNumberedResourceTable;

// The engine files over a temporary folder holding the two packs, a device, the resource
// service with the texture and effect loaders, and the engine's effect system.
struct EffectIndexFuzzSetup {
    EffectIndexFuzzSetup() {
        std::filesystem::create_directories(engine.folder() / "Saves" / "effect");
        for (const z64test::EffectPackFuzzPack& pack : z64test::effectPackFuzzPacks()) {
            const std::filesystem::path path = std::filesystem::path("Data/Win32") / pack.path;
            std::filesystem::create_directories(engine.folder() / path.parent_path());
            const std::vector<std::uint8_t> bytes = z64test::effectPack(pack.plan);
            engine.write(path, bytes.data(), bytes.size());
        }
        mgfx::registerTextureLoader();
        mgfx::registerEffectLoader();
        fuzzCheck(vantor::startResourceService(engine.system()->getAllocator(), 5, 64));
        vantor::initializeEffectSystem();
        fuzzCheck(vantor::isEffectSystemRunning());
    }
    ~EffectIndexFuzzSetup() {
        Table::destroy();
        vantor::finalizeEffectSystem();
        vantor::shutdownResourceService();
        vantor::setEffectLoader(nullptr);
        vantor::setTextureLoader(nullptr);
    }
    EffectIndexFuzzSetup(const EffectIndexFuzzSetup&) = delete;
    EffectIndexFuzzSetup& operator=(const EffectIndexFuzzSetup&) = delete;

    z64test::FuzzEngineFolder engine{"effect-index", 4u << 20};
    z64fuzz::HeadlessDevice headless;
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
        mgfx::CEffectObject* object = Table::createEffect(effect.number);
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
    effectIndexFuzzSetup().engine.write(kIndexName, data, size);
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

extern "C" int Z64_FUZZ_ENTRY(effect_pack_index)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    effectIndexFuzzRun(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    std::string text;
    if (!effectIndexFuzzRun(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_effect_pack_index
