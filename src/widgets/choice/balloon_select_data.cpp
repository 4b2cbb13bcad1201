// The choice groups file, kept whole from the boot's loading to shut-down.
#include <mutex>
#include <vector>

#include "system/files/buffered_stream.h"
#include "widgets/choice/balloon_select_data.h"

namespace {

constexpr const char kBalloonSelectFile[] = "ROOT:Event/balloonsel/balloonseldata.bsb";
constexpr int kBalloonSelectPriority = 2;

struct BalloonSelectData {
    std::mutex lock;
    bool loaded = false;
    std::vector<std::uint8_t> bytes;
};

BalloonSelectData& balloonSelectData() {
    static BalloonSelectData data;
    return data;
}

}  // namespace

bool loadBalloonSelectData() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    if (data.loaded) return true;
    vantor::VNBufferedFileInputStreamMemory stream;
    if (!stream.open(kBalloonSelectFile, 0, kBalloonSelectPriority, 0)) return false;
    const std::uint8_t* bytes = stream.getData();
    data.bytes.assign(bytes, bytes + (bytes != nullptr ? stream.getSize() : 0));
    stream.close();
    data.loaded = true;
    return true;
}

void freeBalloonSelectData() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    data.loaded = false;
    std::vector<std::uint8_t>().swap(data.bytes);
}

bool isBalloonSelectDataLoaded() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    return data.loaded;
}

std::size_t balloonSelectDataSize() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    return data.bytes.size();
}

namespace {

// Group 0 is the Yes/No question every screen asks; the other groups come with the balloon-select
// data, whose groups are not read yet, so they list nothing.
const char* const kBalloonGroupYesNo[] = {"Yes", "No", nullptr};
const char* const kBalloonGroupEmpty[] = {nullptr};
const char* const kBalloonGroupFallback[] = {"This option should not appear", nullptr};
constexpr std::int32_t kBalloonGroupCount = 15;

}  // namespace

const char* const* getBalloonSelectGroup(std::int32_t group) {
    if (group < 0 || group >= kBalloonGroupCount) return kBalloonGroupFallback;
    if (group == 0) return kBalloonGroupYesNo;
    return kBalloonGroupEmpty;
}
