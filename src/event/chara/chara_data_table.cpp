// The character data tables' holder and the look-ups over its rows, the model substitution, the
// names, the neck bone lists and the resource groups.
#include "event/chara/chara_data_table.h"

#include <atomic>

#include "app/memory/lazy_object.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "event/services/event_area_services.h"

namespace {

// Look-ups that read the tables reach them through this one holder by way of
// CharaDataTable::instance(), which may construct it on the spot. A read that comes before the
// load therefore meets rows with their default values, not a null table.
vantor::LazyObject<CharaDataTable> g_charaDataTable;

// Both switches start on. They are atomic so that one thread may flip a switch while another
// resolves a model, but they are two separate loads, not one consistent pair.
std::atomic<bool> g_costumeSubstitution{true};
std::atomic<bool> g_dollBodySubstitution{true};

bool charaIdInTable(std::int32_t charaId) { return charaId >= 0 && charaId < kCharaCount; }
bool charaModelInTable(std::int32_t modelId) { return modelId >= 0 && modelId < kCharaBaseCount; }
bool charaMotionInTable(std::int32_t motionId) {
    return motionId >= 0 && motionId < kCharaMotionCount;
}

// The table's row of a character id, or null (also when there is no holder).
const CharaDataRow* charaRowOrNull(std::int32_t charaId) {
    // The range check has to come before the cast: -1 turned into std::size_t would be a huge
    // index, and operator[] does no checking of its own.
    if (!charaIdInTable(charaId)) return nullptr;
    CharaDataTable* table = CharaDataTable::instance();
    return table != nullptr ? &table->rows[static_cast<std::size_t>(charaId)] : nullptr;
}

// The column is passed as a pointer to member, so one null check serves all the plain float
// columns. A result of 0 can mean a missing row as well as a stored 0.
float charaColumn(std::int32_t charaId, float CharaDataRow::*column) {
    const CharaDataRow* row = charaRowOrNull(charaId);
    return row != nullptr ? row->*column : 0.0f;
}

// The enumeration name of a value, or null.
const char* charaTagName(vantor::TagList list, std::int32_t value) {
    const vantor::TagEnumeration& names = vantor::tagEnumeration(list);
    // An enumeration is split into tables that each cover the values base to base + count - 1, and
    // the first one that holds the value answers. With base 100 and count 50, value 120 gives row
    // 20, while 150 moves on to the next table.
    for (std::int32_t t = 0; t < names.tableCount; ++t) {
        const vantor::TagTable& table = names.tables[t];
        if (value >= table.base && value - table.base < table.count)
            return table.rows[value - table.base];
    }
    return nullptr;
}

// The neck bone lists, each ending with -1.
constexpr std::int32_t kNeckBones449[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                          29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
                                          39, 40, 41, 42, 43, 44, 45, 46, 47, -1};
constexpr std::int32_t kNeckBones450[] = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                          24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                          35, 36, 37, 38, 39, 40, 41, 42, 43, 44, -1};
constexpr std::int32_t kNeckBonesShort[] = {9, 10, 11, -1};
constexpr std::int32_t kNeckBones203[] = {15, 16, 17, 18, 19, 20, 21, 22, 23, -1};
constexpr std::int32_t kNeckBones208[] = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                          27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, -1};
constexpr std::int32_t kNeckBones209[] = {11, 12, 13, 14, 15, 16, 17, 18, 19,
                                          20, 21, 22, 23, 24, 25, 26, 27, -1};

}  // namespace

// Both vectors get their full size here, so indexing by a checked id is valid even before load()
// has run.
CharaDataTable::CharaDataTable()
    : rows(static_cast<std::size_t>(kCharaCount)),
      baseRows(static_cast<std::size_t>(kCharaBaseCount)) {}

CharaDataTable* CharaDataTable::instance() { return g_charaDataTable.get(); }

CharaDataTable* CharaDataTable::existing() { return g_charaDataTable.existing(); }

// Row, entry and division pointers handed out by the look-ups point into the holder, so none of
// them may be used after this call.
void CharaDataTable::destroy() { g_charaDataTable.destroy(); }

bool loadCharaDataStep() {
    CharaDataTable* table = CharaDataTable::instance();
    // The null test short-circuits, so load() is never called without a holder. False covers both
    // a missing holder and a failed load.
    return table != nullptr && table->load();
}

// ---- Rows ---------------------------------------------------------------------------------------

const CharaDataRow* getCharaRow(std::int32_t charaId) { return charaRowOrNull(charaId); }

// Returns the first of kCharaCount rows without a length; the caller must keep its index in
// 0..677.
const CharaDataRow* getCharaRows() {
    CharaDataTable* table = CharaDataTable::instance();
    return table != nullptr ? table->rows.data() : nullptr;
}

const CharaBaseRow* getCharaBaseRows() {
    CharaDataTable* table = CharaDataTable::instance();
    return table != nullptr ? table->baseRows.data() : nullptr;
}

