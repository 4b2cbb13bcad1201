// The game's sound calls: the id, number and slot conventions over the engine's sound objects,
// and the tables behind them.
#include "sound/calls/sound_calls.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sound/bgm/bgm_channel_set.h"
#include "sound/calls/sound_content.h"
#include "sound/calls/sound_geometry.h"
#include "sound/calls/sound_services.h"
#include "sound/mgfx/sound_device.h"
#include "sound/se/sound_effect_player.h"
#include "sound/system/sound_system.h"
#include "sound/voice/voice_player.h"
#include "sound/voice/voice_player_object.h"
#include "system/files/engine_files.h"
#include "system/files/file_faults.h"

namespace {

constexpr std::int32_t kSeIdLast = kSeIdCount - 1;
constexpr std::int32_t kBankRows = 5;
constexpr std::int32_t kEnvLast = vantor::kEnvironmentCount - 1;
constexpr std::size_t kPathChars = 96;

// The runs of the kind table: the first id of each kind 0..4, in id order.
constexpr std::int32_t kKindRunStart[kSeKinds] = {0, 128, 256, 384, 784};

// One row of files for the sound effects. Only rows with flag 0 are registered by loadSeTables;
// the handles of the others stay -1.
struct BankRow {
    const char* header;
    const char* data;
    std::int32_t flag;  // 0: a sound bank
};
// The order matters: playSe and playSeAt use the kinds 0 to 2 directly as row numbers for the bank
// handles, so these three banks must stay first and in this order.
constexpr BankRow kBankList[kBankRows] = {
    {"DISC:Sound/SE/bank_se.wh2", "DISC:Sound/SE/bank_se.wb2", 0},
    {"DISC:Sound/SE/bank_se02.wh2", "DISC:Sound/SE/bank_se02.wb2", 0},
    {"DISC:Sound/SE/bank_se03.wh2", "DISC:Sound/SE/bank_se03.wb2", 0},
    {"DISC:Sound/SE/sse.v9l", "", 1},
    {"DISC:Sound/SE/.v9l", "", 2},
};
constexpr const char* kStreamListData = "RES:Sound/SE/stream/sse.fp";
constexpr const char* kStreamListIndex = "RES:Sound/SE/stream/sse.fpl";

// What the calls remember between them, apart from the hook. In the number fields -1 means none or
// not yet loaded, and resetSoundCallsForTest returns to exactly these starting values.
struct State {
    // Filled by loadSeTables. While an element is -1, toKindIndex hands the id back unchanged.
    std::int32_t firstId[kSeKinds] = {-1, -1, -1, -1, -1};
    std::int32_t bankHandle[kBankRows] = {-1, -1, -1, -1, -1};
    // Per physical music channel 0 and 1.
    std::int32_t bgmNumber[2] = {-1, -1};
    // Pack and track are both -1 when the downloadable step was skipped or found no pack to use.
    std::int32_t bgmPack[2] = {-1, -1};
    std::int32_t bgmTrack[2] = {-1, -1};
    // Read by playBgmOn when a piece is asked for, so setting it does not stop music that is
    // already playing.
    std::uint8_t bgmDisabled = 0;
    std::uint8_t dlcDisabled = 0;
    // The language the voice series were last registered for, which can differ from the option
    // until applyVoiceLanguage runs. The starting -1 makes the first call with language 0 register
    // its series too.
    std::int32_t voiceLanguage = -1;
    std::uint8_t ready = 0;
};
State g_state;
// Null means that nothing is reported. It stands outside State, so resetSoundCallsForTest leaves
// it in place.
SoundCallHook g_hook = nullptr;

// The format attribute lets the compiler check the arguments against the text. A line longer than
// 95 characters is cut, and the pointer given to the hook is to a local buffer, so the hook must
// copy what it wants to keep.
__attribute__((format(printf, 1, 2))) void report(const char* format, ...) {
    if (g_hook == nullptr) return;
    char line[96];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_hook(line);
}

bool validId(std::int32_t id) { return id >= 0 && id <= kSeIdLast; }

VoicePlayer& voices() { return getVoicePlayer(); }
// Chooses, anew in each voice call, between the player object and the plain slot record. Reads and
// writes must make the same choice, or a voice started in one would be looked up in the other.
bool voicesLive() { return getVoicePlayer().isInitialized(); }
bool validSlot(std::int32_t slot) { return slot >= 0 && slot < kVoiceSlotCount; }
bool validVoice(std::int32_t number) { return number >= 0 && number <= kVoiceNumberLast; }
bool valid3dVoice(std::int32_t index) { return index >= 0 && index < SoundEffectPlayer::k3dVoices; }

// The recorded arrays' index of a logical music channel; -1 for channels other than 0 and 1.
int recordIndex(std::int32_t channel) {
    // Asked for on every use and not stored, because crossFadeBgm toggles the set's swap between
    // calls.
    const int p = getBgmChannelSet().physicalChannel(channel);
    return p == 0 || p == 1 ? p : -1;
}

// Path texts built once, on first use.
struct PathTables {
    char play[vantor::kMusicCount][kPathChars];
    char lookup[vantor::kMusicCount][kPathChars];
    char seriesData[kVoiceSeriesRows][kPathChars];
    char seriesIndex[kVoiceSeriesRows][kPathChars];
};

// The static is filled on the first call and lives until the program ends, so bgmPlayPath,
// voiceSeriesDataPath and the like can hand out pointers into it without copying.
const PathTables& paths() {
    static const PathTables tables = [] {
        PathTables t{};
        for (std::int32_t n = 0; n < vantor::kMusicCount; ++n) {
            const char* stem = vantor::musicRow(n)->stem;
            // A stem of bgm150 gives DISC:Sound/BGM/bgm150.zvs for playing and bgm150.bgl for the
            // search in findBgmByName.
            std::snprintf(t.play[n], kPathChars, "DISC:Sound/BGM/%s.zvs", stem);
            std::snprintf(t.lookup[n], kPathChars, "%s.bgl", stem);
        }
        for (std::int32_t i = 0; i < kVoiceSeriesRows; ++i) {
            // The number in the name is the first voice of the series, matching voiceSeriesOf. The
            // width of 4 is a minimum: row 0 gives Series0000, while row 12 keeps all five digits
            // as Series12000.
            std::snprintf(t.seriesData[i], kPathChars, "RES:Sound/Voice/Series%04d.fp", i * 1000);
            std::snprintf(t.seriesIndex[i], kPathChars, "RES:Sound/Voice/Series%04d.fpl", i * 1000);
        }
        return t;
    }();
    return tables;
}

// True for a path alias the program has mounted, with its colon ("DLC:").
bool isMountedAlias(const std::string& prefix) {
    // The emptiness test must come first, as back() on an empty string is undefined.
    return !prefix.empty() && prefix.back() == ':' &&
           !vantor::resolvePathAlias(prefix.c_str()).empty();
}

// A plain file name: no separator, no ":", not "." or "..".
bool isPlainStem(const std::string& stem) {
    if (stem.empty() || stem == "." || stem == "..") return false;
    return stem.find_first_of("/\\:") == std::string::npos;
}

// Step 5 of playBgm: the replacement path, with the pack and track to record.
void chooseDownloadable(const char* rowPath, std::int32_t* pack, std::int32_t* track, char* path,
                        std::size_t pathSize) {
    // On entry path already holds the row's own file. Every early return below leaves it
    // untouched, so any step that finds nothing falls back to that music.
    SoundServices& services = soundServices();
    std::vector<std::int32_t> groups;
    services.findTargetsFor(rowPath, &groups);
    if (groups.empty()) {
        *pack = *track = -1;
        return;
    }
    // The first group is the default, and the second replaces it only when it has an assignment:
    // for groups 4 and 9, 9 is used if assigned, otherwise 4. Groups after the second are not
    // looked at.
    std::int32_t group = groups[0];
    if (groups.size() >= 2 && services.hasBgmAssignment(groups[1])) group = groups[1];
    // The caller's choice counts only when both numbers are given; pack 3 with track -1 draws a
    // new pair. A failed draw sets both to -1, so half a pair is never recorded.
    if (*pack < 0 || *track < 0) {
        if (!services.drawBgmAssignment(group, pack, track)) *pack = *track = -1;
    }
    if (*pack < 0 || *track < 0) return;
    DownloadableTrack info;
    if (!services.getPackTrack(*pack, *track, &info)) return;
    // Outside data: the prefix must be one of our aliases and the stem a plain name.
    if (!isMountedAlias(info.devicePrefix) || !isPlainStem(info.file)) return;
    char prefix[256];
    // With the prefix DLC:, pack 3 and the file name theme, the two steps give
    // DLC:Sound/BGM/pack03/theme.zvs.
    std::snprintf(prefix, sizeof prefix, "%sSound/BGM/pack%02d/", info.devicePrefix.c_str(),
                  static_cast<int>(*pack));
    std::snprintf(path, pathSize, "%s%s.zvs", prefix, info.file.c_str());
}

std::int32_t playBgmOn(std::int32_t number, std::int32_t channel, std::int32_t pack,
                       std::int32_t track, bool force, bool noDownloadable) {
    // The number comes back on every path, refused or started, so callers cannot tell from the
    // result whether music plays. Disabled music also returns before the number is marked as
    // heard.
    if (number < 0 || number > kBgmLast || g_state.bgmDisabled != 0) return number;
    soundServices().setBgmHeard(number, true);
    const int rec = recordIndex(channel);
    if (rec < 0) return number;
    BgmChannelSet& set = getBgmChannelSet();
    // Asking again for the music that is playing lets it run on, with its volume, pack and track
    // untouched. Both conditions are needed: the number stays recorded after a stop, and only
    // isPlaying lets the same piece start again then.
    if (!force && g_state.bgmNumber[rec] == number && set.isPlaying(channel)) return number;

    const vantor::MusicRow* row = vantor::musicRow(number);
    char path[512];
    // The row's own path is put in place first, since chooseDownloadable writes path only when it
    // has a replacement.
    std::snprintf(path, sizeof path, "%s", paths().play[number]);
    if (soundServices().hasMusicRegistry() && g_state.dlcDisabled == 0 && !noDownloadable) {
        chooseDownloadable(paths().play[number], &pack, &track, path, sizeof path);
    } else {
        // The row's own file is played here, so a pack and track given by the caller are dropped
        // and not recorded.
        pack = track = -1;
    }

    // Set before the piece starts, with or without a device. The volume is the row's even when a
    // downloadable track replaces its file.
    set.setTrackVolume(channel, row->volume);
    // A missing piece plays nothing; it is named here, once, as its stream would name it (a
    // stream is not opened on every device).
    const bool exists = vantor::fileExists(path);
    if (!exists && path[0] != '\0') vantor::reportUnreadableFile("music stream", path);
    // With a device the stream gets the chosen path through playPath. Without one no stream exists
    // to tell whether music plays, so the file's existence is passed to play in its place.
    if (set.hasDevice()) {
        set.play(channel, number, false);
        set.playPath(path, channel);
    } else {
        set.play(channel, number, exists);
    }
    // Recorded last, because the check for the same music above must still see the previous
    // number. A piece whose file is missing is recorded as well.
    g_state.bgmNumber[rec] = number;
    g_state.bgmPack[rec] = pack;
    g_state.bgmTrack[rec] = track;
    return number;
}

}  // namespace

