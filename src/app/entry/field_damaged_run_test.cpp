// The field run on damaged copies of the sample data: the whole program plays the field run's
// script (testdata/field_run.txt) with one file of its copy damaged or rewritten, and must end
// with 0 and a clean heap report, name a damaged file once with its reason, write nothing saved
// and go on as the damage allows. The workshop's runs do the same on the way to map 0
// (testdata/field_workshop_damaged_run.txt), and one makes its second save fail to be written
// (testdata/field_workshop_failed_save_run.txt). The traces are kept, not compared with golden
// ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/entry/field_run_test_support.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_window.h"
#include "save/modes/slot_files.h"
#include "save/state/event_state.h"
#include "testing/chara_table_writer.h"
#include "testing/coded_file_writer.h"
#include "testing/field_env_writer.h"
#include "testing/gen/chara_table_writer.h"
#include "testing/gen/field_map_sample_writer.h"
#include "testing/gen/people_sample_writer.h"

namespace field_damaged_run_test {
namespace {

namespace fs = std::filesystem;
using vantor::key_log_run::Input;
using vantor::key_log_run::kFieldFlow;

constexpr char kHeapReport[] = "z64: heap report: every engine heap is back to its start-up usage";
// The frame of the field part on which the golden run's event 4 starts.
constexpr int kGoldenEventStart = 997;

// Where the golden field run's parts end (frames of its field part): the cases that look at no
// later part stop there.
constexpr std::int32_t kAfterFirstRuns = 700;     // the first runs and jumps
constexpr std::int32_t kAfterTheRock = 1100;      // the leg into the rock north of the entry
constexpr std::int32_t kAfterEvent4 = 1400;       // event 4's square and the walk on
constexpr std::int32_t kAfterGathering = 1900;    // the chest and the gathering point
constexpr std::int32_t kAfterTalk = 2400;         // the farmer's call-out and three pages
constexpr std::int32_t kAfterFootsteps = 2900;    // the way back across the footstep area
constexpr std::int32_t kAfterSymbols = 3700;      // the touch and the strike of the symbols
constexpr std::int32_t kAfterPlacedSound = 1300;  // the first of the map's placed sounds

// A player line of the trace's field part: "<frame> player <x> <y> <z> motion <tag>".
struct PlayerLine {
    int frame = 0;
    long x = 0, y = 0, z = 0;
};

std::vector<PlayerLine> playerLines(const std::vector<std::string>& trace) {
    std::vector<PlayerLine> lines;
    bool field = false;
    for (const std::string& line : trace) {
        if (line == "field") field = true;
        if (!field) continue;
        std::istringstream in(line);
        PlayerLine p;
        std::string word, motion;
        if (in >> p.frame >> word && word == "player" && in >> p.x >> p.y >> p.z >> motion)
            lines.push_back(p);
    }
    return lines;
}

// Whether a line of the field part ends with the text after its frame.
bool tracedInField(const std::vector<std::string>& trace, const std::string& text) {
    bool field = false;
    for (const std::string& line : trace) {
        if (line == "field") field = true;
        const std::size_t space = line.find(' ');
        if (field && space != std::string::npos && line.substr(space + 1) == text) return true;
    }
    return false;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class FieldDamagedRun : public vantor::key_log_run::KeyLogRun {
protected:
    explicit FieldDamagedRun(const vantor::key_log_run::Flow& runFlow = kFieldFlow)
        : KeyLogRun(runFlow) {}

    // The file overwritten at its size with text of no format.
    void junk(const std::string& relative) {
        const fs::path path = game / relative;
        std::error_code error;
        const std::uintmax_t size = fs::file_size(path, error);
        ASSERT_FALSE(error) << path << ": " << error.message();
        std::string text;
        while (text.size() < size) text += "damaged ";
        text.resize(static_cast<std::size_t>(size));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    void replace(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = game / relative;
        ASSERT_TRUE(fs::exists(path)) << path;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }

    // The script played (to the field part's frame 'until', when given, past what the case
    // looks at, then ended as a closed window ends it); every run ends with 0 and every engine
    // heap back to its start-up usage, and (unless the run saves) nothing is saved.
    void play(bool saves = false, std::int32_t until = -1) {
        stopFrame = until;
        ASSERT_NO_FATAL_FAILURE(runScript(Input::playback));
        players = playerLines(trace);
        EXPECT_EQ(exitCode, 0) << output;
        EXPECT_NE(output.find(kHeapReport), std::string::npos) << output;
        if (!saves) {
            for (const fs::path& path : documentFiles()) ADD_FAILURE() << "written: " << path;
        }
        ASSERT_FALSE(players.empty()) << "no player on the field";
    }

    // The files of the documents folder, which holds the saves (and the settings file, which is
    // no save and is left out).
    std::vector<fs::path> documentFiles() const {
        std::vector<fs::path> files;
        std::error_code error;
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(folder / "docs", error)) {
            if (entry.is_regular_file() && entry.path().filename() != "Z64Config.ini")
                files.push_back(entry.path());
        }
        return files;
    }

    // The file named as unreadable once, with its reason.
    void expectNamedOnce(const std::string& what, const std::string& path,
                         const std::string& reason) {
        EXPECT_NE(
            output.find("z64: the " + what + " " + path + " could not be read (" + reason + ")\n"),
            std::string::npos)
            << output;
        EXPECT_EQ(occurrences(output, path + " could not be read"), 1u) << output;
    }

    void expectNothingNamed() {
        EXPECT_EQ(output.find("could not be read"), std::string::npos) << output;
    }

    // The player line of the frame (every 30 frames of the field part), or a failure.
    PlayerLine playerAt(int frame) const {
        for (const PlayerLine& p : players)
            if (p.frame == frame) return p;
        ADD_FAILURE() << "no player line at frame " << frame;
        return {};
    }

    // The distinct horizontal positions traced from the frame on.
    std::set<std::pair<long, long>> placesFrom(int frame) const {
        std::set<std::pair<long, long>> places;
        for (const PlayerLine& p : players)
            if (p.frame >= frame) places.insert({p.x, p.z});
        return places;
    }

    // No step of the footstep area's own sound (274): the map's set (273) only.
    void expectMapStepsOnly() const {
        bool mapSteps = false;
        for (const std::string& line : trace) {
            EXPECT_EQ(line.find("playSeAt 274 "), std::string::npos) << line;
            mapSteps = mapSteps || line.find("playSeAt 273 ") != std::string::npos;
        }
        EXPECT_TRUE(mapSteps);
    }

    // The chest's hint, its opening to state 2 and its item, then the gathering's items.
    void expectChestAndGathering() const {
        EXPECT_TRUE(tracedInField(trace, "field hint 0 icons 11 -1"));
        EXPECT_TRUE(tracedInField(trace, "field state push FMStateGimmickTreasure 26"));
        EXPECT_TRUE(tracedInField(trace, "field gimmick 0 state 2 active 0 visible 1"));
        // The basket's line names its stack count, then the stacks.
        const auto basket = [this](const std::string& count) {
            for (const std::string& line : trace)
                if (line.find(" field basket " + count + ": ") != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(basket("1"));
        EXPECT_TRUE(tracedInField(trace, "field state push FMStateGimmickCollectMultiItem 18"));
        EXPECT_TRUE(basket("3"));
    }

    std::vector<PlayerLine> players;
};

// Without its motions the leader keeps the pose it has and still walks and runs.
TEST_F(FieldDamagedRun, LeaderMotionsJunk) {
    ASSERT_NO_FATAL_FAILURE(junk("Data/Win32/Chara/PC00/pc00a/pc00a_field.vantor.gz"));
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterFirstRuns));
    expectNamedOnce("character motion package", "RES:Chara/PC00/pc00a/pc00a_field.vantor.gz",
                    "not of its format");
    const PlayerLine first = players.front();
    EXPECT_EQ(first.frame, 0);
    bool moved = false;
    for (const PlayerLine& p : players)
        moved = moved || (p.frame <= 400 && (p.x != first.x || p.z != first.z));
    EXPECT_TRUE(moved) << "the leader did not move while the stick was held";
    EXPECT_GT(placesFrom(0).size(), 5u);
}

// A model row with no field body: no collision and no gravity, so the leader walks through the
// rock at z 15 m on the line x = 20 m (where the golden run stops at 13.95 m) and never leaves
// the entry's height, not even in its jumps.
TEST_F(FieldDamagedRun, LeaderWithoutFieldBody) {
    z64test::CharaTableRows tables = z64test::charaTableSampleRows();
    ASSERT_TRUE(tables.charaBase.has_value());
    int changed = 0;
    for (z64test::XmlRow& row : *tables.charaBase) {
        bool leader = false;
        for (const z64test::XmlCell& cell : row)
            leader = leader || (cell.first == "FileHead" && cell.second == "pc00a");
        for (z64test::XmlCell& cell : row) {
            if (leader && cell.first == "FMrad") {
                cell.second = "0";
                ++changed;
            }
        }
    }
    ASSERT_EQ(changed, 1);
    bool written = false;
    for (const auto& [path, bytes] : z64test::charaTableSampleFiles(tables)) {
        if (path != "Saves/chara/CharaBase.xml.e") continue;
        ASSERT_NO_FATAL_FAILURE(replace(path, bytes));
        written = true;
    }
    ASSERT_TRUE(written);
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterTheRock));
    expectNothingNamed();
    const long entryHeight = players.front().y;
    bool throughRock = false;
    for (const PlayerLine& p : players) {
        EXPECT_EQ(p.y, entryHeight) << "frame " << p.frame;
        throughRock = throughRock || (p.x >= 1950 && p.x <= 2050 && p.z > 1500);
    }
    EXPECT_TRUE(throughRock) << "the leader did not pass the rock";
}

// The map without its collision mesh: nothing below the entry, the leader falls; every value
// stays finite (the harness checks the player and the camera each frame), the stick still moves
// the leader and the end-game confirmation still quits.
TEST_F(FieldDamagedRun, MapWithoutCollision) {
    z64test::FieldMapSampleOptions options;
    options.mapCollision = false;
    const auto files = z64test::fieldMapSampleFiles(options);
    ASSERT_FALSE(files.empty());
    ASSERT_EQ(files.front().first, "Data/Win32/Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz");
    ASSERT_NO_FATAL_FAILURE(replace(files.front().first, files.front().second));
    ASSERT_NO_FATAL_FAILURE(play());
    expectNothingNamed();
    const PlayerLine first = players.front();
    const PlayerLine last = players.back();
    EXPECT_LT(last.y, first.y - 100) << "the leader did not fall";
    bool rising = false;
    for (std::size_t i = 1; i < players.size(); ++i)
        rising = rising || players[i].y > players[i - 1].y;
    EXPECT_FALSE(rising) << "the leader rose with nothing below";
    EXPECT_GT(placesFrom(0).size(), 5u) << "the stick did not move the leader";
    EXPECT_TRUE(tracedInField(trace, "layer0 [0] [40]")) << "no end-game confirmation";
}

// Event 4's script of no format: stepping into its square starts nothing and holds no event
// state on the field, the script is named once however often the square asks for it, and the
// leader stays the stick's: it stops when the stick is let go after the square and walks on
// with the next stick line, where the golden run stood still in the event.
TEST_F(FieldDamagedRun, EventScriptJunk) {
    ASSERT_NO_FATAL_FAILURE(junk("Event/event/MM01/EVENT_MM01_025.ebd"));
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterEvent4));
    expectNamedOnce("event script", "ROOT:Event/event/MM01/EVENT_MM01_025.ebd",
                    "not of its format");
    EXPECT_FALSE(tracedInField(trace, "field event start 4"));
    EXPECT_FALSE(tracedInField(trace, "field state push FMStateEvent 8"))
        << "an event state with no event";
    EXPECT_GT(placesFrom(kGoldenEventStart).size(), 1u) << "the leader stood still";
    const PlayerLine released = playerAt(1050), later = playerAt(1230), walked = playerAt(1320);
    EXPECT_EQ(std::pair(released.x, released.z), std::pair(later.x, later.z))
        << "the leader moved with the stick let go";
    EXPECT_NE(std::pair(later.x, later.z), std::pair(walked.x, walked.z))
        << "the stick did not move the leader";
}

