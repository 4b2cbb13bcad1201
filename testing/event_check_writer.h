// Writer of event check files (".ecd"): little-endian int32 words, the record count N, then per
// event index its fourteen fields, its list count L and L lists, each a word count K and K
// condition words. Any count can be written wrong and the file cut short, for the reader's
// failure paths. Also the fuzz corpus. Functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

// A few condition and trigger opcodes the tests and the sample data use.
constexpr std::int32_t kCheckEventOccurrence = 0x70000020;         // event w1 executed
constexpr std::int32_t kCheckEventNotOccurrence = 0x70000021;      // event w1 not executed
constexpr std::int32_t kCheckEventFlagMt = 0x70000028;             // work flag w1 >= w2
constexpr std::int32_t kCheckFileExists = 0x70000063;              // event w1's script exists
constexpr std::int32_t kCheckTriggerMapChangeBefore = 0x7000009A;  // group 0, four operands
constexpr std::int32_t kCheckTriggerMapChangeAfter = 0x7000009B;   // group 1, four operands
constexpr std::int32_t kCheckTriggerItemGet = 0x700000A2;          // group 6
constexpr std::int32_t kCheckTriggerMixFailed = 0x700000A4;        // group 8
constexpr std::int32_t kCheckTriggerEventEnd = 0x700000A7;         // group 11
constexpr std::int32_t kCheckTriggerSleepDate = 0x700000AD;        // group 17, a date
constexpr std::int32_t kCheckTriggerCorvellReturn = 0x700000B9;    // group 26, no operand
constexpr std::int32_t kCheckTriggerAfterRecipeIdea = 0x700000C9;  // group 40, no operand
constexpr std::int32_t kCheckAnyValue = 0x60000002;

struct EventCheckListSpec {
    std::vector<std::int32_t> words;
    std::optional<std::int32_t> wordCount;  // K written in place of words.size()
};

struct EventCheckRecordSpec {
    std::int32_t kind = 0;
    std::int32_t priority = 0;
    std::int32_t repeatable = 0;
    std::int32_t closeFlag = 0;
    std::int32_t needsClear = 0;
    std::array<std::int32_t, 3> reserved{};
    std::array<std::int32_t, 3> earliest{};  // year, month, day
    std::array<std::int32_t, 3> latest{};    // year, month, day
    std::vector<EventCheckListSpec> lists;
    std::optional<std::int32_t> listCount;  // L written in place of lists.size()

    // The fourteen fields in file order.
    std::array<std::int32_t, 14> fields() const;
};

struct EventCheckFileOptions {
    std::optional<std::int32_t> recordCount;  // N written in place of the number of records
    std::optional<std::size_t> keepBytes;     // a short file: only the first bytes
};

std::vector<std::uint8_t> eventCheckFile(const std::vector<EventCheckRecordSpec>& records,
                                         const EventCheckFileOptions& options = {});

// One condition: its opcode and operands.
std::vector<std::int32_t> eventCheckCondition(std::int32_t opcode,
                                              std::vector<std::int32_t> operands = {});
// Conditions one after another, as one list.
std::vector<std::int32_t> eventCheckList(const std::vector<std::vector<std::int32_t>>& conditions);
// A record of a priority with lists written as they stand (an empty list has K = 0), its other
// fields 0.
EventCheckRecordSpec eventCheckRecord(std::int32_t priority,
                                      const std::vector<std::vector<std::int32_t>>& lists);

// The trigger group of a list as the table's builder must find it: that of its first word in
// 0x7000009A..0x700000C9, -1 without one.
std::int32_t eventCheckListGroup(const std::vector<std::int32_t>& words);

// What the table holds after a whole read, in lines: "records <N>", per record
// "record <i>:" and its fourteen fields as " %d", per list "list <j>:" and its words as " %08x";
// then per group in ascending order "group <g>:" and its entries as " <event>/<list>/<priority>"
// in candidate order (a record without lists gives " <event>/1/<priority>" to group -1). Only
// for files written whole.
std::string eventCheckPayload(const std::vector<EventCheckRecordSpec>& records);

// Inputs of the event-check fuzz target. A valid input is one read whole; its payload is
// eventCheckPayload of its records.
struct EventCheckCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<EventCheckCorpusFile> eventCheckCorpus();

}  // namespace z64test
