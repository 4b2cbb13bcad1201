// The advertisement overlay player: a list of advertisements it plays in turn. Provisional: it
// keeps the list and whether it plays, and draws nothing; at most one exists, created and
// destroyed by its owner. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class AdvertiseCore {
public:
    static constexpr std::size_t kMaxEntries = 16;

    // The player, or null while none exists.
    static AdvertiseCore* get();
    static AdvertiseCore* create();
    static void destroy();

    // Appends an advertisement (ignored when the list is full) and starts playing.
    void add(std::int32_t id);
    // Stops playing and empties the list.
    void reset();

    bool isPlaying() const { return m_playing; }
    std::size_t entries() const { return m_count; }

private:
    std::int32_t m_ids[kMaxEntries] = {};
    std::size_t m_count = 0;
    bool m_playing = false;
};
