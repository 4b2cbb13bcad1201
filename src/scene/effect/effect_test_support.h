// Test fixture for the effect pack table and its users: the resource service and a device with
// the texture and effect loaders, effect packs and indexes written into the data folder, the
// engine's effect system, and the loaded effect data reached for shaping.
#pragma once

#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_data.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "testing/effect_pack_writer.h"
#include "testing/resource_archive_writer.h"

namespace vantor::effect_test {

inline constexpr const char* kEffectIndexPath = "Saves/effect/eff_pack_list.xml";

class EffectPackTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
        mgfx::registerEffectLoader();
    }
    void TearDown() override {
        VNNumberedResourceTable::destroy();
        finalizeEffectSystem();
        DeviceResourceTest::TearDown();
    }
    void releaseServices() override {
        setEffectLoader(nullptr);
        setTextureLoader(nullptr);
    }

    // A pack under "RES:", compressed when the path ends in ".gz".
    void writePack(const std::string& path, const z64test::EffectPackPlan& plan) {
        std::vector<std::uint8_t> bytes = z64test::effectPack(plan);
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0)
            bytes = z64test::resourceChunkStream(bytes);
        writeResource(path, bytes);
    }
    // The index under "ROOT:".
    void writeIndex(const std::vector<z64test::EffectIndexPack>& packs,
                    const std::string& path = kEffectIndexPath) {
        writeIndexText(z64test::effectPackIndex(packs), path);
    }
    void writeIndexText(const std::string& text, const std::string& path = kEffectIndexPath) {
        writeHost(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // The table's state of a pack, or a state with number -1.
    static VNNumberedResourceTable::PackState packState(int number) {
        for (const VNNumberedResourceTable::PackState& s : VNNumberedResourceTable::packs()) {
            if (s.number == number) return s;
        }
        return {-1, nullptr, nullptr, 0};
    }
    static bool packHeld(int number) { return packState(number).handle != nullptr; }
    // Entry i of a held, loaded pack as effect data, or null.
    static mgfx::CEffectData* effectData(int packNumber, std::size_t i) {
        const VNResourceHandle* pack = packState(packNumber).handle;
        if (pack == nullptr || pack->state() != RESOURCE_LOADED) return nullptr;
        const auto& entries = pack->subHandles();
        if (i >= entries.size() || entries[i] == nullptr) return nullptr;
        return dynamic_cast<mgfx::CEffectData*>(entries[i]->get());
    }
};

}  // namespace vantor::effect_test
