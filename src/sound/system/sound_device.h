// The table of sound devices that the graphics library updates once per frame with present.
//
// So far no audio stands behind an entry: it counts the updates it was given and keeps the last
// flag. The table has one entry, which the sound system opens when it starts and closes when
// it stops. Game thread only.
#pragma once

#include <cstdint>

namespace msnd {

class SoundDeviceEntry {
public:
    // The per-frame update of the device; flag as present passes it.
    void update(std::uint32_t flag);
    std::uint64_t updateCount() const { return m_updates; }
    std::uint32_t lastFlag() const { return m_lastFlag; }

private:
    friend bool openSoundDeviceEntry(int index);
    std::uint64_t m_updates = 0;
    std::uint32_t m_lastFlag = 0;
};

constexpr int kSoundDeviceEntryCount = 1;

// Opens the entry afresh (no updates); false for an index outside the table or an open entry.
bool openSoundDeviceEntry(int index);
// Closes it; nothing for a closed entry or an index outside the table.
void closeSoundDeviceEntry(int index);
// The open entry of that index, or null.
SoundDeviceEntry* soundDeviceEntry(int index);

}  // namespace msnd
