// The sample growth table: twelve rows per party member, positions from the member's own growth
// tags (numbers 01..11 and 21).
#include "testing/gen/grow_data_writer.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "testing/coded_file_writer.h"
#include "testing/gen/sample_tags.h"

namespace z64test {

namespace {

// Makes the growth table as XML text, twelve rows for each of the nine members. growMemberRows
// supplies a member's content, and growDataSampleTable adds the tags that depend on the member and
// turns the numbers into text. Parameter, event and growth tags are run through the data library's
// converters on the way, and one that fails throws, so no table is returned with such a tag in it.
constexpr int kGrowMembers = 9;

// A tag the generic argument converter must know; throws otherwise.
std::string growKnownTag(const std::string& tag) {
    // A negative value means the converter does not know the tag; zero counts as known. The tag is
    // returned unchanged so that the check can sit inside an expression.
    if (vantor::tagValueFromString(tag.c_str()) < 0)
        throw std::runtime_error("tag does not convert: " + tag);
    return tag;
}

// One row's made-up content.
struct GrowSampleRow {
    int number;  // 01..40 of the member's growth tags
    int kind;    // GROW_BASE_ row
    const char* name;
    // Their meaning follows kind: a parameter tag and an amount for 0, two skill numbers for 3,
    // one skill number for 4, an event tag for 5.
    std::string prm1, prm2;
    int openLevel, usePoints, maxLevel, icon;
    const char* description;
};

std::vector<GrowSampleRow> growMemberRows(int member) {
    // The member's own skill block of the party tables: commands and their variants from +1,
    // abilities opened only by growth from +29.
    const int own = 10 + 40 * member;
    const auto param = [](const char* tag) { return growKnownTag(tag); };
    const std::string event = growKnownTag("EVENT_CH03_P" + std::to_string(member) + "_200");
    // Each number must be unique within the member, because it becomes part of the row's growth
    // tag.
    return {
        {1, 0, "Max HP Up", param("PARTY_PARAM_MHP"), "20", 1, 2, 5, 1, "Raises max HP."},
        {2, 0, "Max MP Up", param("PARTY_PARAM_MMP"), "10", 1, 2, 5, 2, "Raises max MP."},
        {3, 0, "Attack Up", param("PARTY_PARAM_ATK"), "3", 5, 3, 5, 3, "Raises attack."},
        {4, 0, "Defence Up", param("PARTY_PARAM_DEF"), "3", 5, 3, 5, 4, "Raises defence."},
        {5, 0, "Speed Up", param("PARTY_PARAM_SPD"), "2", 10, 3, 5, 5, "Raises speed."},
        {6, 0, "Max LP Up", param("PARTY_PARAM_MLP"), "1", 10, 5, 3, 6, "Raises max LP."},
        {7, 1, "All-Round Up", "2", "0", 20, 8, 3, 7, "Raises attack, defence and speed."},
        {8, 2, "Steady Hand", "10", "0", 20, 10, 1, 8, "A lasting battle effect."},
        {9, 3, "Skill Upgrade", std::to_string(own + 1), std::to_string(own + 2), 15, 6, 1, 9,
         "Replaces a command by its stronger form."},
        {10, 4, "New Variant", std::to_string(own + 4), "0", 15, 6, 1, 10,
         "Opens a stronger command."},
        {11, 4, "New Ability", std::to_string(own + 29), "0", 25, 8, 1, 11, "Opens an ability."},
        {21, 5, "Memories", event, "0", 30, 10, 1, 12, "Recalls a story of the past."},
    };
}

}  // namespace

std::string growDataSampleTable() {
    std::vector<XmlRow> rows;
    for (int member = 0; member < kGrowMembers; ++member) {
        const std::string party = sampleTag(vantor::TagList::Party, member);
        // Keeps what follows the first underscore of the party tag. Without an underscore, npos +
        // 1 wraps to 0 and the whole tag is kept.
        const std::string code = party.substr(party.find('_') + 1);
        for (const GrowSampleRow& r : growMemberRows(member)) {
            std::string number = std::to_string(r.number);
            // Growth tags carry two digits, so 7 becomes 07 while 21 stays as it is.
            if (number.size() < 2) number.insert(0, "0");
            std::string position = "GROW_DATA_";
            position += code;
            position += '_';
            position += number;
            // The position is pieced together here rather than taken from a list, so it is checked
            // before the row is added.
            if (vantor::growDataTagToIndex(position.c_str()) < 0)
                throw std::runtime_error("growth tag does not convert: " + position);
            rows.push_back({{"effect_name", r.name},
                            {"grow_base_tag", sampleTag(vantor::TagList::GrowBase, r.kind)},
                            {"grow_data_tag", position},
                            {"party_tag", party},
                            {"open_lv", std::to_string(r.openLevel)},
                            {"prm1", r.prm1},
                            {"prm2", r.prm2},
                            {"use_pt", std::to_string(r.usePoints)},
                            {"max_lv", std::to_string(r.maxLevel)},
                            {"icon", std::to_string(r.icon)},
                            {"description", r.description}});
        }
    }
    return xmlTableText(rows, "GrowData", "Grow");
}

}  // namespace z64test
