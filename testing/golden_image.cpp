// Golden-image comparison and update for tests that draw.
#include "testing/golden_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/png_image.h"

namespace z64test {

namespace {
// Compares drawn frames with stored PNG pictures and text with stored lines, or rewrites the
// stored ones when updating. An empty returned string means success; anything else is the failure
// message. goldenCheck either writes the expected picture or hands over to goldenCompare, which
// passes exact matches, applies the tolerance if one is set, and otherwise writes the actual and
// difference pictures. The tolerance and record path are global state, set through
// setGoldenTolerance before the comparisons they should affect.
bool g_tolerant = false;
GoldenTolerance g_tolerance;
std::filesystem::path g_record;

// Appends the file name without its folder, so a picture compared twice is listed twice. Emptying
// the file beforehand is up to whoever sets the path.
void recordCompared(const std::filesystem::path& expectedPath) {
    if (g_record.empty()) return;
    std::ofstream(g_record, std::ios::app) << expectedPath.filename().string() << '\n';
}
}  // namespace

// A set tolerance turns updating off even with the variable at 1, so pictures drawn by a back end
// that is only held to a tolerance cannot replace the expected ones.
bool goldenUpdating() {
    const char* v = std::getenv("Z64_UPDATE_GOLDEN");
    return !g_tolerant && v != nullptr && std::string(v) == "1";
}

// Copies the tolerance, so the pointer need not outlive the call. Null restores exact comparison
// and also drops the record path, whatever was passed for it.
void setGoldenTolerance(const GoldenTolerance* tolerance, const std::filesystem::path& record) {
    g_tolerant = tolerance != nullptr;
    if (tolerance != nullptr) g_tolerance = *tolerance;
    g_record = tolerance != nullptr ? record : std::filesystem::path();
}

// Alpha is ignored, and only the pixels both buffers have are counted. For two pixels, one equal
// and one 30 apart in a single channel, with far at 20, the mean is 30 / (3 * 2) = 5 and the far
// share 0.5.
GoldenDistance goldenDistance(const std::vector<std::uint8_t>& expected,
                              const std::vector<std::uint8_t>& actual, int far) {
    GoldenDistance d;
    const std::size_t pixels = std::min(expected.size(), actual.size()) / 4;
    if (pixels == 0) return d;
    std::uint64_t sum = 0, farPixels = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
        int most = 0;
        for (int c = 0; c < 3; ++c) {
            const int delta = std::abs(int{expected[4 * p + c]} - int{actual[4 * p + c]});
            sum += static_cast<std::uint64_t>(delta);
            most = std::max(most, delta);
        }
        // The largest channel difference decides, so a pixel counts once, and one exactly `far`
        // apart does not count.
        if (most > far) ++farPixels;
    }
    d.meanPerChannel = static_cast<double>(sum) / (3.0 * static_cast<double>(pixels));
    d.farShare = static_cast<double>(farPixels) / static_cast<double>(pixels);
    return d;
}

std::vector<std::uint8_t> goldenDifference(const std::vector<std::uint8_t>& expected,
                                           const std::vector<std::uint8_t>& actual) {
    std::vector<std::uint8_t> out(actual.size());
    // Adding 3 to i, rather than taking 3 from the size, keeps the unsigned test right for empty
    // buffers. Pixels the expected picture lacks stay zero.
    for (std::size_t i = 0; i + 3 < actual.size() && i + 3 < expected.size(); i += 4) {
        const bool same = expected[i] == actual[i] && expected[i + 1] == actual[i + 1] &&
                          expected[i + 2] == actual[i + 2];
        for (int c = 0; c < 3; ++c)
            out[i + c] = same ? static_cast<std::uint8_t>(actual[i + c] / 4) : (c == 2 ? 255 : 0);
        // Bytes are in B, G, R, A order, hence channel 2 for red above. Equal pixels are dimmed to
        // a quarter (200 becomes 50) so that the red stands out.
        out[i + 3] = 255;
    }
    return out;
}