void setSoundCallHook(SoundCallHook hook) { g_hook = hook; }

// ---- sound effects

std::int32_t seKind(std::int32_t id) {
    if (!validId(id)) return -1;
    // Climbs while the next run has already begun: id 300 passes 128 and 256 but not 384, so its
    // kind is 2. The test against kSeKinds comes first and keeps the last kind from reading past
    // the table.
    std::int32_t kind = 0;
    while (kind + 1 < kSeKinds && id >= kKindRunStart[kind + 1]) ++kind;
    return kind;
}

// Turns an id into its place within its kind: once the tables are loaded, id 300 gives 300 - 256 =
// 44. An id outside the range comes back as it is, so callers must check the id or its kind
// themselves.
std::int32_t toKindIndex(std::int32_t id) {
    const std::int32_t kind = seKind(id);
    if (kind < 0) return id;
    const std::int32_t first = g_state.firstId[kind];
    return first < 0 ? id : id - first;
}

std::int32_t seKindFirstId(std::int32_t kind) {
    return kind >= 0 && kind < kSeKinds ? g_state.firstId[kind] : -1;
}

// Also -1 for a row that exists but was never registered, such as those with a flag other than 0.
std::int32_t seBankHandle(std::int32_t row) {
    return row >= 0 && row < kBankRows ? g_state.bankHandle[row] : -1;
}