const CharaBaseRow* getCharaBaseRow(std::int32_t modelId) {
    // Substitution comes first and the range check is made on its result, since the id that
    // indexes baseRows is the substitute and not the one passed in.
    const std::int32_t model = substituteCharaModel(modelId);
    if (!charaModelInTable(model)) return nullptr;
    CharaDataTable* table = CharaDataTable::instance();
    return table != nullptr ? &table->baseRows[static_cast<std::size_t>(model)] : nullptr;
}

// An id already in the row wins over the tag. The result is only returned, not stored back in the
// row.
std::int32_t resolveCharaRowModel(const CharaDataRow& row) {
    if (row.modelId != -1) return row.modelId;
    // Without this exit the bare prefix "CHARA_BASE_" would be looked up as if it were a tag.
    if (row.baseTag.empty()) return -1;
    return vantor::charaBaseTagToIndex(("CHARA_BASE_" + row.baseTag).c_str());
}

// ---- Columns ------------------------------------------------------------------------------------

float getCharaHeight(std::int32_t charaId) { return charaColumn(charaId, &CharaDataRow::height); }
float getCharaRadius(std::int32_t charaId) { return charaColumn(charaId, &CharaDataRow::radius); }
float getCharaHigh(std::int32_t charaId) { return charaColumn(charaId, &CharaDataRow::high); }
float getCharaFoot(std::int32_t charaId) { return charaColumn(charaId, &CharaDataRow::foot); }
float getCharaBody(std::int32_t charaId) { return charaColumn(charaId, &CharaDataRow::body); }
float getCharaFace(std::int32_t charaId) { return charaColumn(charaId, &CharaDataRow::face); }
float getCharaHead(std::int32_t charaId) { return charaColumn(charaId, &CharaDataRow::head); }
float getCharaCamHeight(std::int32_t charaId) { return charaColumn(charaId, &CharaDataRow::camH); }
float getCharaCamRadius(std::int32_t charaId) { return charaColumn(charaId, &CharaDataRow::camR); }

// The component lies inside the extra vector, and a pointer to a CharaDataRow member can't name
// it, so these three getters fetch the row themselves instead of using charaColumn.
float getCharaExtraX(std::int32_t charaId) {
    const CharaDataRow* row = charaRowOrNull(charaId);
    return row != nullptr ? row->extra.x : 0.0f;
}

float getCharaExtraY(std::int32_t charaId) {
    const CharaDataRow* row = charaRowOrNull(charaId);
    return row != nullptr ? row->extra.y : 0.0f;
}

float getCharaExtraZ(std::int32_t charaId) {
    const CharaDataRow* row = charaRowOrNull(charaId);
    return row != nullptr ? row->extra.z : 0.0f;
}

Vector4 getCharaSize(std::int32_t charaId) {
    const CharaDataRow* row = charaRowOrNull(charaId);
    return row != nullptr ? row->size : Vector4{};
}

// ---- Models and substitution --------------------------------------------------------------------

std::int32_t substituteCharaModel(std::int32_t modelId) {
    EventDollMakeServices& dollMake = eventDollMakeServices();
    // A doll body model is settled in this branch: when no current body is set (-1) the id comes
    // back unchanged, and the costume step isn't tried.
    if (isDollBodySubstitutionOn() && dollMake.isDollBodyModel(modelId)) {
        const std::int32_t body = dollMake.currentDollBodyCharaBase();
        return body != -1 ? body : modelId;
    }
    if (isCostumeSubstitutionOn()) {
        const std::int32_t entry = dollMake.costumeEntryOfModel(modelId);
        // The costume model is returned as it comes, neither substituted again nor range-checked,
        // so code that indexes with the result has to check it.
        if (entry != -1) return dollMake.selectedCostumeModel(entry);
    }
    return modelId;
}

std::int32_t charaModelIdOf(std::int32_t charaId) {
    const CharaDataRow* row = charaRowOrNull(charaId);
    if (row == nullptr) return -1;
    return substituteCharaModel(row->modelId);
}

// Compares the models stored in the rows, before substitution, so it need not invert
// charaModelIdOf. When several characters share a model, the lowest id is returned.
std::int32_t findCharaByModel(std::int32_t modelId) {
    CharaDataTable* table = CharaDataTable::instance();
    // Rows without a model hold -1, so a search for -1 would otherwise return the first of them as
    // a match.
    if (table == nullptr || modelId == -1) return -1;
    for (std::int32_t id = 0; id < kCharaCount; ++id) {
        if (table->rows[static_cast<std::size_t>(id)].modelId == modelId) return id;
    }
    return -1;
}

// ---- Divisions, effects, sounds, parts, weapons -------------------------------------------------

const CharaMotionDiv* findMotionDivs(std::int32_t modelId, std::int32_t motionId) {
    if (!charaModelInTable(modelId) || !charaMotionInTable(motionId)) return nullptr;
    CharaDataTable* table = CharaDataTable::instance();
    if (table == nullptr) return nullptr;
    // find() is used because operator[] would insert an empty entry for an unknown model and so
    // change the shared table during a read.
    const auto model = table->divs.find(modelId);
    if (model == table->divs.end()) return nullptr;
    const auto motion = model->second.find(motionId);
    // The mapped value is an array, which decays to a pointer to the first of its
    // kCharaMotionDivCount divisions.
    return motion != model->second.end() ? motion->second : nullptr;
}

