// Writes the writer-made files of sample-data/ into a folder, or (with --compare) regenerates
// them into a temporary folder and checks that the given folder holds the same bytes, or (with
// --corpus) writes the fuzz corpus seeds made of the sample field map's files, the leader's model,
// leap and tables, event 4's files, the footstep table, the field environment's files and two
// battle scripts.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "testing/balloon_select_writer.h"
#include "testing/camera_quake_writer.h"
#include "testing/codec_writer.h"
#include "testing/coded_file_writer.h"
#include "testing/ez_effect_timeline_writer.h"
#include "testing/game_post_effect_writer.h"
#include "testing/gen/achievement_writer.h"
#include "testing/gen/battle_hud_writer.h"
#include "testing/gen/battle_script_writer.h"
#include "testing/gen/book_navigator_writer.h"
#include "testing/gen/boot_picture_sample.h"
#include "testing/gen/boot_table_samples.h"
#include "testing/gen/chara_model_samples.h"
#include "testing/gen/chara_table_writer.h"
#include "testing/gen/chest_object_samples.h"
#include "testing/gen/data_step_sample_writer.h"
#include "testing/gen/effect_pack_sample.h"
#include "testing/gen/event_sample_writer.h"
#include "testing/gen/field_env_sample_writer.h"
#include "testing/gen/field_hud_sample.h"
#include "testing/gen/field_map_sample_writer.h"
#include "testing/gen/friendship_writer.h"
#include "testing/gen/grow_data_writer.h"
#include "testing/gen/item_table_writer.h"
#include "testing/gen/loading_icon_writer.h"
#include "testing/gen/model_shader_samples.h"
#include "testing/gen/people_sample_writer.h"
#include "testing/gen/sample_tags.h"
#include "testing/gen/script_sample_writer.h"
#include "testing/gen/sky_sample_writer.h"
#include "testing/gen/stage_sample_writer.h"
#include "testing/gen/system_message_writer.h"
#include "testing/gen/title_sample_writer.h"
#include "testing/movie_writer.h"
#include "testing/npc_cache_writer.h"
#include "testing/post_effect_pack_writer.h"
#include "testing/shader_file_writer.h"
#include "testing/v9t_writer.h"

