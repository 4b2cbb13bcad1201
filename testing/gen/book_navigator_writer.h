// Writer of the book navigator table of the sample data: the XML text of
// "Saves/bookNavi/bookNavigator.xml" with made-up hints - story hints between events of the
// event list and recipe hints over learning states of recipe ideas, at a few priorities - whose
// tag columns use rows of the content and vocabulary lists, so every tag converts.
// Deterministic.
//
// Built into the sample-data generator, which links the data library for the lists.
#pragma once

#include <string>

namespace z64test {

// The file the table is read from (without ".e").
inline constexpr const char* kBookNavigatorSampleFile = "Saves/bookNavi/bookNavigator.xml";

// The table's XML text.
std::string bookNavigatorSampleTable();

}  // namespace z64test
