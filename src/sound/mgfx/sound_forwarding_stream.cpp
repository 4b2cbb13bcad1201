// The stream players' forwarders, the older play records' conversions and the small companions.
#include <stdio.h>  // fseeko

#include "sound/mgfx/sound_forwarding.h"

namespace mgfx {

using namespace msnd;

namespace {

// Builds the part that the flat and the 3D in-memory records have in common, so that both older
// overloads convert it alike. The caller adds what differs: a pan, or an emitter's position,
// velocity and distances. The start position travels as a plain 32-bit word, because the options
// decide whether it holds an integer or the bits of a float.
SStrPlayParams currentPlay(std::uint32_t options, std::uint8_t outputSelector,
                           std::uint32_t startPosition, std::uint32_t fadeInTime, float volume,
                           float pitch, float sendLevel, std::uint32_t cutoff) {
    // Value-initialised, so a field that is added to the record later starts at zero here instead
    // of holding stack garbage.
    SStrPlayParams play{};
    // The older record counts as giving every value, so the option bits that announce them are
    // ORed in whatever the caller set. With options 0 the result is 0x78. A volume of 2 is
    // therefore judged by the player and refused, even if the caller left the volume bit out.
    play.options = options | kOldInMemoryPlayOptions;
    play.outputSelector = outputSelector;
    play.startPosition = startPosition;
    play.fadeInTime = fadeInTime;
    // The older in-memory records supply no curve to this function, so they get curve 0.
    play.fadeInCurve = 0;
    play.volume = volume;
    play.pitch = pitch;
    play.sendLevel = sendLevel;
    play.cutoff = cutoff;
    return play;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Stream player

std::size_t streamPlayerGetWorkSize(const SStrPlayerParams* params) {
    // The size query is static and needs only the parameters, so it can run before any player
    // exists.
    return CMsndStreamPlayer::getWorkSize(params);
}

std::size_t streamPlayerGetCreateSize(const SStrPlayerParams* params) {
    // Ask this first, with the same parameters that go to create: the answer is the size of the
    // block the caller must provide.
    return CMsndStreamPlayer::getCreateSize(params);
}

// Creates a player inside memory that the caller owns. The block has to stay in place until
// streamPlayerDestroy has run, and is released by the caller afterwards. The new player comes back
// through out, the outcome as the return value.
std::int32_t streamPlayerCreate(CMsndStreamPlayer** out, CMsndDeviceCore* device,
                                const SStrPlayerParams* params, void* memory,
                                std::size_t memorySize) {
    return CMsndStreamPlayer::create(out, device, params, memory, memorySize);
}

// Ends the player but does not hand its block back; the caller frees that itself, after this call.
void streamPlayerDestroy(CMsndStreamPlayer* player) { CMsndStreamPlayer::destroy(player); }

std::int32_t streamPlayerGetDeviceSlot(CMsndStreamPlayer* player) {
    // A member call, as in the other forwarders that take a player and use the arrow: the pointer
    // must come from a successful create, since nothing here tests it.
    return player->getDeviceSlot();
}

std::int32_t streamPlayerGetStatus(CMsndStreamPlayer* player, SStrPlayerStatus* status) {
    return player->getStatus(status);
}

std::uint32_t streamPlayerGetState(CMsndStreamPlayer* player) { return player->getState(); }

// Needs a file and an offset but no player, so a caller can look at a stream before creating
// anything to play it.
std::int32_t streamPlayerGetFileInfo(CMsndStrFile* file, std::uint32_t offset, SStrInfo* info) {
    return CMsndStreamPlayer::getFileInfo(file, offset, info);
}

std::int32_t streamPlayerLock(CMsndStreamPlayer* player) { return player->lock(); }

// Pairs with streamPlayerLock: one unlock answers one lock. A further unlock without a lock gets
// an error from the player, which is passed back unchanged.
std::int32_t streamPlayerUnlock(CMsndStreamPlayer* player, std::uint32_t flags) {
    return player->unlock(flags);
}

// Takes the current record and passes it straight through. The overload below accepts the older
// record; the type of the pointer picks between them, so a bare nullptr is ambiguous and a caller
// without parameters must pass a typed null pointer.
std::int32_t streamPlayerPlay(CMsndStreamPlayer* player, CMsndStrFile* file, std::uint32_t offset,
                              const SStreamPlayParams* params) {
    return player->play(file, offset, params);
}

// Translates the older record into the current one and then plays it like the overload above.
// Values are copied without range checks, so a bad one, such as a fade of 30001, is refused by the
// player with its own error code.
std::int32_t streamPlayerPlay(CMsndStreamPlayer* player, CMsndStrFile* file, std::uint32_t offset,
                              const SStreamPlayParamsOld* params) {
    // Null means "no parameters" in both forms, so it is passed on as null and not turned into a
    // record of zeros with option bits set.
    if (params == nullptr) return player->play(file, offset, nullptr);
    SStreamPlayParams current{};
    // Adds the bits (0x60) for the two values the older record lacks, send level and cut-off.
    // Volume and pitch are not forced on here, unlike in the in-memory conversion: whether those
    // bits are set stays the caller's choice.
    current.options = params->options | kOldStreamPlayOptions;
    current.outputSelector = params->outputSelector;
    // Copied as a word, not converted: for a fractional start it holds float bits, so 0.25 arrives
    // as 0x3E800000. A numeric conversion would destroy it.
    current.startPosition = params->startPosition;
    current.fadeInTime = params->fadeInTime;
    current.fadeInCurve = params->fadeInCurve;
    current.volume = params->volume;
    current.pitch = params->pitch;
    // Together with the added option bits, these zeros are explicit values: no send, and a cut-off
    // of 0, which turns that filter off.
    current.sendLevel = 0.0f;
    current.cutoff = 0;
    current.loopCount = params->loopCount;
    // The older record has no track list, so the count and the pointer are both cleared; they must
    // agree with each other.
    current.trackCount = 0;
    current.tracks = nullptr;
    // The converted record lives on this stack frame, so nothing may hold on to its address once
    // the call returns.
    return player->play(file, offset, &current);
}

std::int32_t streamPlayerPlaySimple(CMsndStreamPlayer* player, CMsndStrFile* file,
                                    std::uint32_t offset, bool loop, std::uint32_t fadeInTime,
                                    std::uint32_t fadeInCurve) {
    // With loop true the pending play gets the endless count 0xFFFFFFFF, the same value that
    // streamPlayerSetLoop(true) gives.
    return player->playSimple(file, offset, loop, fadeInTime, fadeInCurve);
}

std::int32_t streamPlayerPause(CMsndStreamPlayer* player, std::uint32_t fade) {
    return player->pause(fade);
}

std::int32_t streamPlayerResume(CMsndStreamPlayer* player, std::uint32_t fade) {
    return player->resume(fade);
}

std::int32_t streamPlayerSetSendLevel(CMsndStreamPlayer* player, float level) {
    return player->setSendLevel(level);
}

std::int32_t streamPlayerSetFilter(CMsndStreamPlayer* player, std::uint32_t index,
                                   const SFilterDesc* desc) {
    return player->setFilter(index, desc);
}

std::int32_t streamPlayerSetFilters(CMsndStreamPlayer* player, std::uint32_t count,
                                    const SFilterDesc* descs) {
    return player->setFilters(count, descs);
}

std::int32_t streamPlayerSetLowPass(CMsndStreamPlayer* player, std::uint32_t hertz) {
    return player->setLowPass(hertz);
}

std::int32_t streamPlayerSetHighPass(CMsndStreamPlayer* player, std::uint32_t hertz) {
    return player->setHighPass(hertz);
}

// Acts on the pending play if there is one, replacing the loop count its record gave; otherwise
// the change is requested for the stream itself. True stands for endless, false for a count of 0.
std::int32_t streamPlayerSetLoop(CMsndStreamPlayer* player, bool loop) {
    return player->setLoop(loop);
}

std::int32_t streamPlayerSetOuterVolume(CMsndStreamPlayer* player, float volume,
                                        std::uint32_t fade) {
    return player->setOuterVolume(volume, fade);
}

std::int32_t streamPlayerSetPitch(CMsndStreamPlayer* player, float pitch, std::uint32_t fade) {
    return player->setPitch(pitch, fade);
}

std::int32_t streamPlayerSetVolume(CMsndStreamPlayer* player, float volume, std::uint32_t fade) {
    return player->setVolume(volume, fade);
}

std::int32_t streamPlayerSetOutputMatrix(CMsndStreamPlayer* player, std::uint32_t columns,
                                         std::uint32_t rows, const float* levels) {
    return player->setOutputMatrix(columns, rows, levels);
}

// The list form that the two track helpers below are built on. Count must match the number of
// entries behind tracks.
std::int32_t streamPlayerSetTrackVolumes(CMsndStreamPlayer* player, std::uint32_t count,
                                         const SStrTrackVolume* tracks, std::uint32_t fade) {
    return player->setTrackVolumes(count, tracks, fade);
}

std::int32_t streamPlayerSetTrackVolume(CMsndStreamPlayer* player, std::uint32_t track,
                                        float volume, std::uint32_t fade) {
    // Wraps the pair in a list of one, so the checks on track number and volume are the player's:
    // with six tracks, track 6 is refused, as is a volume of 1.5.
    const SStrTrackVolume entry{track, volume};
    return player->setTrackVolumes(1, &entry, fade);
}

// The index in volumes is the track number. The array bound in the signature is only
// documentation, because the parameter is really a pointer, so the caller must supply at least
// kStrTracks floats.
std::int32_t streamPlayerSetAllTrackVolumes(CMsndStreamPlayer* player,
                                            const float volumes[kStrTracks], std::uint32_t fade) {
    // Left uninitialised, which works because the loop fills the whole array before it is read.
    SStrTrackVolume entries[kStrTracks];
    for (std::uint32_t track = 0; track < kStrTracks; ++track)
        entries[track] = SStrTrackVolume{track, volumes[track]};
    // One call for the full list, so the player judges it as a whole: a single volume out of range
    // leaves the other tracks as they were. Separate calls per track would apply the ones before
    // the bad value.
    return player->setTrackVolumes(kStrTracks, entries, fade);
}

std::int32_t streamPlayerStop(CMsndStreamPlayer* player, std::uint32_t fade, std::uint32_t curve) {
    return player->stop(fade, curve);
}

// ---------------------------------------------------------------------------------------------
// In-memory stream player

std::size_t inMemoryStreamPlayerGetWorkSize(const SInMemoryStreamPlayerParams* params) {
    return CMsndInMemoryStreamPlayer::getWorkSize(params);
}

std::size_t inMemoryStreamPlayerGetCreateSize(const SInMemoryStreamPlayerParams* params) {
    return CMsndInMemoryStreamPlayer::getCreateSize(params);
}

std::int32_t inMemoryStreamPlayerCreate(CMsndInMemoryStreamPlayer** out, CMsndDeviceCore* device,
                                        const SInMemoryStreamPlayerParams* params, void* memory,
                                        std::size_t memorySize) {
    // Same contract as for the stream player: size the block with
    // inMemoryStreamPlayerGetCreateSize, keep it until the destroy call, then free it.
    return CMsndInMemoryStreamPlayer::create(out, device, params, memory, memorySize);
}

void inMemoryStreamPlayerDestroy(CMsndInMemoryStreamPlayer* player) {
    CMsndInMemoryStreamPlayer::destroy(player);
}

std::int32_t inMemoryStreamPlayerGetDeviceSlot(CMsndInMemoryStreamPlayer* player) {
    return player->getDeviceSlot();
}

std::int32_t inMemoryStreamPlayerGetVoiceInfo(CMsndInMemoryStreamPlayer* player,
                                              std::uint32_t voice, SStreamVoiceInfo* info,
                                              float* level) {
    // Addresses a voice by index, whoever is playing on it. An index beyond the player's voices is
    // refused, and level, if given, is still set to 0.
    return player->getVoiceInfo(voice, info, level);
}

std::int32_t inMemoryStreamPlayerGetVoiceInfoByHandle(CMsndInMemoryStreamPlayer* player,
                                                      std::uint32_t handle, SStreamVoiceInfo* info,
                                                      float* level) {
    // Addresses one particular play. The low byte of the handle is the voice index and the bits
    // above it must match too, so a handle plus 256 names the same voice but is refused.
    return player->getVoiceInfoByHandle(handle, info, level);
}

std::int32_t inMemoryStreamPlayerGetFileInfo(CMsndStrFile* file, std::uint32_t offset,
                                             SStrInfo* info) {
    // Goes to the stream player's static query, as streamPlayerGetFileInfo does; file information
    // does not depend on which kind of player will use it.
    return CMsndStreamPlayer::getFileInfo(file, offset, info);
}

// The mask has one bit per voice that may take the play: 1 is voice 0, 2 is voice 1. The chosen
// play's handle is written on success; after a refusal of the parameters the caller's handle keeps
// its old value.
std::int32_t inMemoryStreamPlayerPlay(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                      CMsndStrFile* file, std::uint32_t offset,
                                      const SInMemoryStreamPlayParams* params,
                                      std::uint32_t* handle) {
    return player->play(mask, file, offset, params, handle);
}

std::int32_t inMemoryStreamPlayerPlay3D(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                        CMsndStrFile* file, std::uint32_t offset,
                                        const SInMemoryStreamPlayParams3D* params,
                                        std::uint32_t* handle) {
    return player->play3D(mask, file, offset, params, handle);
}

std::int32_t inMemoryStreamPlayerPlay(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                      CMsndStrFile* file, std::uint32_t offset,
                                      const SInMemoryStreamPlayParamsOld* params,
                                      std::uint32_t* handle) {
    if (params == nullptr) return player->play(mask, file, offset, nullptr, handle);
    SInMemoryStreamPlayParams current{};
    // The arguments follow the parameter order of currentPlay, not the field order of the record.
    // Several neighbours share a type, so a swapped pair would still compile.
    current.play = currentPlay(params->options, params->outputSelector, params->startPosition,
                               params->fadeInTime, params->volume, params->pitch, params->sendLevel,
                               params->cutoff);
    current.pan = params->pan;
    return player->play(mask, file, offset, &current, handle);
}

std::int32_t inMemoryStreamPlayerPlay3D(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                        CMsndStrFile* file, std::uint32_t offset,
                                        const SInMemoryStreamPlayParams3DOld* params,
                                        std::uint32_t* handle) {
    // As in the flat form, null skips the conversion and stays null for the player to interpret.
    if (params == nullptr) return player->play3D(mask, file, offset, nullptr, handle);
    SInMemoryStreamPlayParams3D current{};
    current.play = currentPlay(params->options, params->outputSelector, params->startPosition,
                               params->fadeInTime, params->volume, params->pitch, params->sendLevel,
                               params->cutoff);
    // The emitter values have the same meaning in both records and are copied unchanged, outside
    // the shared helper because the flat record has no such fields.
    current.position = params->position;
    current.velocity = params->velocity;
    current.minDistance = params->minDistance;
    current.maxDistance = params->maxDistance;
    return player->play3D(mask, file, offset, &current, handle);
}

std::int32_t inMemoryStreamPlayerSetSendLevel(CMsndInMemoryStreamPlayer* player,
                                              std::uint32_t handle, float level) {
    // From here to the stop call the forwarders take a handle and so reach one play; the forms
    // ending in Mask further down take voice bits instead.
    return player->setSendLevel(handle, level);
}

std::int32_t inMemoryStreamPlayerSet3DParams(CMsndInMemoryStreamPlayer* player,
                                             std::uint32_t handle, const SStrEmitter* params,
                                             std::uint32_t flags) {
    return player->set3DParams(handle, params, flags);
}

std::int32_t inMemoryStreamPlayerSetFilter(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                           std::uint32_t index, const SFilterDesc* desc) {
    return player->setFilter(handle, index, desc);
}

std::int32_t inMemoryStreamPlayerSetFilters(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                            std::uint32_t count, const SFilterDesc* descs) {
    return player->setFilters(handle, count, descs);
}

std::int32_t inMemoryStreamPlayerSetLowPass(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                            std::uint32_t hertz) {
    return player->setLowPass(handle, hertz);
}

std::int32_t inMemoryStreamPlayerSetHighPass(CMsndInMemoryStreamPlayer* player,
                                             std::uint32_t handle, std::uint32_t hertz) {
    return player->setHighPass(handle, hertz);
}

std::int32_t inMemoryStreamPlayerSetPan(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                        float pan) {
    return player->setPan(handle, pan);
}

std::int32_t inMemoryStreamPlayerSetPitch(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                          float pitch, std::uint32_t fade) {
    return player->setPitch(handle, pitch, fade);
}

std::int32_t inMemoryStreamPlayerSetVolume(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                           float volume, std::uint32_t fade) {
    return player->setVolume(handle, volume, fade);
}

std::int32_t inMemoryStreamPlayerSetPaused(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                           bool paused, std::uint32_t fade) {
    return player->setPaused(handle, paused, fade);
}

std::int32_t inMemoryStreamPlayerStop(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                      std::uint32_t fade, std::uint32_t curve) {
    return player->stop(handle, fade, curve);
}

// Applies to the voices named by the bits of mask, so no handle has to be kept. Success does not
// prove that something changed: the mask form of pan, for one, answers MSND_OK for a voice on
// which nothing plays.
std::int32_t inMemoryStreamPlayerSetSendLevelMask(CMsndInMemoryStreamPlayer* player,
                                                  std::uint32_t mask, float level) {
    return player->setSendLevelMask(mask, level);
}

std::int32_t inMemoryStreamPlayerSet3DParamsMask(CMsndInMemoryStreamPlayer* player,
                                                 std::uint32_t mask, const SStrEmitter* params,
                                                 std::uint32_t flags) {
    return player->set3DParamsMask(mask, params, flags);
}

std::int32_t inMemoryStreamPlayerSetFilterMask(CMsndInMemoryStreamPlayer* player,
                                               std::uint32_t mask, std::uint32_t index,
                                               const SFilterDesc* desc) {
    return player->setFilterMask(mask, index, desc);
}

std::int32_t inMemoryStreamPlayerSetFiltersMask(CMsndInMemoryStreamPlayer* player,
                                                std::uint32_t mask, std::uint32_t count,
                                                const SFilterDesc* descs) {
    return player->setFiltersMask(mask, count, descs);
}

std::int32_t inMemoryStreamPlayerSetLowPassMask(CMsndInMemoryStreamPlayer* player,
                                                std::uint32_t mask, std::uint32_t hertz) {
    return player->setLowPassMask(mask, hertz);
}

std::int32_t inMemoryStreamPlayerSetHighPassMask(CMsndInMemoryStreamPlayer* player,
                                                 std::uint32_t mask, std::uint32_t hertz) {
    return player->setHighPassMask(mask, hertz);
}

std::int32_t inMemoryStreamPlayerSetPanMask(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                            float pan) {
    return player->setPanMask(mask, pan);
}

std::int32_t inMemoryStreamPlayerSetPitchMask(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                              float pitch, std::uint32_t fade) {
    return player->setPitchMask(mask, pitch, fade);
}

std::int32_t inMemoryStreamPlayerSetVolumeMask(CMsndInMemoryStreamPlayer* player,
                                               std::uint32_t mask, float volume,
                                               std::uint32_t fade) {
    return player->setVolumeMask(mask, volume, fade);
}

std::int32_t inMemoryStreamPlayerSetPausedMask(CMsndInMemoryStreamPlayer* player,
                                               std::uint32_t mask, bool paused,
                                               std::uint32_t fade) {
    return player->setPausedMask(mask, paused, fade);
}

std::int32_t inMemoryStreamPlayerStopMask(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                          std::uint32_t fade, std::uint32_t curve) {
    return player->stopMask(mask, fade, curve);
}

// ---------------------------------------------------------------------------------------------
// Small companions

std::uint8_t byteFromWord(std::uint32_t value) { return static_cast<std::uint8_t>(value & 0xffu); }

// Same result as byteFromWord for the same bit pattern. Going through unsigned keeps negative
// input well defined: -1 becomes 0xFFFFFFFF and then 0xFF.
std::uint8_t byteFromInt(std::int32_t value) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xffu);
}

// Reduces the outcome to 0 or -1; a caller that wants the cause of a failed seek has to look at
// errno.
std::int32_t fileSeek64(std::FILE* file, std::int64_t offset, int origin) {
    if (file == nullptr) return -1;
    // The 64-bit offset survives only where off_t is 64 bits wide. Plain fseek takes a long, which
    // is 32 bits on some platforms and could not reach past 2 GiB there.
    return fseeko(file, static_cast<off_t>(offset), origin) == 0 ? 0 : -1;
}

}  // namespace mgfx
