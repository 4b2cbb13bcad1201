// Writer of the sample battles' action scripts under "Event/skill/": for party members 0..3 the
// numbered scripts of their skill lists, the victory, level-up and escape numbers and the normal
// attack's presentation numbers; for the monsters the sample battles name (and the first monster
// of each one's family, whose scripts show the family's normal attack) the numbered scripts of
// their skill columns and attack numbers; the skill and monster script paths of those rows; and
// the 388 common scripts. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/gen/field_map_sample_writer.h"

namespace z64test {

struct EventScript;

// An action script: the actor (10000) plays its attack motion, waits a tenth of a second, hits
// hits times (sub 0: hit effect 0, value 0, share 100), then sets its hit-script-done (sub 2) and
// script-finished (sub 1) markers.
EventScript battleActionScript(std::int32_t hits);
// A common script: a wait of a tenth of a second, then hits hit markers of the character the
// script is started with (10002), as a chain attack's scripts carry them.
EventScript battleCommonScript(std::int32_t hits);

// (path under the data folder, bytes) of every file.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> battleScriptSampleFiles();

// Fuzz seeds of the event-script target: a two-hit action script and a chain attack's common
// script, each valid beside its payload.
std::vector<FieldMapCorpusFile> battleScriptCorpusFiles();

}  // namespace z64test