// The footstep areas missing, then of no format: the loading step names the table once and the
// other steps still load; on map 20 every step sounds the map's footstep set, also where the
// golden run crosses the area beside the entry, and the chest and the gathering point still give
// their items.
TEST_F(FieldDamagedRun, FootstepTableMissing) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / "Saves/FieldMap/footstep/footstep.xml.e", error)) << error;
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterFootsteps));
    expectNamedOnce("data table", "ROOT:Saves/FieldMap/footstep/footstep.xml.e", "missing");
    expectMapStepsOnly();
    expectChestAndGathering();
}

TEST_F(FieldDamagedRun, FootstepTableJunk) {
    ASSERT_NO_FATAL_FAILURE(junk("Saves/FieldMap/footstep/footstep.xml.e"));
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterFootsteps));
    expectNamedOnce("data table", "ROOT:Saves/FieldMap/footstep/footstep.xml.e",
                    "not of its format");
    expectMapStepsOnly();
    expectChestAndGathering();
}

// The chest's model missing: the object is named once and left out; the chest still shows its
// hint, opens, gives its item and goes inactive without its object.
TEST_F(FieldDamagedRun, ChestModelMissing) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / "Data/Win32/Chara/OBJ_CHEST/obj_chest.vantor.gz", error))
        << error;
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterGathering));
    expectNamedOnce("character model package", "RES:Chara/OBJ_CHEST/obj_chest.vantor.gz",
                    "missing");
    expectChestAndGathering();
}

