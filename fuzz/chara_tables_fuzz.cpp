// Fuzz target of the character data tables. The input splits at its NUL bytes into the XML texts
// of the nine tables in load order (Chara, CharaBase, CharaDiv, SubCharaDiv, CharaEffect,
// CharaPartsChange, CharaPakaPaka, CharaWeapon, CharaSoundEffect), each written as a coded file
// (a missing part leaves no file). A fresh table loads them twice; after each load every getter
// and look-up is walked over the character, model and motion ids and past them.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "event/chara/chara_data_table.h"
#include "fuzz_decode.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_chara_tables {

namespace {

// Both entry points turn away anything longer than 32768 bytes; an input of exactly that size
// still runs.
constexpr std::size_t kMaxInput = 1 << 15;

// The position is the key: part i of the input becomes entry i here, so reordering the list
// changes what an existing input means.
constexpr const char* kCharaTableFiles[] = {
    "Saves/chara/Chara.xml",
    "Saves/chara/CharaBase.xml",
    "Saves/chara/CharaDiv.xml",
    "Saves/chara/SubCharaDiv.xml",
    "Saves/chara/CharaEffect.xml",
    "Saves/chara/CharaPartsChange.xml",
    "Saves/chara/CharaPakaPaka.xml",
    "Saves/chara/CharaWeapon.xml",
    "Saves/chara/CharaSoundEffect.xml",
};

using z64test::fuzzCheck;

// The data folder outlives a single input, so files without a part are removed; otherwise a table
// from an earlier input would be loaded with this one. With three parts, entries 0 to 2 are
// written and 3 to 8 removed. Parts after the ninth are ignored, and an empty part is still
// written, unlike a missing one.
void placeCharaTables(const std::vector<std::string_view>& parts) {
    const std::filesystem::path& folder = z64test::fuzzDataRoot();
    for (std::size_t i = 0; i < std::size(kCharaTableFiles); ++i) {
        if (i >= parts.size()) {
            // With the error_code overload a failed removal does not throw, and the result is
            // dropped on purpose: often there is no file to remove.
            std::error_code ignored;
            std::filesystem::remove(folder / (std::string(kCharaTableFiles[i]) + ".e"), ignored);
            continue;
        }
        z64test::writeCodedFile(
            folder, kCharaTableFiles[i],
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(parts[i].data()),
                                          parts[i].size()));
    }
}

// Accepts -1 as "no id" beside the valid indices: for a count of 5, the values -1 to 4 pass and 5
// fails.
bool inRange(std::int32_t value, std::int32_t count) { return value >= -1 && value < count; }

// Each count is the first id past its own table but may be valid in another one, so the loops over
// this list test the range again for the table they probe.
const std::int32_t kProbeIds[] = {-1, kCharaCount, kCharaBaseCount, kCharaMotionCount, 1000};

