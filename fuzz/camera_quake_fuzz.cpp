// Fuzz target of the camera-quake table: the input is the text of
// "Saves/cameraQuake/camera_quake_data.xml". A file that reads keeps at most the record limit and
// every record it keeps can be read whole; then every record is started on a quake and run a few
// frames, its offset staying whole and within its envelopes' bounds, and an id past the table
// changes nothing. The payload of a read file is its records' envelopes as the writer prints
// them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "camera/camera/camera_quake.h"
#include "camera/camera/camera_quake_data.h"
#include "fuzz_decode.h"
#include "testing/camera_quake_writer.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_camera_quake {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

// The bound of an envelope as the offset takes it: value x 100 truncated, held to 32 bits.
double quakeFuzzUnits(const CameraQuake::Envelope* envelope) {
    if (envelope == nullptr) return 0.0;
    const double units = static_cast<double>(envelope->getValue() * 100.0f);
    if (std::isnan(units)) return 0.0;
    return std::clamp(std::trunc(units), -2147483648.0, 2147483647.0);
}

void quakeFuzzCheckOffset(const CameraQuake& quake) {
    const Vector4 offset = quake.getOffset();
    fuzzCheck(offset.w == 0.0f);
    if (!quake.isActive()) {
        fuzzCheck(offset.x == 0.0f && offset.y == 0.0f && offset.z == 0.0f);
        return;
    }
    const float axes[3] = {offset.x, offset.y, offset.z};
    for (int a = 0; a < 3; ++a) {
        const double p = quakeFuzzUnits(quake.getEnvelope(2 * a));
        const double q = quakeFuzzUnits(quake.getEnvelope(2 * a + 1));
        // A float holds the drawn integer only to 24 bits: allow its rounding.
        const double v = static_cast<double>(axes[a]);
        const double slack = std::max(std::fabs(p), std::fabs(q)) * 1e-7;
        fuzzCheck(v >= std::min(p, q) - slack && v <= std::max(p, q) + slack);
    }
}

// Every record started (durations 0, 0.05 and 0.1 s in turn) and run four frames of 1/30 s.
void quakeFuzzRun(std::int32_t count) {
    CameraQuake quake;
    for (std::int32_t id = 0; id < count; ++id) {
        quake.stop();
        quake.start(id, static_cast<float>(id % 3) * 0.05f);
        fuzzCheck(quake.isActive());
        for (int i = 0; i < CameraQuake::kEnvelopeCount; ++i) {
            const CameraQuake::Envelope* e = quake.getEnvelope(i);
            fuzzCheck(e != nullptr && e->keyCount() >= 1 && e->keyCount() <= 16);
        }
        quakeFuzzCheckOffset(quake);
        for (int frame = 0; frame < 4; ++frame) {
            quake.update(1.0f / 30.0f);
            quakeFuzzCheckOffset(quake);
        }
    }
    // No record: nothing changes.
    quake.stop();
    quake.start(count, 1.0f);
    fuzzCheck(!quake.isActive() && quake.getDuration() == 0.0f);
}

z64test::QuakeTableEnvelope quakeFuzzEnvelope(const CameraQuakeEnvelope& e) {
    z64test::QuakeTableEnvelope out;
    for (int k = 0; k < kCameraQuakeKeys; ++k)
        out.keys[k] = {e.keys[k].point, e.keys[k].frame, e.keys[k].liner};
    out.initData = e.initData;
    out.num = e.num;
    out.bLoop = e.bLoop;
    out.offset = e.offset;
    return out;
}

// Loads the bytes and runs the records; the payload of a read table when out is given.
bool quakeFuzzLoad(const std::uint8_t* data, std::size_t size, std::string* out) {
    z64test::writeHostFile(z64test::fuzzDataRoot(), kCameraQuakeFile,
                           std::span<const std::uint8_t>(data, size));
    const bool read = loadCameraQuakeData();
    fuzzCheck(isCameraQuakeDataLoaded());
    const std::int32_t count = cameraQuakeDataCount();
    fuzzCheck(count >= 0 && count <= kCameraQuakeMaxRecords);
    fuzzCheck(read || count == 0);
    fuzzCheck(getCameraQuakeData(count) == nullptr && getCameraQuakeData(-1) == nullptr);
    const z64test::QuakeTableEnvelope plain = z64test::quakeDefaultEnvelope();
    if (out != nullptr) *out = "records " + std::to_string(count) + "\n";
    for (std::int32_t id = 0; id < count; ++id) {
        const CameraQuakeData* record = getCameraQuakeData(id);
        fuzzCheck(record != nullptr);
        for (int k = 0; k < kCameraQuakeEnvelopes; ++k) {
            const z64test::QuakeTableEnvelope e = quakeFuzzEnvelope(record->envelopes[k]);
            if (out != nullptr && !z64test::sameQuakeEnvelope(e, plain))
                *out += z64test::cameraQuakePayloadLine(id, k, e);
        }
    }
    quakeFuzzRun(count);
    releaseCameraQuakeData();
    fuzzCheck(!isCameraQuakeDataLoaded());
    return read;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(camera_quake)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    quakeFuzzLoad(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    std::string text;
    if (!quakeFuzzLoad(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_camera_quake
