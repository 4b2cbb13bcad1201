// The downloadable music registry: the music packs installed, by pack number 0..31, kept in
// number order, read from the target file "DLC/bgm/target_a.xml" and the pack files
// "DLC/bgm/pack00.xml" to "DLC/bgm/pack31.xml". Provisional: the load counts the targets and
// keeps the numbers of the packs whose file reads; it reads neither the targets' file fragments
// nor the packs' tracks yet (they come with the music menu), so only targets and tracks added
// through addTarget and addTrack answer the music look-ups. The registry exists from its
// creation at start-up (on the loading thread) to its destruction at shut-down; the game thread
// reads it once loading has ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The texts of one downloadable track.
struct DownloadableTrackInfo {
    std::string category;      // the title of the target the track is meant for
    std::string file;          // stream file name without folder and extension
    std::string devicePrefix;  // the path alias of the pack's sound files with its ":"
    std::string product;       // the work the music comes from
    std::string title;         // the track's display name
};

class DLCBgm {
public:
    static constexpr std::int32_t kMaxPacks = 32;

    // The registry; null while none exists.
    static DLCBgm* instance();
    // Creates the registry (empty) when none exists and answers it.
    static DLCBgm& create();
    static void destroy();

    static constexpr const char* kTargetFile = "DLC/bgm/target_a.xml";
    // Empties the target and pack lists and reads the target file; without it, or without any
    // "target" element in it, no pack is read. Otherwise every pack 0..31 whose file reads is
    // added, stopping early once quitting (when given) answers true. False when the target file
    // cannot be read.
    bool loadAll(bool (*quitting)() = nullptr);
    // The "target" elements of the target file at the last load.
    std::int32_t targetCount() const { return m_targetCount; }

    // Adds the pack; false for a number outside 0..31 or one already present.
    bool addPack(std::int32_t number);
    std::int32_t packCount() const { return static_cast<std::int32_t>(m_packs.size()); }
    bool hasPack(std::int32_t number) const;
    // The pack numbers in ascending order.
    const std::vector<std::int32_t>& packNumbers() const { return m_packs; }

    // Appends a target covering the music whose paths contain one of the file fragments.
    void addTarget(std::vector<std::string> files);
    // Appends a track to the pack; false when no pack has that number.
    bool addTrack(std::int32_t pack, const DownloadableTrackInfo& track);

    // Clears the list, then appends the index of every target, in list order, one of whose file
    // fragments occurs in the path (case-sensitive); answers the count appended.
    std::int32_t findTargetsFor(const char* path, std::vector<std::int32_t>* out) const;
    // Copies track 0..count-1 of the pack with that number; false, leaving the output as it
    // was, for any other pack or index.
    bool getPackTrack(std::int32_t pack, std::int32_t track, DownloadableTrackInfo* out) const;

private:
    std::vector<std::int32_t> m_packs;
    // The tracks of each pack, in step with m_packs.
    std::vector<std::vector<DownloadableTrackInfo>> m_packTracks;
    // The file fragments of each target.
    std::vector<std::vector<std::string>> m_targets;
    std::int32_t m_targetCount = 0;
};
