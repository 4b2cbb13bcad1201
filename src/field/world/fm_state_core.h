// Provisional: the least field state core (the type of the state on top, a value tests set).
//
// Exists between create and destroy; without it there is no state type. Game thread only.
#pragma once

#include <cstdint>

class FMStateCore {
public:
    // The core, or null when none exists.
    static FMStateCore* instance();
    // Makes the core unless one exists; answers it (null without memory).
    static FMStateCore* create();
    static void destroy();

    FMStateCore(const FMStateCore&) = delete;
    FMStateCore& operator=(const FMStateCore&) = delete;

    std::int32_t getCurrentStateType() const { return m_stateType; }
    void setCurrentStateType(std::int32_t type) { m_stateType = type; }

private:
    FMStateCore() = default;
    ~FMStateCore() = default;

    std::int32_t m_stateType = -1;
};
