// Writer of the sample data's event files: the script and message file of event 1, which the
// title starts on New game, and of event 3, which follows it; the event process table giving
// event 1 its pre- and post-event lists, and the event check table of events 0..3.
// Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// Paths under "ROOT:Event/", as the event index tables give them for event 1.
constexpr const char* kEventScriptSamplePath = "event/MM01/EVENT_MM01_010.ebd";

// (path under the data folder, bytes): the scripts, the message files, the process and check
// tables.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> eventSampleFiles();

}  // namespace z64test
