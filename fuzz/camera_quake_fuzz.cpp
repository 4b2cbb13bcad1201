// Fuzz target of the camera-quake table: the input is the text of
// "Saves/cameraQuake/camera_quake_data.xml"; the load always succeeds, keeps at most the record
// limit, and every record it keeps can be read whole.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "camera/camera/camera_quake_data.h"
#include "fuzz_decode.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    z64test::writeHostFile(z64test::fuzzDataRoot(), "Saves/cameraQuake/camera_quake_data.xml",
                           std::span<const std::uint8_t>(data, size));
    fuzzCheck(loadCameraQuakeData());
    const std::int32_t count = cameraQuakeDataCount();
    fuzzCheck(count >= 0 && count <= kCameraQuakeMaxRecords);
    fuzzCheck(getCameraQuakeData(count) == nullptr);
    float sum = 0.0f;
    for (std::int32_t id = 0; id < count; ++id) {
        const CameraQuakeData* record = getCameraQuakeData(id);
        fuzzCheck(record != nullptr);
        for (const CameraQuakeEnvelope& envelope : record->envelopes)
            for (const CameraQuakeKey& key : envelope.keys) sum += key.point;
    }
    static_cast<void>(sum);
    releaseCameraQuakeData();
    fuzzCheck(!isCameraQuakeDataLoaded());
    return 0;
}

bool z64fuzz::decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) {
    return false;
}