// The enemy symbols' behaviour script missing, then of no format: the brains name it once and
// run nothing, so the two symbols ahead of the entry stand where they were placed all through
// the run and none comes at the leader: no encounter by contact is asked for (the wand's swing
// still reaches the eastern one where it stands, a first strike); the chest and the gathering
// still give their items.
constexpr char kSymbolScript[] = "ROOT:Script/ai_wait_fish.nut";

void expectSymbolsStandStill(const std::vector<std::string>& trace) {
    int seen = 0;
    for (const std::string& line : trace) {
        std::istringstream in(line);
        int frame = 0;
        std::string word;
        long id = 0, x = 0, y = 0, z = 0;
        if (!(in >> frame >> word >> id >> x >> y >> z) || word != "symbol") continue;
        if (id == 205) {
            ++seen;
            EXPECT_EQ(std::pair(x, z), std::pair(1837L, 3212L)) << line;
        } else if (id == 332) {
            EXPECT_EQ(std::pair(x, z), std::pair(2750L, 3000L)) << line;
        }
    }
    EXPECT_GT(seen, 10) << "the symbol near the entry was not traced";
    for (const std::string& line : trace) {
        if (line.find("field encounter") == std::string::npos) continue;
        EXPECT_NE(line.find(" symbol 332 "), std::string::npos) << line;
        EXPECT_NE(line.find(" first 1 "), std::string::npos) << line;
    }
}

TEST_F(FieldDamagedRun, SymbolScriptMissing) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / "Script/ai_wait_fish.nut", error)) << error;
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterSymbols));
    EXPECT_NE(output.find(std::string("z64: the behaviour script ") + kSymbolScript +
                          " could not be loaded (missing)\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(occurrences(output, std::string(kSymbolScript) + " could not be loaded"), 1u);
    expectSymbolsStandStill(trace);
    expectChestAndGathering();
}

TEST_F(FieldDamagedRun, SymbolScriptJunk) {
    ASSERT_NO_FATAL_FAILURE(junk("Script/ai_wait_fish.nut"));
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterSymbols));
    EXPECT_NE(output.find(std::string("z64: the behaviour script ") + kSymbolScript +
                          " could not be loaded (code "),
              std::string::npos)
        << output;
    EXPECT_EQ(occurrences(output, std::string(kSymbolScript) + " could not be loaded"), 1u);
    expectSymbolsStandStill(trace);
    expectChestAndGathering();
}

// The symbols' model missing: named once; the symbols are left without a picture but keep
// their bodies and their contact: walking into the first and striking the second still ask
// for their encounters.
TEST_F(FieldDamagedRun, SymbolModelMissing) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / "Data/Win32/Chara/MON002/enemy_large.vantor.gz", error)) << error;
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterSymbols));
    expectNamedOnce("character model package", "RES:Chara/MON002/enemy_large.vantor.gz", "missing");
    bool touched = false, struck = false;
    for (const std::string& line : trace) {
        touched = touched || line.find(
                                 "field encounter 391 chara 327 symbol 205 row 173 first 0 "
                                 "no-wand-win 0") != std::string::npos;
        struck = struck || line.find(
                               "field encounter 391 chara 328 symbol 332 row 316 first 1 "
                               "no-wand-win 0") != std::string::npos;
    }
    EXPECT_TRUE(touched) << "no encounter with the first symbol";
    EXPECT_TRUE(struck) << "no first strike on the second symbol";
}

// The people cache missing, cut or of random bytes: the loading step names it once and the
// store stays empty, so map 20 shows no person, there is no talk, and the rest of the field runs.
constexpr char kPeopleCache[] = "Saves/FieldMap/npc/fm_data_npc.dat";

void expectNoPerson(const std::vector<std::string>& trace) {
    for (const std::string& line : trace) {
        EXPECT_EQ(line.find("field person "), std::string::npos) << line;
        EXPECT_EQ(line.find("field talk "), std::string::npos) << line;
    }
}

TEST_F(FieldDamagedRun, PeopleCacheMissing) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / kPeopleCache, error)) << error;
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterTalk));
    expectNamedOnce("field people cache", std::string("ROOT:") + kPeopleCache, "missing");
    expectNoPerson(trace);
    expectChestAndGathering();
}

TEST_F(FieldDamagedRun, PeopleCacheCut) {
    const fs::path path = game / kPeopleCache;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    ASSERT_FALSE(error) << error.message();
    fs::resize_file(path, size / 2, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterTalk));
    expectNamedOnce("field people cache", std::string("ROOT:") + kPeopleCache, "cut short");
    expectNoPerson(trace);
    expectChestAndGathering();
}

TEST_F(FieldDamagedRun, PeopleCacheRandom) {
    std::vector<std::uint8_t> bytes(4096);
    std::uint32_t state = 20261231u;
    for (std::uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    ASSERT_NO_FATAL_FAILURE(replace(kPeopleCache, bytes));
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterTalk));
    EXPECT_EQ(occurrences(output, std::string("ROOT:") + kPeopleCache + " could not be read"), 1u)
        << output;
    expectNoPerson(trace);
    expectChestAndGathering();
}

// The person's model, then its motions, missing: named once; the person stands without a
// picture (or in its bind pose) and still calls out and talks through its three pages.
void expectPersonTalks(const std::vector<std::string>& trace) {
    int pages = 0;
    bool called = false;
    for (const std::string& line : trace) {
        called = called || line.find("field person ") != std::string::npos;
        if (line.find("field talk ") != std::string::npos &&
            line.find(" page ") != std::string::npos)
            ++pages;
    }
    std::string field;
    for (const std::string& line : trace)
        if (line.find(" field ") != std::string::npos || line.find(" player ") != std::string::npos)
            field += line + "\n";
    EXPECT_TRUE(called) << "the person did not call out\n" << field;
    EXPECT_EQ(pages, 3) << "the talk did not show its three pages\n" << field;
}

