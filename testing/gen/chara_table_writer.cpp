// The sample character tables, written from rows of our own.
#include "testing/gen/chara_table_writer.h"

#include <iterator>
#include <stdexcept>
#include <utility>

#include "data/tables/tag_converters.h"
#include "testing/chara_table_writer.h"
#include "testing/codec_writer.h"
#include "testing/gen/chara_model_samples.h"
#include "testing/gen/chest_object_samples.h"
#include "testing/gen/sample_tags.h"

namespace z64test {

namespace {

void requireTag(std::int32_t (*convert)(const char*), const std::string& tag) {
    if (convert(tag.c_str()) < 0) throw std::runtime_error("no such tag: " + tag);
}

// A row's motion columns: the table's motions named by the sample clips (file head, '_', name).
// The leader's field motions replace or follow them (its jump is the leap).
std::vector<std::pair<std::string, std::string>> sampleMotionColumns(bool leader) {
    std::vector<std::pair<std::string, std::string>> columns = {
        {"WAIT", "idle"},     {"F_WAIT", "idle"},        {"WALK", "walk"}, {"RUN", "run"},
        {"B_RUN", "run"},     {"JUMP", "jump"},          {"TALK", "talk"}, {"ATTACK00", "attack"},
        {"DAMAGE", "damage"}, {"WIN_ACTION", "victory"}, {"DOWN", "down"}};
    if (!leader) return columns;
    for (const LeaderFieldMotion& motion : kLeaderFieldMotions) {
        bool replaced = false;
        for (auto& [column, clip] : columns) {
            if (column == motion.column) {
                clip = motion.clip;
                replaced = true;
            }
        }
        if (!replaced) columns.push_back({motion.column, motion.clip});
    }
    return columns;
}

// The parts of a leader's field motion as its divisions; empty for a motion played whole.
std::vector<SampleMotionDivision> leaderMotionParts(const std::string& clip) {
    if (clip == "leap") return {std::begin(kLeaderJumpDivisions), std::end(kLeaderJumpDivisions)};
    if (clip == "pick") return {std::begin(kLeaderPickDivisions), std::end(kLeaderPickDivisions)};
    return {};
}

// The leader's division rows: the leap's five parts as its jump's divisions 0..4, the pick-up's
// two as its divisions 0 and 1, and each other field motion played whole and once as its
// division 0.
std::vector<XmlRow> leaderDivisionRows() {
    std::vector<XmlRow> rows;
    for (const LeaderFieldMotion& motion : kLeaderFieldMotions) {
        XmlRow row = {{"BaseTag", "PC00A"}, {"MotionTag", motion.column}};
        const std::vector<SampleMotionDivision> parts = leaderMotionParts(motion.clip);
        if (!parts.empty()) {
            for (std::size_t d = 0; d < parts.size(); ++d) {
                const SampleMotionDivision& div = parts[d];
                row.push_back(
                    {"Div" + std::to_string(d),
                     charaXmlVector(static_cast<float>(div.start), static_cast<float>(div.end),
                                    div.loops ? 1.0f : 0.0f)});
            }
        } else {
            row.push_back({"Div0", charaXmlVector(0, motion.timing.length * 30.0f, 0)});
        }
        rows.push_back(row);
    }
    return rows;
}

// The sample characters: the party members take CHARA_PC00..PC03 and model rows PC00A..PC03A;
// the person, the shopkeeper and the two enemies the first NPC and monster rows.
struct SampleCharaRow {
    const char* chara;  // tag without "CHARA_"
    const char* base;   // model row tag without "CHARA_BASE_"
    const char* model;  // file head, as the sample model names give it
    const char* folder;
    const char* height;
    const char* camR;   // a camera this plus 30 from the face, or nearer, hides the character
    const char* fmRad;  // the field body's radius and height in metres
    const char* fmHig;
};
constexpr SampleCharaRow kSampleCharaRows[] = {
    {"PC00", "PC00A", "pc00a", "Chara/PC00", "160", "60", "0.3", "1.6"},
    {"PC01", "PC01A", "pc01a", "Chara/PC01", "160", "60", "0.3", "1.6"},
    {"PC02", "PC02A", "pc02a", "Chara/PC02", "160", "60", "0.3", "1.6"},
    {"PC03", "PC03A", "pc03a", "Chara/PC03", "160", "60", "0.3", "1.6"},
    {"NPC001", "NPC001", "npc_person", "Chara/NPC001", "160", "60", "0.3", "1.6"},
    {"NPC002", "NPC002", "npc_shopkeeper", "Chara/NPC002", "160", "60", "0.3", "1.6"},
    {"MON001", "MON001", "enemy_small", "Chara/MON001", "45", "40", "0.2", "0.45"},
    {"MON002", "MON002", "enemy_large", "Chara/MON002", "200", "100", "0.5", "2"},
};

// The enemy symbols of field map 20: character rows over the large sample enemy's model row.
struct SymbolCharaRow {
    const char* chara;  // tag without "CHARA_"
};
constexpr const char* kSymbolModelRow = "MON002";
constexpr const char* kSymbolTexture = "enemy_large";
constexpr SymbolCharaRow kSymbolCharaRows[] = {{"MON003"}, {"MON004"}};

// The workshop's people beside the baker: character rows over the person's and the
// shopkeeper's model rows.
struct PersonCharaRow {
    const char* chara;  // tag without "CHARA_"
    const char* base;   // the model row
    const char* texture;
};
constexpr PersonCharaRow kPersonCharaRows[] = {{"NPC003", "NPC002", "npc_shopkeeper"},
                                               {"NPC004", "NPC001", "npc_person"},
                                               {"NPC005", "NPC001", "npc_person"},
                                               {"NPC006", "NPC001", "npc_person"}};

void appendPersonCharaRows(std::vector<XmlRow>& charas) {
    for (const PersonCharaRow& person : kPersonCharaRows) {
        const std::string tag = std::string("CHARA_") + person.chara;
        requireTag(&vantor::charaTagToIndex, tag);
        const auto row = static_cast<std::size_t>(vantor::charaTagToIndex(tag.c_str()));
        // Between the sample rows: the rows up to it are there already, and it is empty.
        if (charas.size() <= row) charas.resize(row + 1);
        if (!charas[row].empty()) throw std::runtime_error("person row taken");
        charas[row] = XmlRow{{"BaseTag", person.base},
                          {"LoadTexture", person.texture},
                          {"Size", charaXmlVector(1, 1, 1)},
                          {"Color", charaXmlVector(1, 1, 1)},
                          {"Extra", charaXmlVector(0.3f, 0.6f, 0.8f)},
                          {"bbScale", "1"},
                          {"High", "0"},
                          {"Height", "160"},
                          {"Radius", "30"},
                          {"CamH", "140"},
                          {"CamR", "60"},
                          {"Foot", "0"},
                          {"Body", "0.5"},
                          {"Face", "0.9"},
                          {"Head", "1"}};
    }
}

// The monsters the sample battles name, each a character row 16 + its monster id over one of
// the two sample enemies' model rows, by race: the slugs (monsters 0 to 10) the slime, the others
// the beast. Monster 33 is the sample enemy's (the encounter rows of map 20's symbols, which the
// field draws with the beast); 0, 5, 64, 65 and 75 are the battle simulation's. Monster 74 has no
// row: character 90 is also map 20's far symbols of behaviour 135, which stand without a model.
struct MonsterCharaRow {
    std::int32_t monster;
    bool small;
};
constexpr std::int32_t kMonsterCharaOffset = 16;
constexpr MonsterCharaRow kMonsterCharaRows[] = {{0, true},   {5, true},   {33, false},
                                                 {64, false}, {65, false}, {75, false}};

void appendMonsterCharaRows(std::vector<XmlRow>& charas) {
    for (const MonsterCharaRow& monster : kMonsterCharaRows) {
        const auto row = static_cast<std::size_t>(kMonsterCharaOffset + monster.monster);
        if (charas.size() <= row) charas.resize(row + 1);
        if (!charas[row].empty()) throw std::runtime_error("monster row taken");
        // The camera frames a monster by its CamH and CamR: the slime 45 cm high and 64 wide,
        // the beast 2 m high and 72 cm wide.
        charas[row] = XmlRow{{"BaseTag", monster.small ? "MON001" : "MON002"},
                             {"LoadTexture", monster.small ? "enemy_small" : "enemy_large"},
                             {"Size", charaXmlVector(1, 1, 1)},
                             {"Color", charaXmlVector(1, 1, 1)},
                             {"Extra", charaXmlVector(0.3f, 0.6f, 0.8f)},
                             {"bbScale", "1"},
                             {"High", "0"},
                             {"Height", monster.small ? "45" : "200"},
                             {"Radius", monster.small ? "32" : "50"},
                             {"CamH", monster.small ? "45" : "200"},
                             {"CamR", monster.small ? "40" : "100"},
                             {"Foot", "0"},
                             {"Body", "0.5"},
                             {"Face", "0.9"},
                             {"Head", "1"}};
    }
}

void appendSymbolCharaRows(std::vector<XmlRow>& charas) {
    for (const SymbolCharaRow& symbol : kSymbolCharaRows) {
        const std::string tag = std::string("CHARA_") + symbol.chara;
        requireTag(&vantor::charaTagToIndex, tag);
        const auto row = static_cast<std::size_t>(vantor::charaTagToIndex(tag.c_str()));
        if (charas.size() > row) throw std::runtime_error("symbol rows out of order");
        while (charas.size() < row) charas.push_back({});
        charas.push_back({{"BaseTag", kSymbolModelRow},
                          {"LoadTexture", kSymbolTexture},
                          {"Size", charaXmlVector(1, 1, 1)},
                          {"Color", charaXmlVector(1, 1, 1)},
                          {"Extra", charaXmlVector(0.3f, 0.6f, 0.8f)},
                          {"bbScale", "1"},
                          {"High", "0"},
                          {"Height", "200"},
                          {"Radius", "50"},
                          {"CamH", "140"},
                          {"CamR", "100"},
                          {"Foot", "0"},
                          {"Body", "0.5"},
                          {"Face", "0.9"},
                          {"Head", "1"}});
    }
}

// The chest objects: each look a character row over the one chest model row, whose first motion
// (BOX, the lid's opening) its gimmick plays raw as motion 0. Rows after every sample character.
void appendChestObjectRows(std::vector<XmlRow>& charas, std::vector<XmlRow>& bases) {
    const std::string base = sampleTag(vantor::TagList::CharaBase, kChestObjectModelRow);
    const std::string prefix = "CHARA_BASE_";
    if (base.rfind(prefix, 0) != 0) throw std::runtime_error("no chest model row: " + base);
    for (const ChestObjectRow& chest : kChestObjectRows) {
        const auto row = static_cast<std::size_t>(chest.chara);
        if (charas.size() > row) throw std::runtime_error("chest rows out of order");
        while (charas.size() < row) charas.push_back({});
        charas.push_back({{"BaseTag", base.substr(prefix.size())},
                          {"LoadTexture", chest.texture},
                          {"Size", charaXmlVector(1, 1, 1)},
                          {"Color", charaXmlVector(1, 1, 1)},
                          {"Extra", charaXmlVector(0, 0, 0)},
                          {"bbScale", "1"},
                          {"High", "0"},
                          {"Height", "70"},
                          {"Radius", "50"},
                          {"CamH", "60"},
                          {"CamR", "20"},
                          {"Foot", "0"},
                          {"Body", "0.5"},
                          {"Face", "0.9"},
                          {"Head", "1"}});
    }
    const auto row = static_cast<std::size_t>(kChestObjectModelRow);
    if (bases.size() > row) throw std::runtime_error("chest model row out of order");
    while (bases.size() < row) bases.push_back({});
    const std::string model = kChestObjectModel;
    bases.push_back({{"Directory", kChestObjectFolder},
                     {"FileHead", model},
                     {"Model", model},
                     {"Motion1", kChestObjectMotions},
                     {"FMrad", "0.5"},
                     {"FMhig", "0.7"},
                     {"FMslp", "45"},
                     {"BOX", kChestOpenClip}});
}

CharaTableRows charaSampleRows() {
    CharaTableRows tables = CharaTableRows::empty();
    std::vector<XmlRow> charas;
    std::vector<XmlRow> bases;
    for (const SampleCharaRow& sample : kSampleCharaRows) {
        const std::string member = sample.chara;
        const std::string model = sample.base;
        requireTag(&vantor::charaTagToIndex, "CHARA_" + member);
        requireTag(&vantor::charaBaseTagToIndex, "CHARA_BASE_" + model);
        // Both tables fill in enumeration order: empty rows up to this character's.
        const auto charaRow =
            static_cast<std::size_t>(vantor::charaTagToIndex(("CHARA_" + member).c_str()));
        while (charas.size() < charaRow) charas.push_back({});
        charas.push_back({{"BaseTag", model},
                          {"LoadTexture", sample.model},
                          {"Size", charaXmlVector(1, 1, 1)},
                          {"Color", charaXmlVector(1, 1, 1)},
                          {"Extra", charaXmlVector(0.3f, 0.6f, 0.8f)},
                          {"bbScale", "1"},
                          {"High", "0"},
                          {"Height", sample.height},
                          {"Radius", "30"},
                          {"CamH", "140"},
                          {"CamR", sample.camR},
                          {"Foot", "0"},
                          {"Body", "0.5"},
                          {"Face", "0.9"},
                          {"Head", "1"}});
        const std::size_t row =
            static_cast<std::size_t>(vantor::charaBaseTagToIndex(("CHARA_BASE_" + model).c_str()));
        while (bases.size() < row) bases.push_back({});
        const std::string lower = sample.model;
        // The field body (the loader makes its metres centimetres) walks up slopes of 45 degrees.
        XmlRow base = {{"Directory", sample.folder},
                       {"FileHead", lower},
                       {"Model", lower},
                       {"Motion1", lower + "_field"},
                       {"FMrad", sample.fmRad},
                       {"FMhig", sample.fmHig},
                       {"FMslp", "45"}};
        for (const auto& [column, clip] : sampleMotionColumns(lower == kLeaderModel))
            base.push_back({column, clip});
        if (lower == kPersonModel) {
            for (const LeaderFieldMotion& motion : kPersonFieldMotions)
                base.push_back({motion.column, motion.clip});
        }
        bases.push_back(base);
    }
    appendPersonCharaRows(charas);
    appendMonsterCharaRows(charas);
    appendSymbolCharaRows(charas);
    appendChestObjectRows(charas, bases);
    tables.chara = charas;
    tables.charaBase = bases;
    tables.charaDiv = std::vector<XmlRow>{{{"BaseTag", "PC00A"},
                                           {"MotionTag", "F_WAIT"},
                                           {"Div0", charaXmlVector(0, 2, 1)},
                                           {"Div1", charaXmlVector(0, 2, 0)}}};
    for (XmlRow& row : leaderDivisionRows()) tables.charaDiv->push_back(std::move(row));
    tables.subCharaDiv = std::vector<XmlRow>{
        {{"BaseTag", "PC01A"}, {"MotionTag", "F_WAIT"}, {"Div0", charaXmlVector(0, 60, 1)}}};
    tables.effects = std::vector<XmlRow>{{{"CharaTag", "CHARA_PC00"},
                                          {"Node", "hand_R"},
                                          {"FollowAlpha", "1"},
                                          {"Type", "0"},
                                          {"Number", "0"},
                                          {"Pos", charaXmlVector(0, 0.1f, 0)},
                                          {"Rot", charaXmlVector(0, 0, 0)},
                                          {"Scale", charaXmlVector(100, 100, 100)},
                                          {"Color", charaXmlVector(1, 1, 1, 1)}}};
    tables.partsChange =
        std::vector<XmlRow>{{{"BaseTag", "PC00A"}, {"GroupNo", "0"}, {"Node1", "cape_*"}}};
    tables.pakaPaka = std::vector<XmlRow>{{{"BaseTag", "PC00A"},
                                           {"GroupNo", "0"},
                                           {"Node1", "mouth_open"},
                                           {"Node2", "mouth_close"}}};
    tables.weapons =
        std::vector<XmlRow>{{{"BaseTag", "PC00A"}, {"WeaponNo", "0"}, {"Node1", "wp_staff"}}};
    const std::string se = "SE_FLD_001";
    requireTag(&vantor::seTagToIndex, se);
    tables.soundEffects = std::vector<XmlRow>{{{"baseTag", "CHARA_BASE_PC00A"},
                                               {"charaTag", ""},
                                               {"motionTag", "MOTION_RUN"},
                                               {"frame", "10"},
                                               {"seTag", se},
                                               {"randPitch", charaXmlVector(0, 0, 0)},
                                               {"is3DSE", "true"},
                                               {"maxDistance", "2000"},
                                               {"minDistance", "200"},
                                               {"volume", "1"},
                                               {"randPlayRate", "100"}}};
    return tables;
}

}  // namespace

std::vector<std::uint8_t> charaTableCorpusSeed() {
    std::vector<std::uint8_t> seed;
    for (const auto& [path, text] : charaTableTexts(charaSampleRows())) {
        if (!seed.empty()) seed.push_back(0);
        seed.insert(seed.end(), text.begin(), text.end());
    }
    return seed;
}

CharaTableRows charaTableSampleRows() { return charaSampleRows(); }

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> charaTableSampleFiles() {
    return charaTableSampleFiles(charaSampleRows());
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> charaTableSampleFiles(
    const CharaTableRows& tables) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& [path, text] : charaTableTexts(tables)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        files.emplace_back(path + ".e",
                           codedFile(std::vector<std::uint8_t>(bytes, bytes + text.size()),
                                     CodedHeader::Version2, 0x1234));
    }
    return files;
}

}  // namespace z64test