namespace {

namespace fs = std::filesystem;
using SampleBytes = std::vector<std::uint8_t>;

struct SampleFile {
    std::string path;  // relative to the data folder
    SampleBytes bytes;
};

// A 32 x 32 opaque white texture: the default image style's.
SampleBytes whiteTexture() {
    return z64test::v9tSingleTexture(5, 5, SampleBytes(32 * 32 * 4, 0xFF));
}

// An 8 x 8 opaque white texture: the scene's light map for light-mapped models without one.
SampleBytes whiteLightMapTexture() {
    return z64test::v9tSingleTexture(3, 3, SampleBytes(8 * 8 * 4, 0xFF));
}

SampleBytes textBytes(const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return SampleBytes(bytes, bytes + text.size());
}

// A text coded as the game's data files are, for name + ".e".
SampleBytes codedText(const std::string& text) {
    return z64test::codedFile(textBytes(text), z64test::CodedHeader::Version2, 0x1234);
}

// The dynamics validity list of the first character base: a few motions that switch cloth
// pieces and chains on or off. Answers (file name, plain XML text).
std::pair<std::string, std::string> dynamicsValiditySample() {
    const vantor::TagEnumeration& bases = vantor::tagEnumeration(vantor::TagList::CharaBase);
    const std::string tag = bases.tables[0].rows[0];
    const std::string prefix = "CHARA_BASE_";
    if (tag.rfind(prefix, 0) != 0 || vantor::charaBaseTagToIndex(tag.c_str()) < 0)
        throw std::runtime_error("no character base tag: " + tag);
    const std::vector<z64test::XmlRow> rows = {
        {{"motion_tag", "WAIT"}},
        {{"motion_tag", "RUN"}, {"enable_cno_00", "0"}, {"enable_cno_01", "1"}},
        {{"motion_tag", "JUMP"}, {"disable_cno_00", "1"}, {"disable_sno_00", "2"}},
        {{"motion_tag", "S_BURST"},
         {"enable_sno_00", "0"},
         {"enable_sno_01", "1"},
         {"disable_cno_00", "0"}},
    };
    for (const z64test::XmlRow& row : rows) {
        const std::string motion = "MOTION_" + row.front().second;
        if (vantor::motionTagToIndex(motion.c_str()) < 0)
            throw std::runtime_error("no motion tag: " + motion);
    }
    return {tag.substr(prefix.size()) + ".xml",
            z64test::xmlTableText(rows, "DynamicsValidity", "Data")};
}

// The effect pack table: the first two characters to packs 0 and 1, the first event to pack 0.
SampleBytes effectPackTableSample() {
    const vantor::TagTable& charas = vantor::tagEnumeration(vantor::TagList::Chara).tables[0];
    const vantor::TagTable& events = vantor::tagEnumeration(vantor::TagList::Event).tables[0];
    const std::vector<z64test::XmlRow> rows = {
        {{"pack_no", "0"}, {"tag_type", "0"}, {"tag", charas.rows[0]}},
        {{"pack_no", "1"}, {"tag_type", "0"}, {"tag", charas.rows[1]}},
        {{"pack_no", "0"}, {"tag_type", "1"}, {"tag", events.rows[0]}},
    };
    if (vantor::charaTagToIndex(charas.rows[1]) < 0 || vantor::eventTagToIndex(events.rows[0]) < 0)
        throw std::runtime_error("no character or event tag for the effect pack table");
    return codedText(z64test::xmlTableText(rows, "EffPackData", "Data"));
}

// The placed sounds of map 20: a point sound in map coordinates, and one line of two segments.
std::vector<SampleFile> fieldSoundSamples() {
    const std::string map = z64test::sampleTag(vantor::TagList::FieldMap, 20);
    const std::string point = z64test::sampleTag(vantor::TagList::Se, 222);
    const std::string line = z64test::sampleTag(vantor::TagList::Se, 221);
    const std::vector<z64test::XmlRow> points = {
        {{"mapTag", map},
         {"objectName", ""},
         {"offset", "2,0,-3"},
         {"seTag", point},
         {"maxDistance", "20"},
         {"minDistance", "2"},
         {"volume", "0.8"}},
    };
    std::vector<z64test::XmlRow> lines;
    for (const auto& [start, end] : {std::pair{"0,0,0", "10,0,0"}, std::pair{"10,0,0", "10,0,10"}})
        lines.push_back({{"mapTag", map},
                         {"objectName", ""},
                         {"startPos", start},
                         {"endPos", end},
                         {"groupNo", "0"},
                         {"seTag", line},
                         {"maxDistance", "15"},
                         {"minDistance", "1"},
                         {"volume", "0.6"}});
    return {{"Saves/FieldMap/FMSound.xml.e",
             codedText(z64test::xmlTableText(points, "FMSound", "Data"))},
            {"Saves/FieldMap/FMSoundLine.xml.e",
             codedText(z64test::xmlTableText(lines, "FMSoundLine", "Data"))}};
}

// The footstep area beside map 20's entry (20, 0, 10) m: a 4 m square round (17, 0, 5) m, clear
// of the chest at (12, 0, 8) m and the rock at (20, 0, 15) m, where a step sounds as sound 274
// (bank_se03's cue 18) instead of the map's 273.
constexpr int kPlainFootstepMap = 20;
constexpr int kPlainFootstepSound = 274;

// Two footstep areas on the first field map, a cylinder and a turned box, and one on map 20.
std::string footstepText() {
    const char* map = vantor::tagEnumeration(vantor::TagList::FieldMap).tables[0].rows[0];
    const vantor::TagTable& ses = vantor::tagEnumeration(vantor::TagList::Se).tables[0];
    if (vantor::fieldMapTagToIndex(map) != 0 || vantor::seTagToIndex(ses.rows[1]) < 0)
        throw std::runtime_error("no field map or sound tag for the footstep areas");
    const std::string plain = z64test::sampleTag(vantor::TagList::FieldMap, kPlainFootstepMap);
    const std::string step = z64test::sampleTag(vantor::TagList::Se, kPlainFootstepSound);
    const std::vector<z64test::XmlRow> rows = {
        {{"field_map_tag", map},
         {"form", "1"},
         {"odir", "0"},
         {"pos_x", "2"},
         {"pos_y", "0"},
         {"pos_z", "3"},
         {"size_x", "4"},
         {"size_y", "2"},
         {"size_z", "4"},
         {"se", ses.rows[0]}},
        {{"field_map_tag", map},
         {"form", "0"},
         {"odir", "30"},
         {"pos_x", "-5"},
         {"pos_y", "0"},
         {"pos_z", "1.5"},
         {"size_x", "6"},
         {"size_y", "2"},
         {"size_z", "3"},
         {"se", ses.rows[1]}},
        {{"field_map_tag", plain},
         {"form", "0"},
         {"odir", "0"},
         {"pos_x", "17"},
         {"pos_y", "0"},
         {"pos_z", "5"},
         {"size_x", "4"},
         {"size_y", "2"},
         {"size_z", "4"},
         {"se", step}},
    };
    return z64test::xmlTableText(rows, "footstep", "Data");
}

// The five marquee kinds with our own wording, always posted.
SampleBytes marqueeSample() {
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"EV_CLEAR", "Story: %s is over."},
        {"QUEST_CLEAR", "Request done: %s"},
        {"RUMOR_END", "The talk of %s has died down."},
        {"LEARN_RECIPE", "New recipe idea: %s"},
        {"EM_EVENT_START", "Now on: %s"},
    };
    std::vector<z64test::XmlRow> rows;
    int num = 50;
    for (const auto& [kind, message] : kinds) {
        if (vantor::marqueeTagToIndex(("FM_MARQUEE_" + kind).c_str()) < 0)
            throw std::runtime_error("no marquee kind: " + kind);
        rows.push_back({{"FM_MARQUEE_TAG", kind},
                        {"sEventTag", ""},
                        {"fEventTag", ""},
                        {"Message", message},
                        {"Num", std::to_string(num)}});
        num -= 10;
    }
    return codedText(z64test::xmlTableText(rows, "Marquee", "Data"));
}

