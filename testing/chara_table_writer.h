// Test writer of the nine character tables under "Saves/chara/": each table's rows as
// (attribute, value) cells, written as coded XML files (name + ".e") or answered as their texts.
// A table left out (not present) gets no file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/coded_file_writer.h"

namespace z64test {

struct CharaTableRows {
    std::optional<std::vector<XmlRow>> chara;         // Chara.xml
    std::optional<std::vector<XmlRow>> charaBase;     // CharaBase.xml
    std::optional<std::vector<XmlRow>> charaDiv;      // CharaDiv.xml
    std::optional<std::vector<XmlRow>> subCharaDiv;   // SubCharaDiv.xml
    std::optional<std::vector<XmlRow>> effects;       // CharaEffect.xml
    std::optional<std::vector<XmlRow>> partsChange;   // CharaPartsChange.xml
    std::optional<std::vector<XmlRow>> pakaPaka;      // CharaPakaPaka.xml
    std::optional<std::vector<XmlRow>> weapons;       // CharaWeapon.xml
    std::optional<std::vector<XmlRow>> soundEffects;  // CharaSoundEffect.xml

    // Every table present and empty.
    static CharaTableRows empty();
};

// "x,y,z" as the tables write a vector.
std::string charaXmlVector(float x, float y, float z);
std::string charaXmlVector(float x, float y, float z, float w);

// (path under the data folder without ".e", XML text) of each present table, in load order.
std::vector<std::pair<std::string, std::string>> charaTableTexts(const CharaTableRows& tables);

// Writes each present table as folder / (path + ".e") and removes the file of each absent one.
void writeCharaTables(const std::filesystem::path& folder, const CharaTableRows& tables);

}  // namespace z64test
