// The cloth-extension settings: the folder walk and the two row kinds of its files.
#include "gfx/cloth/chara/skin_cloth_extension_core.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/tables/tag_converters.h"
#include "system/files/data/xml_document.h"
#include "system/fs/file_find.h"

namespace {

// Loads a two-level tree of XML settings: the core lists its root folder, reads each sub-folder as
// a character, and each character reads its XML files as parameter sets before its assignment file
// ties motions to them. Both kinds of file go through one template reader that fills a plain row
// per element, and the range checks come afterwards in the load methods. A file that fails to read
// turns the result false without stopping the walk, so whatever could be read stays held. Motions
// hold bare pointers to sets owned by the same character, which is why the sets come first.
constexpr int kSkinClothListPriority = 2;
constexpr int kSkinClothParticleColumns = 10;
constexpr const char kAssignFile[] = "assign.xml";

struct SkinClothParamRow {
    // -1 means no cloth number; it fails the range check in SkinClothParamSet::load, so the whole
    // row is dropped.
    std::int32_t clothNumber = -1;
    float resetPower = 0.0f;
    std::int32_t particles[kSkinClothParticleColumns] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

struct SkinClothAssignRow {
    std::string motionTag;
    std::string paramSetName;
};

// Only a missing attribute gives the absent value. Text that does not start with a number goes
// through atoi and gives 0, so "abc" reads as 0, not -1.
std::int32_t clothInt(const tinyxml2::XMLElement& row, const char* name, std::int32_t absent) {
    const char* text = row.Attribute(name);
    return text != nullptr ? std::atoi(text) : absent;
}

// Every element child of the root, in order, read by the row reader; false when the file cannot
// be loaded. A document without a root element gives no rows.
template <class Row, class ReadRow>
bool readClothRows(const std::string& path, std::vector<Row>& rows, ReadRow readRow) {
    vantor::VNXMLDocument document;
    if (document.loadRootFile(path.c_str()) != vantor::XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) return true;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        Row row;
        readRow(*element, row);
        rows.push_back(row);
    }
    return true;
}

void readParamRow(const tinyxml2::XMLElement& element, SkinClothParamRow& row) {
    row.clothNumber = clothInt(element, "cloth_obj_no", -1);
    const char* power = element.Attribute("reset_power");
    row.resetPower = power != nullptr ? static_cast<float>(std::atof(power)) : 0.0f;
    for (int i = 0; i < kSkinClothParticleColumns; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "cv_%02d", i);
        row.particles[i] = clothInt(element, name, -1);
    }
}

void readAssignRow(const tinyxml2::XMLElement& element, SkinClothAssignRow& row) {
    const char* motion = element.Attribute("motion_tag");
    const char* set = element.Attribute("ref_param_set");
    // A std::string must not be built from null, so a missing attribute becomes empty text.
    row.motionTag = motion != nullptr ? motion : "";
    row.paramSetName = set != nullptr ? set : "";
}

// The entries of "ROOT:" + folder + "/*": sub-folders (without "." and ".."), or files whose name
// holds ".xml" other than "assign.xml" (sawAssign tells whether that one was there). False when
// the folder cannot be listed.
bool listClothFolder(const std::string& folder, bool folders, std::vector<std::string>& names,
                     bool* sawAssign) {
    mgfx::CFileFind find;
    const std::string pattern = "ROOT:" + folder + "/*";
    // Zero means an entry is ready, so this first result decides the answer and also starts the
    // loop.
    int result = find.findFirst(pattern.c_str(), 0, kSkinClothListPriority, false);
    if (result != 0) return false;
    while (result == 0) {
        const char* name = find.getFileName();
        if (name != nullptr) {
            if (folders) {
                if (find.isDirectory() && !find.isDotEntry()) names.emplace_back(name);
            } else if (!find.isDirectory() && std::strstr(name, ".xml") != nullptr) {
                // The match is exact: "assign2.xml" is listed as a parameter set.
                if (std::strcmp(name, kAssignFile) != 0)
                    names.emplace_back(name);
                else if (sawAssign != nullptr)
                    *sawAssign = true;
            }
        }
        result = find.findNext(false);
    }
    find.finish(false);
    return true;
}

}  // namespace