// The event-management ledger: 137 entries in tag order with our own titles, spread over the 14
// groups, started and ended by the sample events 0..3 (a third by event 1, which New game plays,
// half of those ended by event 3, which follows it), a few naming achievements; and the 14
// group titles.
std::vector<SampleFile> eventManagementSamples() {
    const auto event = [](int n) { return z64test::sampleTag(vantor::TagList::Event, n); };
    const auto achievement = [](int n) {
        return z64test::sampleTag(vantor::TagList::Achievement, n);
    };
    std::vector<z64test::XmlRow> rows;
    for (int i = 0; i < 137; ++i) {
        const int group = i % 14;
        const int start = 1 + i % 3;
        std::string end0;
        if (start == 1 && i % 2 == 0) end0 = event(3);
        z64test::XmlRow row = {
            {"em_event_tag", z64test::sampleTag(vantor::TagList::EmEvent, i)},
            {"em_group_tag", z64test::sampleTag(vantor::TagList::EmGroup, group)},
            {"title", "Chain " + std::to_string(i + 1)},
            {"start_event", event(start)},
            {"end_event_0", end0},
            {"end_event_1", start == 3 ? event(2) : ""},
            {"end_event_2", ""},
            {"retry_flag", i % 5 == 0 ? "true" : "false"}};
        for (int n = 0; n < 3; ++n) {
            const bool named = i % 10 == 0 && n <= (i / 10) % 3;
            const std::string k = std::to_string(n);
            row.emplace_back("achievement_" + k, named ? achievement((i / 10 + n) % 3) : "");
            row.emplace_back("count_flag_" + k, named && n == 0 ? "true" : "false");
            row.emplace_back("parallel_flag_" + k, "false");
        }
        row.emplace_back("image_no", std::to_string(i % 4));
        row.emplace_back("desc", "What happens in chain " + std::to_string(i + 1) + ".");
        rows.push_back(std::move(row));
    }
    const char* const groups[14] = {"Main story",   "Recipes",     "Side tale 1", "Side tale 2",
                                    "Side tale 3",  "Side tale 4", "Side tale 5", "Side tale 6",
                                    "Side tale 7",  "Side tale 8", "Side tale 9", "Side tale 10",
                                    "Side tale 11", "Side tale 12"};
    std::vector<z64test::XmlRow> groupRows;
    for (const char* title : groups) groupRows.push_back({{"title", title}});
    return {
        {"Saves/eventManagement/EventManagementData.xml.e",
         codedText(z64test::xmlTableText(rows, "EventManagementData", "Data"))},
        {"Saves/eventManagement/EventManagementGroup.xml.e",
         codedText(z64test::xmlTableText(groupRows, "EventManagementGroup", "Data"))},
    };
}

