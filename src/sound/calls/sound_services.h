// What the game's sound calls ask of the areas above the sound: the downloadable music registry
// and the player's music assignments, the heard-music set of the system data, and the voice
// options. The program entry installs the real services; with none installed the neutral ones
// answer (no registry, no assignment, nothing marked, voice language 0, voice level 1). Game
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The two texts of a downloadable track the sound calls read.
struct DownloadableTrack {
    std::string devicePrefix;  // a path alias with its ":" ("DLC:")
    std::string file;          // the track's file stem
};

class SoundServices {
public:
    virtual ~SoundServices() = default;

    // Whether the downloadable music registry exists.
    virtual bool hasMusicRegistry() { return false; }
    // Appends the replacement groups whose match texts the music path contains, in group order.
    virtual void findTargetsFor(const char* /*path*/, std::vector<std::int32_t>* /*groups*/) {}
    // Whether the player assigned any (pack, track) to the group.
    virtual bool hasBgmAssignment(std::int32_t /*group*/) { return false; }
    // One assigned pair of the group drawn at random; false when it has none.
    virtual bool drawBgmAssignment(std::int32_t /*group*/, std::int32_t* /*pack*/,
                                   std::int32_t* /*track*/) {
        return false;
    }
    // The registry's texts of that track of that pack; false when it does not know it.
    virtual bool getPackTrack(std::int32_t /*pack*/, std::int32_t /*track*/,
                              DownloadableTrack* /*out*/) {
        return false;
    }

    // Sets or clears music number 0..212 in the heard-music set.
    virtual void setBgmHeard(std::int32_t /*number*/, bool /*heard*/) {}
    virtual bool isBgmHeard(std::int32_t /*number*/) { return false; }

    // The voice-language option (0 the voices of "Sound/Voice").
    virtual std::int32_t voiceLanguageOption() { return 0; }
    // The voice-volume option in hundredths.
    virtual std::int32_t voiceVolumeOption() { return 100; }
};

// The installed services (the neutral ones when none is installed).
SoundServices& soundServices();
// Installs services that outlive their use; null restores the neutral ones.
void setSoundServices(SoundServices* services);
