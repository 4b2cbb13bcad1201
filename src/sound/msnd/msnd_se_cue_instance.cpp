// A playing cue (placeholder until its start and update land).
#include "sound/msnd/msnd_se_cue_instance.h"

#include "sound/msnd/msnd_types.h"

namespace msnd::impl::se {

std::int32_t CSeCueInstance::start(CSeRandom&, const SStart&) { return MSND_E_PLATFORM; }
void CSeCueInstance::update(CMsndDeviceCore&, std::uint64_t, std::uint32_t) {}
bool CSeCueInstance::hasLiveVoice() const {
    for (const CSeVoice* v = voices; v != nullptr; v = v->nextInInstance)
        if (v->isLive()) return true;
    return false;
}
void CSeCueInstance::releaseVoices() {
    for (CSeVoice* v = voices; v != nullptr; v = v->nextInInstance) v->reset();
}
void CSeCueInstance::applyVolumeNow(CMsndDeviceCore&) {}

}  // namespace msnd::impl::se
