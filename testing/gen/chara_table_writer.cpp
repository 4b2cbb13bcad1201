// The sample character tables, written from rows of our own.
#include "testing/gen/chara_table_writer.h"

#include <stdexcept>

#include "data/tables/tag_converters.h"
#include "testing/chara_table_writer.h"
#include "testing/codec_writer.h"

namespace z64test {

namespace {

void requireTag(std::int32_t (*convert)(const char*), const std::string& tag) {
    if (convert(tag.c_str()) < 0) throw std::runtime_error("no such tag: " + tag);
}

// A row's motion columns: the table's motions named by the sample clips (file head, '_', name).
std::vector<std::pair<std::string, std::string>> sampleMotionColumns() {
    return {
        {"WAIT", "idle"},     {"F_WAIT", "idle"},        {"WALK", "walk"}, {"RUN", "run"},
        {"B_RUN", "run"},     {"JUMP", "jump"},          {"TALK", "talk"}, {"ATTACK00", "attack"},
        {"DAMAGE", "damage"}, {"WIN_ACTION", "victory"}, {"DOWN", "down"}};
}

// The sample characters: the party members take CHARA_PC00..PC03 and model rows PC00A..PC03A;
// the person, the shopkeeper and the two enemies the first NPC and monster rows.
struct SampleCharaRow {
    const char* chara;  // tag without "CHARA_"
    const char* base;   // model row tag without "CHARA_BASE_"
    const char* model;  // file head, as the sample model names give it
    const char* folder;
    const char* height;
};
constexpr SampleCharaRow kSampleCharaRows[] = {
    {"PC00", "PC00A", "pc00a", "Chara/PC00", "160"},
    {"PC01", "PC01A", "pc01a", "Chara/PC01", "160"},
    {"PC02", "PC02A", "pc02a", "Chara/PC02", "160"},
    {"PC03", "PC03A", "pc03a", "Chara/PC03", "160"},
    {"NPC001", "NPC001", "npc_person", "Chara/NPC001", "160"},
    {"NPC002", "NPC002", "npc_shopkeeper", "Chara/NPC002", "160"},
    {"MON001", "MON001", "enemy_small", "Chara/MON001", "45"},
    {"MON002", "MON002", "enemy_large", "Chara/MON002", "200"},
};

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
                          {"CamR", "400"},
                          {"Foot", "0"},
                          {"Body", "0.5"},
                          {"Face", "0.9"},
                          {"Head", "1"}});
        const std::size_t row =
            static_cast<std::size_t>(vantor::charaBaseTagToIndex(("CHARA_BASE_" + model).c_str()));
        while (bases.size() < row) bases.push_back({});
        const std::string lower = sample.model;
        XmlRow base = {{"Directory", sample.folder},
                       {"FileHead", lower},
                       {"Model", lower},
                       {"Motion1", lower + "_field"},
                       {"FMrad", "0.3"},
                       {"FMhig", "1.6"},
                       {"FMslp", "0.5"}};
        for (const auto& [column, clip] : sampleMotionColumns()) base.push_back({column, clip});
        bases.push_back(base);
    }
    tables.chara = charas;
    tables.charaBase = bases;
    tables.charaDiv = std::vector<XmlRow>{{{"BaseTag", "PC00A"},
                                           {"MotionTag", "F_WAIT"},
                                           {"Div0", charaXmlVector(0, 2, 1)},
                                           {"Div1", charaXmlVector(0, 2, 0)}}};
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

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> charaTableSampleFiles() {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& [path, text] : charaTableTexts(charaSampleRows())) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        files.emplace_back(path + ".e",
                           codedFile(std::vector<std::uint8_t>(bytes, bytes + text.size()),
                                     CodedHeader::Version2, 0x1234));
    }
    return files;
}

}  // namespace z64test