// The getters take no table argument, so the table passed in must be the current instance. These
// checks also run after a load that answered false, so the row counts and ranges must hold then
// too.
void checkCharaRows(const CharaDataTable& table) {
    fuzzCheck(table.rows.size() == static_cast<std::size_t>(kCharaCount));
    fuzzCheck(table.baseRows.size() == static_cast<std::size_t>(kCharaBaseCount));
    std::vector<const CharaEffectEntry*> effects;
    for (std::int32_t id = 0; id < kCharaCount; ++id) {
        const CharaDataRow* row = getCharaRow(id);
        // Compares addresses, not contents: the getter must hand out the row inside this very
        // table.
        fuzzCheck(row == &table.rows[static_cast<std::size_t>(id)]);
        fuzzCheck(row->baseTag.empty() && inRange(row->modelId, kCharaBaseCount));
        fuzzCheck(resolveCharaRowModel(*row) == row->modelId);
        fuzzCheck(charaModelIdOf(id) == row->modelId);
        // Each column getter answers its row's value (bit for bit: NaN read from a file too).
        const struct {
            float (*get)(std::int32_t);
            float value;
        } columns[] = {{&getCharaHeight, row->height},  {&getCharaRadius, row->radius},
                       {&getCharaHigh, row->high},      {&getCharaFoot, row->foot},
                       {&getCharaBody, row->body},      {&getCharaFace, row->face},
                       {&getCharaHead, row->head},      {&getCharaCamHeight, row->camH},
                       {&getCharaCamRadius, row->camR}, {&getCharaExtraX, row->extra.x},
                       {&getCharaExtraY, row->extra.y}, {&getCharaExtraZ, row->extra.z}};
        for (const auto& c : columns) {
            const float got = c.get(id);
            fuzzCheck(std::memcmp(&got, &c.value, sizeof got) == 0);
        }
        const Vector4 size = getCharaSize(id);
        fuzzCheck(std::memcmp(&size, &row->size, sizeof size) == 0);
        const std::int32_t found = findCharaByModel(row->modelId);
        // Characters may share a model, and the row itself is a match, so the answer may not lie
        // behind it. If rows 3 and 7 both have model 12, answering 3 passes for both, while 7
        // fails at id 3. A row without a model must find nothing.
        fuzzCheck(row->modelId == -1 ? found == -1 : (found >= 0 && found <= id));
        fuzzCheck(getCharaEnumName(id)[0] != '\0');
        fuzzCheck(getCharaDisplayName(id) != nullptr && getSpeakerName(id) != nullptr);
        // The result is not compared with anything; the call only has to get through for each
        // valid id.
        charaResourceGroup(id);
        // The vector is reused from id to id, so the collector must replace its contents: an entry
        // left over from the previous id would fail the charaId check.
        collectCharaEffects(id, effects);
        for (const CharaEffectEntry* e : effects) fuzzCheck(e->charaId == id && !e->node.empty());
    }
    for (const std::int32_t id : kProbeIds) {
        if (id < kCharaCount && id >= 0) continue;
        // Past the range the getters answer differently: the enum name is an empty string that can
        // still be indexed, while the display and speaker names are null.
        fuzzCheck(getCharaRow(id) == nullptr && getCharaHeight(id) == 0.0f);
        fuzzCheck(charaModelIdOf(id) == -1 && getCharaDisplayName(id) == nullptr);
        fuzzCheck(getCharaEnumName(id)[0] == '\0' && getSpeakerName(id) == nullptr);
        collectCharaEffects(id, effects);
        // Loaded effects may carry charaId -1, so asking for -1 must not match them. For the other
        // ids the collected list is not checked.
        fuzzCheck(id != -1 || effects.empty());
    }
}

void checkCharaModels(const CharaDataTable& table) {
    std::vector<const CharaSoundEffectEntry*> sounds;
    // Runs one step past both ends, so the same body checks the valid models and the refusals at
    // -1 and kCharaBaseCount.
    for (std::int32_t model = -1; model <= kCharaBaseCount; ++model) {
        const bool inside = model >= 0 && model < kCharaBaseCount;
        const CharaBaseRow* row = getCharaBaseRow(model);
        fuzzCheck(row == (inside ? &table.baseRows[static_cast<std::size_t>(model)] : nullptr));
        fuzzCheck((getCharaBaseEnumName(model) != nullptr) == inside);
        const std::vector<CharaPartsEntry>* parts = findCharaParts(model);
        const std::vector<CharaWeaponEntry>* weapons = findCharaWeapons(model);
        // A valid model may have no parts or weapons and answer null; a model outside must answer
        // null for both.
        fuzzCheck(inside || (parts == nullptr && weapons == nullptr));
        if (parts != nullptr) {
            for (const CharaPartsEntry& p : *parts) fuzzCheck(p.modelId == model && p.kind <= 1);
        }
        const std::int32_t* neck = getCharaNeckBones(model);
        // The bone list ends at -1. Up to 64 bones before the end mark pass; a longer list fails
        // instead of being followed without limit.
        for (std::int32_t n = 0; neck != nullptr && neck[n] != -1; ++n) fuzzCheck(n < 64);
        for (std::int32_t motion = -1; motion <= kCharaMotionCount; ++motion) {
            const CharaMotionDiv* divs = findMotionDivs(model, motion);
            const bool motionInside = motion >= 0 && motion < kCharaMotionCount;
            fuzzCheck(getMotionDivs(model, motion) == divs);
            if (!inside || !motionInside) {
                fuzzCheck(divs == nullptr);
            } else {
                // Null is fine here as long as the look-up and the row agree on it.
                fuzzCheck(row->divs[motion] == divs);
            }
            // Sounds are collected for a few models only, which limits the calls made per motion.
            // Model -1 is among them, and there the check below can accept no entry, so the list
            // must be empty.
            if (model < 4 || model == kCharaBaseCount - 1) {
                // The same number serves as character and model, so an entry may match through
                // either id, but not through an unset -1.
                collectCharaSoundEffects(model, model, motion, sounds);
                for (const CharaSoundEffectEntry* s : sounds)
                    fuzzCheck(s->motionId == motion && ((s->modelId != -1 && s->modelId == model) ||
                                                        (s->charaId != -1 && s->charaId == model)));
            }
        }
    }
    for (const std::int32_t motion : kProbeIds) {
        fuzzCheck((getMotionEnumName(motion) != nullptr) ==
                  (motion >= 0 && motion < kCharaMotionCount));
        fuzzCheck(findMotionDivs(0, motion) == nullptr || (motion >= 0 && motion < 145));
    }
    for (const CharaEffectEntry& e : table.effects) fuzzCheck(inRange(e.charaId, kCharaCount));
    for (const CharaSoundEffectEntry& s : table.soundEffects) {
        fuzzCheck(inRange(s.modelId, kCharaBaseCount) && inRange(s.charaId, kCharaCount));
        fuzzCheck(inRange(s.motionId, kCharaMotionCount) && s.seId >= -1);
    }
}

