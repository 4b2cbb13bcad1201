// The effect-base table's load into the registry's storage, and the row player.
#include "camera/effect/effect_base.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "app/framework/active_object_registry.h"
#include "app/framework/game_data_loaders.h"
#include "scene/curve/curve_file.h"
#include "scene/curve/easing.h"
#include "scene/curve/envelope.h"
#include "system/files/buffered_stream.h"

namespace {

// Turns the effect-base file into one flat array of 32-bit words and plays single rows from it.
// loadEffectBaseTable checks and unpacks the file into the registry's storage; getEffectBaseRow
// rebuilds a row from those words, and EffectBase keeps its own copy. From then on update moves
// the time and evaluate works out a channel from the base values and the keys that have begun. The
// load has to come before setRow, which otherwise finds no row.
constexpr std::uint64_t kHeaderBytes = 20;
// An 8-byte head plus 13 halves (3 + 3 + 3 + 4 base values) makes 34. The file may use a larger
// stride, and the extra bytes are skipped.
constexpr std::uint64_t kRowReadBytes = 34;
constexpr std::uint64_t kKeyReadBytes = 16;
constexpr int kLoadPriority = 2;

// The storage holds 32-bit words: the row count, then per row its values and where its keys
// are, then the keys. An empty table leaves the storage empty.
constexpr std::size_t kRowWords = 22;  // 16 base values, key count, 2 reserved, frames, first, n
constexpr std::size_t kKeyWords = 9;   // 4 targets, channel, ease, start, end, reserved
constexpr std::size_t kRowFirstKey = 20;
constexpr std::size_t kRowStoredKeys = 21;

// Assembling the word byte by byte fixes the order as little-endian and puts no alignment demand
// on the file data.
std::uint32_t readWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::int16_t readHalf(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// The whole frames in the seconds, held to the 32-bit range (NaN: 0).
std::int32_t wholeFrames(float seconds) {
    // The product is formed in double, so it is not rounded before the fraction is cut: 0.51 s is
    // 30.6 frames and gives 30.
    const double frames = static_cast<double>(seconds) * 60.0;
    // NaN is the one value unequal to itself. This test and the two limits come before the cast,
    // because converting a value outside the integer range is undefined.
    if (!(frames == frames)) return 0;
    if (frames >= 2147483647.0) return 2147483647;
    if (frames <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(frames);
}

// Parses the file into storage words; false (words untouched) when the file is malformed.
bool parseTable(const std::uint8_t* data, std::uint64_t size, bool keysWanted,
                std::vector<std::int32_t>& words) {
    if (data == nullptr || size < kHeaderBytes) return false;
    if (readWord(data) != kEffectBaseTag) return false;
    const std::uint64_t first = readWord(data + 4);
    const std::uint64_t rowBytes = readWord(data + 8);
    const std::uint64_t end = readWord(data + 12);
    const std::uint64_t keyBytes = readWord(data + 16);
    if (first != kHeaderBytes || rowBytes < kRowReadBytes || keyBytes < kKeyReadBytes) return false;
    // With end between first and size, the unsigned subtractions below cannot wrap.
    if (end < first || end > size) return false;
    const std::uint64_t rows = (end - first) / rowBytes;
    // No rows counts as success with the words left empty, so a later load call reads the file
    // again.
    if (rows == 0) return true;

    // The keys follow the rows where the rows' read ends; their counts must fit what is left.
    const std::uint64_t keysAt = first + rows * rowBytes;
    std::uint64_t keys = 0;
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::int16_t count = readHalf(data + first + r * rowBytes);
        if (count > 0) keys += static_cast<std::uint64_t>(count);
    }
    // Dividing the space left avoids an overflowing product: with 50 bytes left and 16 per key, 3
    // keys fit and a fourth fails the file.
    if (keysWanted && keys > (size - keysAt) / keyBytes) return false;
    if (!keysWanted) keys = 0;

    std::vector<std::int32_t> out;
    out.reserve(1 + rows * kRowWords + keys * kKeyWords);
    out.push_back(static_cast<std::int32_t>(rows));
    // Index of the next key in the storage, not in the file. With two rows the keys begin at word
    // 1 + 44 = 45; if the first row has 3 keys, the second row's start at 45 + 27 = 72.
    std::uint64_t keyWord = 1 + rows * kRowWords;
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::uint8_t* row = data + first + r * rowBytes;
        const std::int16_t count = readHalf(row);
        // Base vectors: position, rotation and scale have three values and a 0, colour four.
        std::size_t at = 8;
        for (int v = 0; v < 4; ++v) {
            for (int c = 0; c < 4; ++c) {
                if (v < 3 && c == 3) {
                    out.push_back(0);
                    continue;
                }
                out.push_back(readHalf(row + at));
                at += 2;
            }
        }
        out.push_back(count);
        out.push_back(readHalf(row + 2));
        out.push_back(readHalf(row + 4));
        out.push_back(readHalf(row + 6));
        // The file's count is kept as it is in its own word, while this one says how many keys are
        // really stored: 0 for a negative count or when keys are not wanted.
        const std::int32_t stored = keysWanted && count > 0 ? count : 0;
        out.push_back(static_cast<std::int32_t>(keyWord));
        out.push_back(stored);
        keyWord += static_cast<std::uint64_t>(stored) * kKeyWords;
    }
    std::uint64_t at = keysAt;
    for (std::uint64_t k = 0; k < keys; ++k, at += keyBytes) {
        const std::uint8_t* key = data + at;
        for (int c = 0; c < 4; ++c) out.push_back(readHalf(key + 2 * c));
        out.push_back(static_cast<std::int8_t>(key[8]));
        out.push_back(key[9]);
        out.push_back(readHalf(key + 10));
        out.push_back(readHalf(key + 12));
        out.push_back(readHalf(key + 14));
    }
    words.swap(out);
    return true;
}

}  // namespace

