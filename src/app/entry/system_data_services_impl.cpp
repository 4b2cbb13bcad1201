// The system data's services over doll making's costume tables.
#include "app/entry/system_data_services_impl.h"

#include "dollmake/costume/costume_tables.h"

namespace {

SystemDataServicesImpl g_systemDataServicesImpl;

// The three flag lookups share this step: a null record gives false and leaves field untouched, so
// the caller's value survives an index without a record.
bool sysServicesField(const CostumeRecord* record, std::int32_t& field) {
    if (record == nullptr) return false;
    field = record->lockKind;
    return true;
}

}  // namespace

bool SystemDataServicesImpl::costumeRecordField(std::int32_t index, std::int32_t& field) {
    return sysServicesField(getCostumeRecord(index), field);
}

bool SystemDataServicesImpl::headAccessoryRecordField(std::int32_t index, std::int32_t& field) {
    return sysServicesField(getHeadAccessoryRecord(index), field);
}

bool SystemDataServicesImpl::faceAccessoryRecordField(std::int32_t index, std::int32_t& field) {
    return sysServicesField(getFaceAccessoryRecord(index), field);
}

bool SystemDataServicesImpl::charaCostumeRecord(std::int32_t index, CharaCostumeDefaults& record) {
    const CharaCostumeRecord* row = getCharaCostumeRecord(index);
    // As above, a missing row leaves the caller's record unchanged.
    if (row == nullptr) return false;
    record.character = row->character;
    record.costume = row->defaultCostume;
    record.accHead = row->defaultAccHead;
    record.accFace = row->defaultAccFace;
    return true;
}

std::int32_t SystemDataServicesImpl::costumeSlotOf(std::int32_t character) {
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::costumeSlotOf(character);
}

void installSystemDataServices() { setSystemDataServices(&g_systemDataServicesImpl); }

void uninstallSystemDataServices() {
    // Other services installed in the meantime stay in place, and a second uninstall does nothing.
    if (systemDataServicesInstalled()) setSystemDataServices(nullptr);
}

// The check is by address, so another SystemDataServicesImpl object would not count as installed.
bool systemDataServicesInstalled() { return &systemDataServices() == &g_systemDataServicesImpl; }
