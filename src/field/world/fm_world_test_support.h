// Test fixture of the field world: map 20's packages made in code (the stage fixture's entries
// with named parts placed), the field tables, a collision world, the shader list with a "V9E"
// entry, the sound and effect cores and the field state stack the field mode would own, an
// event runner the tests fill, and a mode link that records what the world asks of the mode.
// The sound calls come through the sound-call hook.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_world_hooks.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "save/state/game_clock.h"
#include "scene/manager/chara_light.h"
#include "scene/manager/scene_manager.h"
#include "scene/shader_list/shader_list.h"
#include "scene/stage/field_stage_test_support.h"
#include "sound/calls/sound_calls.h"
#include "system/mgfx/streams.h"
#include "testing/collision_world_fixture.h"
#include "testing/resource_package.h"
#include "testing/shader_list_writer.h"

namespace fm_world_test {

using namespace vantor;
using namespace vantor::stage_test;

inline constexpr std::int32_t kPlainMap = 20;
inline constexpr const char* kPlainMapPath = "Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz";
inline constexpr const char* kPlainObjectPath = "Field/S01_PLAIN_01/S01_PLAIN_01_Obj.vantor.gz";

// What the world asks of the field mode, recorded.
class RecordingLink : public FieldModeLink {
public:
    EventRunner* eventRunner() override { return runner; }
    PostEffectManager* postEffectManager() override { return postEffects; }
    void setRepeatPass(bool flag) override {
        repeat = flag;
        calls.add(std::string("setRepeatPass ") + (flag ? "1" : "0"));
    }
    bool repeatPass() override { return repeat; }
    void requestSettle() override { calls.add("requestSettle"); }
    void requestFixedStep() override { calls.add("requestFixedStep"); }
    void setCommandFlag() override {
        commandFlag = true;
        calls.add("setCommandFlag");
    }

    EventRunner* runner = nullptr;
    PostEffectManager* postEffects = nullptr;
    bool repeat = false;
    bool commandFlag = false;
    FMCallLog calls;
};

// The sound calls since the fixture started (or since the test cleared them).
inline std::vector<std::string>& soundLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void keepSoundLine(const char* line) {
    if (soundLines().size() < 4096) soundLines().emplace_back(line);
}

// The shader list's "V9E" entry: with a table holding "HdrRangeInv" and the three character-light
// parameters ("V9E" content), or with no table at all ("V9E-bare" content); every other entry is
// a stage shader. The character light writes to "V9E" alone, so tests read its values there.
inline z64test::TestShaderTable& hdrShaderTable() {
    static z64test::TestShaderTable table(
        {{"HdrRangeInv", mgfx::SHADER_PARAM_FLOAT},
         {"atCharaLightColor", mgfx::SHADER_PARAM_FLOAT4},
         {"atCharaRimLightColor", mgfx::SHADER_PARAM_FLOAT4},
         {"atCharaPointLightStrength", mgfx::SHADER_PARAM_FLOAT4}});
    return table;
}
inline mgfx::CResource* createWorldListShader(mgfx::IInputStream* stream, vantor::VNResourceHandle*,
                                              std::uint32_t, const void*) {
    std::string content;
    std::uint8_t byte = 0;
    while (stream != nullptr && content.size() < 16 && stream->readByte(byte) == 1)
        content.push_back(static_cast<char>(byte));
    if (content == "V9E") return vantor::stage_test::StageTestShader::create(&hdrShaderTable());
    if (content == "V9E-bare") return vantor::stage_test::StageTestShader::create(nullptr);
    return vantor::stage_test::StageTestShader::create(&vantor::stage_test::stageListShaderTable());
}

class WorldTest : public vantor::stage_test::FieldStageTest {
protected:
    void SetUp() override {
        FieldStageTest::SetUp();
        if (HasFatalFailure()) return;
        loadWorldShaderList(true);
        if (HasFatalFailure()) return;
        for (std::uint32_t i = 0; i < VNCharaLight::shaderNumberCount(); ++i)
            savedCharaLightShaders.push_back(VNCharaLight::shaderNumber(i));
        const std::int32_t hdrNumber = static_cast<std::int32_t>(stageTestShaderNames().size());
        ASSERT_TRUE(VNSceneManager::setCharaLightShaders(&hdrNumber, 1));
        collisionWorld = std::make_unique<z64test::ScopedCollisionWorld>();
        ASSERT_NE(collisionWorld->world(), nullptr);
        table.emplace();
        table->load();
        animations.emplace();
        animations->load();
        resetFieldWorldHooks();
        // Daytime, whatever an earlier test left: the maps' day music and loops apply.
        setClockTime(10, 0);
        setTimeZone(timeZoneOf(10, 0));
        setFieldModeLink(&link);
        runner = std::make_unique<EventRunner>(nullptr);
        link.runner = runner.get();
        soundLines().clear();
        setSoundCallHook(&keepSoundLine);
        sound.emplace();
        effects.emplace();
        effects->initialize();
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
    }
    void TearDown() override {
        world.reset();
        FMStateCore::destroy();
        states = nullptr;
        effects.reset();
        sound.reset();
        setSoundCallHook(nullptr);
        link.runner = nullptr;
        runner.reset();
        setFieldModeLink(nullptr);
        resetFieldWorldHooks();
        VNSceneManager::setCharaLightShaders(
            savedCharaLightShaders.data(),
            static_cast<std::uint32_t>(savedCharaLightShaders.size()));
        animations.reset();
        table.reset();
        releaseHandle(plainObjects);
        collisionWorld.reset();
        FieldStageTest::TearDown();
    }

