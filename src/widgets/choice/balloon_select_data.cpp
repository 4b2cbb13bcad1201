// The choice groups file, read once at boot into a fixed table of groups over a text pool.
#include "widgets/choice/balloon_select_data.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/memory/text.h"
#include "system/files/buffered_stream.h"

namespace {

constexpr const char kBalloonSelectFile[] = "ROOT:Event/balloonsel/balloonseldata.bsb";
constexpr int kBalloonSelectPriority = 2;
// Each group's list ends in a null pointer, so a group keeps one pointer more than its texts.
constexpr std::int32_t kGroupPointers = kBalloonSelectGroupTexts + 1;

// Stands in for group 0 until the file has been read: the question every screen asks.
const char* const kBuiltInYesNo[] = {"Yes", "No", nullptr};

struct BalloonSelectData {
    std::mutex lock;
    bool bufferExists = false;
    std::vector<std::uint8_t> bytes;
    const char* groups[kBalloonSelectGroups][kGroupPointers] = {};
    char pool[kBalloonSelectPoolSlots][kBalloonSelectSlotBytes] = {};
    std::int32_t poolCount = 0;

    BalloonSelectData() { setBuiltIn(); }
    void clearGroups() {
        for (auto& group : groups)
            for (const char*& text : group) text = nullptr;
    }
    void setBuiltIn() {
        clearGroups();
        groups[0][0] = kBuiltInYesNo[0];
        groups[0][1] = kBuiltInYesNo[1];
    }
};

BalloonSelectData& balloonSelectData() {
    static BalloonSelectData data;
    return data;
}

// Reads the file's bytes front to back; every read checks what is left.
class BalloonSelectReader {
public:
    BalloonSelectReader(const std::uint8_t* bytes, std::size_t size) : m_at(bytes), m_left(size) {}

    bool readInt(std::int32_t& out) {
        if (m_left < 4) return false;
        const std::uint32_t v = std::uint32_t{m_at[0]} | std::uint32_t{m_at[1]} << 8 |
                                std::uint32_t{m_at[2]} << 16 | std::uint32_t{m_at[3]} << 24;
        out = static_cast<std::int32_t>(v);
        skip(4);
        return true;
    }
    // A count of records of at least `least` bytes each that the bytes left can hold.
    bool readCount(std::int32_t& out, std::size_t least) {
        return readInt(out) && out >= 0 && static_cast<std::size_t>(out) <= m_left / least;
    }
    // The field of length bytes: its text when it holds a zero byte, else false.
    bool readField(std::int32_t length, const char*& text) {
        if (length <= 0 || static_cast<std::size_t>(length) > m_left) return false;
        const auto* field = reinterpret_cast<const char*>(m_at);
        if (std::memchr(field, 0, static_cast<std::size_t>(length)) == nullptr) return false;
        text = field;
        skip(static_cast<std::size_t>(length));
        return true;
    }

private:
    void skip(std::size_t count) {
        m_at += count;
        m_left -= count;
    }
    const std::uint8_t* m_at;
    std::size_t m_left;
};

// Stores a non-empty text in the next slot and answers it; null when the pool is full.
const char* storeText(BalloonSelectData& data, const char* utf8) {
    if (data.poolCount >= kBalloonSelectPoolSlots) return nullptr;
    char* slot = data.pool[data.poolCount++];
    const std::string converted = vantor::utf8ToShiftJis(utf8);
    // Unconvertible or too long for the slot: kept empty.
    if (converted.size() < kBalloonSelectSlotBytes)
        std::memcpy(slot, converted.c_str(), converted.size() + 1);
    else
        slot[0] = '\0';
    return slot;
}

void readGroups(BalloonSelectData& data, bool (*quitting)()) {
    BalloonSelectReader in(data.bytes.data(), data.bytes.size());
    std::int32_t groupCount = 0;
    if (!in.readCount(groupCount, 4)) return;
    for (std::int32_t g = 0; g < groupCount; ++g) {
        std::int32_t entryCount = 0;
        if (!in.readCount(entryCount, 4)) return;
        for (std::int32_t j = 0; j < entryCount; ++j) {
            std::int32_t length = 0;
            const char* text = nullptr;
            if (!in.readInt(length) || !in.readField(length, text)) return;
            if (text[0] != '\0' && g < kBalloonSelectGroups && j < kBalloonSelectGroupTexts) {
                const char* stored = storeText(data, text);
                if (stored == nullptr) return;
                data.groups[g][j] = stored;
            }
            if (quitting != nullptr && quitting()) return;
        }
    }
}

}  // namespace

bool loadBalloonSelectData(bool (*quitting)()) {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    if (data.bufferExists) return true;
    data.poolCount = 0;
    vantor::VNBufferedFileInputStreamMemory stream;
    const bool opened = stream.open(kBalloonSelectFile, 0, kBalloonSelectPriority, 0);
    if (opened) {
        const std::uint8_t* bytes = stream.getData();
        data.bytes.assign(bytes, bytes + (bytes != nullptr ? stream.getSize() : 0));
        stream.close();
        data.bufferExists = true;
    }
    data.clearGroups();
    if (opened) readGroups(data, quitting);
    return opened;
}

void freeBalloonSelectData() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    data.bufferExists = false;
    std::vector<std::uint8_t>().swap(data.bytes);
}

bool isBalloonSelectDataLoaded() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    return data.bufferExists;
}

std::size_t balloonSelectDataSize() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    return data.bytes.size();
}

std::int32_t balloonSelectTextCount() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    return data.poolCount;
}

void resetBalloonSelectData() {
    BalloonSelectData& data = balloonSelectData();
    std::lock_guard hold(data.lock);
    data.bufferExists = false;
    std::vector<std::uint8_t>().swap(data.bytes);
    data.poolCount = 0;
    data.setBuiltIn();
}

const char* balloonSelectErrorText() {
    static const std::string text = vantor::utf8ToShiftJis("この選択肢が出てきたらエラーです");
    return text.c_str();
}

const char* const* getBalloonSelectGroup(std::int32_t group) {
    if (group < 0 || group >= kBalloonSelectGroups) {
        static const char* const fallback[] = {balloonSelectErrorText(), nullptr};
        return fallback;
    }
    return balloonSelectData().groups[group];
}
