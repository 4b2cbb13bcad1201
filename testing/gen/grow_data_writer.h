// Writer of the growth table of the sample data: the XML text of "Saves/grow/GrowData.xml" with
// made-up rows for each of the nine party members - stat gains, an all-round gain, an effect, a
// skill upgrade, learnt skills and a story flag - whose tag columns use rows of the content and
// vocabulary lists (party, growth position, growth kind, party parameter and event tags), so
// every tag converts. Deterministic.
//
// Built into the sample-data generator, which links the data library for the lists.
#pragma once

#include <string>

namespace z64test {

// The file the table is read from (without ".e").
inline constexpr const char* kGrowDataSampleFile = "Saves/grow/GrowData.xml";

// The table's XML text.
std::string growDataSampleTable();

}  // namespace z64test