std::int32_t playSe(std::int32_t id) {
    // Reported before the id is checked, so a refused id still produces its line.
    report("playSe %d", static_cast<int>(id));
    if (!validId(id)) return id;
    SoundEffectPlayer& player = getSoundEffectPlayer();
    const std::int32_t kind = seKind(id);
    const std::int32_t index = toKindIndex(id);
    // Kind 3 plays from the stream list, kind 4 plays an environment sound by its path, and kinds
    // 0 to 2 play from the registered banks.
    if (kind == 3) {
        player.playStream(index);
    } else if (kind == 4) {
        // Before loadSeTables has run, index is still the whole id, so it must be checked before
        // the environment row is read.
        if (index < 0 || index > kEnvLast) return id;
        player.stopEnvironment();
        // Replaces a pitch given earlier through setSePitch, which uses the same setter, so the
        // environment sound does not start with it.
        player.setNextPitch(0.0f);
        player.playEnvironment(vantor::environmentRow(index)->path);
    } else {
        player.play(index, g_state.bankHandle[kind], -1);
    }
    return id;
}

std::int32_t playSeAt(std::int32_t id, const msnd::SVector4& position, float farDistance,
                      float nearDistance) {
    report("playSeAt %d %g %g %g far %g near %g", static_cast<int>(id),
           static_cast<double>(position.x), static_cast<double>(position.y),
           static_cast<double>(position.z), static_cast<double>(farDistance),
           static_cast<double>(nearDistance));
    const std::int32_t kind = seKind(id);
    // Only bank sounds can be placed in space; streams and environment sounds give -1. That result
    // may be passed on to stop3dSeVoice, getSe3DVoice or setSe3DVoicePosition, which all ignore
    // it.
    if (kind < 0 || kind > 2) return -1;
    // The player takes the near distance before the far one, the reverse of this call's own order.
    return getSoundEffectPlayer().play3d(toKindIndex(id), g_state.bankHandle[kind], -1, position,
                                         nearDistance, farDistance);
}

