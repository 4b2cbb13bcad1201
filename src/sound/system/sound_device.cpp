// The table of sound devices.
#include "sound/system/sound_device.h"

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
}

bool openSoundDeviceEntry(int index) {
    if (!inTable(index) || g_table[index].open) return false;
    g_table[index].entry = SoundDeviceEntry{};
    g_table[index].open = true;
    return true;
}

void closeSoundDeviceEntry(int index) {
    if (inTable(index)) g_table[index].open = false;
}

SoundDeviceEntry* soundDeviceEntry(int index) {
    return inTable(index) && g_table[index].open ? &g_table[index].entry : nullptr;
}

}  // namespace msnd