bool SkinClothParamSet::load(const std::string& folderName, const std::string& file) {
    // The names are set before the read, so a set whose file is damaged can still be found by
    // name.
    fileName = file;
    folder = folderName;
    // "hard.alt.xml" is named "hard". Two files can therefore share a name, and an assignment then
    // takes the one listed first.
    name = file.substr(0, file.find('.'));
    std::vector<SkinClothParamRow> rows;
    if (!readClothRows(folder + "/" + fileName, rows, readParamRow)) return false;
    for (const SkinClothParamRow& row : rows) {
        // Checked while still signed: -1 cast to size_t would be a huge index for the resize
        // below.
        if (row.clothNumber < 0 || row.clothNumber > kSkinClothMaxClothNumber) continue;
        const auto cloth = static_cast<std::size_t>(row.clothNumber);
        // Must come before the reference below is taken, since growing can move the inner vectors.
        // If cloth 2 comes first the size becomes 3, with 0 and 1 left empty.
        if (resetPowers.size() <= cloth) resetPowers.resize(cloth + 1);
        std::vector<float>& powers = resetPowers[cloth];
        for (std::int32_t particle : row.particles) {
            if (particle < 0 || particle > kSkinClothMaxParticle) continue;
            const auto p = static_cast<std::size_t>(particle);
            if (powers.size() <= p) powers.resize(p + 1, 0.0f);
            powers[p] = row.resetPower;
        }
    }
    return true;
}

bool SkinClothCharacter::load(const std::string& folderName) {
    folder = folderName;
    // The motions point into paramSets, so they go before the sets they refer to are destroyed.
    motions.clear();
    paramSets.clear();
    std::vector<std::string> files;
    bool sawAssign = false;
    if (!listClothFolder(folder, false, files, &sawAssign)) return false;
    bool ok = true;
    for (const std::string& file : files) {
        auto set = std::make_unique<SkinClothParamSet>();
        if (!set->load(folder, file)) ok = false;
        // Kept even when its load failed; an assignment can still name it, and its powers are then
        // empty.
        paramSets.push_back(std::move(set));
    }
    std::vector<SkinClothAssignRow> rows;
    // An unreadable assignment file counts as a failure only if the listing saw it; without one,
    // the result of the sets stands.
    if (!readClothRows(folder + "/" + kAssignFile, rows, readAssignRow)) return ok && !sawAssign;
    for (const SkinClothAssignRow& row : rows) {
        const std::string motionTag = "MOTION_" + row.motionTag;
        const std::int32_t motion = vantor::motionTagToIndex(motionTag.c_str());
        for (const std::unique_ptr<SkinClothParamSet>& set : paramSets) {
            if (set->name == row.paramSetName) {
                // Overwrites an earlier row for the same motion. The pointer stays valid because
                // each set has its own heap allocation.
                motions[motion] = set.get();
                break;
            }
        }
    }
    return ok;
}

bool SkinClothExtensionCore::load() {
    // Pointers handed out by character() end here, and a failed listing leaves the core empty.
    clear();
    std::vector<std::string> names;
    if (!listClothFolder(kFolder, true, names, nullptr)) return false;
    bool ok = true;
    for (const std::string& name : names) {
        auto character = std::make_unique<SkinClothCharacter>();
        if (!character->load(std::string(kFolder) + "/" + name)) ok = false;
        const std::string base = "CHARA_BASE_" + name;
        m_characters[vantor::charaBaseTagToIndex(base.c_str())] = std::move(character);
    }
    return ok;
}

const SkinClothCharacter* SkinClothExtensionCore::character(std::int32_t charaBase) const {
    // Uses find because operator[] would insert an empty entry for an unknown base.
    const auto it = m_characters.find(charaBase);
    return it != m_characters.end() ? it->second.get() : nullptr;
}
