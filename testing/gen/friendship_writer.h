// Writer of the friendship tables of the sample data: the XML texts of the six files under
// "Saves/Friend/" with made-up rows for the fourteen friends - caps raised by story events,
// present values by item kind and a few favourite items, five return gifts each, eleven reaction
// ranges and a message per reaction. Every tag column uses rows of the content lists (friend,
// character, event, item, collect group and system message tags), so every tag converts.
// Deterministic.
//
// Built into the sample-data generator, which links the data library for the lists.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path without ".e", XML text) of point.xml, present_base.xml, present_ex.xml, return.xml,
// fluctuate.xml and mess.xml, in that order.
std::vector<std::pair<std::string, std::string>> friendshipSampleFiles();

}  // namespace z64test
