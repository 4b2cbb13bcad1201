// The nine character tables written from rows of cells.
#include "testing/chara_table_writer.h"

#include <cstdio>
#include <system_error>

namespace z64test {

namespace {

// Turns rows of cells into the character tables' XML, either as texts in memory or as coded files
// on disk. One constant array ties each table's path, root and row element names to its member of
// CharaTableRows through a pointer to member, and the functions that handle whole tables loop over
// that array instead of naming tables. A member without a value means an absent table:
// charaTableTexts skips it and writeCharaTables deletes its file.
struct CharaTableFile {
    const char* path;
    const char* root;
    const char* row;
    std::optional<std::vector<XmlRow>> CharaTableRows::*rows;
};

// The order here is the order charaTableTexts returns. CharaDiv.xml and SubCharaDiv.xml share root
// and row names, so path and member alone tell them apart.
constexpr CharaTableFile kCharaTableFiles[] = {
    {"Saves/chara/Chara.xml", "Chara", "Chara", &CharaTableRows::chara},
    {"Saves/chara/CharaBase.xml", "CharaBase", "Base", &CharaTableRows::charaBase},
    {"Saves/chara/CharaDiv.xml", "CharaDiv", "Div", &CharaTableRows::charaDiv},
    {"Saves/chara/SubCharaDiv.xml", "CharaDiv", "Div", &CharaTableRows::subCharaDiv},
    {"Saves/chara/CharaEffect.xml", "CharaEffect", "Effect", &CharaTableRows::effects},
    {"Saves/chara/CharaPartsChange.xml", "CharaPartsChange", "Parts", &CharaTableRows::partsChange},
    {"Saves/chara/CharaPakaPaka.xml", "CharaPakaPaka", "Parts", &CharaTableRows::pakaPaka},
    {"Saves/chara/CharaWeapon.xml", "CharaWeapon", "Weapon", &CharaTableRows::weapons},
    {"Saves/chara/CharaSoundEffect.xml", "CharaSoundEffect", "Se", &CharaTableRows::soundEffects},
};

std::string charaXmlNumber(float value) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1234567 gives
    // "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

CharaTableRows CharaTableRows::empty() {
    CharaTableRows tables;
    // An empty vector counts as present, so writeCharaTables writes the file instead of removing
    // it.
    for (const CharaTableFile& file : kCharaTableFiles) tables.*file.rows = std::vector<XmlRow>{};
    return tables;
}

std::string charaXmlVector(float x, float y, float z) {
    return charaXmlNumber(x) + "," + charaXmlNumber(y) + "," + charaXmlNumber(z);
}

std::string charaXmlVector(float x, float y, float z, float w) {
    return charaXmlVector(x, y, z) + "," + charaXmlNumber(w);
}

std::vector<std::pair<std::string, std::string>> charaTableTexts(const CharaTableRows& tables) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const CharaTableFile& file : kCharaTableFiles) {
        const std::optional<std::vector<XmlRow>>& rows = tables.*file.rows;
        if (rows) out.emplace_back(file.path, xmlTableText(*rows, file.root, file.row));
    }
    return out;
}

void writeCharaTables(const std::filesystem::path& folder, const CharaTableRows& tables) {
    for (const CharaTableFile& file : kCharaTableFiles) {
        const std::optional<std::vector<XmlRow>>& rows = tables.*file.rows;
        if (rows) {
            writeCodedFile(folder, file.path, xmlTableText(*rows, file.root, file.row));
        } else {
            // Clears a file left by an earlier call; the error_code overload keeps a failed
            // removal from throwing.
            std::error_code ignored;
            std::filesystem::remove(folder / (std::string(file.path) + ".e"), ignored);
        }
    }
}

}  // namespace z64test
