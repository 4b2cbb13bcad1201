// The provisional models of the doll bodies, the costume-change entries and the costumes.
#include "dollmake/costume/costume_models.h"

namespace {

// These initialisers are the unset state, and clearCostumeModels takes them from a fresh value. If
// a count constant grows, its list must grow too: elements without an initialiser become 0, which
// the lookups treat as a model, not as unset.
struct CostumeModelState {
    std::int32_t dollBodies[kDollBodyModelCount] = {-1, -1, -1, -1};
    std::int32_t currentBody = -1;
    std::int32_t entries[kCostumeChangeEntryCount] = {-1, -1, -1};
    std::int32_t costumes[kCostumeModelCount] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                 -1, -1, -1, -1, -1, -1, -1, -1};
};

CostumeModelState g_costumeModels;

// The setters silently drop an index this rejects, and costumeModel answers -1 for it.
bool costumeModelIndexIn(std::int32_t index, std::int32_t count) {
    return index >= 0 && index < count;
}

}  // namespace

void setDollBodyModel(std::int32_t body, std::int32_t model) {
    if (costumeModelIndexIn(body, kDollBodyModelCount)) g_costumeModels.dollBodies[body] = model;
}

void setCurrentDollBody(std::int32_t body) {
    // An index outside the table clears the choice instead of keeping the previous one: body 9
    // leaves -1.
    g_costumeModels.currentBody = costumeModelIndexIn(body, kDollBodyModelCount) ? body : -1;
}

bool isDollBodyCharaBase(std::int32_t model) {
    // Without this test, -1 would match every body that has no model yet.
    if (model == -1) return false;
    for (const std::int32_t body : g_costumeModels.dollBodies) {
        if (body == model) return true;
    }
    return false;
}

std::int32_t currentDollBodyModel() {
    // The model is looked up at each call, so one set after the body was chosen still counts.
    const std::int32_t body = g_costumeModels.currentBody;
    return body >= 0 ? g_costumeModels.dollBodies[body] : -1;
}

void setCostumeEntryModel(std::int32_t entry, std::int32_t model) {
    if (costumeModelIndexIn(entry, kCostumeChangeEntryCount))
        g_costumeModels.entries[entry] = model;
}

std::int32_t costumeEntryOfCharaBase(std::int32_t model) {
    if (model == -1) return -1;
    for (std::int32_t entry = 0; entry < kCostumeChangeEntryCount; ++entry) {
        // When two entries share a model, the lower entry answers.
        if (g_costumeModels.entries[entry] == model) return entry;
    }
    return -1;
}

void setCostumeModel(std::int32_t costume, std::int32_t model) {
    if (costumeModelIndexIn(costume, kCostumeModelCount)) g_costumeModels.costumes[costume] = model;
}

std::int32_t costumeModel(std::int32_t costume) {
    return costumeModelIndexIn(costume, kCostumeModelCount) ? g_costumeModels.costumes[costume]
                                                            : -1;
}

void clearCostumeModels() { g_costumeModels = CostumeModelState{}; }
