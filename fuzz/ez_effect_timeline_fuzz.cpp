// Fuzz target of the 2D effect timelines: the input is the text of a timeline file, loaded by a
// player attached to an effect manager over the engine's effect system (effects 0 and 1
// registered, others not). Every group is played at a few positions with a delay, life factor
// and end offset, then run and drawn a few frames; ids stay unique, finished plays go, and a
// play outside the groups answers -1. No payload of its own.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

#include "camera/effect/effect_manager.h"
#include "camera/effect/ez_effect_player.h"
#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_system.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "sound/calls/sound_calls.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"
#include "testing/effect_pack_writer.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_ez_effect_timeline {

namespace {

// Loads the input as a timeline file and drives it through a player, checking the player's state
// as it goes. One setup, built on first use and kept for the whole process, supplies the engine
// folder, the effect pack and the running services. Each run overwrites the same timeline file and
// makes its own manager and player, so only the setup and process-wide state carry over between
// inputs.
constexpr std::size_t kMaxInput = 1 << 14;
constexpr const char* kTimelineName = "Saves/ez_eff_player/fuzz.xml";
constexpr const char* kIndexName = "Saves/effect/eff_pack_list.xml";
constexpr const char* kPackName = "Effect/000_fuzz.vantor";

using z64test::fuzzCheck;

// The destructor body runs before the members go, so the services stop while the engine folder and
// the device still exist. The engine is declared first and is therefore destroyed last.
struct TimelineFuzzSetup {
    TimelineFuzzSetup() {
        std::filesystem::create_directories(engine.folder() / "Saves" / "effect");
        std::filesystem::create_directories(engine.folder() / "Saves" / "ez_eff_player");
        std::filesystem::create_directories(engine.resourceFolder() / "Effect");
        const std::vector<std::uint8_t> pack =
            z64test::effectPack(z64test::effectPackFuzzPacks().front().plan);
        // The index lists the pack by its path relative to Data/Win32, so the prefix is added only
        // for writing the file.
        engine.write(std::filesystem::path("Data/Win32") / kPackName, pack.data(), pack.size());
        const std::string index = z64test::effectPackIndex({{kPackName, {0, 1}}});
        engine.write(kIndexName, index.data(), index.size());
        mgfx::registerTextureLoader();
        mgfx::registerEffectLoader();
        fuzzCheck(vantor::startResourceService(engine.system()->getAllocator(), 5, 64));
        fuzzCheck(vantor::VNNumberedResourceTable::create(kIndexName));
        vantor::initializeEffectSystem();
        fuzzCheck(vantor::isEffectSystemRunning());
    }
    ~TimelineFuzzSetup() {
        vantor::VNNumberedResourceTable::destroy();
        vantor::finalizeEffectSystem();
        vantor::shutdownResourceService();
        vantor::setEffectLoader(nullptr);
        vantor::setTextureLoader(nullptr);
    }
    TimelineFuzzSetup(const TimelineFuzzSetup&) = delete;
    TimelineFuzzSetup& operator=(const TimelineFuzzSetup&) = delete;

    z64test::FuzzEngineFolder engine{"ez-effect-timeline", 4u << 20};
    z64fuzz::HeadlessDevice headless;
};

TimelineFuzzSetup& timelineFuzzSetup() {
    static TimelineFuzzSetup setup;
    return setup;
}

void timelineFuzzRun(const std::uint8_t* data, std::size_t size) {
    TimelineFuzzSetup& setup = timelineFuzzSetup();
    setup.engine.write(kTimelineName, data, size);
    EffectManager manager;
    {
        // The player holds a pointer to the manager, so this inner scope ends the player first,
        // before the final killAll.
        EzEffectPlayer player;
        player.attachEffectManager(&manager);
        player.load(kTimelineName);
        const std::int32_t groups = static_cast<std::int32_t>(player.groups().size());
        // The group count is one past the last valid index: with 3 groups, play(3) must be
        // refused, and with none, play(0).
        fuzzCheck(player.play(groups, {0, 0, 0, 0}) == -1 && player.play(-1, {0, 0, 0, 0}) == -1);
        for (std::int32_t g = 0; g < groups && g < 64; ++g) {
            player.play(g, {100, 200, 0, 0});
            // A second play of the same group gives the id check below overlapping instances to
            // compare.
            player.play(g, {-50, 800, 1, 1}, 2.0f, 0.25f, {10, -10, 0, 0});
        }
        for (int frame = 0; frame < 6; ++frame) {
            // Frame 2 passes no time; the other five add up to 1.0.
            player.update(frame == 2 ? 0.0f : 0.2f);
            std::set<std::int32_t> ids;
            for (const EzEffectInstance& instance : player.instances()) {
                // The set is rebuilt each frame, so ids must differ among the instances held at
                // that moment, not across frames.
                fuzzCheck(ids.insert(instance.id).second);
                fuzzCheck(instance.group < player.groups().size());
            }
            player.draw(setup.headless.device);
        }
        // The file has not changed since load, so reloading must give the same group count, with
        // no instance left over.
        player.reload();
        fuzzCheck(player.instances().empty());
        fuzzCheck(static_cast<std::int32_t>(player.groups().size()) == groups);
    }
    manager.killAll();
    // These settings belong to neither the player nor the manager, so they are put back here to
    // keep one input from affecting the next.
    setSePitch(0.0f);
    setNextSeVolume(1.0f);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(ez_effect_timeline)(const std::uint8_t* data, std::size_t size) {
    // Inputs of exactly 16384 bytes still run; longer ones are skipped.
    if (size > kMaxInput) return 0;
    timelineFuzzRun(data, size);
    return 0;
}

// Returns false with the output vector untouched, as there are no decoded bytes to hand back.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>&) {
    timelineFuzzRun(data, size);
    return false;
}

}  // namespace z64fuzz_ez_effect_timeline
