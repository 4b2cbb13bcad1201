// The sound-effect manager's forwarders.
#include "sound/mgfx/sound_forwarding.h"

namespace mgfx {

using namespace msnd;

std::size_t seManagerGetWorkSize(const SSeManagerParams* params) {
    // The query is a static member, so no manager is involved. The pointer goes through
    // unexamined; whatever checking it gets happens in the library.
    return CMsndSeManager::getWorkSize(params);
}

std::size_t seManagerGetCreateSize(const SSeManagerParams* params) {
    return CMsndSeManager::getCreateSize(params);
}

std::int32_t seManagerCreate(CMsndSeManager** out, CMsndDeviceCore* device,
                             const SSeManagerParams* params, void* memory, std::size_t memorySize) {
    // Adds no handling of failure: on a bad result this function neither touches *out nor frees
    // memory, so the block remains the caller's concern.
    return CMsndSeManager::create(out, device, params, memory, memorySize);
}

// Static as well, with the manager as an ordinary argument, so nothing is dereferenced in this
// function.
void seManagerDestroy(CMsndSeManager* manager) { CMsndSeManager::destroy(manager); }

// From here on the call is made on the object itself with no null test, so manager has to point to
// a live manager. A null pointer would be undefined behaviour at this line, not a result code.
std::int32_t seManagerPauseAll(CMsndSeManager* manager) { return manager->pauseAll(); }

std::int32_t seManagerResumeAll(CMsndSeManager* manager) { return manager->resumeAll(); }

std::int32_t seManagerStopAll(CMsndSeManager* manager, std::uint32_t mode, std::uint32_t fade) {
    return manager->stopAll(mode, fade);
}

// Nothing in this layer unlocks on the caller's behalf. seManagerUnlockHandles is a separate call
// that every way out of the locked stretch has to reach, early returns included.
bool seManagerLockHandles(CMsndSeManager* manager) { return manager->lockHandles(); }

bool seManagerNextHandle(CMsndSeManager* manager, SSeHandleInfo* out) {
    // Keeps no state between calls, so the position of the walk is not held here and cannot be
    // reset here.
    return manager->nextHandle(out);
}

void seManagerUnlockHandles(CMsndSeManager* manager) { manager->unlockHandles(); }

std::int32_t seManagerRegisterBank(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                                   const SSeBankPair* pair) {
    // Passes the pointer on without copying the pair or taking references to the objects behind
    // it.
    return manager->registerBank(group, bank, pair);
}

std::int32_t seManagerUnregisterBank(CMsndSeManager* manager, std::uint32_t group,
                                     std::uint32_t bank) {
    return manager->unregisterBank(group, bank);
}

std::int32_t seManagerGetBank(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                              SSeBankPair* out) {
    return manager->getBank(group, bank, out);
}

std::int32_t seManagerGetBankHeader(CMsndSeManager* manager, std::uint32_t group,
                                    std::uint32_t bank, std::uintptr_t* out) {
    // A narrower read than seManagerGetBank: one address, with no pair record for the caller to
    // provide.
    return manager->getBankHeader(group, bank, out);
}

std::int32_t seManagerGetBankOutputKind(CMsndSeManager* manager, std::uint32_t group,
                                        std::uint32_t bank, std::uint8_t* out) {
    return manager->getBankOutputKind(group, bank, out);
}

std::int32_t seManagerSetBankOutputKind(CMsndSeManager* manager, std::uint32_t group,
                                        std::uint32_t bank, std::uint8_t kind) {
    // kind has been cut to 8 bits by the time this line runs: a caller passing 256 sends 0, and
    // the library cannot notice.
    return manager->setBankOutputKind(group, bank, kind);
}

std::int32_t seManagerGetState(CMsndSeManager* manager, std::uint32_t handle, std::uint32_t* out) {
    // Two values come back: the state through out and the library's result as the return value.
    // The result has to be looked at first, since this function does not set *out itself when the
    // call fails.
    return manager->getState(handle, out);
}

std::int32_t seManagerGetHandleInfo(CMsndSeManager* manager, std::uint32_t handle,
                                    SSeHandleInfo* out) {
    return manager->getHandleInfo(handle, out);
}

std::int32_t seManagerGetParams(CMsndSeManager* manager, SSeManagerParams* out) {
    return manager->getParams(out);
}

std::int32_t seManagerGetDeviceSlot(CMsndSeManager* manager) { return manager->getDeviceSlot(); }

std::int32_t seManagerGetMasterVolume(CMsndSeManager* manager, std::uint32_t* out) {
    return manager->getMasterVolume(out);
}

std::int32_t seManagerSetMasterVolume(CMsndSeManager* manager, float volume, std::uint32_t fade) {
    // The volume is neither clamped nor scaled on the way, so the range that applies is the
    // library's own.
    return manager->setMasterVolume(volume, fade);
}

std::int32_t seManagerGetGroupParams(CMsndSeManager* manager, std::uint32_t group,
                                     SSeGroupParams* out) {
    return manager->getGroupParams(group, out);
}

std::int32_t seManagerSetGroupParams(CMsndSeManager* manager, std::uint32_t group,
                                     const SSeGroupParams* params, std::uint32_t flags) {
    // params and flags go on as given; this layer does not check that they agree with each other.
    return manager->setGroupParams(group, params, flags);
}

std::int32_t seManagerGetCueLength(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                                   std::uint32_t cue, std::uint32_t unused, std::int32_t* out) {
    // The argument named unused is still handed on in its place, because the library's function
    // takes it too. Leaving it out would not match that signature.
    return manager->getCueLength(group, bank, cue, unused, out);
}

std::int32_t seManagerGetCueName(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                                 std::uint32_t cue, std::uint32_t unused, SSeCueName* record) {
    return manager->getCueName(group, bank, cue, unused, record);
}

std::int32_t seManagerGetCueNameW(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                                  std::uint32_t cue, std::uint32_t unused, SSeCueNameW* record) {
    return manager->getCueNameW(group, bank, cue, unused, record);
}

std::int32_t seManagerGetCueLoopFlags(CMsndSeManager* manager, std::uint32_t group,
                                      std::uint32_t bank, SSeCueState* cues, std::uint32_t count) {
    // The library receives the caller's array itself, not a copy, so whatever it writes is visible
    // in cues after the return.
    return manager->getCueLoopFlags(group, bank, cues, count);
}

std::int32_t seManagerPlay(CMsndSeManager* manager, std::uint32_t flags,
                           const SSePlayParams* params, std::uint32_t* handle) {
    // The handle pointer is passed straight down, so this function gives *handle no value of its
    // own; after a failed call its content depends on the library.
    return manager->play(flags, params, handle);
}

std::int32_t seManagerPlay3D(CMsndSeManager* manager, std::uint32_t flags,
                             const SSePlayParams3D* params, std::uint32_t* handle) {
    return manager->play3D(flags, params, handle);
}

std::int32_t seManagerStop(CMsndSeManager* manager, std::uint32_t handle, std::uint32_t mode,
                           std::uint32_t fade) {
    return manager->stop(handle, mode, fade);
}

std::int32_t seManagerStopGroup(CMsndSeManager* manager, std::uint32_t group, std::uint32_t mode,
                                std::uint32_t fade) {
    return manager->stopGroup(group, mode, fade);
}

std::int32_t seManagerRelease(CMsndSeManager* manager, std::uint32_t handle) {
    // Passes on one handle only; seManagerReleaseAll is the separate call that needs none.
    return manager->release(handle);
}

std::int32_t seManagerReleaseAll(CMsndSeManager* manager) { return manager->releaseAll(); }

std::int32_t seManagerPause(CMsndSeManager* manager, std::uint32_t handle) {
    return manager->pause(handle);
}

std::int32_t seManagerResume(CMsndSeManager* manager, std::uint32_t handle) {
    return manager->resume(handle);
}

std::int32_t seManagerPauseCategory(CMsndSeManager* manager, std::uint32_t mask) {
    // Goes to the category function, not to pause(handle), so the number is read as a mask.
    return manager->pauseCategory(mask);
}

std::int32_t seManagerResumeCategory(CMsndSeManager* manager, std::uint32_t mask) {
    return manager->resumeCategory(mask);
}

std::int32_t seManagerSetVolume(CMsndSeManager* manager, std::uint32_t handle, float volume) {
    return manager->setVolume(handle, volume);
}

std::int32_t seManagerSetPitch(CMsndSeManager* manager, std::uint32_t handle, float pitch) {
    return manager->setPitch(handle, pitch);
}

std::int32_t seManagerSetPan(CMsndSeManager* manager, std::uint32_t handle, float pan) {
    return manager->setPan(handle, pan);
}

std::int32_t seManagerSetLowPass(CMsndSeManager* manager, std::uint32_t handle,
                                 std::uint32_t cutoff) {
    // The cut-off remains an integer all the way, unlike the neighbouring setters, which take
    // floats; a fractional value loses its fraction at the call.
    return manager->setLowPass(handle, cutoff);
}

std::int32_t seManagerSetSendLevel(CMsndSeManager* manager, std::uint32_t handle, float level) {
    return manager->setSendLevel(handle, level);
}

std::int32_t seManagerSetPosition(CMsndSeManager* manager, std::uint32_t handle, float x, float y,
                                  float z) {
    // The three coordinates travel by value, so the caller's variables are free again at once.
    return manager->setPosition(handle, x, y, z);
}

std::int32_t seManagerSetPositionVelocity(CMsndSeManager* manager, std::uint32_t handle,
                                          const float* position, const float* velocity) {
    // Only the addresses are handed on, so both arrays have to be valid during the call.
    return manager->setPositionVelocity(handle, position, velocity);
}

std::int32_t seManagerSet3DParams(CMsndSeManager* manager, std::uint32_t handle,
                                  const SSe3DParams* params, std::uint32_t flags) {
    return manager->set3DParams(handle, params, flags);
}

std::int32_t seManagerSetVolumeCategory(CMsndSeManager* manager, std::uint32_t mask, float volume) {
    // Here mask comes before volume. Swapping the two still compiles through implicit conversion:
    // a volume of 0.5 would become mask 0.
    return manager->setVolumeCategory(mask, volume);
}

std::int32_t seManagerSetPitchCategory(CMsndSeManager* manager, std::uint32_t mask, float pitch) {
    return manager->setPitchCategory(mask, pitch);
}

std::int32_t seManagerSetLowPassCategory(CMsndSeManager* manager, std::uint32_t mask,
                                         std::uint32_t cutoff) {
    return manager->setLowPassCategory(mask, cutoff);
}

std::int32_t seManagerSetSendLevelCategory(CMsndSeManager* manager, std::uint32_t mask,
                                           float level) {
    // Like the other category setters it returns one result for the whole mask, so a caller cannot
    // tell from it which sounds were reached.
    return manager->setSendLevelCategory(mask, level);
}

}  // namespace mgfx
