// The costume change's working copy: its life and its read from the system data.
#include "dollmake/costume/costume_change_data.h"

#include "app/memory/lazy_object.h"
#include "dollmake/costume/costume_tables.h"
#include "save/image/system_data.h"

namespace {
// Holds the one working copy, made lazily, and fills it from the system data. loadCostumeState()
// gets the object first and then loads into it, so a pointer taken before a load still sees the
// new values.
vantor::LazyObject<CostumeChangeData> g_costumeChangeData;
}  // namespace

CostumeChangeData* CostumeChangeData::instance() { return g_costumeChangeData.get(); }
CostumeChangeData* CostumeChangeData::existing() { return g_costumeChangeData.existing(); }
void CostumeChangeData::destroy() { g_costumeChangeData.destroy(); }

void CostumeChangeData::load() {
    const CharaCostumeRecord* chara = getCharaCostumeRecord(0);
    // With no record at row 0, both choices keep their previous values and loadCostumeState()
    // still returns true.
    if (chara == nullptr) return;
    m_saved.clothes = getCurrentCostume(chara->character);
    m_saved.head = getCurrentAccHead(chara->character);
    m_saved.face = getCurrentAccFace(chara->character);
    // Copied last, so a reload also discards choices changed on screen.
    m_edited = m_saved;
}

bool loadCostumeState() {
    CostumeChangeData* data = CostumeChangeData::instance();
    if (data == nullptr) return false;
    data->load();
    return true;
}