// The title's demo movie (movie 0): two seconds of 320 x 180 (drawn over the whole screen) at 30
// frames a second, four half-second runs of one colour each, no sound. Its frame textures stay
// small enough for the soak runs' bound on resident memory, which a run ending mid-movie meets.
SampleBytes openingMovieSample() {
    constexpr std::uint32_t kColours[4] = {0xFF102040u, 0xFF204080u, 0xFF3060C0u, 0xFF80B0F0u};
    z64test::MovieDesc movie;
    movie.width = 320;
    movie.height = 180;
    movie.duration = 333333;
    for (const std::uint32_t colour : kColours)
        for (int i = 0; i < 15; ++i) movie.frames.push_back({0, colour, {}});
    return z64test::movieFile(movie);
}

// A shader of one technique per variation over code without constants, its variation keys
// given as 32-bit words.
SampleBytes keyedShaderFile(const std::string& name,
                            const std::vector<std::vector<std::uint32_t>>& keys) {
    z64test::ShaderFilePlan plan = z64test::plainShaderPlan(name);
    plan.variationBytes = static_cast<std::uint32_t>(4 * keys.front().size());
    for (const std::vector<std::uint32_t>& record : keys) {
        SampleBytes bytes;
        for (const std::uint32_t key : record)
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(key >> (8 * i)));
        plan.variations.push_back(bytes);
    }
    plan.techniques.clear();
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return z64test::shaderFile(plan);
}

// The shader list's calm-water entry (30): keys 0 to 3, the lighting mode in key 1, one
// variation per mode.
SampleBytes calmWaterShader() {
    return keyedShaderFile("CALM_WATER", {{0, 0, 0, 0}, {0, 1, 0, 0}});
}

// The shader list's depth-writing entry (41): key 0 picks the plain or the alpha-tested
// variation.
SampleBytes writeDepthShader() { return keyedShaderFile("WRITE_DEPTH", {{0}, {1}}); }

