// The save data's and the extras' implementation of the sound services.
#include "app/entry/sound_services_impl.h"

#include "extra/dlc_bgm.h"
#include "save/image/system_data.h"
#include "save/options/system_options.h"
#include "save/state/music_selection.h"

namespace {

// Connects the sound interface to the save data and the downloadable music registry. Registry
// queries fetch the instance on each call and give no result while it is absent. Heard marks are
// single bits in the system data record, and voice options are read afresh on each call.
SoundServicesImpl g_soundServices;

// Both heard methods check this before they turn the number into a byte index; a number out of
// range is ignored or reads as not heard.
bool isHeardNumber(std::int32_t number) { return number >= 0 && number < kSystemBgmBits; }

}  // namespace

bool SoundServicesImpl::hasMusicRegistry() { return DLCBgm::instance() != nullptr; }

void SoundServicesImpl::findTargetsFor(const char* path, std::vector<std::int32_t>* groups) {
    const DLCBgm* registry = DLCBgm::instance();
    if (registry == nullptr || groups == nullptr) return;
    std::vector<std::int32_t> found;
    registry->findTargetsFor(path, &found);
    // Appends, so groups already in the caller's list stay and duplicates are not removed.
    groups->insert(groups->end(), found.begin(), found.end());
}

bool SoundServicesImpl::hasBgmAssignment(std::int32_t group) {
    return musicSlotHasSelection(group);
}

// A selection pair holds the pack number first and the track index within the pack second.
bool SoundServicesImpl::drawBgmAssignment(std::int32_t group, std::int32_t* pack,
                                          std::int32_t* track) {
    const MusicPair* pair = pickMusicSelection(group);
    if (pair == nullptr) return false;
    // The field named track feeds pack and the one named variant feeds track; either output may be
    // null.
    if (pack != nullptr) *pack = pair->track;
    if (track != nullptr) *track = pair->variant;
    return true;
}

bool SoundServicesImpl::getPackTrack(std::int32_t pack, std::int32_t track,
                                     DownloadableTrack* out) {
    const DLCBgm* registry = DLCBgm::instance();
    DownloadableTrackInfo info;
    // The caller's track is written only after a successful lookup, so a failure leaves it
    // unchanged.
    if (registry == nullptr || out == nullptr || !registry->getPackTrack(pack, track, &info))
        return false;
    out->devicePrefix = info.devicePrefix;
    out->file = info.file;
    return true;
}

void SoundServicesImpl::setBgmHeard(std::int32_t number, bool heard) {
    if (!isHeardNumber(number)) return;
    // Eight numbers share a byte, lowest bit first: number 10 is byte 1, bit 2, mask 4, and the
    // other bits keep their values.
    std::uint8_t& byte = systemDataRecord().bgm[number / 8];
    const auto bit = static_cast<std::uint8_t>(1u << (number % 8));
    byte = static_cast<std::uint8_t>(heard ? byte | bit : byte & ~bit);
}

bool SoundServicesImpl::isBgmHeard(std::int32_t number) {
    if (!isHeardNumber(number)) return false;
    return (systemDataRecord().bgm[number / 8] >> (number % 8) & 1u) != 0;
}

std::int32_t SoundServicesImpl::voiceLanguageOption() {
    return getOptionValue(kOptionVoiceLanguage);
}

std::int32_t SoundServicesImpl::voiceVolumeOption() { return getOptionValue(kOptionVoiceVolume); }

void installSoundServices() { setSoundServices(&g_soundServices); }

void uninstallSoundServices() { setSoundServices(nullptr); }

bool soundServicesInstalled() { return &soundServices() == &g_soundServices; }
