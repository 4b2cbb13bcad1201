// Test fixture for the effect pack table and its users: the resource service and a device with
// the texture and effect loaders, effect packs and indexes written into the data folder, the
// engine's effect system, the loaded effect data, and what the containers sent to recording
// effects (made while a ScopedRecordingEffects lives).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_data.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "testing/effect_data_writer.h"
#include "testing/effect_pack_writer.h"
#include "testing/recording_effect.h"
#include "testing/resource_archive_writer.h"

namespace vantor::effect_test {

inline constexpr const char* kEffectIndexPath = "Saves/effect/eff_pack_list.xml";

class EffectPackTest : public mgfx::testing::DeviceResourceTest {
protected:
    // The engine effect system's particle pool (2 MiB) and seven layer lists.
    std::size_t engineHeapBytes() const override { return 8u << 20; }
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

    // Effect data of one container that plays for the given seconds.
    static std::vector<std::uint8_t> timedEffectData(float seconds) {
        return z64test::effectData(z64test::effectDataOfTimer({0.0f, 0.0f, seconds, 1}));
    }
    // Effect data of n containers that play until their effects stop.
    static std::vector<std::uint8_t> effectDataOfContainers(std::size_t n) {
        z64test::EffectDataPlan plan;
        plan.containers.resize(n);
        return z64test::effectData(plan);
    }

    // Effect i of the container as a recording effect; a failure and an empty record when it is
    // none.
    static const z64test::RecordingEffect& recorded(const mgfx::CEffectContainer& c,
                                                    std::uint32_t i = 0) {
        static const z64test::RecordingEffect none(nullptr);
        const z64test::RecordingEffect* effect = z64test::recordingEffect(c, i);
        if (effect == nullptr) {
            ADD_FAILURE() << "effect " << i << " of the container records nothing";
            return none;
        }
        return *effect;
    }
    // The messages of the code that the container's first effect received, in order.
    static std::vector<z64test::RecordingEffect::Message> sentWithCode(
        const mgfx::CEffectContainer& c, std::uint32_t code) {
        std::vector<z64test::RecordingEffect::Message> out;
        for (const z64test::RecordingEffect::Message& m : recorded(c).messages) {
            if (m.code == code) out.push_back(m);
        }
        return out;
    }
    // Bit i set: float parameter i reached the container's first effect.
    static std::uint32_t sentParameterMask(const mgfx::CEffectContainer& c) {
        std::uint32_t mask = 0;
        for (const z64test::RecordingEffect::Message& m :
             sentWithCode(c, mgfx::kEffectCodeEmitterParameter)) {
            for (std::uint32_t i = 0; i < mgfx::CEffectContainer::kParameterCount; ++i) {
                if (m.id == mgfx::kEffectParameterIds[i]) mask |= 1u << i;
            }
        }
        return mask;
    }
    // The last value float parameter i was given, 0 when never.
    static float sentParameter(const mgfx::CEffectContainer& c, std::uint32_t i) {
        float value = 0.0f;
        for (const z64test::RecordingEffect::Message& m :
             sentWithCode(c, mgfx::kEffectCodeEmitterParameter)) {
            if (i < mgfx::CEffectContainer::kParameterCount && m.id == mgfx::kEffectParameterIds[i])
                value = m.value();
        }
        return value;
    }
    // The parameter ids of the halt messages (2, then 21, per halt) the first effect received.
    static std::vector<std::uint32_t> haltIds(const mgfx::CEffectContainer& c) {
        std::vector<std::uint32_t> out;
        for (const z64test::RecordingEffect::Message& m :
             sentWithCode(c, mgfx::kEffectCodeEmitterParameter)) {
            if (m.id == mgfx::kEffectParameterHalt || m.id == mgfx::kEffectParameterHaltEnd)
                out.push_back(m.id);
        }
        return out;
    }
};

}  // namespace vantor::effect_test