// Every writer-made file of sample-data/. Resources live under Data/Win32/.
std::vector<SampleFile> sampleFiles() {
    std::vector<SampleFile> files;
    files.push_back({"Data/Win32/ui/sys_white.v9t", whiteTexture()});
    // The base effects and the game's post effects, and the texture filter's overlay.
    files.push_back({std::string("Data/Win32/") + z64test::kPostEffectSamplePackPath,
                     z64test::gamePostEffectSamplePack()});
    files.push_back({std::string("Data/Win32/") + z64test::kGamePostEffectOverlayPath,
                     z64test::gamePostEffectOverlayTexture()});
    for (const z64test::ShaderSampleFile& f : z64test::shaderSampleFiles())
        files.push_back({"Data/Win32/" + f.name, f.bytes});
    const z64test::ShaderSampleFile effect = z64test::shaderEffectSampleFile();
    files.push_back({"Data/Win32/" + effect.name, effect.bytes});
    // Shader 54, the colour overlay's.
    const z64test::ShaderSampleFile contrast = z64test::shaderContrastSampleFile();
    files.push_back({"Data/Win32/" + contrast.name, contrast.bytes});
    // Shaders 52 and 53, the full-screen pictures'.
    for (const bool drive : {false, true}) {
        const z64test::ShaderSampleFile picture = z64test::shaderPictureSampleFile(drive);
        files.push_back({"Data/Win32/" + picture.name, picture.bytes});
    }
    // Shaders 30 and 41, calm water and depth writing.
    files.push_back({"Data/Win32/Shader/calm_water.zsb", calmWaterShader()});
    files.push_back({"Data/Win32/Shader/write_depth.zsb", writeDepthShader()});
    // Shader 32, the shadow casters'.
    const z64test::ShaderSampleFile shadowMap = z64test::shaderShadowMapSampleFile();
    files.push_back({"Data/Win32/" + shadowMap.name, shadowMap.bytes});
    // Shader 33, the terrain's shadow casters'.
    const auto [terrainShadowPath, terrainShadow] = z64test::stageShadowShaderSampleFile();
    files.push_back({terrainShadowPath, terrainShadow});
    files.push_back({"Data/Win32/Shader/texture/lm_dummy_white.v9t", whiteLightMapTexture()});
    // The item tables, coded, under "ROOT:" (the data folder itself).
    for (const z64test::ItemTableText& table : z64test::itemSampleTables()) {
        const auto* text = reinterpret_cast<const std::uint8_t*>(table.text.data());
        files.push_back(
            {table.file + ".e", z64test::codedFile(SampleBytes(text, text + table.text.size()),
                                                   z64test::CodedHeader::Version2, 0x1234)});
    }
    // The growth table, coded the same way.
    const std::string grow = z64test::growDataSampleTable();
    const auto* growText = reinterpret_cast<const std::uint8_t*>(grow.data());
    std::string growFile = z64test::kGrowDataSampleFile;
    growFile += ".e";
    files.push_back({growFile, z64test::codedFile(SampleBytes(growText, growText + grow.size()),
                                                  z64test::CodedHeader::Version2, 0x1234)});
    // The system message tables, plain.
    for (const auto& [path, text] : z64test::systemMessageSampleFiles())
        files.push_back({path, textBytes(text)});
    // The friendship tables and the navigator hints, coded.
    for (const auto& [path, text] : z64test::friendshipSampleFiles())
        files.push_back({path + ".e", codedText(text)});
    std::string naviFile = z64test::kBookNavigatorSampleFile;
    naviFile += ".e";
    files.push_back({naviFile, codedText(z64test::bookNavigatorSampleTable())});
    // The achievement tables, coded.
    for (const auto& [path, text] : z64test::achievementSampleFiles())
        files.push_back({path + ".e", codedText(text)});
    // One character base's dynamics validity list, plain.
    const auto [dynamicsName, dynamicsText] = dynamicsValiditySample();
    files.push_back({"Saves/chara/dynamics_validity/" + dynamicsName, textBytes(dynamicsText)});
    for (auto& [path, bytes] : z64test::stageSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::effectPackSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::dataStepSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::charaTableSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::modelShaderSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::charaModelSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::chestObjectSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::skySampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::loadingIconSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::fieldHudSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::battleHudSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::bootTableSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::fieldEnvSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::bootPictureSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::titleSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::cameraQuakeSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::ezEffectTimelineSampleFiles())
        files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::eventSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::battleScriptSampleFiles()) files.push_back({path, bytes});
    for (auto& [path, bytes] : z64test::balloonSelectSampleFiles()) files.push_back({path, bytes});
    files.push_back({"Saves/effect/eff_pack_data.xml.e", effectPackTableSample()});
    files.push_back({"Saves/FieldMap/npc/fm_data_npc.dat", z64test::peopleSampleFile()});
    files.push_back({"Saves/FieldMap/footstep/footstep.xml.e", codedText(footstepText())});
    files.push_back({"Saves/FieldMap/marquee/Marquee.xml.e", marqueeSample()});
    for (SampleFile& file : eventManagementSamples()) files.push_back(std::move(file));
    for (SampleFile& file : fieldSoundSamples()) files.push_back(std::move(file));
    files.push_back({"Data/Win32/Movie/opening.wmv", openingMovieSample()});
    // The one compiled sample script; the other scripts are hand-written text.
    for (auto& [path, bytes] : z64test::scriptSampleFiles(Z64_SOURCE_ROOT))
        files.push_back({path, bytes});
    return files;
}

