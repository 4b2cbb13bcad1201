// Test doubles of the ledger's neighbours, shared by its tests and its fuzz target: the user data's
// view of the ledger answered from the loaded tables as the program does, and a sink that records
// the notices it is given.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "event/screen/event_management_data.h"
#include "event/screen/event_management_notices.h"
#include "save/state/user_data_services.h"

namespace event_management_test {

class LedgerUserData : public UserDataWorldServices {
public:
    bool eventManagementEntry(std::int32_t i, EventManagementEvents& out) override {
        const EventManagementEntry* row = getEventManagementData().entry(i);
        if (row == nullptr) return false;
        out.startEvent = row->startEvent;
        for (int e = 0; e < 3; ++e) out.endEvents[e] = row->endEvents[e];
        return true;
    }
};

class RecordingNotices : public EventManagementNotices {
public:
    void pushNotice(std::int32_t kind, std::int32_t index) override {
        notices.emplace_back(kind, index);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> notices;
};

}  // namespace event_management_test
