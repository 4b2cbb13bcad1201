// Tests of the event area: a stand-in running field or world-map mode, listed on its registry
// slot for the scope.
#pragma once

#include "app/framework/active_object_registry.h"

class ScopedRunningMode {
public:
    // kSlotFieldMode or kSlotWorldMap.
    explicit ScopedRunningMode(int slot) : m_slot(slot) {
        activeObjectRegistry().push(slot, &m_token);
    }
    ~ScopedRunningMode() { activeObjectRegistry().remove(m_slot, &m_token); }
    ScopedRunningMode(const ScopedRunningMode&) = delete;
    ScopedRunningMode& operator=(const ScopedRunningMode&) = delete;

private:
    int m_slot;
    int m_token = 0;
};