// The files must be in place before load() reads them, and destroy() comes before instance() so
// that nothing from an earlier input remains. The caller does not own the table, and the next call
// here destroys it.
CharaDataTable* loadCharaTablesFresh(const std::uint8_t* data, std::size_t size, bool& read) {
    placeCharaTables(z64test::splitAtNul(data, size));
    CharaDataTable::destroy();
    CharaDataTable* table = CharaDataTable::instance();
    fuzzCheck(table != nullptr);
    read = table->load();
    return table;
}

void appendCharaLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(chara_tables)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    bool read = false;
    CharaDataTable* table = loadCharaTablesFresh(data, size, read);
    checkCharaRows(*table);
    checkCharaModels(*table);
    // A second load: the effects read first stay, nothing is doubled.
    const std::size_t effects = table->effects.size();
    std::size_t parts = 0;
    for (const auto& [model, list] : table->parts) parts += list.size();
    const bool again = table->load();
    // The files have not changed between the loads, so success or failure must repeat.
    fuzzCheck(again == read);
    // Parts are summed over the lists, since a doubled list would leave the number of models in
    // the map unchanged.
    std::size_t partsAgain = 0;
    for (const auto& [model, list] : table->parts) partsAgain += list.size();
    fuzzCheck(partsAgain == parts);
    // If the first load gave 5 effects, the second must leave 5; if it gave none, any count is
    // accepted.
    fuzzCheck(effects == 0 || table->effects.size() == effects);
    checkCharaRows(*table);
    checkCharaModels(*table);
    return 0;
}

// The text form of what an input loads: the result, each row with a model, the division, effect,
// parts, weapon and sound counts.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    bool read = false;
    const CharaDataTable* table = loadCharaTablesFresh(data, size, read);
    out.clear();
    appendCharaLine(out, std::string("load ") + (read ? "1" : "0"));
    for (std::int32_t id = 0; id < kCharaCount; ++id) {
        const CharaDataRow& row = table->rows[static_cast<std::size_t>(id)];
        // Rows without a model are left out, so the ids in the text can have gaps.
        if (row.modelId != -1)
            appendCharaLine(out, std::to_string(id) + " " + std::to_string(row.modelId));
    }
    std::size_t divs = 0, parts = 0, weapons = 0;
    // Adds up the motions held under each model, not the models.
    for (const auto& [model, motions] : table->divs) divs += motions.size();
    for (const auto& [model, list] : table->parts) parts += list.size();
    for (const auto& [model, list] : table->weapons) weapons += list.size();
    appendCharaLine(out, "divs " + std::to_string(divs) + " effects " +
                             std::to_string(table->effects.size()) + " parts " +
                             std::to_string(parts) + " weapons " + std::to_string(weapons) +
                             " sounds " + std::to_string(table->soundEffects.size()));
    // A failed load still counts as decoded; the text's first line, "load 0", tells it apart.
    return true;
}

}  // namespace z64fuzz_chara_tables
