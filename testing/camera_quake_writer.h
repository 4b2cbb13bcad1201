// Writer of camera-quake tables ("Saves/cameraQuake/camera_quake_data.xml"): a root, a container
// whose first child carries "typeCount", then "LIBRARY" with one "CameraQuakeData" per record,
// each holding envelope elements ("CQ_ENVELOPE_LINKER_DATA") of key elements
// ("CQ_ENVELOPE_DATA"). Every name can be changed and every attribute left out, so that tests
// can write the forms a reader must skip. Also the sample data's table and the fuzz corpus.
// Functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

struct QuakeWriterKey {
    float point = 0.0f;
    std::int32_t frame = 0;
    std::int32_t liner = 1;
    std::string element = "CQ_ENVELOPE_DATA";  // another name: a non-key element at its position
    bool withAttributes = true;
};

struct QuakeWriterEnvelope {
    float initData = 0.0f;
    std::optional<std::int32_t> num;  // absent: the number of keys written
    std::int32_t bLoop = 0;
    std::int32_t offset = 0;
    std::vector<QuakeWriterKey> keys;
    std::string element = "CQ_ENVELOPE_LINKER_DATA";
    bool withNum = true;
    bool withOtherAttributes = true;  // "initData", "bLoop" and "offset"
};

struct QuakeWriterRecord {
    std::int32_t id = 0;                // "cq_obj_<id>"
    std::optional<std::string> idText;  // written as the id instead
    bool withId = true;
    std::string comment;  // written before the record when not empty
    std::vector<QuakeWriterEnvelope> envelopes;
};

struct QuakeWriterFile {
    std::string root = "CameraQuake";
    std::string container = "Table";
    std::string countElement = "Info";
    std::int32_t typeCount = 0;
    bool withTypeCount = true;
    // Another name writes no "LIBRARY"; empty puts the records straight into the container.
    std::string library = "LIBRARY";
    std::vector<QuakeWriterRecord> records;
    std::vector<QuakeWriterRecord> secondLibrary;  // a second "LIBRARY" after the first when set
};

// The document. Floats are written in the shortest text that reads back exactly.
std::string cameraQuakeXml(const QuakeWriterFile& file);

// Envelope builders: a constant value (one key at frame 0), and an envelope of the given keys.
QuakeWriterEnvelope quakeConstant(float value);
QuakeWriterEnvelope quakeKeys(std::vector<QuakeWriterKey> keys, std::int32_t bLoop = 0);
// A record of six envelopes: x, y and z bound by (-a, +a) along the shape (keys at the
// amplitude 1); an axis of amplitude 0 is the constant 0.
QuakeWriterRecord quakeRecord(std::int32_t id, const std::vector<QuakeWriterKey>& shape, float ax,
                              float ay, float az);

// The ids that the event scripts name, and the sample data's table: small shakes for each
// ("typeCount" 36). (path under the data folder, bytes).
const std::vector<std::int32_t>& cameraQuakeNamedIds();
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cameraQuakeSampleFiles();

// An envelope of the loaded table as the fuzz target's payload shows it.
struct QuakeTableKey {
    float point = 0.0f;
    std::int32_t frame = -1;
    std::int32_t liner = 1;
};
struct QuakeTableEnvelope {
    QuakeTableKey keys[16];
    float initData = 0.0f;
    std::int32_t num = 1;
    std::int32_t bLoop = 0;
    std::int32_t offset = 0;
};
// The envelope of a record the file does not fill: num 1, key 0 = (0, 0, 1), keys 1..15 =
// (0, -1, 1).
QuakeTableEnvelope quakeDefaultEnvelope();
bool sameQuakeEnvelope(const QuakeTableEnvelope& a, const QuakeTableEnvelope& b);
// "<id> <k> num <num> loop <bLoop> offset <offset> init <initData>" and the 16 keys as
// " <point>/<frame>/<liner>" (floats in the shortest text that reads back exactly), then a
// newline.
std::string cameraQuakePayloadLine(std::int32_t id, int envelope, const QuakeTableEnvelope& e);

// Inputs of the camera-quake fuzz target. A valid input is one the table reads; its payload is
// "records <count>\n" and one payload line per envelope that differs from the default, in id and
// envelope order.
struct CameraQuakeCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<CameraQuakeCorpusFile> cameraQuakeCorpus();

}  // namespace z64test