TEST_F(FieldDamagedRun, PersonModelMissing) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / "Data/Win32/Chara/NPC001/npc_person.vantor.gz", error)) << error;
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterTalk));
    expectNamedOnce("character model package", "RES:Chara/NPC001/npc_person.vantor.gz", "missing");
    expectPersonTalks(trace);
}

TEST_F(FieldDamagedRun, PersonMotionsMissing) {
    std::error_code error;
    ASSERT_TRUE(
        fs::remove(game / "Data/Win32/Chara/NPC001/npc_person/npc_person_field.vantor.gz", error))
        << error;
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterTalk));
    expectNamedOnce("character motion package",
                    "RES:Chara/NPC001/npc_person/npc_person_field.vantor.gz", "missing");
    expectPersonTalks(trace);
}

// The person's message chain leads back to its first message: the talk ends at the repeat,
// after its three pages, and the run goes on.
TEST_F(FieldDamagedRun, PersonChainCycle) {
    z64test::PeopleSampleOptions options;
    options.chainCycle = true;
    ASSERT_NO_FATAL_FAILURE(replace(kPeopleCache, z64test::peopleSampleFile(options)));
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterTalk));
    expectNothingNamed();
    expectPersonTalks(trace);
}

// The field's environment files. The sky presets, the weather table, a map's sky and placement
// files, its settings file and the placed-sound tables: each missing or damaged, the run goes on
// (the sky's cases into the rain of event 5).
constexpr char kSkyDefault[] = "Saves/FieldMap/sky/sky_default.xml.e";
constexpr char kMapSky[] = "Saves/FieldMap/sky/S01_PLAIN_01.xml.e";
constexpr char kPlacements[] = "Saves/FieldMap/sky/effect/S01_PLAIN_01.xml";
constexpr char kWeather[] = "Saves/FieldMap/sky/sky_weather.xml.e";
constexpr char kSettings[] = "Saves/field/S01_PLAIN_01.xml.e";
constexpr char kPlacedSounds[] = "Saves/FieldMap/FMSound.xml.e";

std::size_t countInField(const std::vector<std::string>& trace, const std::string& part) {
    std::size_t count = 0;
    bool field = false;
    for (const std::string& line : trace) {
        if (line == "field") field = true;
        if (field && line.find(part) != std::string::npos) ++count;
    }
    return count;
}

// The lines after map 20's entry that hold the text (the arrival's own lines come before the
// field part's marker).
std::size_t countAfterEntry(const std::vector<std::string>& trace, const std::string& part) {
    std::size_t count = 0;
    bool entered = false;
    for (const std::string& line : trace) {
        if (line.find(" field enter map 20 ") != std::string::npos) entered = true;
        if (entered && line.find(part) != std::string::npos) ++count;
    }
    return count;
}

// The lines after map 20's entry and before the first gimmick's use (whose hour on the clock
// has the sky chosen again) that hold the text.
std::size_t countOnArrival(const std::vector<std::string>& trace, const std::string& part) {
    std::size_t count = 0;
    bool entered = false;
    for (const std::string& line : trace) {
        if (line.find(" field enter map 20 ") != std::string::npos) entered = true;
        if (line.find(" field state push FMStateGimmickExec ") != std::string::npos) break;
        if (entered && line.find(part) != std::string::npos) ++count;
    }
    return count;
}

void expectRainEvent(const std::vector<std::string>& trace) {
    EXPECT_EQ(countInField(trace, " field event start 5"), 1u);
    EXPECT_EQ(countInField(trace, " field event end 5"), 1u);
}

// Without the default presets no sky is chosen on arrival and nothing is placed; the event's
// rain still starts its effect.
void expectNoPresets(const std::vector<std::string>& trace) {
    EXPECT_EQ(countOnArrival(trace, " field sky 6 "), 0u);
    EXPECT_EQ(countAfterEntry(trace, " field placed effect "), 0u);
    expectRainEvent(trace);
}

// The sky's runs (testdata/field_sky_damaged_run.txt): straight from the arrival into event 5's
// square, clear of the symbols, whose wander the sky's own draws of the random numbers change.
constexpr vantor::key_log_run::Flow kSkyDamagedFlow{.name = "field_sky_damaged",
                                                    .updateVariable = "Z64_UPDATE_NOTHING",
                                                    .traceHeader = "",
                                                    .bootLogo = false,
                                                    .titleSteps = false,
                                                    .fieldLines = true};

class FieldSkyDamagedRun : public FieldDamagedRun {
protected:
    FieldSkyDamagedRun() : FieldDamagedRun(kSkyDamagedFlow) {}
};

// The default presets missing (and the map's placement file, which is no fault): the presets
// are named once, no sky is chosen and nothing is placed.
TEST_F(FieldSkyDamagedRun, SkyPresetsMissing) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / kSkyDefault, error)) << error;
    ASSERT_TRUE(fs::remove(game / kPlacements, error)) << error;
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_EQ(occurrences(output, std::string(kSkyDefault) + " could not be read"), 1u) << output;
    EXPECT_EQ(occurrences(output, kPlacements), 0u) << output;
    expectNoPresets(trace);
}

// The default presets and the weather table of no format: each named once, no sky chosen,
// nothing placed (without presets no placement file is read).
TEST_F(FieldSkyDamagedRun, SkyTablesJunk) {
    ASSERT_NO_FATAL_FAILURE(junk(kSkyDefault));
    ASSERT_NO_FATAL_FAILURE(junk(kWeather));
    ASSERT_NO_FATAL_FAILURE(play());
    for (const char* path : {kSkyDefault, kWeather})
        EXPECT_EQ(occurrences(output, std::string(path) + " could not be read"), 1u) << output;
    expectNoPresets(trace);
}

