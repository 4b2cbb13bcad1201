// Writer of the system message tables of the sample data: the plain XML texts of
// "Saves/systemMessage/SysMess.xml" (one made-up message per row of the system message list,
// each member's rows spoken by that member, the basket's "no room" notice (565) and the
// save-screen rows as system notices),
// "SysInfo.xml" and "Menu_Line_Help.xml". Tag columns use only rows of the character, name, buc
// and balloon-kind lists, so every tag converts. Deterministic.
//
// Built into the sample-data generator, which links the data library for the lists.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path relative to the data folder, plain XML text) of the three files.
std::vector<std::pair<std::string, std::string>> systemMessageSampleFiles();

}  // namespace z64test
