// Test fixture of the field player: the map information table on field map 20 (no world), the
// sound calls recorded, and a player with its user brain holding a bare engine character (no
// model) whose motion frame and play range the tests set.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/script/fm_brain_user.h"
#include "field/world/current_field_map.h"
#include "save/state/user_data_item.h"
#include "sound/calls/sound_calls.h"

namespace fm_player_test_support {

inline std::vector<std::string> g_soundLines;
inline void recordSound(const char* line) { g_soundLines.emplace_back(line); }

class FieldPlayerTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kMap = 20;      // footstep set 1: sound 273
    static constexpr std::int32_t kMapArea = 18;  // "Near Town"
    static constexpr std::int32_t kMapSound = 273;

    void SetUp() override {
        CharaDataTable::destroy();
        table.load();
        setCurrentFieldMap(kMap, kMapArea);
        setExploreSpeedPercent(100.0f);
        g_soundLines.clear();
        setSoundCallHook(&recordSound);
        player.charaId = 0;
        ASSERT_TRUE(player.setBrain(kBrainKindUser, true));
        brain = dynamic_cast<FMBrainUser*>(player.brain);
        ASSERT_NE(brain, nullptr);
        Chara* body = createChara(0, 5, -1, nullptr, -1, -1, true);
        ASSERT_NE(body, nullptr);
        player.holdEngineChara(body, nullptr);
        // A least character without a body stands on the ground while its byte says so.
        player.grounded = 1;
    }
    void TearDown() override {
        setSoundCallHook(nullptr);
        player.dropEngineChara();
        clearCurrentFieldMap();
        setCurrentFieldEnvironment(nullptr);
        setExploreSpeedPercent(100.0f);
        CharaDataTable::destroy();
    }

    // The recorded lines that start with the text, taken out of the record.
    static std::vector<std::string> takeSounds(const std::string& prefix = "") {
        std::vector<std::string> kept;
        for (const std::string& line : g_soundLines) {
            if (line.compare(0, prefix.size(), prefix) == 0) kept.push_back(line);
        }
        g_soundLines.clear();
        return kept;
    }
    Chara& body() { return *player.engineChara(); }

    FMDataInfomation table;
    FMPlayer player;
    FMBrainUser* brain = nullptr;
};

}  // namespace fm_player_test_support
