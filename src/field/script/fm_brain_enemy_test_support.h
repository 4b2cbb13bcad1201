// Test support for the enemy brain: a script core over a temporary "ROOT:" holding the
// recording scripts of testdata/enemy_brain, the enemy table with rows of the tests' own on a
// map no content row names, the character manager with a player, scripted encounter rows, the
// field trace and symbols spawned as the manager would place them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_enemy.h"
#include "field/script/fm_brain_enemy.h"
#include "field/script/script_core.h"
#include "field/script/script_test_support.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"
#include "platform/win32/win32.h"
#include "save/state/game_clock.h"
#include "script/host.h"
#include "testing/known_answer.h"

namespace fm_brain_enemy_test_support {

constexpr std::int32_t kMap = 300;
constexpr std::int32_t kPlacementRow = 680;
// Behaviour rows (and so symbol ids) the tests fill.
constexpr std::int32_t kSymbol = 330;
constexpr std::int32_t kOtherSymbol = 331;
constexpr std::int32_t kCharaNumber = 421;
constexpr float kDegrees = 0.017453292f;

inline void expectNear(const Vector4& actual, const Vector4& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline std::vector<std::string>& traceLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void keepTraceLine(const std::string& line) { traceLines().push_back(line); }

// Encounter rows: the key times ten, plus one; -1 for a negative key.
class RecordingBattle : public EventBattleServices {
public:
    std::int32_t findEncounterByKey(std::int32_t key) override {
        keys.push_back(key);
        return key < 0 ? -1 : key * 10 + 1;
    }
    std::vector<std::int32_t> keys;
};

// A placement of the test map standing for the symbol in every period, encounter keys 40..43.
inline EnemyPlacement placementOf(std::int32_t symbol, float x, float y, float z, float yaw) {
    EnemyPlacement p{};
    p.id = kPlacementRow;
    for (int i = 0; i < kEnemyPeriods; ++i) {
        p.behaviour[i] = symbol;
        p.encounterGroup[i] = 40 + i;
    }
    p.startEvent = -1;
    p.endEvent = -1;
    p.vanishEvent = -1;
    p.rumorA = -1;
    p.rumorB = -1;
    p.rumorNot = -1;
    p.map = kMap;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    p.yaw = yaw;
    return p;
}

// Walks at 2 m/s, runs at 5, waits 2..4 s, roams 5 m within 10, sees 8 m in 90 degrees.
inline EnemyBehaviour behaviourOf(std::int32_t symbol, std::int32_t chara) {
    EnemyBehaviour b{};
    b.id = symbol;
    b.chara = chara;
    b.scale = 1.5f;
    b.chance = 100;
    b.kind = 2;
    b.walkSpeed = 2.0f;
    b.runSpeed = 5.0f;
    b.idle = 4.0f;
    b.roamRadius = 5.0f;
    b.leashRadius = 10.0f;
    b.chaseScript = "enemy_alert";
    b.moveScript = "enemy_idle";
    b.sight = 8.0f;
    b.viewAngle = 90.0f;
    return b;
}

class EnemyBrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {2 << 20, 1 << 20, 4 << 20, 8 << 20, 1 << 20}));
        for (const char* name : {"ai_wait", "ai_move", "ai_break_out", "enemy_alert", "enemy_idle",
                                 "enemy_walk", "enemy_broken"}) {
            copyScript(std::filesystem::path("src/field/script/testdata/enemy_brain"), name);
        }
        core = std::make_unique<nspSQ::ScriptCore>();
        ASSERT_TRUE(core->initialize());
        sq::setPrintFunction(*core->getVM(), &appendPrinted, &printed);
        // As the start-up list keeps them.
        for (const char* name : {"ai_wait", "ai_move"}) ASSERT_EQ(core->loadScript(name, 1), 0);
        data = std::make_unique<FMDataEnemy>();
        data->load();
        setCurrentFieldMap(kMap, 1);
        setTimeZone(1);
        characters = std::make_unique<FMCharacterCore>();
        player = std::make_unique<FMPlayer>();
        ASSERT_TRUE(player->setBrain(kBrainKindUser, true));
        player->setPosition({50000.0f, 0.0f, 50000.0f, 0.0f});
        characters->player = player.get();  // lent, taken back in TearDown
        setEventBattleServices(&battle);
        traceLines().clear();
        setFieldTraceHook(&keepTraceLine);
        win32::srand(1);
    }

    void TearDown() override {
        setFieldTraceHook(nullptr);
        setEventBattleServices(nullptr);
        if (characters != nullptr) {
            characters->player = nullptr;
            characters->enemies.clear();
        }
        symbols.clear();
        characters.reset();
        player.reset();
        data.reset();
        core.reset();
        clearCurrentFieldMap();
        root.close();
    }

    static void appendPrinted(void* user, const char* text, std::size_t length) {
        static_cast<std::string*>(user)->append(text, length);
    }

    void copyScript(const std::filesystem::path& folder, const std::string& name) {
        const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer(folder / (name + ".nut"));
        ASSERT_FALSE(bytes.empty()) << folder / name;
        root.writeScript(name, std::string(bytes.begin(), bytes.end()));
    }

    // The rows of one symbol: its placement (metres, degrees) and behaviour.
    void setRecords(const EnemyPlacement& placement, const EnemyBehaviour& behaviour) {
        data->setPlacement(kPlacementRow, placement);
        data->setBehaviour(behaviour.id, behaviour);
    }

    // A symbol as the manager makes one (AI mode 0), lent to it and shown (the base's
    // activation).
    FMEnemy& spawn(std::int32_t symbol, std::int32_t chara = kCharaNumber) {
        symbols.push_back(std::make_unique<FMEnemy>(symbol, chara, chara));
        FMEnemy& e = *symbols.back();
        characters->enemies.push_back(&e);
        e.setAiMode(0);
        e.activate(false);
        return e;
    }

    static FMBrainEnemy& brainOf(FMEnemy& e) { return *static_cast<FMBrainEnemy*>(e.brain); }

    // One brain update with the symbol marked as updating, as the character's pre-update does.
    void step(FMEnemy& e, float dt) {
        e.updating = 1;
        e.brain->update(dt);
        e.updating = 0;
    }

    // Places the symbol, with the least-form foot anchor the path test starts from.
    static void moveTo(FMEnemy& e, const Vector4& at) {
        e.setPosition(at);
        e.anchor1 = {at.x, at.y, at.z, 1.0f};
    }

    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::unique_ptr<nspSQ::ScriptCore> core;
    std::string printed;
    std::unique_ptr<FMDataEnemy> data;
    std::unique_ptr<FMCharacterCore> characters;
    std::unique_ptr<FMPlayer> player;
    std::vector<std::unique_ptr<FMEnemy>> symbols;
    RecordingBattle battle;
};

}  // namespace fm_brain_enemy_test_support