// The map's own sky file missing (no fault: the defaults light it) and the weather table
// missing (its loading step names it): the arrival rolls clear, and the rain still places the
// map's effects.
TEST_F(FieldSkyDamagedRun, MapSkyAndWeatherMissing) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / kMapSky, error)) << error;
    ASSERT_TRUE(fs::remove(game / kWeather, error)) << error;
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_EQ(occurrences(output, kMapSky), 0u) << output;
    EXPECT_EQ(occurrences(output, std::string(kWeather) + " could not be read"), 1u) << output;
    EXPECT_GE(countAfterEntry(trace, " field sky 6 FM_SKY_DAY_CLEAR"), 1u);
    EXPECT_EQ(countInField(trace, " field weather effect 684"), 1u);
    EXPECT_EQ(countInField(trace, " field placed effect "), 2u);
    expectRainEvent(trace);
}

// Without the settings the camera keeps its defaults: no areas and no free camera, so the right
// stick turns nothing, and from the golden run's first camera turn on the leader only runs ahead
// and back along the one line it then stands on.
constexpr int kGoldenFirstTurn = 560;

void expectDefaultCamera(const std::vector<PlayerLine>& players) {
    std::set<long> across;  // centimetres
    std::set<long> along;
    for (const PlayerLine& p : players) {
        if (p.frame <= kGoldenFirstTurn) continue;
        across.insert(p.x);
        along.insert(p.z);
    }
    ASSERT_FALSE(across.empty());
    // A graze along a figure may shift it by a few centimetres.
    EXPECT_LE(*across.rbegin() - *across.begin(), 10) << "the right stick turned the camera";
    EXPECT_GT(along.size(), 3u) << "the leader stood still";
}

// The settings file missing, cut or of no format: named once; the map keeps the stage's lights
// and the camera its defaults.
void expectSettingsFault(const std::string& output, const std::vector<PlayerLine>& players) {
    EXPECT_EQ(occurrences(output, std::string(kSettings) + " could not be read"), 1u) << output;
    expectDefaultCamera(players);
}

// With it, the placement file of no format: named once as the map loads, and nothing placed.
TEST_F(FieldDamagedRun, SettingsMissingAndPlacementsJunk) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / kSettings, error)) << error;
    ASSERT_NO_FATAL_FAILURE(junk(kPlacements));
    ASSERT_NO_FATAL_FAILURE(play());
    expectSettingsFault(output, players);
    EXPECT_EQ(occurrences(output, std::string(kPlacements) + " could not be read"), 1u) << output;
    EXPECT_EQ(countInField(trace, " field placed effect "), 0u);
}

// The settings file cut short, and the placed-sound table of no format: both named once; map 20
// plays no placed sound.
TEST_F(FieldDamagedRun, SettingsCutAndPlacedSoundsJunk) {
    const fs::path path = game / kSettings;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    ASSERT_FALSE(error) << error.message();
    fs::resize_file(path, size / 2, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_NO_FATAL_FAILURE(junk(kPlacedSounds));
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterPlacedSound));
    expectSettingsFault(output, players);
    EXPECT_EQ(occurrences(output, std::string(kPlacedSounds) + " could not be read"), 1u) << output;
    EXPECT_EQ(countInField(trace, "playSeAt 222 "), 0u);
}

// A settings document of its root alone is read and applies nothing: no fault is named, and the
// camera keeps its defaults as without the file.
TEST_F(FieldDamagedRun, SettingsRootOnly) {
    ASSERT_NO_FATAL_FAILURE(replace(kSettings, z64test::fieldSettingsCodedFile({})));
    ASSERT_NO_FATAL_FAILURE(play(false, kAfterPlacedSound));
    expectNothingNamed();
    expectDefaultCamera(players);
}

// The workshop's runs on damaged data (testdata/field_workshop_damaged_run.txt): the portal on
// map 20 to the workshop (map 0), its arrival with the welcome (event 921, from the arrival's
// CORVELL_RETURN, one balloon page) and a walk ahead to the save point, then the end-game
// confirmation.
constexpr vantor::key_log_run::Flow kWorkshopDamagedFlow{.name = "field_workshop_damaged",
                                                         .updateVariable = "Z64_UPDATE_NOTHING",
                                                         .traceHeader = "",
                                                         .bootLogo = false,
                                                         .titleSteps = false,
                                                         .fieldLines = true,
                                                         .slotLines = true};

constexpr char kWorkshopPackage[] = "Field/T01_TOWN_01/T01_TOWN_01.vantor.gz";
constexpr char kWelcomeScript[] = "Event/event/XG09/EVENT_XG09_150.ebd";
constexpr char kWelcomeMessages[] = "Event/event/XG09/EVENT_MESSAGE_XG09_150.ebm";
constexpr char kWelcomeStart[] = "field event start 921";
constexpr char kWelcomeEnd[] = "field event end 921";
constexpr char kWorkshopEntry[] = "field enter map 0 at 0 0 2.5";
// The save point's hint, shown while the leader stands before it.
constexpr char kSavePointHint[] = "field hint 2 icons 4 -1";

// The frame of the field part of the first line that ends with the text; -1 when none.
int fieldFrameOf(const std::vector<std::string>& trace, const std::string& text) {
    bool field = false;
    for (const std::string& line : trace) {
        if (line == "field") field = true;
        const std::size_t space = line.find(' ');
        if (field && space != std::string::npos && line.substr(space + 1) == text)
            return std::stoi(line.substr(0, space));
    }
    return -1;
}

class FieldWorkshopDamagedRun : public FieldDamagedRun {
protected:
    FieldWorkshopDamagedRun() : FieldDamagedRun(kWorkshopDamagedFlow) {}

    void remove(const std::string& relative) {
        std::error_code error;
        ASSERT_TRUE(fs::remove(game / relative, error)) << relative << " " << error;
    }

    // The arrival ends at once, as it does without an event: the map change finishes in the
    // frame after the entry, no event state is pushed and no balloon layer is added; then the
    // leader walks to the save point, whose hint shows, and the end-game confirmation quits.
    void expectArrivalWithoutWelcome() const {
        const int entry = fieldFrameOf(trace, kWorkshopEntry);
        ASSERT_GE(entry, 0) << "no entry to the workshop";
        EXPECT_EQ(fieldFrameOf(trace, "field state finished FMStateChangeFieldMap 1"), entry + 1);
        EXPECT_FALSE(tracedInField(trace, kWelcomeStart));
        EXPECT_FALSE(tracedInField(trace, "field state push FMStateEvent 8"));
        EXPECT_FALSE(tracedInField(trace, "layer1 [2]"));
        expectWalkToTheSavePoint();
        EXPECT_FALSE(isEventExecuted(921)) << "the welcome counted as seen";
    }

