// The graphics library's one way into the sound library's objects: a function per operation of
// the sound-effect manager and the two stream players, object pointer first, same arguments and
// result. A few convert older parameter records into the current ones or build track-volume
// lists; the rest only pass the call on.
// Threading: as the operation forwarded to (every object locks itself).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "sound/msnd/msnd_in_memory_stream_player.h"
#include "sound/msnd/msnd_se_manager.h"
#include "sound/msnd/msnd_se_types.h"
#include "sound/msnd/msnd_str_group.h"
#include "sound/msnd/msnd_stream_player.h"

namespace mgfx {

using msnd::CMsndDeviceCore;
using msnd::CMsndInMemoryStreamPlayer;
using msnd::CMsndSeManager;
using msnd::CMsndStreamPlayer;
using msnd::CMsndStrFile;

// Older play records, still taken by callers; converted into the current ones.
struct SInMemoryStreamPlayParamsOld {
    // Reaches the current record with 0x78 OR-ed in, so a caller's 0x01 arrives as 0x79. Bits that
    // are already set stay set, and the caller need not mark the four values itself.
    std::uint32_t options;
    // The conversion marks volume, pitch, send level and cut-off as given, so each of them has to
    // be filled in. A zero-filled record asks for volume 0, not for a default volume.
    float volume;
    float pitch;
    // A plain 32-bit word, so a fraction has to be stored by copying the float's bits: 0.5f goes
    // in as 0x3F000000. Assigning the float directly would convert it to the integer 0.
    std::uint32_t startPosition;  // u32, or a float's bits for a fraction
    std::uint32_t fadeInTime;
    float sendLevel;
    std::uint32_t cutoff;
    std::uint8_t outputSelector;
    // Only this record has a pan; the 3D one ends with emitter data in its place.
    float pan;
};

// Repeats the fields of the record above in the same order up to outputSelector, then swaps pan
// for position, velocity and two distances. To the compiler the two types are unrelated, so this
// one fits only the Play3D function and the other only the plain Play. A field added to the shared
// part has to be added to both by hand.
struct SInMemoryStreamPlayParams3DOld {
    std::uint32_t options;
    float volume;
    float pitch;
    std::uint32_t startPosition;
    std::uint32_t fadeInTime;
    float sendLevel;
    std::uint32_t cutoff;
    std::uint8_t outputSelector;
    msnd::SVector4 position;
    msnd::SVector4 velocity;
    float minDistance;
    float maxDistance;
};

// Has no send level or cut-off, which is why the conversion has to supply them as 0 and mark them
// as given. In return it carries a loop count and a fade-in curve, which the two older in-memory
// records lack.
struct SStreamPlayParamsOld {
    std::uint32_t options;
    float volume;
    float pitch;
    std::uint32_t startPosition;  // u32, or a float's bits for a fraction
    // Signed so that it can hold -1, the count streamPlayerSetLoop uses for true; 0 is the one it
    // uses for false.
    std::int32_t loopCount;
    std::uint32_t fadeInTime;
    std::uint32_t fadeInCurve;
    std::uint8_t outputSelector;
};

// Options the conversions add: volume, pitch, send level and cut-off given (in-memory players);
// send level and cut-off given (stream player).
constexpr std::uint32_t kOldInMemoryPlayOptions = 0x78;
// 0x60 is 0x20 | 0x40, two of the four bits in 0x78. Volume and pitch are not among the options
// added here, so they count as given only if the caller's own options say so: 0x01 becomes 0x61
// and nothing more.
constexpr std::uint32_t kOldStreamPlayOptions = 0x60;

// ---------------------------------------------------------------------------------------------
// Sound-effect manager

std::size_t seManagerGetWorkSize(const msnd::SSeManagerParams* params);
// Like the work-size query, takes the parameters alone, so it can be asked before there is a
// manager or any memory for one.
std::size_t seManagerGetCreateSize(const msnd::SSeManagerParams* params);
// The new object comes back through out and the return value is the result code. The caller
// supplies the memory and its size, so it has to settle both, from the same params, before this
// call.
std::int32_t seManagerCreate(CMsndSeManager** out, CMsndDeviceCore* device,
                             const msnd::SSeManagerParams* params, void* memory,
                             std::size_t memorySize);
// Returns nothing, so a caller cannot learn from it whether anything went wrong.
void seManagerDestroy(CMsndSeManager* manager);

std::int32_t seManagerPauseAll(CMsndSeManager* manager);
std::int32_t seManagerResumeAll(CMsndSeManager* manager);
// mode comes before fade. Both are uint32, so swapped arguments compile without a word; the stop
// functions of the two stream players put fade first instead.
std::int32_t seManagerStopAll(CMsndSeManager* manager, std::uint32_t mode, std::uint32_t fade);
// A bool, not a result code like its neighbours. Converted to an integer it is 1 or 0 and never
// negative, so a check written for the int32 results does not carry over to this call or to
// seManagerNextHandle.
bool seManagerLockHandles(CMsndSeManager* manager);
bool seManagerNextHandle(CMsndSeManager* manager, msnd::SSeHandleInfo* out);
void seManagerUnlockHandles(CMsndSeManager* manager);
// Works on the sound library's table only. CSoundEffectManager::addBank is the call that also
// keeps references to the header and data objects, so whoever registers a bank through this
// function has to keep the payloads alive by other means.
std::int32_t seManagerRegisterBank(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                                   const msnd::SSeBankPair* pair);
// Leaves the places of CSoundEffectManager as they are; references it holds for the same group and
// bank are not released by this function.
std::int32_t seManagerUnregisterBank(CMsndSeManager* manager, std::uint32_t group,
                                     std::uint32_t bank);
std::int32_t seManagerGetBank(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                              msnd::SSeBankPair* out);
// The header's address comes back as an integer, so the caller has to cast it before reading
// through it. The pair from seManagerGetBank is the alternative when the data is wanted too.
std::int32_t seManagerGetBankHeader(CMsndSeManager* manager, std::uint32_t group,
                                    std::uint32_t bank, std::uintptr_t* out);
std::int32_t seManagerGetBankOutputKind(CMsndSeManager* manager, std::uint32_t group,
                                        std::uint32_t bank, std::uint8_t* out);
std::int32_t seManagerSetBankOutputKind(CMsndSeManager* manager, std::uint32_t group,
                                        std::uint32_t bank, std::uint8_t kind);
// handle is the value a play call wrote through its own handle pointer. It is a bare uint32, so
// the compiler cannot tell it from a group, a bank or a category mask.
std::int32_t seManagerGetState(CMsndSeManager* manager, std::uint32_t handle, std::uint32_t* out);
std::int32_t seManagerGetHandleInfo(CMsndSeManager* manager, std::uint32_t handle,
                                    msnd::SSeHandleInfo* out);
std::int32_t seManagerGetParams(CMsndSeManager* manager, msnd::SSeManagerParams* out);
// Has no output pointer: the slot itself is the return value, in the same int32 type that the
// neighbouring functions use for result codes.
std::int32_t seManagerGetDeviceSlot(CMsndSeManager* manager);
// Reads into a uint32 while the setter takes a float, so the address of a float variable does not
// fit here, and the word read cannot simply be passed back to the setter.
std::int32_t seManagerGetMasterVolume(CMsndSeManager* manager, std::uint32_t* out);
std::int32_t seManagerSetMasterVolume(CMsndSeManager* manager, float volume, std::uint32_t fade);
std::int32_t seManagerGetGroupParams(CMsndSeManager* manager, std::uint32_t group,
                                     msnd::SSeGroupParams* out);
std::int32_t seManagerSetGroupParams(CMsndSeManager* manager, std::uint32_t group,
                                     const msnd::SSeGroupParams* params, std::uint32_t flags);
// The cue is named by three numbers, group, bank and cue, in that order. The length is written
// through a signed pointer, apart from the result code.
std::int32_t seManagerGetCueLength(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                                   std::uint32_t cue, std::uint32_t unused, std::int32_t* out);
std::int32_t seManagerGetCueName(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                                 std::uint32_t cue, std::uint32_t unused, msnd::SSeCueName* record);
// Differs from the function above only in its record type; the W follows the Windows habit for
// wide-character variants.
std::int32_t seManagerGetCueNameW(CMsndSeManager* manager, std::uint32_t group, std::uint32_t bank,
                                  std::uint32_t cue, std::uint32_t unused,
                                  msnd::SSeCueNameW* record);
// cues is the caller's array and is not const, so its entries can be written. count is the only
// size that travels with it and must not exceed the number of entries there.
std::int32_t seManagerGetCueLoopFlags(CMsndSeManager* manager, std::uint32_t group,
                                      std::uint32_t bank, msnd::SSeCueState* cues,
                                      std::uint32_t count);
// The handle is written through the last pointer, while the return value is the result code; the
// two must not be mixed up, as both are 32-bit integers.
std::int32_t seManagerPlay(CMsndSeManager* manager, std::uint32_t flags,
                           const msnd::SSePlayParams* params, std::uint32_t* handle);
// Takes its own parameter type, unrelated to the plain one, so the compiler refuses a record meant
// for seManagerPlay.
std::int32_t seManagerPlay3D(CMsndSeManager* manager, std::uint32_t flags,
                             const msnd::SSePlayParams3D* params, std::uint32_t* handle);
std::int32_t seManagerStop(CMsndSeManager* manager, std::uint32_t handle, std::uint32_t mode,
                           std::uint32_t fade);
std::int32_t seManagerStopGroup(CMsndSeManager* manager, std::uint32_t group, std::uint32_t mode,
                                std::uint32_t fade);
std::int32_t seManagerRelease(CMsndSeManager* manager, std::uint32_t handle);
std::int32_t seManagerReleaseAll(CMsndSeManager* manager);
std::int32_t seManagerPause(CMsndSeManager* manager, std::uint32_t handle);
std::int32_t seManagerResume(CMsndSeManager* manager, std::uint32_t handle);
// Takes a mask, not a handle. A mask is a set of bits, so 0x5 names bits 0 and 2 in one call, and
// a handle passed by mistake would compile and be read as such a set.
std::int32_t seManagerPauseCategory(CMsndSeManager* manager, std::uint32_t mask);
std::int32_t seManagerResumeCategory(CMsndSeManager* manager, std::uint32_t mask);
std::int32_t seManagerSetVolume(CMsndSeManager* manager, std::uint32_t handle, float volume);
std::int32_t seManagerSetPitch(CMsndSeManager* manager, std::uint32_t handle, float pitch);
std::int32_t seManagerSetPan(CMsndSeManager* manager, std::uint32_t handle, float pan);
std::int32_t seManagerSetLowPass(CMsndSeManager* manager, std::uint32_t handle,
                                 std::uint32_t cutoff);
std::int32_t seManagerSetSendLevel(CMsndSeManager* manager, std::uint32_t handle, float level);
std::int32_t seManagerSetPosition(CMsndSeManager* manager, std::uint32_t handle, float x, float y,
                                  float z);
// The two pointers carry no length and have the same type, so swapping position and velocity
// compiles. seManagerSetPosition takes its coordinates by value and needs no array.
std::int32_t seManagerSetPositionVelocity(CMsndSeManager* manager, std::uint32_t handle,
                                          const float* position, const float* velocity);
std::int32_t seManagerSet3DParams(CMsndSeManager* manager, std::uint32_t handle,
                                  const msnd::SSe3DParams* params, std::uint32_t flags);
std::int32_t seManagerSetVolumeCategory(CMsndSeManager* manager, std::uint32_t mask, float volume);
std::int32_t seManagerSetPitchCategory(CMsndSeManager* manager, std::uint32_t mask, float pitch);
std::int32_t seManagerSetLowPassCategory(CMsndSeManager* manager, std::uint32_t mask,
                                         std::uint32_t cutoff);
std::int32_t seManagerSetSendLevelCategory(CMsndSeManager* manager, std::uint32_t mask,
                                           float level);

// ---------------------------------------------------------------------------------------------
// Stream player

std::size_t streamPlayerGetWorkSize(const msnd::SStrPlayerParams* params);
std::size_t streamPlayerGetCreateSize(const msnd::SStrPlayerParams* params);
// Follows the pattern of seManagerCreate: object through out, result code as the return value,
// memory supplied by the caller.
std::int32_t streamPlayerCreate(CMsndStreamPlayer** out, CMsndDeviceCore* device,
                                const msnd::SStrPlayerParams* params, void* memory,
                                std::size_t memorySize);
void streamPlayerDestroy(CMsndStreamPlayer* player);

std::int32_t streamPlayerGetDeviceSlot(CMsndStreamPlayer* player);
std::int32_t streamPlayerGetStatus(CMsndStreamPlayer* player, msnd::SStrPlayerStatus* status);
std::uint32_t streamPlayerGetState(CMsndStreamPlayer* player);
// Takes a file and an offset but no player, so a file can be examined before any player has been
// created.
std::int32_t streamPlayerGetFileInfo(CMsndStrFile* file, std::uint32_t offset,
                                     msnd::SStrInfo* info);
std::int32_t streamPlayerLock(CMsndStreamPlayer* player);
// Takes flags that the locking call has no counterpart for, so the choice they express is made at
// the end of the locked stretch.
std::int32_t streamPlayerUnlock(CMsndStreamPlayer* player, std::uint32_t flags);
// One of two overloads that differ only in the record type. A literal nullptr for params fits both
// equally and does not compile; such a call needs a typed pointer.
std::int32_t streamPlayerPlay(CMsndStreamPlayer* player, CMsndStrFile* file, std::uint32_t offset,
                              const msnd::SStreamPlayParams* params);
// The older record: options | 0x60 with send level and cut-off 0, no track volumes, the start
// position word unchanged.
std::int32_t streamPlayerPlay(CMsndStreamPlayer* player, CMsndStrFile* file, std::uint32_t offset,
                              const SStreamPlayParamsOld* params);
// Takes a loop flag and the fade-in as plain arguments, for callers that have no record to fill.
// An integer loop count passed as loop would turn into true for any value but 0.
std::int32_t streamPlayerPlaySimple(CMsndStreamPlayer* player, CMsndStrFile* file,
                                    std::uint32_t offset, bool loop, std::uint32_t fadeInTime,
                                    std::uint32_t fadeInCurve);
std::int32_t streamPlayerPause(CMsndStreamPlayer* player, std::uint32_t fade);
std::int32_t streamPlayerResume(CMsndStreamPlayer* player, std::uint32_t fade);
std::int32_t streamPlayerSetSendLevel(CMsndStreamPlayer* player, float level);
// index picks one filter; in the plural function below the same position holds the number of
// entries in the array. Both are uint32, so mixing them up compiles.
std::int32_t streamPlayerSetFilter(CMsndStreamPlayer* player, std::uint32_t index,
                                   const msnd::SFilterDesc* desc);
std::int32_t streamPlayerSetFilters(CMsndStreamPlayer* player, std::uint32_t count,
                                    const msnd::SFilterDesc* descs);
std::int32_t streamPlayerSetLowPass(CMsndStreamPlayer* player, std::uint32_t hertz);
std::int32_t streamPlayerSetHighPass(CMsndStreamPlayer* player, std::uint32_t hertz);
// Loop count -1 when true, 0 when false.
std::int32_t streamPlayerSetLoop(CMsndStreamPlayer* player, bool loop);
// A second volume with its own setter, so changing it is a different call from
// streamPlayerSetVolume.
std::int32_t streamPlayerSetOuterVolume(CMsndStreamPlayer* player, float volume,
                                        std::uint32_t fade);
std::int32_t streamPlayerSetPitch(CMsndStreamPlayer* player, float pitch, std::uint32_t fade);
std::int32_t streamPlayerSetVolume(CMsndStreamPlayer* player, float volume, std::uint32_t fade);
// Columns come before rows. The pointer carries no size, so the array has to cover their product:
// 2 columns by 6 rows take 12 floats.
std::int32_t streamPlayerSetOutputMatrix(CMsndStreamPlayer* player, std::uint32_t columns,
                                         std::uint32_t rows, const float* levels);
// Each entry is a SStrTrackVolume record and count says how many there are, so this is the call
// for changing several tracks, but not all, at once.
std::int32_t streamPlayerSetTrackVolumes(CMsndStreamPlayer* player, std::uint32_t count,
                                         const msnd::SStrTrackVolume* tracks, std::uint32_t fade);
// setTrackVolumes with one entry / with tracks 0..5.
std::int32_t streamPlayerSetTrackVolume(CMsndStreamPlayer* player, std::uint32_t track,
                                        float volume, std::uint32_t fade);
// An array parameter is only a pointer in C++, so the bound documents the size but is not checked.
// The caller has to provide all six values, since tracks 0 to 5 are all sent.
std::int32_t streamPlayerSetAllTrackVolumes(CMsndStreamPlayer* player,
                                            const float volumes[msnd::kStrTracks],
                                            std::uint32_t fade);
// fade comes first and curve second, the reverse of where seManagerStopAll puts its fade; both are
// uint32, so the compiler does not catch a swap.
std::int32_t streamPlayerStop(CMsndStreamPlayer* player, std::uint32_t fade, std::uint32_t curve);

// ---------------------------------------------------------------------------------------------
// In-memory stream player

std::size_t inMemoryStreamPlayerGetWorkSize(const msnd::SInMemoryStreamPlayerParams* params);
std::size_t inMemoryStreamPlayerGetCreateSize(const msnd::SInMemoryStreamPlayerParams* params);
// Same pattern as the other two create functions, but with its own parameter record, so sizes must
// come from the in-memory queries just above.
std::int32_t inMemoryStreamPlayerCreate(CMsndInMemoryStreamPlayer** out, CMsndDeviceCore* device,
                                        const msnd::SInMemoryStreamPlayerParams* params,
                                        void* memory, std::size_t memorySize);
void inMemoryStreamPlayerDestroy(CMsndInMemoryStreamPlayer* player);

std::int32_t inMemoryStreamPlayerGetDeviceSlot(CMsndInMemoryStreamPlayer* player);
// Selects by voice, while the variant below selects by handle. Both selectors are uint32, so only
// the function name keeps them apart. The level comes out through a separate float pointer, not in
// the record.
std::int32_t inMemoryStreamPlayerGetVoiceInfo(CMsndInMemoryStreamPlayer* player,
                                              std::uint32_t voice, msnd::SStreamVoiceInfo* info,
                                              float* level);
std::int32_t inMemoryStreamPlayerGetVoiceInfoByHandle(CMsndInMemoryStreamPlayer* player,
                                                      std::uint32_t handle,
                                                      msnd::SStreamVoiceInfo* info, float* level);
// The stream player's file probe; no player is touched.
std::int32_t inMemoryStreamPlayerGetFileInfo(CMsndStrFile* file, std::uint32_t offset,
                                             msnd::SStrInfo* info);
// mask comes before the file and is an input; the handle for later per-handle calls is written
// through the last pointer. As with the stream player, the older record has an overload of its
// own, so a bare nullptr for params is ambiguous.
std::int32_t inMemoryStreamPlayerPlay(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                      CMsndStrFile* file, std::uint32_t offset,
                                      const msnd::SInMemoryStreamPlayParams* params,
                                      std::uint32_t* handle);
std::int32_t inMemoryStreamPlayerPlay3D(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                        CMsndStrFile* file, std::uint32_t offset,
                                        const msnd::SInMemoryStreamPlayParams3D* params,
                                        std::uint32_t* handle);
// The older records: options | 0x78, fade-in curve 0.
std::int32_t inMemoryStreamPlayerPlay(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                      CMsndStrFile* file, std::uint32_t offset,
                                      const SInMemoryStreamPlayParamsOld* params,
                                      std::uint32_t* handle);
// Shares its name with the function for the current 3D record; the type of params alone decides
// whether the conversion takes place.
std::int32_t inMemoryStreamPlayerPlay3D(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                        CMsndStrFile* file, std::uint32_t offset,
                                        const SInMemoryStreamPlayParams3DOld* params,
                                        std::uint32_t* handle);

// Per-voice operations by handle, then by voice mask.
std::int32_t inMemoryStreamPlayerSetSendLevel(CMsndInMemoryStreamPlayer* player,
                                              std::uint32_t handle, float level);
std::int32_t inMemoryStreamPlayerSet3DParams(CMsndInMemoryStreamPlayer* player,
                                             std::uint32_t handle, const msnd::SStrEmitter* params,
                                             std::uint32_t flags);
std::int32_t inMemoryStreamPlayerSetFilter(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                           std::uint32_t index, const msnd::SFilterDesc* desc);
std::int32_t inMemoryStreamPlayerSetFilters(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                            std::uint32_t count, const msnd::SFilterDesc* descs);
std::int32_t inMemoryStreamPlayerSetLowPass(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                            std::uint32_t hertz);
std::int32_t inMemoryStreamPlayerSetHighPass(CMsndInMemoryStreamPlayer* player,
                                             std::uint32_t handle, std::uint32_t hertz);
std::int32_t inMemoryStreamPlayerSetPan(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                        float pan);
std::int32_t inMemoryStreamPlayerSetPitch(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                          float pitch, std::uint32_t fade);
std::int32_t inMemoryStreamPlayerSetVolume(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                           float volume, std::uint32_t fade);
std::int32_t inMemoryStreamPlayerSetPaused(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                           bool paused, std::uint32_t fade);
std::int32_t inMemoryStreamPlayerStop(CMsndInMemoryStreamPlayer* player, std::uint32_t handle,
                                      std::uint32_t fade, std::uint32_t curve);

// Handle and mask are both uint32, so an overload could not tell them apart; hence the Mask suffix
// on this group. A mask can name several voices at once: 0x3 has bits 0 and 1 set.
std::int32_t inMemoryStreamPlayerSetSendLevelMask(CMsndInMemoryStreamPlayer* player,
                                                  std::uint32_t mask, float level);
std::int32_t inMemoryStreamPlayerSet3DParamsMask(CMsndInMemoryStreamPlayer* player,
                                                 std::uint32_t mask,
                                                 const msnd::SStrEmitter* params,
                                                 std::uint32_t flags);
std::int32_t inMemoryStreamPlayerSetFilterMask(CMsndInMemoryStreamPlayer* player,
                                               std::uint32_t mask, std::uint32_t index,
                                               const msnd::SFilterDesc* desc);
std::int32_t inMemoryStreamPlayerSetFiltersMask(CMsndInMemoryStreamPlayer* player,
                                                std::uint32_t mask, std::uint32_t count,
                                                const msnd::SFilterDesc* descs);
std::int32_t inMemoryStreamPlayerSetLowPassMask(CMsndInMemoryStreamPlayer* player,
                                                std::uint32_t mask, std::uint32_t hertz);
std::int32_t inMemoryStreamPlayerSetHighPassMask(CMsndInMemoryStreamPlayer* player,
                                                 std::uint32_t mask, std::uint32_t hertz);
std::int32_t inMemoryStreamPlayerSetPanMask(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                            float pan);
std::int32_t inMemoryStreamPlayerSetPitchMask(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                              float pitch, std::uint32_t fade);
std::int32_t inMemoryStreamPlayerSetVolumeMask(CMsndInMemoryStreamPlayer* player,
                                               std::uint32_t mask, float volume,
                                               std::uint32_t fade);
// One function pauses and resumes, chosen by paused, unlike the stream player with its two
// separate calls.
std::int32_t inMemoryStreamPlayerSetPausedMask(CMsndInMemoryStreamPlayer* player,
                                               std::uint32_t mask, bool paused, std::uint32_t fade);
// Keeps the order fade, then curve, of the per-handle stop.
std::int32_t inMemoryStreamPlayerStopMask(CMsndInMemoryStreamPlayer* player, std::uint32_t mask,
                                          std::uint32_t fade, std::uint32_t curve);

// ---------------------------------------------------------------------------------------------
// Small companions

// The low byte of the argument (callers use them as bool conversions).
std::uint8_t byteFromWord(std::uint32_t value);
// Keeps the value modulo 256: 1 gives 1, -1 gives 255 and 256 gives 0. As a bool conversion it
// therefore agrees with a nonzero test only while a nonzero input has a nonzero low byte.
std::uint8_t byteFromInt(std::int32_t value);

// Seeks a C runtime file with a 64-bit offset (origin SEEK_SET, SEEK_CUR or SEEK_END); 0 on
// success, -1 on failure or for a null file.
std::int32_t fileSeek64(std::FILE* file, std::int64_t offset, int origin);

}  // namespace mgfx
