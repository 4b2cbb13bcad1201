// Stream groups: voice request builders, the process-wide voice serial, and the group that turns
// voice requests into its streams' commands.
#include "sound/msnd/msnd_str_group.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_public_rules.h"
#include "sound/msnd/msnd_str_file.h"

namespace msnd {

namespace {

// The first argument of rules::passFilter, which selects the filter a request carries.
constexpr std::uint32_t kStrGroupFilterNone = 0;
constexpr std::uint32_t kStrGroupLowPass = 1;
constexpr std::uint32_t kStrGroupHighPass = 2;
// A voice id has 32 bits and its low 8 carry the voice index, which leaves 24 for the serial.
constexpr std::uint32_t kStrGroupSerialMask = 0xFFFFFFu;
// Request flags a new play replaces.
constexpr std::uint32_t kStrGroupPlayDrops =
    STR_REQ_STOP | STR_REQ_VOLUME | STR_REQ_PITCH | STR_REQ_SEND_LEVEL | STR_REQ_PAUSE;

// Shared by all voices of the process, whatever their group. Starting from 0, the first play gets
// serial 1.
std::atomic<std::uint32_t> g_strVoiceSerial{0};

// The next serial: the counter advanced past values whose low 24 bits are 0.
std::uint32_t strGroupNextSerial() {
    // Relaxed order is enough: the counter only has to hand out distinct values and guards no
    // other data.
    std::uint32_t current = g_strVoiceSerial.load(std::memory_order_relaxed);
    for (;;) {
        // From 0xFFFFFF the next value would be 0x1000000, whose low 24 bits are 0, so 0x1000001
        // is used. Without the skip, the voice with index 0 would get id 0.
        std::uint32_t next = current + 1;
        if ((next & kStrGroupSerialMask) == 0) ++next;
        // A failed exchange loads the counter's present value into current, and the next round
        // works out the serial again from that. The weak form may also fail without cause, which
        // the loop absorbs.
        if (g_strVoiceSerial.compare_exchange_weak(current, next, std::memory_order_relaxed)) {
            return next;
        }
    }
}

// Takes the pointer by reference and clears it, so a use cannot be given back twice through the
// same field.
void strGroupReleaseFile(CMsndStrFile*& file) {
    if (file == nullptr) return;
    file->releaseUse();
    file = nullptr;
}

// The state a voice shows while its play has not reached the stream. A play that starts paused
// still counts as playing, with the paused bit on top.
std::uint32_t strGroupPlayState(const SStrVoiceRequest& request) {
    return (request.play.options & STR_OPT_START_PAUSED) != 0
               ? STR_STATE_PLAYING | STR_STATE_PLAY_PENDING | STR_STATE_PAUSED
               : STR_STATE_PLAYING | STR_STATE_PLAY_PENDING;
}

// Shared part of the two plays; answers the new id.
std::uint32_t strGroupBeginPlay(SStrVoice& voice, CMsndStrFile* file, std::uint32_t offset,
                                const SStrPlayParams& params) {
    SStrVoiceRequest& request = voice.request;
    // The new use is taken before the old one is given back. If the same file is requested again,
    // its count then never touches 0 in between, which would call onLastRelease and onFirstUse for
    // nothing.
    if (file != nullptr) file->addUse();
    strGroupReleaseFile(request.file);
    request.file = file;
    request.offset = offset;
    request.play = params;
    // Changes meant for the previous sound are dropped, while the pan or emitter flags that the
    // caller has just set stay.
    request.flags = (request.flags & ~kStrGroupPlayDrops) | STR_REQ_PLAY | STR_REQ_FILTERS;
    // The cutoff travels as filter 0, and filter 1 is set to none. With both bits in the mask, no
    // filter of an earlier play survives on the stream.
    request.filters[0] = rules::passFilter(kStrGroupLowPass, params.cutoff);
    request.filters[1] = rules::passFilter(kStrGroupFilterNone, 0);
    request.filterMask = 0x3;
    voice.state = strGroupPlayState(request);
    // Serial 5 and index 3 give 5 * 256 + 3 = 1283. The product may overflow, which only drops
    // serial bits above the 24 that fit; an index above 255 keeps its low byte.
    voice.id = strGroupNextSerial() * 256u + (voice.index & 0xFFu);
    return voice.id;
}

// Copies the parts named in the mask. The two distances are copied together or not at all, so a
// mask with just one of them changes neither.
void strGroupCopyEmitter(SStrEmitter& to, const SStrEmitter& from, std::uint32_t mask) {
    if ((mask & STR_EMITTER_POSITION) != 0) to.position = from.position;
    if ((mask & STR_EMITTER_VELOCITY) != 0) to.velocity = from.velocity;
    constexpr std::uint32_t kDistances = STR_EMITTER_MIN_DISTANCE | STR_EMITTER_MAX_DISTANCE;
    if ((mask & kDistances) == kDistances) {
        to.minDistance = from.minDistance;
        to.maxDistance = from.maxDistance;
    }
}

// Rounds up to a multiple of 16: 16 stays 16, 17 becomes 32.
constexpr std::size_t strGroupRound16(std::size_t bytes) { return (bytes + 15) & ~std::size_t{15}; }

std::uint32_t strGroupBufferBytes(std::uint32_t bufferSize) {
    return bufferSize == 0 ? CMsndStrGroup::kDefaultBufferSize : bufferSize;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Voice requests

std::uint32_t requestPlay(SStrVoice& voice, CMsndStrFile* file, std::uint32_t offset,
                          const SStrPlayParams& params, float pan) {
    // Clears what an unapplied 3D play or emitter change left in the request, which would
    // otherwise turn this play into a positional one.
    voice.request.flags &= ~(STR_REQ_POSITIONAL | STR_REQ_EMITTER);
    voice.request.emitterMask = 0;
    voice.request.pan = pan;
    voice.request.flags |= STR_REQ_PAN;
    voice.positional = 0;
    return strGroupBeginPlay(voice, file, offset, params);
}

std::uint32_t requestPlay3D(SStrVoice& voice, CMsndStrFile* file, std::uint32_t offset,
                            const SStrPlayParams& params, const SStrEmitter& emitter) {
    // The whole emitter is replaced, so all four mask bits are set. A pan still waiting in the
    // request may stay, since apply ignores pan on a positional stream.
    voice.request.emitter = emitter;
    voice.request.emitterMask = 0xF;
    voice.request.flags |= STR_REQ_EMITTER | STR_REQ_POSITIONAL;
    voice.positional = 1;
    return strGroupBeginPlay(voice, file, offset, params);
}

// Handles three situations: a play not yet applied is withdrawn, an idle voice is just cleared,
// and a voice that may still sound gets a stop request.
void requestStop(SStrVoice& voice, std::uint32_t fade, std::uint32_t curve) {
    SStrVoiceRequest& request = voice.request;
    strGroupReleaseFile(request.file);
    if ((request.flags & STR_REQ_PLAY) != 0) {
        // The cancelled play no longer counts as pending; what may still play gets the stop.
        request.flags &= ~(STR_REQ_PLAY | STR_REQ_POSITIONAL);
        // PLAYING stays set, so a voice whose play was withdrawn still counts as active and sends
        // the stop, in case the stream is playing an earlier sound.
        voice.state &= ~(STR_STATE_PLAY_PENDING | STR_STATE_PAUSED);
    }
    if (!isVoiceActive(voice)) {
        clearVoice(voice);
        return;
    }
    request.stopFade = fade;
    request.stopCurve = curve;
    request.flags |= STR_REQ_STOP;
}

// A second call before the request is applied replaces the first. Made after a play request, the
// change goes out in the same command; made before it, the play drops it.
void requestVolume(SStrVoice& voice, float value, std::uint32_t fade) {
    voice.request.volume = value;
    voice.request.volumeFade = fade;
    voice.request.flags |= STR_REQ_VOLUME;
}

void requestPitch(SStrVoice& voice, float value, std::uint32_t fade) {
    voice.request.pitch = value;
    voice.request.pitchFade = fade;
    voice.request.flags |= STR_REQ_PITCH;
}

void requestPan(SStrVoice& voice, float pan) {
    voice.request.pan = pan;
    voice.request.flags |= STR_REQ_PAN;
}

// Parts and mask bits add up over several calls, so a position and a later velocity are sent
// together in the next apply.
void requestEmitter(SStrVoice& voice, const SStrEmitter& emitter, std::uint32_t mask) {
    strGroupCopyEmitter(voice.request.emitter, emitter, mask);
    voice.request.emitterMask |= mask & 0xFu;
    voice.request.flags |= STR_REQ_EMITTER;
}

void requestSendLevel(SStrVoice& voice, float level) {
    voice.request.sendLevel = level;
    voice.request.flags |= STR_REQ_SEND_LEVEL;
}

// Pausing and resuming share one flag and one fade, so the last call before the next apply decides
// which of them the stream gets.
void requestPause(SStrVoice& voice, bool pause, std::uint32_t fade) {
    voice.request.pause = pause ? 1 : 0;
    voice.request.pauseFade = fade;
    voice.request.flags |= STR_REQ_PAUSE;
}

void requestFilter(SStrVoice& voice, std::uint32_t index, const SFilterDesc& desc) {
    // There are two filter slots; any other index is ignored and leaves the request unchanged.
    if (index > 1) return;
    voice.request.filters[index] = desc;
    voice.request.filterMask |= 1u << index;
    voice.request.flags |= STR_REQ_FILTERS;
}

// Slot 0 is also where a play puts its cutoff, so this replaces the play's own low pass. The high
// pass has slot 1, and both can be active together.
void requestLowPass(SStrVoice& voice, std::uint32_t hertz) {
    requestFilter(voice, 0, rules::passFilter(kStrGroupLowPass, hertz));
}

void requestHighPass(SStrVoice& voice, std::uint32_t hertz) {
    requestFilter(voice, 1, rules::passFilter(kStrGroupHighPass, hertz));
}

// The stream's state replaces the voice's, but the stream does not yet know of a play still
// waiting in the request, so that state is added. If neither makes the voice active, whatever else
// was requested is discarded with it.
void refreshVoiceState(SStrVoice& voice, std::uint32_t streamState) {
    voice.state = streamState;
    if ((voice.request.flags & STR_REQ_PLAY) != 0) voice.state |= strGroupPlayState(voice.request);
    if (!isVoiceActive(voice)) clearVoice(voice);
}

bool isVoiceActive(const SStrVoice& voice) {
    return (voice.state & (STR_STATE_PLAYING | STR_STATE_PLAY_PENDING)) != 0;
}

void clearVoice(SStrVoice& voice) {
    // Must come before the memset, which would wipe the pointer and leave the file's use count
    // raised for good. The id, index and positional mark of the voice are not touched.
    strGroupReleaseFile(voice.request.file);
    std::memset(&voice.request, 0, sizeof(voice.request));
    voice.state = 0;
}

void setVoiceSerial(std::uint32_t value) { g_strVoiceSerial.store(value); }
std::uint32_t voiceSerial() { return g_strVoiceSerial.load(); }

// ---------------------------------------------------------------------------------------------
// The group

CMsndStrGroup::~CMsndStrGroup() { destroy(); }

// The block holds the stream array, rounded up to 16 bytes, and then one buffer per stream, each
// rounded up as well: a size of 1000 takes 1008 bytes per stream. create lays the block out the
// same way, so the two must change together.
std::size_t CMsndStrGroup::getMemorySize(std::uint32_t count, std::uint32_t bufferSize) {
    return strGroupRound16(count * sizeof(SStrGroupStream)) +
           count * strGroupRound16(strGroupBufferBytes(bufferSize));
}

std::int32_t CMsndStrGroup::create(CMsndDeviceCore* device, std::uint32_t count,
                                   std::uint32_t bufferSize, std::uint8_t outputSelector,
                                   void* memory) {
    // The caller's block must have the bytes getMemorySize gives for the same count and buffer
    // size, and must stay valid until destroy. Its size cannot be checked here, only its presence
    // and alignment.
    if (memory == nullptr || device == nullptr || count == 0 || count > kMaxStreams)
        return MSND_E_INVALID_ARG;
    if (reinterpret_cast<std::uintptr_t>(memory) % alignof(SStrGroupStream) != 0)
        return MSND_E_INVALID_ARG;
    // A second create would build new streams over live ones, so it is refused until destroy has
    // set the count back to 0.
    if (m_count != 0) return MSND_E_ALREADY;
    m_device = device;
    m_volume.reset(1.0f);
    auto* streams = static_cast<SStrGroupStream*>(memory);
    for (std::uint32_t i = 0; i < count; ++i) {
        new (&streams[i]) SStrGroupStream();
        streams[i].index = i;
    }
    // Set once all streams are constructed but before any player is created, so that the destroy
    // call after a failed player finds every stream and ends it.
    m_streams = streams;
    m_count = count;

    const std::uint32_t bytes = strGroupBufferBytes(bufferSize);
    auto* buffers =
        static_cast<std::uint8_t*>(memory) + strGroupRound16(count * sizeof(SStrGroupStream));
    for (std::uint32_t i = 0; i < count; ++i) {
        // Buffers are spaced by the rounded size, while the player is told the size asked for:
        // with 1000 bytes, buffer 1 starts at 1008 and the last 8 bytes before it are unused.
        const SStrPlayerParams params{bytes, buffers + i * strGroupRound16(bytes), outputSelector};
        const std::int32_t result = streams[i].player.create(device, params);
        if (result != MSND_OK) {
            destroy();
            return result;
        }
    }
    return MSND_OK;
}

// May run more than once: with a count of 0 the loop does nothing, as when the destructor follows
// an explicit call or a failed create.
void CMsndStrGroup::destroy() {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        SStrGroupStream& stream = m_streams[i];
        // An unposted play still holds its file's use.
        if (stream.pending.file != nullptr) stream.pending.file->releaseUse();
        stream.player.destroy();
        // The streams were built by placement new, so their destructor is called by hand, and the
        // memory stays with the caller.
        stream.~SStrGroupStream();
    }
    m_count = 0;
    m_streams = nullptr;
}

std::int32_t CMsndStrGroup::setVolume(float value, std::uint32_t fade) {
    if (m_count == 0) return MSND_E_ABSENT;
    // The fade waits for the next update pass to take its start.
    m_volume.setTarget(value, fade, 0, false);
    for (std::uint32_t i = 0; i < m_count; ++i) {
        SStrCommand& command = m_streams[i].pending;
        // Each stream gets the present value with no fade of its own, because the group steps the
        // fade itself in update and sends every new value.
        command.outerVolume = m_volume.current;
        command.outerVolumeFade = 0;
        command.flags |= STR_CMD_OUTER_VOLUME;
    }
    return MSND_OK;
}

// Sends what has gathered for one stream. An emitter change alone goes straight to update3D;
// everything else goes as one command, with the emitter alongside for a positional stream. A
// command that is not taken stays pending and is tried again by the next call.
std::int32_t CMsndStrGroup::postPending(std::uint32_t index, bool wait) {
    if (index >= m_count) return MSND_E_INVALID_ARG;
    SStrGroupStream& stream = m_streams[index];
    std::int32_t result = MSND_OK;
    if (stream.pending.flags == 0) {
        if (stream.emitterChanged == 0) return MSND_OK;
        // While a play is being carried out the stream's voice may be waiting for the device;
        // the change is sent on a later pass.
        if ((stream.player.getState() & STR_STATE_PLAY_PENDING) != 0) return MSND_OK;
        stream.player.update3D(stream.emitter);
    } else {
        result = stream.player.postCommand3D(
            stream.pending, stream.positional != 0 ? &stream.emitter : nullptr, wait);
        // The file pointer is cleared without a release, because its use goes to the player with
        // the command. Values such as volume may stay, since without their flags they have no
        // effect.
        if (result == MSND_OK) {
            SStrCommand& command = stream.pending;
            command.flags = 0;
            command.file = nullptr;
            command.trackCount = 0;
            command.tracks = nullptr;
            command.trackMask = 0;
            command.filterMask = 0;
        }
    }
    // Also reached when the command was not taken. The emitter is not lost, since a positional
    // stream passes it again with the next try.
    stream.emitterChanged = 0;
    return result;
}

// A stream that cannot take its command does not hold up the others; the answer 1 tells that at
// least one has to be tried again.
std::int32_t CMsndStrGroup::postAll(bool wait) {
    std::int32_t result = MSND_OK;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (postPending(i, wait) == 1) result = 1;
    }
    return result;
}

// Moves the requests of a linked list of voices into the streams' pending commands and then steps
// the group's volume fade. It posts nothing itself unless force makes apply do so; postAll sends
// the commands afterwards.
std::int32_t CMsndStrGroup::update(SStrVoice* voices, bool force) {
    if (m_count == 0) return MSND_E_ABSENT;
    // The voices' requests go first: a group fade's value joins their commands rather than
    // making every request of the pass wait behind it.
    std::int32_t result = MSND_OK;
    for (SStrVoice* voice = voices; voice != nullptr; voice = voice->next) {
        if (voice->request.flags == 0) continue;
        // A voice that answers 1 keeps its request untouched and gets its turn on a later pass.
        if (apply(*voice, force) == 1) result = 1;
    }
    // The fade's clock advances by 10 with each engine pass, so the fade follows passes and not
    // how often update is called.
    const std::uint32_t now = m_device->engineCallback().passCount() * 10u;
    // Lets a fade that setVolume left waiting take its start at this time; only then can the
    // update step it.
    m_volume.resume(now);
    if (m_volume.update(now)) {
        // Gives every stream a pending command, so they should be posted before the next update;
        // otherwise apply without force answers 1 for each voice with a request.
        for (std::uint32_t i = 0; i < m_count; ++i) {
            SStrCommand& command = m_streams[i].pending;
            command.outerVolume = m_volume.current;
            command.outerVolumeFade = 0;
            command.flags |= STR_CMD_OUTER_VOLUME;
        }
    }
    return result;
}

// Turns one voice's request into the pending command of the stream with the same index. The
// request is emptied only once the command is free to take it, so an early return of 1 or an error
// loses nothing.
std::int32_t CMsndStrGroup::apply(SStrVoice& voice, bool force) {
    const std::uint32_t index = voice.index;
    if (index >= m_count) return MSND_OK;
    SStrGroupStream& stream = m_streams[index];
    if (stream.pending.flags != 0) {
        // Commands of two requests are not merged, since a second play would overwrite the file
        // pointer of the first and its use would never be given back.
        if (!force) return 1;
        const std::int32_t posted = postPending(index, true);
        if (posted != MSND_OK) return posted;
    }

    const SStrVoiceRequest request = voice.request;
    // The local copy now carries the file's use, so the voice must let go of the pointer without
    // releasing it. The masks go to 0 because later requests add their bits to them.
    voice.request.flags = 0;
    voice.request.file = nullptr;
    voice.request.play.options = 0;
    voice.request.emitterMask = 0;
    voice.request.filterMask = 0;

    SStrCommand& command = stream.pending;
    const std::uint32_t flags = request.flags;
    bool emitterTaken = false;
    if ((flags & STR_REQ_PLAY) != 0) {
        const SStrPlayParams& play = request.play;
        command.file = request.file;  // the voice's use passes to the command
        command.offset = request.offset;
        // The volume, pitch and send level options are forced on so that the play's initial values
        // below take effect. The cutoff option is removed because the cutoff already comes as
        // filter 0.
        command.options =
            (play.options | STR_OPT_VOLUME | STR_OPT_PITCH | STR_OPT_SEND_LEVEL) & ~STR_OPT_CUTOFF;
        command.outputSelector = play.outputSelector;
        command.position = play.startPosition;
        command.fadeInTime = play.fadeInTime;
        command.fadeInCurve = play.fadeInCurve;
        command.initialVolume = play.volume;
        command.initialPitch = play.pitch;
        command.initialSendLevel = play.sendLevel;
        // The command structure is reused, so fields a voice request has no value for are set back
        // to none.
        command.playLoopCount = 0;
        command.trackCount = 0;
        command.tracks = nullptr;
        if ((flags & STR_REQ_POSITIONAL) != 0) {
            stream.emitter = request.emitter;
            stream.positional = 1;
            // Marks the emitter as complete, so the emitter part further down neither copies it
            // again nor reports a separate change; the play command takes it along.
            emitterTaken = true;
        } else {
            stream.positional = 0;
        }
        command.flags |= STR_CMD_PLAY;
    }
    // A play and a stop do not meet in one request: a new play drops the waiting stop, and
    // requestStop withdraws the waiting play.
    if ((flags & STR_REQ_STOP) != 0) {
        command.stopFade = request.stopFade;
        command.stopCurve = request.stopCurve;
        command.flags |= STR_CMD_STOP;
    }
    if ((flags & STR_REQ_PAUSE) != 0) {
        if (request.pause != 0) {
            command.pauseFade = request.pauseFade;
            command.flags |= STR_CMD_PAUSE;
        } else {
            command.resumeFade = request.pauseFade;
            command.flags |= STR_CMD_RESUME;
        }
    }
    if ((flags & STR_REQ_VOLUME) != 0) {
        command.volume = request.volume;
        command.volumeFade = request.volumeFade;
        command.flags |= STR_CMD_VOLUME;
    }
    if ((flags & STR_REQ_PITCH) != 0) {
        command.pitch = request.pitch;
        command.pitchFade = request.pitchFade;
        command.flags |= STR_CMD_PITCH;
    }
    // Tests the stream after a play above may have switched it, so the parts that follow match the
    // new sound. A positional stream takes emitter changes and ignores pan; any other stream does
    // the reverse.
    if (stream.positional != 0) {
        if ((flags & STR_REQ_EMITTER) != 0 && !emitterTaken) {
            strGroupCopyEmitter(stream.emitter, request.emitter, request.emitterMask);
            // Sets no command flag. If nothing else is pending, postPending sends the change
            // through update3D instead of a command.
            stream.emitterChanged = 1;
        }
    } else if ((flags & STR_REQ_PAN) != 0) {
        command.pan = request.pan;
        command.flags |= STR_CMD_PAN;
    }
    if ((flags & STR_REQ_SEND_LEVEL) != 0) {
        command.sendLevel = request.sendLevel;
        command.flags |= STR_CMD_SEND_LEVEL;
    }
    if ((flags & STR_REQ_FILTERS) != 0) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            // Only the filters named in the mask are copied, so changing one slot leaves the
            // stream's other filter as it is.
            if ((request.filterMask & (1u << i)) != 0) command.filters[i] = request.filters[i];
        }
        command.filterMask |= request.filterMask & 0x3u;
        command.flags |= STR_CMD_FILTERS;
    }
    return MSND_OK;
}