void stopSe(std::int32_t id) {
    report("stopSe %d", static_cast<int>(id));
    const std::int32_t kind = seKind(id);
    if (kind < 0) return;
    SoundEffectPlayer& player = getSoundEffectPlayer();
    const std::int32_t index = toKindIndex(id);
    // Stopping a stream or an environment sound takes no index: any valid id of the kind stops the
    // one that is running, whichever id started it.
    if (kind == 3) {
        player.stopStream();
    } else if (kind == 4) {
        if (index >= 0 && index <= kEnvLast) player.stopEnvironment();
    } else {
        player.stopIndex(index);
    }
}

void setNextSeVolume(float factor) {
    report("setNextSeVolume %g", static_cast<double>(factor));
    getSoundEffectPlayer().setNextVolume(factor);
}

void setNextSeDelay(float seconds) {
    report("setNextSeDelay %g", static_cast<double>(seconds));
    getSoundEffectPlayer().setNextDelay(seconds);
}

void setNextSePan(float value128) {
    report("setNextSePan %g", static_cast<double>(value128));
    getSoundEffectPlayer().setNextPan(panFrom128(value128));
}

void setSePitch(float pitch) {
    report("setSePitch %g", static_cast<double>(pitch));
    getSoundEffectPlayer().setNextPitch(pitch);
}

void setSeVolumeAll(float factor) { getSoundEffectPlayer().setAllVolumes(factor); }

void setEnvStartVolume(float factor) {
    report("setEnvStartVolume %g", static_cast<double>(factor));
    getSoundEffectPlayer().setEnvironmentStartVolume(factor);
}

void setEnvVolume(float level, float seconds) {
    report("setEnvVolume %g %g", static_cast<double>(level), static_cast<double>(seconds));
    getSoundEffectPlayer().fadeEnvironment(level, seconds);
}

void setPlayingSePitch(std::int32_t id, float pitch) {
    const std::int32_t kind = seKind(id);
    // Streams and environment sounds are left out here; the stream has its own call in
    // setStreamSePitch.
    if (kind < 0 || kind > 2) return;
    getSoundEffectPlayer().setPitchOfIndex(toKindIndex(id), pitch);
}

// The player's stop3d stops every voice for a value outside 0..31; a failed play's -1 must not.
void stop3dSeVoice(std::int32_t index) {
    if (valid3dVoice(index)) getSoundEffectPlayer().stop3d(index);
}

vantor::VNSoundBuffer3D* getSe3DVoice(std::int32_t index) {
    return valid3dVoice(index) ? getSoundEffectPlayer().get3dVoice(index) : nullptr;
}

void setSe3DVoicePosition(std::int32_t index, const msnd::SVector4& position) {
    vantor::VNSoundBuffer3D* voice = getSe3DVoice(index);
    if (voice == nullptr) return;
    // The position is stored before dirty is set, so a voice marked as changed already holds its
    // new place.
    voice->position = position;
    voice->dirty = 1;
}