bool writeSampleFile(const fs::path& path, const SampleBytes& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

bool readSampleFile(const fs::path& path, SampleBytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeAll(const fs::path& folder) {
    bool ok = true;
    for (const SampleFile& f : sampleFiles()) {
        const bool written = writeSampleFile(folder / f.path, f.bytes);
        std::printf("%s: %zu bytes%s\n", f.path.c_str(), f.bytes.size(),
                    written ? "" : " (write failed)");
        ok = ok && written;
    }
    return ok;
}

// Regenerates into a fresh temporary folder and compares each file there with the folder's.
bool compareAll(const fs::path& folder) {
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error) /
                          ("z64_sample_data_" + std::to_string(std::random_device{}()));
    fs::remove_all(temp, error);
    bool ok = writeAll(temp);
    for (const SampleFile& f : sampleFiles()) {
        SampleBytes fresh, checked;
        if (!readSampleFile(temp / f.path, fresh) || !readSampleFile(folder / f.path, checked) ||
            fresh != checked) {
            std::printf("stale or missing: %s (regenerate with z64_sample_data %s)\n",
                        f.path.c_str(), folder.string().c_str());
            ok = false;
        }
    }
    fs::remove_all(temp, error);
    return ok;
}

// Writes the seeds into the fuzz corpus folders (valid ones beside their payload).
bool writeCorpus(const fs::path& corpus) {
    bool ok = true;
    std::vector<z64test::FieldMapCorpusFile> seeds = z64test::fieldMapCorpusFiles();
    for (z64test::FieldMapCorpusFile& f : z64test::eventSampleCorpusFiles())
        seeds.push_back(std::move(f));
    for (z64test::FieldMapCorpusFile& f : z64test::fieldEnvCorpusFiles())
        seeds.push_back(std::move(f));
    for (z64test::FieldMapCorpusFile& f : z64test::battleScriptCorpusFiles())
        seeds.push_back(std::move(f));
    for (auto& [name, bytes] : z64test::leaderCorpusSeeds())
        seeds.push_back({name.ends_with(".m9v") ? "model" : "motion", name, std::move(bytes)});
    seeds.push_back({"chara_tables", "sample_field", z64test::charaTableCorpusSeed()});
    // The footstep table as the field tables' target reads it: its text, the other parts absent.
    seeds.push_back({"field_xml_tables", "sample_footsteps", textBytes(footstepText())});
    for (const z64test::FieldMapCorpusFile& f : seeds) {
        const fs::path folder = f.valid ? corpus / f.target / "valid" : corpus / f.target;
        ok = writeSampleFile(folder / f.name, f.bytes) && ok;
        if (f.valid) ok = writeSampleFile(folder / (f.name + ".expected"), f.payload) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) return writeAll(argv[1]) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "--compare") return compareAll(argv[2]) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "--corpus") return writeCorpus(argv[2]) ? 0 : 1;
    std::fprintf(stderr,
                 "usage: %s <data folder> | --compare <data folder> | --corpus <corpus folder>\n",
                 argv[0]);
    return 2;
}
