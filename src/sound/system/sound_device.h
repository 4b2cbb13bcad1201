// The table of sound devices that the graphics library updates once per frame with present.
//
// An entry counts the updates it was given and keeps the last flag; when the sound library's
// device core stands behind it, each update also runs the core's update with mask 0 (every
// registered client's requests and updates, on the core's worker thread). The table has one
// entry, which the sound system opens over its core when it starts and closes when it stops.
// Game thread only.
#pragma once

#include <cstdint>

namespace msnd {

class CMsndDeviceCore;

class SoundDeviceEntry {
public:
    // The per-frame update of the device; flag as present passes it.
    void update(std::uint32_t flag);
    std::uint64_t updateCount() const { return m_updates; }
    std::uint32_t lastFlag() const { return m_lastFlag; }
    // The device core behind the entry, or null.
    CMsndDeviceCore* core() const { return m_core; }

private:
    friend bool openSoundDeviceEntry(int index, CMsndDeviceCore* core);
    friend void closeSoundDeviceEntry(int index);
    std::uint64_t m_updates = 0;
    std::uint32_t m_lastFlag = 0;
    CMsndDeviceCore* m_core = nullptr;
};

constexpr int kSoundDeviceEntryCount = 1;

// Opens the entry afresh (no updates) over the core (null: none; the core stays the caller's);
// false for an index outside the table or an open entry.
bool openSoundDeviceEntry(int index, CMsndDeviceCore* core = nullptr);
// Closes it and lets go of its core; nothing for a closed entry or an index outside the table.
void closeSoundDeviceEntry(int index);
// The open entry of that index, or null.
SoundDeviceEntry* soundDeviceEntry(int index);

}  // namespace msnd