// Reports the stream's state together with a play that is still waiting in its command. An index
// outside the group gives state 0 and zeroed results.
std::uint32_t CMsndStrGroup::getStatus(std::uint32_t index, SStreamVoiceInfo* status,
                                       float* level) {
    if (level != nullptr) *level = 0.0f;
    if (index >= m_count) {
        if (status != nullptr) std::memset(status, 0, sizeof(*status));
        return 0;
    }
    SStrGroupStream& stream = m_streams[index];
    if (status != nullptr) {
        SStrPlayerStatus player{};
        stream.player.getStatus(&player, level);
        std::memset(status, 0, sizeof(*status));
        status->volume = player.volume;
        status->pitch = player.pitch;
        status->progress = player.progress;
        std::memcpy(status->info, &player.info, sizeof(status->info));
        status->lastFrame = player.info.lastFrame;
        status->samplesPlayed = player.samplesPlayed;
    }
    std::uint32_t state = stream.player.getState();
    // Between apply and the post, the play is in neither the voice's request nor the player.
    // Without these bits, refreshVoiceState would take the voice for finished and clear it.
    if ((stream.pending.flags & STR_CMD_PLAY) != 0)
        state |= STR_STATE_PLAYING | STR_STATE_PLAY_PENDING;
    // Written last, so the structure carries the same state as the return value, including a play
    // not yet posted.
    if (status != nullptr) status->state = state;
    return state;
}

// Goes directly to the players and not through the pending commands, so it does not wait for a
// post or make apply answer 1.
std::int32_t CMsndStrGroup::setMute(bool on) {
    if (m_count == 0) return MSND_E_ABSENT;
    for (std::uint32_t i = 0; i < m_count; ++i) m_streams[i].player.setMute(on);
    return MSND_OK;
}

}  // namespace msnd