void soundDeviceUpdate() {
    if (mgfx::CSoundDevice* device = vantor::getSoundSystemDevice()) device->update(0);
}

void stop3dSeById(std::int32_t id) {
    report("stop3dSeById %d", static_cast<int>(id));
    // Needed because toKindIndex returns an invalid id unchanged, and a -1 reaching stop3d would
    // stop every voice.
    if (!validId(id)) return;
    getSoundEffectPlayer().stop3d(toKindIndex(id));
}

void setStreamSePan(float value128) { getSoundEffectPlayer().setStreamPan(panFrom128(value128)); }

void setStreamSePitch(float pitch) { getSoundEffectPlayer().setStreamPitch(pitch); }

std::int32_t countFreeSeVoices() { return getSoundEffectPlayer().countFreeVoices(); }

std::int32_t countFree3dSeVoices() { return getSoundEffectPlayer().countFree3dVoices(); }

// ---- music

std::int32_t playBgm(std::int32_t number, std::int32_t channel, std::int32_t pack,
                     std::int32_t track, bool force, bool noDownloadable) {
    report("playBgm %d %d", static_cast<int>(number), static_cast<int>(channel));
    // The work sits in playBgmOn so that crossFadeBgm can start music without a second line going
    // to the hook.
    return playBgmOn(number, channel, pack, track, force, noDownloadable);
}

std::int32_t crossFadeBgm(std::int32_t number, float seconds, std::int32_t channel) {
    report("crossFadeBgm %d %g %d", static_cast<int>(number), static_cast<double>(seconds),
           static_cast<int>(channel));
    BgmChannelSet& set = getBgmChannelSet();
    // The order of these steps matters. The progress is read while the old music still answers on
    // the channel, the old music's fade-out is asked for before the swap, and the fade-in comes
    // after the new piece has started.
    const float progress = set.getProgress(channel);
    set.stop(seconds, 0);
    set.toggleSwap();
    // Given before the start, so that the new piece begins where the old one had got to.
    set.setStartPosition(progress, channel);
    const std::int32_t result = playBgmOn(number, channel, -1, -1, false, false);
    set.fadeIn(seconds, 0);
    return result;
}

void fadeInBgm(float seconds, std::int32_t channel) {
    report("fadeInBgm %g %d", static_cast<double>(seconds), static_cast<int>(channel));
    getBgmChannelSet().fadeIn(seconds, channel);
}

// Leaves the recorded number alone: getBgmNumber still names the piece after the stop, and
// isBgmPlaying tells whether it can be heard.
void stopBgm(float seconds, std::int32_t channel) {
    report("stopBgm %g %d", static_cast<double>(seconds), static_cast<int>(channel));
    getBgmChannelSet().stop(seconds, channel);
}

void stopBgmNow(std::int32_t channel) {
    report("stopBgmNow %d", static_cast<int>(channel));
    getBgmChannelSet().stopNow(channel);
}

void fadeBgmVolume(float seconds, float level, std::int32_t channel) {
    report("fadeBgmVolume %g %g %d", static_cast<double>(seconds), static_cast<double>(level),
           static_cast<int>(channel));
    getBgmChannelSet().fadeTo(seconds, level, channel);
}
void setBgmFadeLevel(float level, std::int32_t channel) {
    getBgmChannelSet().setFadeLevel(level, channel);
}
void setBgmPaused(bool paused, std::int32_t channel) {
    getBgmChannelSet().setPaused(paused, channel);
}
void setBgmStartInFrames(bool inFrames, std::int32_t channel) {
    report("setBgmStartInFrames %d %d", inFrames ? 1 : 0, static_cast<int>(channel));
    getBgmChannelSet().setStartInFrames(inFrames, channel);
}
void setBgmStartVolume(float factor, std::int32_t channel) {
    report("setBgmStartVolume %g %d", static_cast<double>(factor), static_cast<int>(channel));
    getBgmChannelSet().setStartVolume(factor, channel);
}
void setBgmPitch(float pitch, std::int32_t channel) { getBgmChannelSet().setPitch(pitch, channel); }
void setBgmPitchNow(float pitch, std::int32_t channel) {
    getBgmChannelSet().setPitchNow(pitch, channel);
}
void setBgmStartPosition(float position, std::int32_t channel) {
    getBgmChannelSet().setStartPosition(position, channel);
}
void setBgmLoop(bool loop, std::int32_t channel) { getBgmChannelSet().setLoop(loop, channel); }