bool loadEffectBaseTable() {
    std::vector<std::int32_t>& storage = activeObjectRegistry().effectBaseStorage();
    if (effectBaseRowCount() > 0) return true;
    const std::string path = std::string("ROOT:") + kEffectBaseFile;
    vantor::VNBufferedFileInputStreamMemory stream;
    if (!stream.open(path.c_str(), 0, kLoadPriority, 0)) return false;
    std::vector<std::int32_t> words;
    // Parsing copies everything it needs out of the stream's buffer, so it has to finish before
    // the close.
    const bool read =
        parseTable(stream.getData(), stream.getSize(), !vantor::gameDataExitRequested(), words);
    stream.close();
    if (read) storage.swap(words);
    return read;
}

std::int32_t effectBaseRowCount() {
    const std::vector<std::int32_t>& storage = activeObjectRegistry().effectBaseStorage();
    if (storage.empty() || storage[0] <= 0) return 0;
    // Only rows the storage holds whole.
    const std::size_t whole = (storage.size() - 1) / kRowWords;
    return static_cast<std::size_t>(storage[0]) <= whole ? storage[0]
                                                         : static_cast<std::int32_t>(whole);
}

bool getEffectBaseRow(std::int32_t index, EffectBaseRow& out) {
    if (index < 0 || index >= effectBaseRowCount()) return false;
    const std::vector<std::int32_t>& storage = activeObjectRegistry().effectBaseStorage();
    const std::int32_t* w = storage.data() + 1 + static_cast<std::size_t>(index) * kRowWords;
    // Filled locally and moved out at the end, so a failed key check leaves the caller's row
    // alone.
    EffectBaseRow row;
    for (int v = 0; v < 4; ++v)
        for (int c = 0; c < 4; ++c) row.base[v][c] = static_cast<std::int16_t>(w[v * 4 + c]);
    row.keyCount = static_cast<std::int16_t>(w[16]);
    row.reserved[0] = static_cast<std::int16_t>(w[17]);
    row.reserved[1] = static_cast<std::int16_t>(w[18]);
    row.frameCount = static_cast<std::int16_t>(w[19]);
    // A negative word becomes a huge unsigned value here and fails the range check below.
    const std::size_t firstKey = static_cast<std::size_t>(w[kRowFirstKey]);
    const std::size_t keys = static_cast<std::size_t>(w[kRowStoredKeys]);
    if (firstKey > storage.size() || keys > (storage.size() - firstKey) / kKeyWords) return false;
    row.keys.resize(keys);
    for (std::size_t k = 0; k < keys; ++k) {
        const std::int32_t* kw = storage.data() + firstKey + k * kKeyWords;
        EffectBaseKey& key = row.keys[k];
        for (int c = 0; c < 4; ++c) key.targets[c] = static_cast<std::int16_t>(kw[c]);
        key.channel = static_cast<std::int8_t>(kw[4]);
        key.ease = static_cast<std::uint8_t>(kw[5]);
        key.startFrame = static_cast<std::int16_t>(kw[6]);
        key.endFrame = static_cast<std::int16_t>(kw[7]);
        key.reserved = static_cast<std::int16_t>(kw[8]);
    }
    out = std::move(row);
    return true;
}

EffectBase::EffectBase(std::int32_t rowIndex, std::int32_t delayFrames) {
    // During construction this virtual call runs EffectBase's own setRow, not an override in a
    // derived class.
    setRow(rowIndex, delayFrames);
}

