// The battle's golden key-log run: from the hand-over to the title through a new game to free
// walking on map 20, then north into the nearer enemy symbol: the battle opens on the map's
// battle field with the party member facing the two monsters and its music by the level
// difference; decide ends it, and the field comes back without the symbol
// (testdata/battle_run.txt, on the shared harness). Its flow is compared with
// testdata/battle_run.trace and the captured frames with golden/battle_<name>.png.
//
// Settings: Z64_UPDATE_GOLDEN=1 rewrites the images, Z64_UPDATE_BATTLE_RUN=1 the trace (both by
// the playback case only).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/entry/key_log_run_test_support.h"

namespace battle_run_test {
namespace {

using vantor::key_log_run::Flow;
using vantor::key_log_run::Input;

constexpr Flow kBattleFlow{
    .name = "battle",
    .updateVariable = "Z64_UPDATE_BATTLE_RUN",
    .traceHeader =
        "# The battle run's flow (src/app/entry/battle_run_test.cpp), compared line by line;\n"
        "# '#' lines are skipped. The field run's lines (boot states; then, with frames counted\n"
        "# from the first frame after the hand-over, the group stacks of layers 0 and 1, every\n"
        "# music, voice and sound-effect call, the field's lines; the player every 30 frames) and\n"
        "# the battle's: the battle group's push, every battle state entered (ids), the\n"
        "# participants after the set-up (kind, row, place, parameters, a monster's grid cell),\n"
        "# the music, the scripts started with their runner positions, the motions they play and\n"
        "# the attack's hit count, each hit (actor, target, entry kind, hit result, critical,\n"
        "# damage), every change of a character's hit points, magic points, stun gauge, alive\n"
        "# flag and statuses per update pass, the deaths, then the result the field reads. The line 'field' marks the first frame of free walking; the frames after\n"
        "# it count from the next frame. Last, the exit code.\n"
        "# Rewrite with Z64_UPDATE_BATTLE_RUN=1.\n",
    .bootLogo = false,
    .titleSteps = false,
    .fieldLines = true,
    .clockLines = true};

class BattleRun : public vantor::key_log_run::KeyLogRun {
protected:
    BattleRun() : KeyLogRun(kBattleFlow) {}
};

TEST_F(BattleRun, Playback) {
    runAndCheck(Input::playback, true);
    EXPECT_EQ(exitCode, 0);
}

// The same lines on the pad itself, recorded from the hand-over: the run is the played one.
TEST_F(BattleRun, Recording) { runAndCheck(Input::recording, false); }

// The battle run on damaged copies of the sample data: the battle opens and runs, decide ends it,
// the field comes back and the program ends with 0, the damaged file named once where it is read.
class BattleDamagedRun : public vantor::key_log_run::KeyLogRun {
protected:
    BattleDamagedRun() : KeyLogRun(kBattleFlow) {}

