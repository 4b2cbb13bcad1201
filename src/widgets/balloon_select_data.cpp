// The choice groups file, kept whole from the boot's loading to shut-down.
#include <mutex>
#include <vector>

#include "system/files/buffered_stream.h"
#include "widgets/balloon.h"

namespace {

// Keeps the bytes of one file in memory, with the flag and the bytes guarded by one lock. The
// first successful load reads the file and later ones return at once until a free; a failed open
// leaves the flag false, so the next load tries again.
constexpr const char kBalloonSelectFile[] = "ROOT:Event/balloonsel/balloonseldata.bsb";
constexpr int kBalloonSelectPriority = 2;

struct BalloonSelectData {
    std::mutex lock;
    bool loaded = false;
    std::vector<std::uint8_t> bytes;
};

// Built on first use, which the language makes safe between threads, and shared by all the
// functions below.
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
    // Copied before the stream closes. A null pointer makes an empty range, and the size is then
    // not asked for.
    data.bytes.assign(bytes, bytes + (bytes != nullptr ? stream.getSize() : 0));
    stream.close();
    data.loaded = true;
    return true;
}

void freeBalloonSelectData() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    data.loaded = false;
    // Swapping with a temporary gives the memory back, whereas clear would keep the capacity.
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