std::string goldenCompare(const GoldenFrame& frame, const std::filesystem::path& expectedPath,
                          const std::filesystem::path& outputFolder) {
    namespace fs = std::filesystem;
    d3d9::UINT width = 0, height = 0;
    std::vector<std::uint8_t> expected;
    // readPng comes first because it fills the width, height and pixels the later tests use. The
    // equal buffer sizes let the loop below index both with one counter.
    const bool comparable = d3d9::readPng(expectedPath.c_str(), width, height, expected) &&
                            width == frame.width && height == frame.height &&
                            frame.bgra.size() == expected.size();
    std::size_t differing = 0, first = 0;
    if (comparable) {
        for (std::size_t i = 0; i + 3 < expected.size(); i += 4) {
            if (expected[i] != frame.bgra[i] || expected[i + 1] != frame.bgra[i + 1] ||
                expected[i + 2] != frame.bgra[i + 2]) {
                if (differing++ == 0) first = i / 4;
            }
        }
        // Recorded before the verdict, so pictures that then fail are listed too, but not those
        // that could not be compared.
        if (g_tolerant) recordCompared(expectedPath);
        if (differing == 0) return {};
        if (g_tolerant) {
            // Both limits must hold: the mean catches a slight shift over the whole picture, the
            // far share a few strongly wrong pixels.
            const GoldenDistance d = goldenDistance(expected, frame.bgra, g_tolerance.far);
            if (d.meanPerChannel <= g_tolerance.meanPerChannel &&
                d.farShare <= g_tolerance.farShare)
                return {};
        }
    }
    // The error is not looked at here; if the folder cannot be made, the failed writes below show
    // up in the message.
    std::error_code error;
    fs::create_directories(outputFolder, error);
    const fs::path actualPath = fs::absolute(outputFolder / (frame.name + "_actual.png"));
    const fs::path diffPath = fs::absolute(outputFolder / (frame.name + "_diff.png"));
    std::string message;
    if (!d3d9::writePng(actualPath.c_str(), frame.width, frame.height, frame.bgra.data(),
                        frame.width * 4, false))
        message = "(could not write " + actualPath.string() + ") ";
    // Without a comparable expected picture there is nothing to difference, so only the actual one
    // is written.
    if (!comparable)
        return message + "the expected image " + expectedPath.string() +
               " is missing, unreadable or of another size; actual image " + actualPath.string() +
               " (regenerate with Z64_UPDATE_GOLDEN=1)";
    const std::vector<std::uint8_t> diff = goldenDifference(expected, frame.bgra);
    if (!d3d9::writePng(diffPath.c_str(), frame.width, frame.height, diff.data(), frame.width * 4,
                        false))
        message += "(could not write " + diffPath.string() + ") ";
    if (g_tolerant) {
        const GoldenDistance d = goldenDistance(expected, frame.bgra, g_tolerance.far);
        message += "beyond the tolerance (mean difference " + std::to_string(d.meanPerChannel) +
                   " per channel, " + std::to_string(100.0 * d.farShare) + "% of pixels more than " +
                   std::to_string(g_tolerance.far) + " apart): ";
    }
    // `first` is a pixel index counted row by row: 130 in a frame 64 wide is column 130 % 64 = 2,
    // row 130 / 64 = 2.
    return message + std::to_string(differing) + " pixels differ from " + expectedPath.string() +
           ", the first at (" + std::to_string(first % frame.width) + ", " +
           std::to_string(first / frame.width) + "); actual image " + actualPath.string() +
           ", differences in red " + diffPath.string();
}

std::string goldenCheck(const GoldenFrame& frame, const std::filesystem::path& expectedPath,
                        const std::filesystem::path& outputFolder) {
    // Updating replaces the expected picture and reports success without comparing.
    if (goldenUpdating()) {
        if (d3d9::writePng(expectedPath.c_str(), frame.width, frame.height, frame.bgra.data(),
                           frame.width * 4, false))
            return {};
        return "could not write " + expectedPath.string();
    }
    return goldenCompare(frame, expectedPath, outputFolder);
}

// Only loads or writes the lines; comparing them is left to the caller. When updating, *expected
// is left as it was.
std::string goldenLines(const std::filesystem::path& expectedPath,
                        const std::vector<std::string>& actual,
                        std::vector<std::string>* expected) {
    if (goldenUpdating()) {
        std::filesystem::create_directories(expectedPath.parent_path());
        // Binary mode keeps line ends as a bare '\n' on Windows too, so the stored file is the
        // same on every platform.
        std::ofstream out(expectedPath, std::ios::binary | std::ios::trunc);
        for (const std::string& line : actual) out << line << '\n';
        if (!out.good()) return "could not write " + expectedPath.string();
    }
    std::ifstream in(expectedPath);
    if (!in.good())
        return "missing " + expectedPath.string() + " (write it with Z64_UPDATE_GOLDEN=1)";
    expected->clear();
    for (std::string line; std::getline(in, line);) expected->push_back(line);
    return {};
}

}  // namespace z64test
