// The sample character tables, written from rows of our own.
#include "testing/gen/chara_table_writer.h"

#include <stdexcept>

#include "data/tables/tag_converters.h"
#include "testing/chara_table_writer.h"
#include "testing/codec_writer.h"

namespace z64test {

namespace {

// The party members 0..3 and their first model variant.
constexpr const char* kSampleCharaMembers[] = {"PC00", "PC01", "PC02", "PC03"};

void requireTag(std::int32_t (*convert)(const char*), const std::string& tag) {
    if (convert(tag.c_str()) < 0) throw std::runtime_error("no such tag: " + tag);
}

CharaTableRows charaSampleRows() {
    CharaTableRows tables = CharaTableRows::empty();
    std::vector<XmlRow> charas;
    std::vector<XmlRow> bases;
    for (const char* member : kSampleCharaMembers) {
        const std::string model = std::string(member) + "A";
        requireTag(&vantor::charaTagToIndex, std::string("CHARA_") + member);
        requireTag(&vantor::charaBaseTagToIndex, "CHARA_BASE_" + model);
        charas.push_back({{"BaseTag", model},
                          {"Size", charaXmlVector(1, 1, 1)},
                          {"Color", charaXmlVector(1, 1, 1)},
                          {"Extra", charaXmlVector(0.3f, 0.6f, 0.8f)},
                          {"bbScale", "1"},
                          {"High", "0"},
                          {"Height", "160"},
                          {"Radius", "30"},
                          {"CamH", "140"},
                          {"CamR", "400"},
                          {"Foot", "0"},
                          {"Body", "0.5"},
                          {"Face", "0.9"},
                          {"Head", "1"}});
        // Model rows fill in enumeration order: empty rows up to this member's first variant.
        const std::size_t row =
            static_cast<std::size_t>(vantor::charaBaseTagToIndex(("CHARA_BASE_" + model).c_str()));
        while (bases.size() < row) bases.push_back({});
        std::string lower = model;
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        bases.push_back({{"Directory", std::string("Chara/") + member},
                         {"FileHead", lower},
                         {"Model", lower},
                         {"Motion1", lower + "_field"},
                         {"FMrad", "0.3"},
                         {"FMhig", "1.6"},
                         {"FMslp", "0.5"},
                         {"WAIT", "wait"},
                         {"WALK", "walk"},
                         {"RUN", "run"},
                         {"F_WAIT", "f_wait"},
                         {"TALK", "talk"}});
    }
    tables.chara = charas;
    tables.charaBase = bases;
    tables.charaDiv = std::vector<XmlRow>{{{"BaseTag", "PC00A"},
                                           {"MotionTag", "F_WAIT"},
                                           {"Div0", charaXmlVector(0, 30, 0)},
                                           {"Div1", charaXmlVector(30, 90, 1)}}};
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
