// Golden images for tests that draw: a frame's colours (not alpha) are compared pixel by pixel
// with an expected PNG; a mismatch leaves <name>_actual.png and <name>_diff.png in an output
// folder (the tests use golden_output/ under their working directory) and names them.
// With Z64_UPDATE_GOLDEN=1 the checks rewrite the expected images instead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace z64test {

// One frame as tightly packed A8R8G8B8 bytes (B, G, R, A in memory).
struct GoldenFrame {
    std::string name;
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
};

// True when Z64_UPDATE_GOLDEN is "1" and no tolerance is set: golden tests rewrite their
// expectations.
bool goldenUpdating();

// Pictures drawn by another back end than the one their expected images come from agree within
// a tolerance: a mean absolute difference over the colour channels of at most meanPerChannel
// (in 1/255 steps), and at most farShare of the pixels with a channel more than far apart.
struct GoldenTolerance {
    double meanPerChannel = 1.0;
    double farShare = 0.005;
    int far = 8;
};
// Null: exact comparison (the default). With a tolerance set, goldenCompare passes pictures
// within it, nothing rewrites expected images, and the file name of every expected image
// compared is appended to the record file (one per line; none when record is empty).
void setGoldenTolerance(const GoldenTolerance* tolerance,
                        const std::filesystem::path& record = {});
// The measures goldenCompare checks a tolerance against, for frames of one size.
struct GoldenDistance {
    double meanPerChannel = 0.0;
    double farShare = 0.0;
};
GoldenDistance goldenDistance(const std::vector<std::uint8_t>& expected,
                              const std::vector<std::uint8_t>& actual, int far);

// Differing pixels red on a dimmed copy of the actual image (both of the same size).
std::vector<std::uint8_t> goldenDifference(const std::vector<std::uint8_t>& expected,
                                           const std::vector<std::uint8_t>& actual);

// Empty when the frame's colours match the expected PNG; else the failure message, with
// <name>_actual.png and (for an image of the same size) <name>_diff.png written into
// outputFolder.
std::string goldenCompare(const GoldenFrame& frame, const std::filesystem::path& expectedPath,
                          const std::filesystem::path& outputFolder);

// With Z64_UPDATE_GOLDEN=1 rewrites the expected PNG from the frame (empty, or why it could
// not); else goldenCompare.
std::string goldenCheck(const GoldenFrame& frame, const std::filesystem::path& expectedPath,
                        const std::filesystem::path& outputFolder);

// A golden log: with Z64_UPDATE_GOLDEN=1 writes the actual lines to the expected file first;
// then reads it into *expected. Empty when that worked; else why not.
std::string goldenLines(const std::filesystem::path& expectedPath,
                        const std::vector<std::string>& actual, std::vector<std::string>* expected);

}  // namespace z64test