    void remove(const std::string& relative) {
        std::error_code error;
        ASSERT_TRUE(std::filesystem::remove(game / relative, error)) << relative << " " << error;
    }
    void junk(const std::string& relative) {
        const std::filesystem::path path = game / relative;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        ASSERT_FALSE(error) << path;
        std::string text;
        while (text.size() < size) text += "damaged <";
        text.resize(static_cast<std::size_t>(size));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    bool traced(const std::string& text) const {
        return std::any_of(trace.begin(), trace.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
    // The battle ran to its end and the field took its victory back.
    void playThroughTheBattle() {
        ASSERT_NO_FATAL_FAILURE(runScript(Input::playback));
        EXPECT_EQ(exitCode, 0) << output;
        EXPECT_TRUE(traced("battle state 2")) << "no battle";
        EXPECT_TRUE(traced("battle state 27")) << "the battle did not end";
        EXPECT_TRUE(traced("field battle result 0")) << "the field took no victory back";
    }
    std::size_t namings(const std::string& path) const {
        const std::string named = path + " could not be read";
        std::size_t count = 0;
        for (std::size_t at = output.find(named); at != std::string::npos;
             at = output.find(named, at + 1)) {
            ++count;
        }
        return count;
    }
};

TEST_F(BattleDamagedRun, SettingsFileMissing) {
    ASSERT_NO_FATAL_FAILURE(remove("Saves/field/BF_POINT02.xml"));
    ASSERT_NO_FATAL_FAILURE(playThroughTheBattle());
    EXPECT_EQ(namings("Saves/field/BF_POINT02.xml"), 1u) << output;
}

TEST_F(BattleDamagedRun, SettingsFileJunk) {
    ASSERT_NO_FATAL_FAILURE(junk("Saves/field/BF_POINT02.xml"));
    ASSERT_NO_FATAL_FAILURE(playThroughTheBattle());
    EXPECT_EQ(namings("Saves/field/BF_POINT02.xml"), 1u) << output;
}

TEST_F(BattleDamagedRun, StagePackageMissing) {
    ASSERT_NO_FATAL_FAILURE(remove("Data/Win32/Field/BF_POINT02/BF_POINT02.vantor.gz"));
    ASSERT_NO_FATAL_FAILURE(playThroughTheBattle());
    EXPECT_NE(output.find("BF_POINT02"), std::string::npos) << "the stage not named: " << output;
}

TEST_F(BattleDamagedRun, MonsterModelMissing) {
    ASSERT_NO_FATAL_FAILURE(remove("Data/Win32/Chara/MON002/enemy_large.vantor.gz"));
    ASSERT_NO_FATAL_FAILURE(playThroughTheBattle());
    EXPECT_EQ(namings("Chara/MON002/enemy_large.vantor.gz"), 1u) << output;
}

TEST_F(BattleDamagedRun, BattleMusicMissing) {
    ASSERT_NO_FATAL_FAILURE(remove("Data/Win32/Sound/BGM/star_plateau.zvs"));
    ASSERT_NO_FATAL_FAILURE(playThroughTheBattle());
    EXPECT_TRUE(traced("battle music 48"));
    EXPECT_EQ(namings("Sound/BGM/star_plateau.zvs"), 1u) << output;
}

// A battle layout missing or damaged leaves its parts inert, a missing texture leaves its pictures
// blank: the battle plays on (its numbers are still asked for) and the file is named once.
TEST_F(BattleDamagedRun, HudLayoutMissing) {
    ASSERT_NO_FATAL_FAILURE(remove("Saves/ui/z64_battle/uil_z64_battle_main.xml"));
    ASSERT_NO_FATAL_FAILURE(playThroughTheBattle());
    EXPECT_EQ(namings("uil_z64_battle_main.xml"), 1u) << output;
    EXPECT_TRUE(traced("battle popup 1 number ")) << "the hits' numbers";
}

TEST_F(BattleDamagedRun, HudLayoutJunk) {
    ASSERT_NO_FATAL_FAILURE(junk("Saves/ui/z64_battle/uil_z64_battle_timeline.xml"));
    ASSERT_NO_FATAL_FAILURE(playThroughTheBattle());
    EXPECT_EQ(namings("uil_z64_battle_timeline.xml"), 1u) << output;
    EXPECT_TRUE(traced("battle round 1 column ")) << "the round's column without its view";
}

TEST_F(BattleDamagedRun, HudTextureMissing) {
    ASSERT_NO_FATAL_FAILURE(remove("Data/Win32/ui/z64_battle.v9t"));
    ASSERT_NO_FATAL_FAILURE(playThroughTheBattle());
    EXPECT_EQ(namings("ui/z64_battle.v9t"), 1u) << output;
}

// The normal attack's second script, the one with the hit marker, damaged three ways: it starts
// nothing and is named once, the other three play, and the battle goes on.
class BattleScriptDamagedRun : public BattleDamagedRun {
protected:
    static constexpr const char* kScript = "Event/skill/Skill_PARTY_PC00_61.ebd";

    void cut() {
        const std::filesystem::path path = game / kScript;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        ASSERT_FALSE(error) << path;
        std::filesystem::resize_file(path, size / 2, error);
        ASSERT_FALSE(error) << path;
    }
    void randomBytes() {
        const std::filesystem::path path = game / kScript;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        ASSERT_FALSE(error) << path;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        std::uint32_t state = 173;
        for (char& byte : bytes) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 24);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Without the script's hit marker no attack hurts: the battle goes on, each decide attacks
    // again, and the end-game confirmation ends the program from the battle.
    void playWithoutTheScript() {
        ASSERT_NO_FATAL_FAILURE(runScript(Input::playback));
        EXPECT_EQ(exitCode, 0) << output;
        EXPECT_TRUE(traced("battle state 2")) << "no battle";
        EXPECT_EQ(namings("skill/Skill_PARTY_PC00_61.ebd"), 1u) << output;
        EXPECT_FALSE(traced("battle script skill/Skill_PARTY_PC00_61.ebd"));
        EXPECT_TRUE(traced("battle script skill/Skill_PARTY_PC00_60.ebd"));
        EXPECT_TRUE(traced("battle script skill/Skill_PARTY_PC00_64.ebd"));
        // The marker it held is not counted, and nothing is hit.
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [](const std::string& line) {
                                    return line.find("battle action 0 of 0 at 1 hits 0") !=
                                           std::string::npos;
                                }),
                  5)
            << "every decide attacks again";
        EXPECT_FALSE(traced("battle hit "));
        EXPECT_FALSE(traced("battle state 27")) << "the battle ended without a hit";
    }
};

TEST_F(BattleScriptDamagedRun, Missing) {
    ASSERT_NO_FATAL_FAILURE(remove(kScript));
    ASSERT_NO_FATAL_FAILURE(playWithoutTheScript());
}

TEST_F(BattleScriptDamagedRun, Cut) {
    ASSERT_NO_FATAL_FAILURE(cut());
    ASSERT_NO_FATAL_FAILURE(playWithoutTheScript());
}

TEST_F(BattleScriptDamagedRun, RandomBytes) {
    ASSERT_NO_FATAL_FAILURE(randomBytes());
    ASSERT_NO_FATAL_FAILURE(playWithoutTheScript());
}

}  // namespace
}  // namespace battle_run_test