    void expectWalkToTheSavePoint() const {
        EXPECT_GT(fieldFrameOf(trace, kSavePointHint), fieldFrameOf(trace, kWorkshopEntry));
        EXPECT_TRUE(tracedInField(trace, "layer0 [0] [40]")) << "no end-game confirmation";
    }
};

// The workshop's stage package missing, then cut short: named once; the workshop is entered
// without ground or walls, so the leader falls from the entry and never rises, the welcome still
// shows its balloon, the stick still moves the leader and the end-game confirmation quits.
void expectWorkshopWithoutGround(const std::vector<std::string>& trace,
                                 const std::vector<PlayerLine>& players) {
    const int entry = fieldFrameOf(trace, kWorkshopEntry);
    ASSERT_GE(entry, 0) << "no entry to the workshop";
    EXPECT_EQ(countInField(trace, kWelcomeStart), 1u);
    EXPECT_EQ(countInField(trace, kWelcomeEnd), 1u);
    std::vector<PlayerLine> inside;
    for (const PlayerLine& p : players)
        if (p.frame > entry) inside.push_back(p);
    ASSERT_GT(inside.size(), 3u);
    EXPECT_LT(inside.back().y, -1000) << "the leader did not fall";
    std::set<long> along;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        along.insert(inside[i].z);
        if (i > 0) {
            EXPECT_LE(inside[i].y, inside[i - 1].y) << "frame " << inside[i].frame;
        }
    }
    EXPECT_GT(along.size(), 2u) << "the stick did not move the leader";
    EXPECT_FALSE(tracedInField(trace, kSavePointHint)) << "a save point within reach";
    EXPECT_TRUE(tracedInField(trace, "layer0 [0] [40]")) << "no end-game confirmation";
}

TEST_F(FieldWorkshopDamagedRun, WorkshopPackageMissing) {
    ASSERT_NO_FATAL_FAILURE(remove(std::string("Data/Win32/") + kWorkshopPackage));
    ASSERT_NO_FATAL_FAILURE(play());
    expectNamedOnce("field stage package", std::string("RES:") + kWorkshopPackage, "missing");
    expectWorkshopWithoutGround(trace, players);
}

