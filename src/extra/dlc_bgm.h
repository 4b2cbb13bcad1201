// The downloadable music registry: the music packs installed, by pack number 0..31, kept in
// number order, read from the target file "DLC/bgm/target_a.xml" and the pack files
// "DLC/bgm/pack00.xml" to "DLC/bgm/pack31.xml". Provisional: the load counts the targets and
// keeps the numbers of the packs whose file reads; their tracks and the targets themselves
// come with the music menu. The registry exists from its creation at start-up (on the loading
// thread) to its destruction at shut-down; the game thread reads it once loading has ended.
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

    static constexpr const char* kTargetFile = "DLC/bgm/target_a.xml";
    // Empties the pack list and reads the target file; without it, or without any "target"
    // element in it, no pack is read. Otherwise every pack 0..31 whose file reads is added,
    // stopping early once quitting (when given) answers true. False when the target file
    // cannot be read.
    bool loadAll(bool (*quitting)() = nullptr);
    // The "target" elements of the target file at the last load.
    std::int32_t targetCount() const { return m_targetCount; }

    // Adds the pack; false for a number outside 0..31 or one already present.
    bool addPack(std::int32_t number);
    std::int32_t packCount() const { return static_cast<std::int32_t>(m_packs.size()); }
    bool hasPack(std::int32_t number) const;
    // The pack numbers in ascending order.
    const std::vector<std::int32_t>& packNumbers() const { return m_packs; }

private:
    std::vector<std::int32_t> m_packs;
    std::int32_t m_targetCount = 0;
};
