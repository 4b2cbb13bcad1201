// The event check file writer and its fuzz corpus.
#include "testing/event_check_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "testing/byte_writer.h"

namespace z64test {
namespace {

using EcdBytes = std::vector<std::uint8_t>;
using EcdWords = std::vector<std::int32_t>;

// Turns record descriptions into event check bytes and into the text a reader's result is compared
// with, and builds the fuzz corpus from both. eventCheckFile writes counts from the containers
// unless an override is set, while eventCheckPayload ignores overrides and cuts, so it fits only
// undamaged files. Both take the fields from EventCheckRecordSpec::fields. The payload sorts lists
// into groups by the first trigger word, looked up in the table below. Valid corpus files carry a
// payload, damaged ones an empty one.
constexpr std::int32_t kCheckFirstTrigger = 0x7000009A;
// The group of each trigger opcode 0x7000009A..0x700000C9.
constexpr std::int32_t kCheckTriggerGroups[48] = {
    0,  1,  2,  2,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 17, 18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 33, 33, 34, 35, 36, 37, 38, 39, 40};

void appendCheckWord(EcdBytes& out, std::int32_t value) {
    appendWord(out, static_cast<std::uint32_t>(value));
}

std::int32_t checkSizeWord(std::size_t size) { return static_cast<std::int32_t>(size); }

EcdBytes checkPayloadBytes(const std::string& text) { return EcdBytes(text.begin(), text.end()); }

EventCheckCorpusFile validCheckFile(std::string name,
                                    const std::vector<EventCheckRecordSpec>& records) {
    return {std::move(name), eventCheckFile(records), true,
            checkPayloadBytes(eventCheckPayload(records))};
}

EventCheckCorpusFile damagedCheckFile(std::string name,
                                      const std::vector<EventCheckRecordSpec>& records,
                                      const EventCheckFileOptions& options) {
    return {std::move(name), eventCheckFile(records, options), false, {}};
}

}  // namespace

// eventCheckFile writes this array and eventCheckPayload prints it, so a change of order here
// changes the file layout and the expected text together.
std::array<std::int32_t, 14> EventCheckRecordSpec::fields() const {
    return {kind,        priority,    repeatable,  closeFlag,   needsClear,
            reserved[0], reserved[1], reserved[2], earliest[0], earliest[1],
            earliest[2], latest[0],   latest[1],   latest[2]};
}

std::vector<std::uint8_t> eventCheckFile(const std::vector<EventCheckRecordSpec>& records,
                                         const EventCheckFileOptions& options) {
    EcdBytes out;
    // An override changes just the number written; the records that follow stay as given. Three
    // records with recordCount 6 make a file that promises three more than it has.
    appendCheckWord(out, options.recordCount.value_or(checkSizeWord(records.size())));
    for (const EventCheckRecordSpec& record : records) {
        for (const std::int32_t field : record.fields()) appendCheckWord(out, field);
        appendCheckWord(out, record.listCount.value_or(checkSizeWord(record.lists.size())));
        for (const EventCheckListSpec& list : record.lists) {
            appendCheckWord(out, list.wordCount.value_or(checkSizeWord(list.words.size())));
            for (const std::int32_t word : list.words) appendCheckWord(out, word);
        }
    }
    // The cut comes after everything is written, so it can fall inside a word. A keepBytes at or
    // past the end changes nothing; the file is never padded.
    if (options.keepBytes.has_value() && *options.keepBytes < out.size())
        out.resize(*options.keepBytes);
    return out;
}

std::vector<std::int32_t> eventCheckCondition(std::int32_t opcode,
                                              std::vector<std::int32_t> operands) {
    operands.insert(operands.begin(), opcode);
    return operands;
}

std::vector<std::int32_t> eventCheckList(const std::vector<std::vector<std::int32_t>>& conditions) {
    EcdWords words;
    for (const EcdWords& condition : conditions)
        words.insert(words.end(), condition.begin(), condition.end());
    return words;
}

EventCheckRecordSpec eventCheckRecord(std::int32_t priority,
                                      const std::vector<std::vector<std::int32_t>>& lists) {
    EventCheckRecordSpec record;
    record.priority = priority;
    for (const EcdWords& words : lists) record.lists.push_back({words, {}});
    return record;
}

std::int32_t eventCheckListGroup(const std::vector<std::int32_t>& words) {
    for (const std::int32_t word : words) {
        // Subtracting in 64 bits keeps a very negative word from overflowing. The words 0x700000CA
        // and 0x700000AD give 48, just past the table, and 19, which selects group 17.
        const std::int64_t at = std::int64_t{word} - kCheckFirstTrigger;
        if (at >= 0 && at < 48) return kCheckTriggerGroups[at];
    }
    return -1;
}

std::string eventCheckPayload(const std::vector<EventCheckRecordSpec>& records) {
    std::string lines = "records " + std::to_string(records.size()) + "\n";
    // Entries as (event, list, priority), by group, in record and list order.
    std::map<std::int32_t, std::vector<std::array<std::int32_t, 3>>> groups;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const EventCheckRecordSpec& record = records[i];
        const std::int32_t event = static_cast<std::int32_t>(i);
        lines += "record " + std::to_string(i) + ":";
        for (const std::int32_t field : record.fields()) lines += " " + std::to_string(field);
        lines += "\n";
        // A record without lists and a record with one empty list both land in group -1, but the
        // first is entered as list 1 and the second as list 0.
        if (record.lists.empty()) groups[-1].push_back({event, 1, record.priority});
        for (std::size_t j = 0; j < record.lists.size(); ++j) {
            const EcdWords& words = record.lists[j].words;
            lines += "list " + std::to_string(j) + ":";
            for (const std::int32_t word : words) {
                // A space, eight digits and the terminator take 10 of the 12 bytes; the cast makes
                // a negative word print as its 32-bit pattern.
                char hex[12];
                std::snprintf(hex, sizeof hex, " %08x", static_cast<unsigned>(word));
                lines += hex;
            }
            lines += "\n";
            groups[eventCheckListGroup(words)].push_back(
                {event, static_cast<std::int32_t>(j), record.priority});
        }
    }
    for (auto& [group, entries] : groups) {
        // Higher priority goes first, and stability keeps equal ones in record and list order. In
        // groups_and_priorities, group 11 collects 2/0/5, 3/2/9 and 5/0/5 and prints 3/2/9 2/0/5
        // 5/0/5.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a[2] > b[2]; });
        lines += "group " + std::to_string(group) + ":";
        for (const auto& entry : entries) {
            lines += " " + std::to_string(entry[0]) + "/" + std::to_string(entry[1]) + "/" +
                     std::to_string(entry[2]);
        }
        lines += "\n";
    }
    return lines;
}

