// The effect pack table's fuzz corpus.
#include "testing/effect_pack_table_corpus.h"

#include <algorithm>
#include <utility>

#include "testing/coded_file_writer.h"

namespace z64test {

namespace {

std::vector<std::uint8_t> packCorpusBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A table of rows and the map entries it must give, as payload lines without the header.
EffectPackTableCorpusFile packCorpusValid(const std::string& name, const std::vector<XmlRow>& rows,
                                          std::vector<std::string> entries) {
    std::size_t charas = 0;
    for (const std::string& e : entries) charas += e.rfind("chara ", 0) == 0 ? 1 : 0;
    std::string payload =
        "loaded 1 " + std::to_string(charas) + " " + std::to_string(entries.size() - charas) + "\n";
    std::sort(entries.begin(), entries.end());
    for (const std::string& e : entries) payload += e + "\n";
    return {name, packCorpusBytes(xmlTableText(rows, "EffPackData", "Data")), true,
            packCorpusBytes(payload)};
}

EffectPackTableCorpusFile packCorpusOther(const std::string& name, const std::string& text) {
    return {name, packCorpusBytes(text), false, {}};
}

XmlRow packCorpusRow(const std::string& pack, const std::string& type, const std::string& tag) {
    return {{"pack_no", pack}, {"tag_type", type}, {"tag", tag}};
}

}  // namespace

std::vector<EffectPackTableCorpusFile> effectPackTableCorpus() {
    std::vector<EffectPackTableCorpusFile> files;
    files.push_back(packCorpusValid(
        "later_row_wins",
        {packCorpusRow("3", "0", "CHARA_PC01"), packCorpusRow("1", "1", "EVENT_AA01_010"),
         packCorpusRow("12", "0", "CHARA_PC01"), packCorpusRow("0", "0", "CHARA_NPC001")},
        {"chara CHARA_PC01 12", "chara CHARA_NPC001 0", "event EVENT_AA01_010 1"}));
    files.push_back(packCorpusValid(
        "ignored_types",
        {packCorpusRow("5", "2", "CHARA_PC00"), packCorpusRow("6", "-1", "CHARA_PC00"),
         packCorpusRow("7", "1", "EVENT_AA01_010"), packCorpusRow("8", "3", "EVENT_AA01_010")},
        {"event EVENT_AA01_010 7"}));
    files.push_back(packCorpusValid(
        "unknown_tags",
        {packCorpusRow("4", "0", "CHARA_NOBODY"), packCorpusRow("9", "0", ""),
         packCorpusRow("-2", "1", "EVENT_NEVER"), packCorpusRow("2", "0", "chara_pc01")},
        {"chara -1 2", "event -1 -2"}));
    // Absent columns: pack 0, tag type 0, an empty (unknown) tag.
    files.push_back(
        packCorpusValid("defaults",
                        {{{"tag", "CHARA_MON001"}},
                         {{"pack_no", "2147483647"}, {"tag", "CHARA_NC00"}},
                         {{"tag_type", "1"}}},
                        {"chara CHARA_MON001 0", "chara CHARA_NC00 2147483647", "event -1 0"}));
    files.push_back(packCorpusValid("no_rows", {}, {}));
    files.push_back(packCorpusOther(
        "nested",
        "<T><D pack_no=\"1\" tag=\"CHARA_PC01\"><D pack_no=\"2\" tag=\"CHARA_PC02\"/></D>"
        "text<!-- c --><D tag_type=\"1\" tag=\"EVENT_AA01_010\" pack_no=\"x9\"/></T>"));
    files.push_back(packCorpusOther(
        "extreme_numbers",
        "<T><D pack_no=\"99999999999\" tag=\"CHARA_PC01\"/><D pack_no=\"-2147483648\" "
        "tag_type=\"4294967296\" tag=\"CHARA_PC02\"/><D pack_no=\" 7\" tag_type=\"+1\" "
        "tag=\"EVENT_AA01_010\"/><D tag=\"&lt;CHARA&amp;\"/></T>"));
    files.push_back(packCorpusOther("unclosed", "<T><D pack_no=\"1\" tag=\"CHARA_PC01\"></T>"));
    files.push_back(packCorpusOther("not_xml", "pack_no=1 tag=CHARA_PC01"));
    files.push_back(packCorpusOther("empty", ""));
    return files;
}

}  // namespace z64test
