// The field's gimmick manager, as the rules outside the field reach it: it exists only while a
// field map is loaded, and a refresh rebuilds the gimmicks of one group of the current map (-1:
// all of them). Provisional: the manager is a record of the refreshes asked for, made and
// removed by the field world (tests make it directly); the gimmicks themselves come with the
// field. Game thread only.
#pragma once

#include <cstdint>

class FMGimmickCore {
public:
    // The manager while one exists, else null.
    static FMGimmickCore* instance();
    static void create();
    static void destroy();

    // Rebuilds the gimmicks of a group of the current map; -1 rebuilds all.
    void refresh(std::int32_t group);

    // The refreshes asked for since creation, and the group of the last one.
    std::int32_t refreshCount() const { return m_refreshCount; }
    std::int32_t lastRefreshGroup() const { return m_lastGroup; }

private:
    std::int32_t m_refreshCount = 0;
    std::int32_t m_lastGroup = 0;
};