std::vector<EventCheckCorpusFile> eventCheckCorpus() {
    const EventCheckRecordSpec none = eventCheckRecord(0, {});
    const EventCheckRecordSpec talk = eventCheckRecord(
        5, {eventCheckList({eventCheckCondition(kCheckEventNotOccurrence, {3}),
                            eventCheckCondition(kCheckEventFlagMt, {0, 1})}),
            eventCheckList({eventCheckCondition(kCheckTriggerItemGet, {kCheckAnyValue})})});
    const EventCheckRecordSpec ending =
        eventCheckRecord(5, {eventCheckList({eventCheckCondition(kCheckTriggerEventEnd, {1})})});
    // The leading empty list is written as K = 0 and goes to group -1 as list 0; the other three
    // lists go to groups 1, 11 and 40.
    EventCheckRecordSpec dated = eventCheckRecord(
        9, {{},
            eventCheckList({eventCheckCondition(kCheckTriggerMapChangeAfter, {0, 1, 0, 2})}),
            eventCheckList({eventCheckCondition(kCheckTriggerEventEnd, {2})}),
            eventCheckList({eventCheckCondition(kCheckTriggerAfterRecipeIdea)})});
    dated.kind = 1;
    dated.repeatable = 1;
    dated.needsClear = 1;
    dated.earliest = {1, 4, 1};
    dated.latest = {2, 3, 30};
    // A trigger word as an operand: the list's group is the operand's.
    const EventCheckRecordSpec operand = eventCheckRecord(
        2, {eventCheckList({eventCheckCondition(kCheckEventFlagMt, {kCheckTriggerEventEnd, 1})}),
            {0x700000CA, 0x7FFFFFFF, kCheckTriggerSleepDate, 1, 4, 1}});
    const std::vector<EventCheckRecordSpec> three = {talk, ending, dated};

    EventCheckRecordSpec negativeLists = talk;
    // talk's lists are still written after the -1, so a reader that took it for no lists would
    // start the next record inside this one.
    negativeLists.listCount = -1;
    EventCheckRecordSpec negativeWords = ending;
    negativeWords.lists.push_back({{}, -4});
    EventCheckRecordSpec hugeLists = talk;
    hugeLists.listCount = 0x7FFFFFFF;
    EventCheckRecordSpec hugeWords = dated;
    // At four bytes a word this count needs 8589934588 bytes, more than 32 bits can hold, so a
    // size check done in 32 bits would wrap.
    hugeWords.lists[1].wordCount = 0x7FFFFFFF;

    // In the options the first member is the record count and the second the bytes kept: {{}, 3}
    // cuts the count word itself, {6, {}} overstates it.
    std::vector<EventCheckCorpusFile> files = {
        validCheckFile("no_records", {}),
        validCheckFile("groups_and_priorities", {none, talk, ending, dated, none, ending}),
        validCheckFile("trigger_operands", {operand, ending}),
        damagedCheckFile("empty", {}, {{}, 0}),
        damagedCheckFile("count_cut", three, {{}, 3}),
        damagedCheckFile("records_past_bytes", three, {6, {}}),
        damagedCheckFile("huge_record_count", three, {0x7FFFFFFF, {}}),
        damagedCheckFile("negative_counts", {negativeLists, negativeWords, talk}, {}),
        damagedCheckFile("huge_list_count", {talk, hugeLists}, {}),
        damagedCheckFile("huge_word_count", {talk, hugeWords, talk}, {}),
    };
    const EcdBytes whole = eventCheckFile(three);
    files.push_back(damagedCheckFile("cut_in_words", three, {{}, whole.size() - 6}));
    // The count and the first two records take 172 bytes, and 30 more end two bytes into the
    // eighth field of dated.
    files.push_back(
        damagedCheckFile("cut_in_fields", three, {{}, eventCheckFile({talk, ending}).size() + 30}));
    return files;
}

}  // namespace z64test