    // The shader list of the stage fixture with a "V9E" entry (with or without its table).
    void loadWorldShaderList(bool withTable) {
        releaseShaderList();
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, &createWorldListShader);
        setShaderCreateCallback(SHADER_KIND_TOON_TWO_PASS, &createWorldListShader);
        initShaderList();
        std::vector<z64test::ShaderListWriterEntry> entries;
        std::vector<std::string> names = vantor::stage_test::stageTestShaderNames();
        names.push_back("V9E");
        for (std::size_t n = 0; n < names.size(); ++n) {
            z64test::ShaderListWriterEntry e;
            e.id = static_cast<std::int32_t>(n);
            e.name = names[n];
            e.file = "world" + std::to_string(n) + ".zsb";
            const bool hdr = names[n] == "V9E";
            writeResource("Shader/" + *e.file, hdr && !withTable ? "V9E-bare" : names[n]);
            entries.push_back(e);
        }
        writeHost("Saves/shader/shader.xml", files_test::bytesOf(z64test::shaderListXml(entries)));
        ASSERT_TRUE(loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges));
    }

    // Map 20's map package with these parts placed, and an empty object package.
    void registerPlain(const std::vector<z64test::PlacementInstance>& parts = {}) {
        MapEntries e = makeEntries();
        if (!parts.empty()) {
            e.parts->release();
            z64test::PlacementFile plan;
            plan.objects.push_back(
                vantor::stage_test::placementModelGroup(z64test::kPlacementNoEntry, parts));
            e.parts = vantor::stage_test::placementData(plan, &placementAllocator);
            ASSERT_NE(e.parts, nullptr);
        }
        mapHandle = z64test::registerTestPackage(
            kPlainMapPath, {e.terrain, e.shader, e.shared, e.pattern, e.parts, e.model,
                            e.mapCollision, e.terrainTexture, e.objectCollision});
        ASSERT_NE(mapHandle, nullptr);
        plainObjects = z64test::registerTestPackage(kPlainObjectPath, {});
        ASSERT_NE(plainObjects, nullptr);
    }

    // A world made and initialised as the field mode does it.
    FMWorld& makeWorld() {
        world = std::make_unique<FMWorld>();
        world->initialize();
        return *world;
    }
    // A world on map 20 (with these parts), every record forgotten.
    FMWorld& enterPlain(const std::vector<z64test::PlacementInstance>& parts = {}) {
        registerPlain(parts);
        FMWorld& w = makeWorld();
        EXPECT_TRUE(w.changeMap(kPlainMap));
        forget();
        return w;
    }
    // Forgets what the world, the link and the sound calls recorded.
    void forget() {
        if (world != nullptr) world->calls.clear();
        link.calls.clear();
        soundLines().clear();
    }

    // An event on the runner: numbered (it has a current event id) or not.
    void startEvent(std::int32_t eventIndex) {
        EventStartParam param;
        param.eventIndex = eventIndex;
        ASSERT_TRUE(runner->pushEvent(vantor::newObject<Event>(param, runner.get()), 0));
    }

    std::unique_ptr<z64test::ScopedCollisionWorld> collisionWorld;
    std::optional<FMDataInfomation> table;
    std::optional<FMDataAnimation> animations;
    std::optional<FMSoundCore> sound;
    std::optional<FMEffectCore> effects;
    FMStateCore* states = nullptr;
    RecordingLink link;
    std::unique_ptr<EventRunner> runner;
    vantor::VNResourceHandle* plainObjects = nullptr;
    std::unique_ptr<FMWorld> world;
    std::vector<std::int32_t> savedCharaLightShaders;
};

// The lines that contain the text, in order.
inline std::vector<std::string> linesWith(const std::vector<std::string>& lines,
                                          const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
}

}  // namespace fm_world_test
