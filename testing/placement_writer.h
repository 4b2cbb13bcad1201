// Writer of stage placement files for tests, sample data and the fuzz corpus.
//
// A file is the object list, then the effect list; a list is its group count and groups; a
// group is its name length and bytes, six words, its instance count and instances; an instance
// is twelve words, its name length and bytes, then 32 bytes. Words are 32-bit little-endian.
// Counts and lengths come from the sizes unless overridden, so tests can write counts the bytes
// cannot hold; cutAt writes the file short. Functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct PlacementInstance {
    std::array<std::uint32_t, 12> words{};
    std::string name;
    std::array<std::uint8_t, 32> bytes{};
    std::int64_t nameLengthOverride = -1;  // >= 0: written instead of the name's length
};

struct PlacementGroup {
    std::string name;
    std::array<std::uint32_t, 6> words{};
    std::vector<PlacementInstance> instances;
    std::int64_t nameLengthOverride = -1;
    std::int64_t instanceCountOverride = -1;  // >= 0: written instead of the instance count
};

struct PlacementFile {
    std::vector<PlacementGroup> objects;
    std::vector<PlacementGroup> effects;
    std::int64_t objectCountOverride = -1;
    std::int64_t effectCountOverride = -1;
    std::int64_t cutAt = -1;  // >= 0: the file ends after this many bytes
};

std::vector<std::uint8_t> placementFile(const PlacementFile& file);

// The bits of a float, as instance words hold it.
std::uint32_t placementFloatWord(float value);
// An instance whose words are position, rotation and scale (x, y, z; each fourth word 0).
PlacementInstance placementInstance(const std::string& name, std::array<float, 3> position,
                                    std::array<float, 3> rotation = {0.0f, 0.0f, 0.0f},
                                    std::array<float, 3> scale = {1.0f, 1.0f, 1.0f});
// An object group: words are the object package's entries of three models, collision mesh,
// motion and light map; 0xFFFFFFFF names none.
PlacementGroup placementObjectGroup(const std::string& name, std::array<std::uint32_t, 6> entries,
                                    std::vector<PlacementInstance> instances);
inline constexpr std::uint32_t kPlacementNoEntry = 0xFFFFFFFFu;
inline constexpr std::size_t kPlacementCollisionWord = 3;
inline constexpr std::size_t kPlacementMotionWord = 4;
inline constexpr std::size_t kPlacementLightMapWord = 5;

// What a reader that keeps everything answers for a well-formed file, as text: "objects <n>"
// and "effects <n>" before each list's groups; per group "group <name length> <name> <six
// words> <instance count>"; per instance "instance <twelve words> <name length> <name> <32
// bytes as hex>". Words in hex, one item per line.
std::vector<std::uint8_t> placementPayload(const PlacementFile& file);

// Inputs of the placement fuzz corpus: valid files with their payloads, and seeds that are cut
// short or carry counts and name lengths the bytes cannot hold.
struct PlacementCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<PlacementCorpusFile> placementCorpus();

}  // namespace z64test