// Use this one for a model id that hasn't been substituted yet; findMotionDivs takes the id
// exactly as given.
const CharaMotionDiv* getMotionDivs(std::int32_t modelId, std::int32_t motionId) {
    return findMotionDivs(substituteCharaModel(modelId), motionId);
}

void collectCharaSoundEffects(std::int32_t charaId, std::int32_t modelId, std::int32_t motionId,
                              std::vector<const CharaSoundEffectEntry*>& out) {
    // Cleared before any early return, so a reused list never keeps results of an earlier call.
    out.clear();
    CharaDataTable* table = CharaDataTable::instance();
    if (table == nullptr) return;
    for (const CharaSoundEffectEntry& entry : table->soundEffects) {
        if (entry.motionId != motionId) continue;
        // -1 marks an unset id in an entry. Without this test, a call with charaId -1 and modelId
        // 30 would also collect an entry for model 12 whose charaId is unset. An entry that
        // matches by both ids is still added once.
        const bool byModel = entry.modelId != -1 && entry.modelId == modelId;
        const bool byChara = entry.charaId != -1 && entry.charaId == charaId;
        if (byModel || byChara) out.push_back(&entry);
    }
}

void collectCharaEffects(std::int32_t charaId, std::vector<const CharaEffectEntry*>& out) {
    out.clear();
    CharaDataTable* table = CharaDataTable::instance();
    if (table == nullptr || charaId == -1) return;
    for (const CharaEffectEntry& entry : table->effects) {
        // An empty node ends the list instead of being skipped: with nodes "a", "", "b", the third
        // entry is never looked at.
        if (entry.node.empty()) break;
        if (entry.charaId == charaId) out.push_back(&entry);
    }
}

// The id is not substituted here, so a caller that wants the parts of the substituted model must
// pass that model's id. Null means the model has no entry in the map.
const std::vector<CharaPartsEntry>* findCharaParts(std::int32_t modelId) {
    CharaDataTable* table = CharaDataTable::instance();
    if (table == nullptr || !charaModelInTable(modelId)) return nullptr;
    const auto it = table->parts.find(modelId);
    return it != table->parts.end() ? &it->second : nullptr;
}

const std::vector<CharaWeaponEntry>* findCharaWeapons(std::int32_t modelId) {
    CharaDataTable* table = CharaDataTable::instance();
    if (table == nullptr || !charaModelInTable(modelId)) return nullptr;
    const auto it = table->weapons.find(modelId);
    return it != table->weapons.end() ? &it->second : nullptr;
}

// ---- Names --------------------------------------------------------------------------------------

const char* getCharaEnumName(std::int32_t charaId) {
    // An id outside the table and an id without a name both end up as null here, and the return
    // turns either into "".
    const char* name =
        charaIdInTable(charaId) ? charaTagName(vantor::TagList::Chara, charaId) : nullptr;
    return name != nullptr ? name : "";
}

const char* getCharaBaseEnumName(std::int32_t modelId) {
    return charaModelInTable(modelId) ? charaTagName(vantor::TagList::CharaBase, modelId) : nullptr;
}

const char* getMotionEnumName(std::int32_t motionId) {
    return charaMotionInTable(motionId) ? charaTagName(vantor::TagList::Motion, motionId) : nullptr;
}

// ---- Neck bones, resource groups, switches ------------------------------------------------------

const std::int32_t* getCharaNeckBones(std::int32_t modelId) {
    // The lists are static arrays, so the pointer stays valid for the whole run. No length is
    // given: walk it up to the -1. The model id is matched as passed, without substitution.
    switch (modelId) {
        case 449:
            return kNeckBones449;
        case 450:
            return kNeckBones450;
        case 201:
        case 202:
        case 205:
        case 206:
        case 207:
        case 451:
            return kNeckBonesShort;
        case 203:
        case 204:
            return kNeckBones203;
        case 208:
            return kNeckBones208;
        case 209:
            return kNeckBones209;
        default:
            return nullptr;
    }
}

std::uint32_t charaResourceGroup(std::int32_t charaId) {
    // The bounds are inclusive: 11 gives 0xFF01 and 12 gives 0x1234. The tables aren't consulted,
    // so an id outside them, such as -1, also gets 0x1234.
    const bool own = (charaId >= 1 && charaId <= 11) || (charaId >= 643 && charaId <= 650) ||
                     (charaId >= 673 && charaId <= 677);
    return own ? 0xFF01u : 0x1234u;
}

// Takes effect at the next substituteCharaModel call; row pointers obtained earlier still refer to
// the model chosen then.
void setCostumeSubstitution(bool on) { g_costumeSubstitution.store(on); }
void setDollBodySubstitution(bool on) { g_dollBodySubstitution.store(on); }
bool isCostumeSubstitutionOn() { return g_costumeSubstitution.load(); }
bool isDollBodySubstitutionOn() { return g_dollBodySubstitution.load(); }