// Works on channel 0 and records nothing, so getBgmNumber keeps its earlier answer.
void loadBgm(const char* path) { getBgmChannelSet().load(path, 0); }

// The number last started on the channel, whether or not it still plays; -1 before the first start
// and for a channel without a record.
std::int32_t getBgmNumber(std::int32_t channel) {
    const int rec = recordIndex(channel);
    return rec < 0 ? -1 : g_state.bgmNumber[rec];
}
std::int32_t getBgmPack(std::int32_t channel) {
    const int rec = recordIndex(channel);
    return rec < 0 ? -1 : g_state.bgmPack[rec];
}
std::int32_t getBgmPackTrack(std::int32_t channel) {
    const int rec = recordIndex(channel);
    return rec < 0 ? -1 : g_state.bgmTrack[rec];
}

bool isBgmPlaying(std::int32_t channel) { return getBgmChannelSet().isPlaying(channel); }

bool isBgmPaused(std::int32_t channel) {
    const BgmChannel* ch = getBgmChannelSet().channel(channel);
    // A channel the set does not have counts as not paused.
    return ch != nullptr && ch->paused == 1;
}

float getBgmProgress(std::int32_t channel) { return getBgmChannelSet().getProgress(channel); }

bool isWorldMapBgm(std::int32_t number) {
    return number == vantor::kWorldMapDayMusic || number == vantor::kWorldMapNightMusic;
}

// Searches the stem with its .bgl ending, not the play path, so text from the folder part finds
// nothing. The match is case-sensitive, may lie anywhere in the name, and goes to the lowest
// number when several rows fit.
std::int32_t findBgmByName(const char* text) {
    if (text == nullptr) return -1;
    for (std::int32_t n = 0; n < vantor::kMusicCount; ++n) {
        if (std::strstr(paths().lookup[n], text) != nullptr) return n;
    }
    return -1;
}

void setBgmHeard(std::int32_t number, bool heard) {
    if (number >= 0 && number <= kBgmLast) soundServices().setBgmHeard(number, heard);
}

void setBgmDisabled(bool disabled) { g_state.bgmDisabled = disabled ? 1 : 0; }
// Takes effect at the next start of a piece; a downloadable track already playing goes on.
void setDlcBgmDisabled(bool disabled) { g_state.dlcDisabled = disabled ? 1 : 0; }

// Gives an empty text, never null, for a number out of range, so the result can be used as a
// string without a check.
const char* bgmPlayPath(std::int32_t number) {
    return number >= 0 && number <= kBgmLast ? paths().play[number] : "";
}
const char* bgmLookupPath(std::int32_t number) {
    return number >= 0 && number <= kBgmLast ? paths().lookup[number] : "";
}

// ---- voices

std::int32_t playVoice(std::int32_t number, std::int32_t slot) {
    report("playVoice %d %d", static_cast<int>(number), static_cast<int>(slot));
    // A refused number or slot leaves the voice already on the slot as it was, and the returned
    // number does not show the refusal.
    if (!validVoice(number) || !validSlot(slot)) return number;
    if (voicesLive()) {
        voices().play(slot, number);
    } else {
        startVoiceOnSlot(number, slot);
    }
    return number;
}

std::int32_t playVoiceAnySlot(std::int32_t number) {
    report("playVoiceAnySlot %d", static_cast<int>(number));
    if (!validVoice(number)) return number;
    for (std::int32_t slot = 0; slot < kVoiceSlotCount; ++slot) {
        // The lowest slot without a number is taken. When every slot holds one, nothing starts and
        // no voice is pushed out, yet the number is still returned.
        if (getVoiceSlotNumber(slot) != -1) continue;
        if (voicesLive()) {
            voices().play(slot, number);
        } else {
            startVoiceOnSlot(number, slot);
        }
        break;
    }
    return number;
}

std::int32_t playVoice3d(std::int32_t number, float farDistance, float nearDistance,
                         const msnd::SVector4& position) {
    report("playVoice3d %d", static_cast<int>(number));
    if (!validVoice(number)) return number;
    for (std::int32_t slot = 0; slot < kVoiceSlotCount; ++slot) {
        if (getVoiceSlotNumber(slot) != -1) continue;
        if (voicesLive()) {
            voices().play3d(slot, farDistance, nearDistance, position, number);
        } else {
            // The slot record knows only the number, so without a live player the distances and
            // the position are dropped.
            startVoiceOnSlot(number, slot);
        }
        break;
    }
    return number;
}

