// Writer of the engine's curve file (an XML document of numbered "CurveData" elements, each
// with a linker element holding the key elements) and the corpus of its fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct CurveWriterKey {
    float point = 0.0f;
    std::int32_t frame = 0;
    std::int32_t liner = 0;
};

struct CurveWriterEntry {
    std::int32_t number = 0;  // written as "curve_obj_%03d"
    float initData = 0.0f;
    std::int32_t num = 0;
    std::int32_t bLoop = 0;
    std::int32_t offset = 0;
    std::vector<CurveWriterKey> keys;  // one key element each, in order
};

// The document: the declaration, <root>, then one "CurveData" per entry in the given order.
// Floats are written so that they read back exactly.
std::string curveFileXml(const std::vector<CurveWriterEntry>& entries);

// Inputs of the curve file's fuzz target (loaded with easing base 72). A valid input is one the
// table loads; its payload has one line per table entry with a non-zero field, in entry order:
// "<n> num <num> loop <bLoop> offset <offset> init <initData>" followed by the 16 key slots as
// " <point>/<frame>/<liner>", floats printed with "%.9g". The payload written here assumes
// distinct entry numbers below 72 and at most 16 keys per entry.
struct CurveFileCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<CurveFileCorpusFile> curveFileCorpus();

// The payload line of one table entry (shared by the writer and the fuzz target).
std::string curveFilePayloadLine(std::int32_t number, float initData, std::int32_t num,
                                 std::int32_t bLoop, std::int32_t offset,
                                 const CurveWriterKey (&slots)[16]);

}  // namespace z64test
