// The cloth-extension settings: per character, named parameter sets (a reset power per particle
// of each cloth object, by cloth number) and the assignment of a set to each motion, read from
// one folder per character under "Saves/chara/SkinClothExtension/".
//
// One core for the process (a VNSingleton): the application creates it in its load step, loads
// it there (loading thread) and deletes it at finalise. So far the settings are only held: the
// registry of cloth objects and the lookups that consult the settings come with the skinned
// cloth. One thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/memory/singleton.h"

// The largest cloth number and particle index a parameter row may name; rows beyond them are
// skipped.
constexpr std::int32_t kSkinClothMaxClothNumber = 63;
constexpr std::int32_t kSkinClothMaxParticle = 4095;

struct SkinClothParamSet {
    // Indexed by cloth number, then particle; entries no row names are 0.
    std::vector<std::vector<float>> resetPowers;
    std::string name;  // the file name up to its first '.'
    std::string folder;
    std::string fileName;

    // Reads folder + "/" + fileName over the powers already held; false when the file cannot be
    // read (the powers stay as they were).
    bool load(const std::string& folderName, const std::string& file);
};

struct SkinClothCharacter {
    std::string folder;
    // Motion index (-1 for an unknown tag) to one of paramSets.
    std::map<std::int32_t, const SkinClothParamSet*> motions;
    std::vector<std::unique_ptr<SkinClothParamSet>> paramSets;

    // Reads every parameter-set file of the folder, then its "assign.xml"; false when a listed
    // file cannot be read (a missing "assign.xml" only leaves the motions unassigned).
    bool load(const std::string& folderName);
};

class SkinClothExtensionCore : public vantor::VNSingleton<SkinClothExtensionCore> {
public:
    static constexpr const char* kFolder = "Saves/chara/SkinClothExtension";

    SkinClothExtensionCore() : vantor::VNSingleton<SkinClothExtensionCore>(this) {}
    ~SkinClothExtensionCore() override = default;

    // Clears, then reads every character folder, keyed by its character base ("CHARA_BASE_" +
    // the folder name; -1 for an unknown one, the last such folder kept). True when the folder
    // was listed and every file it lists was read.
    bool load();
    void clear() { m_characters.clear(); }

    // The character of a base index, or null.
    const SkinClothCharacter* character(std::int32_t charaBase) const;
    std::size_t characterCount() const { return m_characters.size(); }

private:
    std::map<std::int32_t, std::unique_ptr<SkinClothCharacter>> m_characters;
};