std::int32_t playVoice3dOnSlot(std::int32_t number, float farDistance, float nearDistance,
                               const msnd::SVector4& position, std::int32_t slot) {
    report("playVoice3dOnSlot %d %d", static_cast<int>(number), static_cast<int>(slot));
    if (!validVoice(number) || !validSlot(slot)) return number;
    if (voicesLive()) {
        // The player takes the slot first and the number last, unlike this call.
        voices().play3d(slot, farDistance, nearDistance, position, number);
    } else {
        startVoiceOnSlot(number, slot);
    }
    return number;
}

void stopVoice(std::int32_t slot) {
    report("stopVoice %d", static_cast<int>(slot));
    if (!validSlot(slot)) return;
    if (voicesLive()) {
        voices().stop(slot, 0);
    } else {
        stopVoiceOnSlot(slot);
    }
}

void stopVoiceNumber(std::int32_t number) {
    for (std::int32_t slot = 0; slot < kVoiceSlotCount; ++slot) {
        if (getVoiceSlotNumber(slot) == number) {
            // Goes through stopVoice, so the hook gets a stopVoice line with the slot. Only the
            // first slot holding the number is stopped; a second one goes on.
            stopVoice(slot);
            return;
        }
    }
}

bool isVoiceSlotPlaying(std::int32_t slot) {
    if (!validSlot(slot)) return false;
    return voicesLive() ? voices().isSlotPlaying(slot) : voiceSlotPlaying(slot);
}

// The searches by number in this part rest on this answer: -1 stands for an empty slot as well as
// for one that does not exist.
std::int32_t getVoiceSlotNumber(std::int32_t slot) {
    if (!validSlot(slot)) return -1;
    return voicesLive() ? voices().getSlotNumber(slot) : voiceSlotNumber(slot);
}

std::int32_t voiceNumberOnSlot(std::int32_t slot) { return getVoiceSlotNumber(slot); }

float voiceLevelOnSlot(std::int32_t slot) {
    if (!validSlot(slot)) return 0.0f;
    return voicesLive() ? voices().getVoiceLevel(slot) : voiceSlotLevel(slot);
}

bool isVoicePlaying(std::int32_t number) {
    for (std::int32_t slot = 0; slot < kVoiceSlotCount; ++slot) {
        if (getVoiceSlotNumber(slot) == number) return isVoiceSlotPlaying(slot);
    }
    return false;
}

std::int32_t findPlayingVoiceSlot(std::int32_t number) {
    for (std::int32_t slot = 0; slot < kVoiceSlotCount; ++slot) {
        // A slot that holds the number without playing it is passed over: with the voice ended on
        // slot 0 and playing on slot 2, the answer is 2.
        if (getVoiceSlotNumber(slot) == number && isVoiceSlotPlaying(slot)) return slot;
    }
    return -1;
}

// Asks only whether a slot holds the number, so a voice that is assigned but silent counts too.
bool isVoiceAssigned(std::int32_t number) {
    for (std::int32_t slot = 0; slot < kVoiceSlotCount; ++slot) {
        if (getVoiceSlotNumber(slot) == number) return true;
    }
    return false;
}

// This and the next five setters address the player object even when it is not live; they do not
// touch the slot record.
void setVoicePan(float value128) { voices().setNextPan(panFrom128(value128)); }
void setVoicePitch(float pitch) { voices().setNextPitch(pitch); }
void setVoiceVolume(float factor) { voices().setNextVolume(factor); }
void setVoiceSlotPan(float value128, std::int32_t slot) {
    voices().setSlotPan(slot, panFrom128(value128));
}
void setVoiceSlotPitch(float pitch, std::int32_t slot) { voices().setSlotPitch(slot, pitch); }
void setVoiceSlotVolume(float factor, std::int32_t slot) { voices().setSlotVolume(slot, factor); }

// Voice 12366 belongs to row 12. The number is not checked, and as the division drops the
// fraction, -5 would give row 0, so callers must check the range first.
std::int32_t voiceSeriesOf(std::int32_t number) { return number / 1000; }

float getVoiceVolumeSetting() {
    // Scales the option by a hundredth: 80 becomes 0.8.
    return static_cast<float>(soundServices().voiceVolumeOption()) * 0.01f;
}

std::int32_t getVoiceLanguage() { return soundServices().voiceLanguageOption(); }

// The language applied last, not the one chosen in the options, which getVoiceLanguage reads.
std::int32_t currentVoiceLanguage() { return g_state.voiceLanguage; }

