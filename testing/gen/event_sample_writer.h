// Writer of the sample data's event files: the script and message file of event 1, which the
// title starts on New game, and of event 3, which follows it; the script of event 2, which the
// title starts for the new game's field and which enters field map 20; the script and message
// file of event 4, which the leader starts by walking into a square of map 20; the script of
// event 5, which brings rain from another square of map 20; the scripts and message files of
// event 192 (after the first talk with the workshop's baker) and event 193 (before a talk with
// the shy apprentice, ending it); the script and message file of event 921, the workshop's
// welcome on the return home; the event process table giving event 1 its pre- and post-event
// lists, and the event check table of events 0..921.
// Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/gen/field_map_sample_writer.h"

namespace z64test {

struct EventScript;

// Paths under "ROOT:Event/", as the event index tables give them for event 1.
constexpr const char* kEventScriptSamplePath = "event/MM01/EVENT_MM01_010.ebd";

// Event 2's script, as the event index tables give it.
constexpr const char* kFieldEntryEventScriptPath = "event/MM01/EVENT_MM01_015.ebd";

// Event 4's script, as the event index tables give it.
constexpr const char* kFieldEventScriptPath = "event/MM01/EVENT_MM01_025.ebd";

// Event 5's script, as the event index tables give it.
constexpr const char* kRainEventScriptPath = "event/MM01/EVENT_MM01_030.ebd";

// The workshop's shy apprentice, whose talk-before event ends every talk with her.
constexpr const char* kShyApprenticeCharaTag = "CHARA_NPC006";

// (path under the data folder, bytes): the scripts, the message files, the process and check
// tables.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> eventSampleFiles();
// Event 2's script: a wait of a tenth of a second, the change to field map 20, the characters'
// models updated and the map's characters placed again, the end word; and its file.
EventScript fieldEntryEventScript();
std::vector<std::uint8_t> fieldEntryEventScriptFile();

// Fuzz seeds of event 4's script and message file and of the whole check table, each valid
// beside its payload.
std::vector<FieldMapCorpusFile> eventSampleCorpusFiles();

}  // namespace z64test