TEST_F(FieldWorkshopDamagedRun, WorkshopPackageCut) {
    const fs::path path = game / "Data/Win32" / kWorkshopPackage;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    ASSERT_FALSE(error) << error.message();
    fs::resize_file(path, size / 2, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_NO_FATAL_FAILURE(play());
    expectNamedOnce("field stage package", std::string("RES:") + kWorkshopPackage, "cut short");
    expectWorkshopWithoutGround(trace, players);
}

// The welcome's script missing, then of no format: named once, the event does not start and
// the arrival goes on as with no event. The welcome is not counted as seen, so a later return
// home asks for it again.
TEST_F(FieldWorkshopDamagedRun, WelcomeScriptMissing) {
    ASSERT_NO_FATAL_FAILURE(remove(kWelcomeScript));
    ASSERT_NO_FATAL_FAILURE(play());
    expectNamedOnce("event script", std::string("ROOT:") + kWelcomeScript, "missing");
    expectArrivalWithoutWelcome();
}

TEST_F(FieldWorkshopDamagedRun, WelcomeScriptJunk) {
    ASSERT_NO_FATAL_FAILURE(junk(kWelcomeScript));
    ASSERT_NO_FATAL_FAILURE(play());
    expectNamedOnce("event script", std::string("ROOT:") + kWelcomeScript, "not of its format");
    expectArrivalWithoutWelcome();
}

// The welcome's messages missing, then of no format: named once as the event opens its balloon,
// which has no page to show, so the event runs its last commands (the party's joins) and ends
// within frames of its start, with no press to wait for; the map change finishes with it and the
// field goes on.
void expectWelcomeWithoutPages(const std::vector<std::string>& trace) {
    const int start = fieldFrameOf(trace, kWelcomeStart);
    ASSERT_GE(start, 0) << "the welcome did not start";
    const int end = fieldFrameOf(trace, kWelcomeEnd);
    EXPECT_GT(end, start);
    EXPECT_LE(end, start + 3) << "the welcome waited";
    EXPECT_EQ(fieldFrameOf(trace, "field state finished FMStateChangeFieldMap 1"), end);
}

TEST_F(FieldWorkshopDamagedRun, WelcomeMessagesMissing) {
    ASSERT_NO_FATAL_FAILURE(remove(kWelcomeMessages));
    ASSERT_NO_FATAL_FAILURE(play());
    expectNamedOnce("event messages", std::string("ROOT:") + kWelcomeMessages, "missing");
    expectWelcomeWithoutPages(trace);
    expectWalkToTheSavePoint();
}

TEST_F(FieldWorkshopDamagedRun, WelcomeMessagesJunk) {
    ASSERT_NO_FATAL_FAILURE(junk(kWelcomeMessages));
    ASSERT_NO_FATAL_FAILURE(play());
    expectNamedOnce("event messages", std::string("ROOT:") + kWelcomeMessages, "not of its format");
    expectWelcomeWithoutPages(trace);
    expectWalkToTheSavePoint();
}

// The clip list on damaged data (testdata/field_workshop_clip_run.txt): the talk with the
// workshop's baker, whose after-talk event 192 makes the clip list available, then R1.
constexpr vantor::key_log_run::Flow kClipFlow{.name = "field_workshop_clip",
                                              .updateVariable = "Z64_UPDATE_NOTHING",
                                              .traceHeader = "",
                                              .bootLogo = false,
                                              .titleSteps = false,
                                              .fieldLines = true};

constexpr char kBakerTalkAfterScript[] = "Event/event/MS05/EVENT_MS05_110.ebd";

class FieldClipDamagedRun : public FieldDamagedRun {
protected:
    FieldClipDamagedRun() : FieldDamagedRun(kClipFlow) {}

    // The baker's pages were shown and her talk finished.
    void expectBakerTalked() const {
        EXPECT_TRUE(tracedInField(trace, "field talk 1 page 1")) << "no second page";
        EXPECT_TRUE(tracedInField(trace, "field talk 1 end"));
        EXPECT_TRUE(tracedInField(trace, "layer0 [0] [40]")) << "no end-game confirmation";
    }
};

// With the sample data the event runs and R1 opens the clip list, which cancel closes.
TEST_F(FieldClipDamagedRun, ClipListAfterTheBakersEvent) {
    ASSERT_NO_FATAL_FAILURE(play());
    expectBakerTalked();
    EXPECT_EQ(countInField(trace, "field event start 192"), 1u);
    EXPECT_EQ(countInField(trace, "field clip open"), 1u);
    EXPECT_EQ(countInField(trace, "field clip close"), 1u);
}

// Event 192's script missing: named once, the event does not run, the talk ends as without an
// event and R1 opens nothing.
TEST_F(FieldClipDamagedRun, BakerEventScriptMissing) {
    std::error_code error;
    ASSERT_TRUE(fs::remove(game / kBakerTalkAfterScript, error)) << error;
    ASSERT_NO_FATAL_FAILURE(play());
    expectNamedOnce("event script", std::string("ROOT:") + kBakerTalkAfterScript, "missing");
    expectBakerTalked();
    EXPECT_FALSE(tracedInField(trace, "field event start 192"));
    EXPECT_FALSE(tracedInField(trace, "field clip open")) << "the clip list opened";
    EXPECT_FALSE(isEventExecuted(192)) << "the event counted as run";
}

// A save whose slot file cannot be written (testdata/field_workshop_failed_save_run.txt): the
// workshop's save point saves slot 0, then saves over it again, and the second write fails half
// way (the disk full once its first half is in the temporary file). The save screen shows its
// "save" message box with the error, slot 0 keeps the first save's bytes, no temporary file is
// left, the save point's states end and the field goes on to the end-game confirmation.
constexpr vantor::key_log_run::Flow kFailedSaveFlow{.name = "field_workshop_failed_save",
                                                    .updateVariable = "Z64_UPDATE_NOTHING",
                                                    .traceHeader = "",
                                                    .bootLogo = false,
                                                    .titleSteps = false,
                                                    .fieldLines = true,
                                                    .slotLines = true};

// The slot writer's half-way calls: the second one keeps the slot file as the first save left
// it and fails the temporary file's next write.
struct FailedSaveHooks {
    fs::path slotFile;
    std::atomic<int> midways{0};
    std::atomic<bool> failNextWrite{false};
    std::vector<char> before;
};
FailedSaveHooks* g_failedSave = nullptr;

std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void failSecondSaveHalfWay() {
    FailedSaveHooks& hooks = *g_failedSave;
    if (hooks.midways.fetch_add(1) != 1) return;
    hooks.before = fileBytes(hooks.slotFile);
    hooks.failNextWrite = true;
}

// Small writes (settings, logs) pass: the image's second half is one large write or more.
constexpr win32::DWORD kImageChunkAtLeast = 1024;

win32::DWORD failArmedWrite(bool write, win32::HANDLE, win32::DWORD bytes, win32::DWORD* allow) {
    if (!write || bytes < kImageChunkAtLeast || g_failedSave == nullptr ||
        !g_failedSave->failNextWrite.exchange(false))
        return win32::ERROR_SUCCESS;
    *allow = 0;
    return win32::ERROR_DISK_FULL;
}

class FieldWorkshopFailedSave : public FieldDamagedRun {
protected:
    FieldWorkshopFailedSave() : FieldDamagedRun(kFailedSaveFlow) {}
    void SetUp() override {
        FieldDamagedRun::SetUp();
        hooks.slotFile = folder / "docs" / "Harbeck" / "Z64" / "SAVEDATA" / "GAMEDATA00";
        g_failedSave = &hooks;
        setSlotWriteMidwayHook(&failSecondSaveHalfWay);
        win32::setFileFaultHook(&failArmedWrite);
        win32::clearMessageBoxRecords();
    }
    void TearDown() override {
        win32::setFileFaultHook(nullptr);
        setSlotWriteMidwayHook(nullptr);
        g_failedSave = nullptr;
        FieldDamagedRun::TearDown();
    }
    FailedSaveHooks hooks;
};

// The frames of the field part's slot lines "slot 0 written 768000 result <n>", with n.
std::vector<std::pair<int, int>> slotWrites(const std::vector<std::string>& trace) {
    std::vector<std::pair<int, int>> writes;
    bool field = false;
    for (const std::string& line : trace) {
        if (line == "field") field = true;
        std::istringstream in(line);
        int frame = 0, slot = -1, result = 0;
        std::string word, written, resultWord;
        std::uint64_t bytes = 0;
        if (field && in >> frame >> word >> slot >> written >> bytes >> resultWord >> result &&
            word == "slot") {
            EXPECT_EQ(slot, 0) << line;
            EXPECT_EQ(bytes, 768000u) << line;
            writes.emplace_back(frame, result);
        }
    }
    return writes;
}

TEST_F(FieldWorkshopFailedSave, SlotWriteFails) {
    ASSERT_NO_FATAL_FAILURE(play(true));
    const std::vector<std::pair<int, int>> writes = slotWrites(trace);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].second, 0) << "the first save failed";
    const int failedAt = writes[1].first;
    const int result = writes[1].second;
    EXPECT_LT(result, 0) << "the second save was written";
    EXPECT_EQ(hooks.midways.load(), 2);

    // The save screen's "save" box with the error, once.
    EXPECT_EQ(win32::messageBoxRecordCount(), 1u);
    const win32::MessageBoxRecord box = win32::messageBoxRecord(0);
    EXPECT_EQ(box.caption, "save");
    EXPECT_EQ(box.text.rfind("User ", 0), 0u) << box.text;
    EXPECT_NE(box.text.find(" err: " + std::to_string(result) + "\n"), std::string::npos)
        << box.text;

    // Slot 0 as the first save wrote it, and nothing else in the documents folder.
    ASSERT_EQ(hooks.before.size(), 768000u);
    EXPECT_TRUE(fileBytes(hooks.slotFile) == hooks.before) << "slot 0 changed";
    const std::vector<fs::path> files = documentFiles();
    EXPECT_EQ(files, std::vector<fs::path>{hooks.slotFile});

    // The save menu closes with the failed write, the save point's states end, and the field
    // shows the save point's hint again before the end-game confirmation.
    const auto after = [&](const std::string& text) {
        bool field = false;
        for (const std::string& line : trace) {
            if (line == "field") field = true;
            std::istringstream in(line);
            int frame = 0;
            if (field && in >> frame && frame >= failedAt &&
                line.substr(line.find(' ') + 1) == text)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(after("layer0 [0]"));
    EXPECT_TRUE(after("field state finished FMStateSaveLoad 37"));
    EXPECT_TRUE(after("field state finished FMStateGimmickExec 21"));
    EXPECT_TRUE(after(kSavePointHint));
    EXPECT_TRUE(after("layer0 [0] [40]")) << "no end-game confirmation";
}

// The field HUD's runs on damaged data (testdata/field_hud_damaged_run.txt): free walking on map
// 20, the leader running for a few seconds, then the end-game confirmation. A HUD file missing
// or damaged is named once with its reason and leaves its part of the HUD inert or blank; the
// leader still runs and the program quits with 0.
constexpr vantor::key_log_run::Flow kHudDamagedFlow{.name = "field_hud_damaged",
                                                    .updateVariable = "Z64_UPDATE_NOTHING",
                                                    .traceHeader = "",
                                                    .bootLogo = false,
                                                    .titleSteps = false,
                                                    .fieldLines = true};

// A HUD file: its place in the sample data, and how its report names it.
struct HudFile {
    const char* relative;
    const char* what;
    const char* named;
};
constexpr HudFile kHudAdvertise1{"Saves/ui/z64_field/uil_z64_fm_advertise01.xml",
                                 "field HUD layout",
                                 "ROOT:Saves/ui/z64_field/uil_z64_fm_advertise01.xml"};
constexpr HudFile kHudAdvertise2{"Saves/ui/z64_field/uil_z64_fm_advertise02.xml",
                                 "field HUD layout",
                                 "ROOT:Saves/ui/z64_field/uil_z64_fm_advertise02.xml"};
constexpr HudFile kHudAdvertise3{"Saves/ui/z64_field/uil_z64_fm_advertise03.xml",
                                 "field HUD layout",
                                 "ROOT:Saves/ui/z64_field/uil_z64_fm_advertise03.xml"};
constexpr HudFile kHudMemberStatus{"Saves/ui/z64_field/uil_z64_fm_member_status.xml",
                                   "field HUD layout",
                                   "ROOT:Saves/ui/z64_field/uil_z64_fm_member_status.xml"};
constexpr HudFile kHudMinimap{"Saves/ui/z64_field/uil_z64_fm_minimap.xml", "field minimap layout",
                              "ROOT:Saves/ui/z64_field/uil_z64_fm_minimap.xml"};
constexpr HudFile kHudStyle{"Saves/ui/z64_field/uis_z64_field.xml", "field HUD style",
                            "ROOT:Saves/ui/z64_field/uis_z64_field.xml"};
constexpr HudFile kHudTexture{"Data/Win32/ui/z64_field.v9t", "field HUD texture",
                              "RES:ui/z64_field.v9t"};
constexpr HudFile kHudMinimapPicture{"Data/Win32/ui/z64_minimap_020.v9t", "field HUD texture",
                                     "RES:ui/z64_minimap_020.v9t"};

class FieldHudDamagedRun : public FieldDamagedRun {
protected:
    FieldHudDamagedRun() : FieldDamagedRun(kHudDamagedFlow) {}

    void missing(const HudFile& file) {
        std::error_code error;
        ASSERT_TRUE(fs::remove(game / file.relative, error)) << file.relative << " " << error;
    }

    // The file named once with its reason and nothing else named; the HUD's map entry happened,
    // the leader ran while the stick was held and the end-game confirmation quit.
    void expectRunsOnWithout(const HudFile& file, const std::string& reason) {
        expectNamedOnce(file.what, file.named, reason);
        EXPECT_EQ(occurrences(output, "could not be read"), 1u) << output;
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
            return line.find(" field banner \"Near Town 1\"") != std::string::npos;
        })) << "no banner for map 20";
        const std::set<std::pair<long, long>> places = placesFrom(30);
        EXPECT_GT(places.size(), 2u) << "the leader did not run";
        EXPECT_TRUE(tracedInField(trace, "layer0 [0] [40]")) << "no end-game confirmation";
    }
};

