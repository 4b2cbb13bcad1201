// The table of sound devices.
#include "sound/system/sound_device.h"

#include "sound/msnd/msnd_device_core.h"

namespace msnd {
namespace {

struct Slot {
    bool open = false;
    SoundDeviceEntry entry;
};
Slot g_table[kSoundDeviceEntryCount];

bool inTable(int index) { return index >= 0 && index < kSoundDeviceEntryCount; }

}  // namespace

void SoundDeviceEntry::update(std::uint32_t flag) {
    ++m_updates;
    m_lastFlag = flag;
    // Every client, whatever the flag; the result (-1 only for a core that is not initialised,
    // which the table never holds) has no one to tell.
    if (m_core != nullptr) m_core->update(0);
}

bool openSoundDeviceEntry(int index, CMsndDeviceCore* core) {
    if (!inTable(index) || g_table[index].open) return false;
    g_table[index].entry = SoundDeviceEntry{};
    g_table[index].entry.m_core = core;
    g_table[index].open = true;
    return true;
}

void closeSoundDeviceEntry(int index) {
    if (!inTable(index)) return;
    g_table[index].open = false;
    g_table[index].entry.m_core = nullptr;
}

SoundDeviceEntry* soundDeviceEntry(int index) {
    return inTable(index) && g_table[index].open ? &g_table[index].entry : nullptr;
}

}  // namespace msnd