void toEnglishVoicePath(const char* path, char* out, std::size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    if (path == nullptr) {
        out[0] = '\0';
        return;
    }
    const char* at = std::strstr(path, "Sound/Voice");
    // A path without the voice folder is copied as it is, so other files can pass through here
    // unchanged.
    if (at == nullptr) {
        std::snprintf(out, outSize, "%s", path);
        return;
    }
    // Copies the part before the folder, writes the new folder, then the rest:
    // RES:Sound/Voice/Series2000.fp has 4 characters before it and becomes
    // RES:Sound/EnglishVoice/Series2000.fp. A result too long for out is cut but still terminated.
    std::snprintf(out, outSize, "%.*sSound/EnglishVoice%s", static_cast<int>(at - path), path,
                  at + std::strlen("Sound/Voice"));
}

bool setVoiceLanguage(std::int32_t language) {
    // The same language again counts as success and registers nothing.
    if (language == g_state.voiceLanguage) return true;
    g_state.voiceLanguage = language;
    for (std::int32_t row = 0; row < kVoiceSeriesRows; ++row) {
        // Checked before every row, so a request to quit is noticed between two series and not
        // only after the last one.
        if (vantor::isSoundQuitRequested()) return false;
        // Language 0 uses the paths as built; every other value takes the English folder.
        if (language == 0) {
            voices().registerSeries(row, paths().seriesData[row], paths().seriesIndex[row]);
            continue;
        }
        // The English folder name is 7 characters longer than the plain one, so the 16 extra bytes
        // keep a path of full length from being cut.
        char data[kPathChars + 16];
        char index[kPathChars + 16];
        toEnglishVoicePath(paths().seriesData[row], data, sizeof data);
        toEnglishVoicePath(paths().seriesIndex[row], index, sizeof index);
        voices().registerSeries(row, data, index);
    }
    return true;
}

bool applyVoiceLanguage() { return setVoiceLanguage(getVoiceLanguage()); }

const char* voiceSeriesDataPath(std::int32_t row) {
    return row >= 0 && row < kVoiceSeriesRows ? paths().seriesData[row] : "";
}
const char* voiceSeriesIndexPath(std::int32_t row) {
    return row >= 0 && row < kVoiceSeriesRows ? paths().seriesIndex[row] : "";
}

// Writes the slot record only, so isVoiceSlotPlaying shows the change just while the player object
// is not live.
void setVoiceSlotPlaying(std::int32_t slot, bool playing) { markVoiceSlotPlaying(slot, playing); }
void setVoiceSlotLevel(std::int32_t slot, float level) { markVoiceSlotLevel(slot, level); }

// ---- start

bool loadSeTables() {
    // Stops before anything is registered, leaving handles and first ids as they were.
    if (vantor::isSoundQuitRequested()) return false;
    SoundEffectPlayer& player = getSoundEffectPlayer();
    for (std::int32_t row = 0; row < kBankRows; ++row) {
        if (kBankList[row].flag != 0) continue;
        // The handle's place in g_state is passed on, and playSe and playSeAt later read the bank
        // from that same element.
        player.registerBank(kBankList[row].header, kBankList[row].data, &g_state.bankHandle[row]);
    }
    std::int32_t previous = -1;
    for (std::int32_t& first : g_state.firstId) first = -1;
    for (std::int32_t id = 0; id <= kSeIdLast; ++id) {
        const std::int32_t kind = seKind(id);
        // Ids rise and each kind forms one unbroken run, so a change of kind marks its first id:
        // 0, 128, 256, 384 and 784. A kind split into two runs would end up with the start of the
        // later one.
        if (kind != previous) g_state.firstId[kind] = id;
        previous = kind;
    }
    player.loadStreamList(kStreamListData, kStreamListIndex);
    return true;
}

bool initSound() {
    // False here means that sound was started before, so a caller that must tell this from a
    // failed start should ask isSoundReady.
    if (g_state.ready != 0) return false;
    // The voice language is applied only after the effect tables have loaded. If either step
    // fails, ready stays 0 and initSound can be called again.
    if (!loadSeTables() || !applyVoiceLanguage()) return false;
    g_state.ready = 1;
    return true;
}

bool isSoundReady() { return g_state.ready != 0; }

void resetSoundCallsForTest() {
    // Forgets handles, numbers and the ready mark, so initSound runs in full again. The path texts
    // and the player objects are not reset here.
    g_state = State{};
    clearVoiceSlots();
}