TEST_F(FieldHudDamagedRun, HudAdvertise1Missing) {
    ASSERT_NO_FATAL_FAILURE(missing(kHudAdvertise1));
    ASSERT_NO_FATAL_FAILURE(play());
    expectRunsOnWithout(kHudAdvertise1, "missing");
}

TEST_F(FieldHudDamagedRun, HudAdvertise2Missing) {
    ASSERT_NO_FATAL_FAILURE(missing(kHudAdvertise2));
    ASSERT_NO_FATAL_FAILURE(play());
    expectRunsOnWithout(kHudAdvertise2, "missing");
}

TEST_F(FieldHudDamagedRun, HudAdvertise3Missing) {
    ASSERT_NO_FATAL_FAILURE(missing(kHudAdvertise3));
    ASSERT_NO_FATAL_FAILURE(play());
    expectRunsOnWithout(kHudAdvertise3, "missing");
}

TEST_F(FieldHudDamagedRun, HudMemberStatusMissing) {
    ASSERT_NO_FATAL_FAILURE(missing(kHudMemberStatus));
    ASSERT_NO_FATAL_FAILURE(play());
    expectRunsOnWithout(kHudMemberStatus, "missing");
}

TEST_F(FieldHudDamagedRun, HudMinimapMissing) {
    ASSERT_NO_FATAL_FAILURE(missing(kHudMinimap));
    ASSERT_NO_FATAL_FAILURE(play());
    expectRunsOnWithout(kHudMinimap, "missing");
}

TEST_F(FieldHudDamagedRun, HudAdvertise2Junk) {
    ASSERT_NO_FATAL_FAILURE(junk(kHudAdvertise2.relative));
    ASSERT_NO_FATAL_FAILURE(play());
    expectRunsOnWithout(kHudAdvertise2, "not of its format");
}

TEST_F(FieldHudDamagedRun, HudStyleMissing) {
    ASSERT_NO_FATAL_FAILURE(missing(kHudStyle));
    ASSERT_NO_FATAL_FAILURE(play());
    expectRunsOnWithout(kHudStyle, "missing");
}

TEST_F(FieldHudDamagedRun, HudTextureMissing) {
    ASSERT_NO_FATAL_FAILURE(missing(kHudTexture));
    ASSERT_NO_FATAL_FAILURE(play());
    expectRunsOnWithout(kHudTexture, "missing");
}

TEST_F(FieldHudDamagedRun, HudMinimapPictureMissing) {
    ASSERT_NO_FATAL_FAILURE(missing(kHudMinimapPicture));
    ASSERT_NO_FATAL_FAILURE(play());
    expectRunsOnWithout(kHudMinimapPicture, "missing");
}

}  // namespace
}  // namespace field_damaged_run_test
