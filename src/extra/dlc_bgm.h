// The downloadable music registry: the music packs installed, by pack number 0..31, kept in
// number order. Provisional: packs are added by number until the pack files are read; their
// tracks and the replaceable music targets come with the music menu. The registry exists from
// its creation at start-up to its destruction at shut-down. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class DLCBgm {
public:
    static constexpr std::int32_t kMaxPacks = 32;

    // The registry; null while none exists.
    static DLCBgm* instance();
    // Creates the registry (empty) when none exists and answers it.
    static DLCBgm& create();
    static void destroy();

    // Adds the pack; false for a number outside 0..31 or one already present.
    bool addPack(std::int32_t number);
    std::int32_t packCount() const { return static_cast<std::int32_t>(m_packs.size()); }
    bool hasPack(std::int32_t number) const;
    // The pack numbers in ascending order.
    const std::vector<std::int32_t>& packNumbers() const { return m_packs; }

private:
    std::vector<std::int32_t> m_packs;
};
