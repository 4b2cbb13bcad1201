// Provisional: the least field state core (the type of the state on top, a value tests set, and
// the requests it records).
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

    // A forced encounter asked by a gimmick or a script (recorded: the count and the last one).
    struct ForceEncountRequest {
        std::int32_t gimmickId = 0;
        std::int32_t charaId = 0;
        std::int32_t symbolId = 0;
        std::int32_t encounter = 0;
        std::int32_t flag = 0;
    };
    void requestGimmickForceEncount(std::int32_t gimmickId, std::int32_t charaId,
                                    std::int32_t symbolId, std::int32_t encounter,
                                    std::int32_t flag);
    std::int32_t forceEncountRequestCount() const { return m_forceEncountCount; }
    const ForceEncountRequest& lastForceEncountRequest() const { return m_lastForceEncount; }

private:
    FMStateCore() = default;
    ~FMStateCore() = default;

    std::int32_t m_stateType = -1;
    std::int32_t m_forceEncountCount = 0;
    ForceEncountRequest m_lastForceEncount;
};