void EffectBase::setRow(std::int32_t index, std::int32_t delayFrames) {
    EffectBaseRow row;
    const bool found = getEffectBaseRow(index, row);
    start(found ? &row : nullptr, delayFrames);
    // Has to follow start, which resets the index to -1.
    if (found) m_rowIndex = index;
}

// Clears the loop flag and the time as well, so setLoop and setTime take effect only when called
// after it.
void EffectBase::start(const EffectBaseRow* row, std::int32_t delayFrames) {
    m_hasRow = row != nullptr;
    m_row = m_hasRow ? *row : EffectBaseRow();
    m_rowIndex = -1;
    m_playing = m_hasRow;
    m_time = 0.0f;
    m_loop = false;
    setDelayFrames(delayFrames);
}

void EffectBase::setDelayFrames(std::int32_t frames) {
    m_delay = static_cast<float>(frames) / 60.0f;
}

// While the delay runs the time stands still, and the step that ends it passes on the surplus: a
// delay of 0.1 s and a step of 0.25 s advance the time by 0.15 s. Stopping leaves the row and time
// in place, so evaluate still answers.
bool EffectBase::update(float dt) {
    if (!m_playing) return false;
    float advance = dt;
    if (m_delay > 0.0f) {
        m_delay -= dt;
        advance = m_delay >= 0.0f ? 0.0f : -m_delay;
    }
    const float old = m_time;
    m_time = old + advance;
    // The time before this advance decides, so the last frame is answered once more.
    if (wholeFrames(old) < m_row.frameCount) return true;
    if (m_loop) {
        m_time = 0.0f;
        return true;
    }
    m_playing = false;
    return false;
}

// The caller passes only keys that have begun. As frame is also below the end past the first
// branch, the end lies after the start and the ratio's divisor is at least 1.
void EffectBase::applyKey(const EffectBaseKey& key, std::int16_t frame, float out[4]) const {
    if (frame >= key.endFrame) {
        for (int c = 0; c < 4; ++c)
            if (key.targets[c] != kEffectBaseKeep) out[c] = static_cast<float>(key.targets[c]);
        return;
    }
    float ratio = static_cast<float>(frame - key.startFrame) /
                  static_cast<float>(key.endFrame - key.startFrame);
    if (key.ease != 0 && key.ease != 255) {
        const std::int32_t id = static_cast<std::int8_t>(key.ease);
        vantor::VNCurve<float> curve;
        // Run from 0 to 1, the curve's value can stand in directly for the linear ratio.
        curve.start(id, 0.0f, 1.0f, 60.0f);
        // A tween has no keys to read: its easing function at the same fraction of the run.
        ratio = curve.keyCount() == 0 && curve.easing() >= 0 && curve.easing() <= 30
                    ? vantor::evaluateEasing(curve.easing(), ratio, 0.0f, 1.0f, 1.0f)
                    : curve.evaluateAt(ratio);
    }
    for (int c = 0; c < 4; ++c)
        if (key.targets[c] != kEffectBaseKeep)
            out[c] += (static_cast<float>(key.targets[c]) - out[c]) * ratio;
}

void EffectBase::evaluate(float out[4], std::int32_t channel) const {
    for (int c = 0; c < 4; ++c) out[c] = 0.0f;
    if (!m_hasRow) return;
    const std::int16_t frame = static_cast<std::int16_t>(wholeFrames(m_time));
    if (channel >= 0 && channel < 4)
        for (int c = 0; c < 4; ++c) out[c] = static_cast<float>(m_row.base[channel][c]);
    // Keys apply in table order, each on top of the last, so reordering them changes the result.
    for (const EffectBaseKey& key : m_row.keys) {
        if (key.channel != channel || key.startFrame > frame) continue;
        applyKey(key, frame, out);
    }
    switch (channel) {
        case 0:
            out[1] = -out[1];
            break;
        // Rotation and scale convert three components, as the fourth is padding: 180 degrees
        // becomes about 3.1416, a scale of 150 becomes 1.5.
        case 1:
            for (int c = 0; c < 3; ++c) out[c] *= 0.017453292f;
            break;
        case 2:
            for (int c = 0; c < 3; ++c) out[c] *= 0.01f;
            break;
        case 3:
            for (int c = 0; c < 4; ++c) out[c] /= 255.0f;
            break;
        default:
            break;
    }
}

// Moves only the time, to 29/60 s for 30 frames; the delay and the playing flag stay as they were.
std::int32_t EffectBase::jumpToEnd() {
    if (!m_hasRow) return -1;
    const std::int32_t last = m_row.frameCount - 1;
    m_time = static_cast<float>(last) / 60.0f;
    return last;
}

float EffectBase::getRemainingTime() const {
    return static_cast<float>(m_row.frameCount) / 60.0f + m_delay - m_time;
}
