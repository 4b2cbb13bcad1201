// Writer of motion files ("_A9V", versions "0042".."0045") for tests, fuzz corpora and
// benchmarks.
//
// A file is the 48-byte header, then the four channel groups (each 16-byte aligned: a 16-bit
// channel count, two zero bytes, 8-byte entries {node index, channel offset}), each group
// followed by its channels. A channel (16-byte aligned) is its kind word and one {key count,
// coefficient offset} pair per curve, then per curve its coefficient blocks and key times,
// each curve 16-byte aligned. Offsets are in 16-byte units (groups from byte 32, channels from
// their group, curves from their channel) and the size word counts the whole file; all are
// computed from what is written unless the plan overrides them. The layout tells where every
// field went, so tests can break one with putMotionWord. Functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

// One cubic curve: block j = {a, b, c, d} of segment j, times ascending (same count).
struct MotionCurve {
    std::vector<std::array<float, 4>> blocks;
    std::vector<float> times;
};

struct MotionChannel {
    std::uint32_t node = 0;
    std::uint32_t kind = 0;
    std::vector<MotionCurve> curves;  // written as given, whatever the kind
};

struct MotionGroup {
    std::vector<MotionChannel> channels;
};

struct MotionFilePlan {
    std::uint32_t tag = 0x5639415F;      // "_A9V"
    std::uint32_t version = 0x30303435;  // "0045"
    std::uint8_t kind = 0;               // 4: shape weights
    std::uint8_t flags = 0x20;           // quaternion node channels
    std::uint8_t byte14 = 0;
    std::uint8_t shapePart = 0;
    float duration = 1.0f;  // as written, before the reader's adjustment
    std::uint32_t word20 = 0;
    std::uint32_t word28 = 0;
    std::vector<MotionGroup> groups;      // at most 4; missing groups are written empty
    std::optional<std::uint32_t> size16;  // written instead of the computed size
};

// Where the writer put things (byte positions in the file).
struct MotionFileLayout {
    std::array<std::size_t, 4> groupStart{};
    std::array<std::vector<std::size_t>, 4> entryAt;    // per channel entry
    std::array<std::vector<std::size_t>, 4> channelAt;  // per channel (its kind word)
};

// Header fields.
constexpr std::size_t kMotionTagField = 0;
constexpr std::size_t kMotionVersionField = 4;
constexpr std::size_t kMotionSizeField = 8;
constexpr std::size_t kMotionDurationField = 16;
constexpr std::size_t kMotionLoadedField = 24;
constexpr std::size_t kMotionGroupsField = 32;  // four words

std::vector<std::uint8_t> motionFile(const MotionFilePlan& plan,
                                     MotionFileLayout* layout = nullptr);
void putMotionWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
std::uint32_t motionFileWord(const std::vector<std::uint8_t>& bytes, std::size_t at);

// Curves that are constant at the values, from 0 to the end time (one key each).
std::vector<MotionCurve> constantMotionCurves(const std::vector<float>& values, float endTime);
// A curve through the values at times 0, step, 2 x step, ... (linear segments), ending one
// step past the last value.
MotionCurve linearMotionCurve(const std::vector<float>& values, float step);

// The writer's own curve value: segment = first key time above x (the last segment past the
// end), t from the previous key time (0 for segment 0).
float motionCurveValue(const MotionCurve& curve, float x);

// Inputs of the motion fuzz corpus. A valid one carries the payload the fuzz target's decode
// must answer, as text lines: "duration <bits of the adjusted duration, 8 hex digits>"; per
// group g "group <g> <channel count>"; per channel "channel <node> <kind>" and, for kinds 0..8
// and 401, per curve "curve <c>" followed by " <bits>" of its value at time 0 and at every key
// time but the last. The others are seeds that the reader refuses.
struct MotionCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<MotionCorpusFile> motionFileCorpus();
// The payload above for a plan, as the writer computes it.
std::vector<std::uint8_t> motionPayload(const MotionFilePlan& plan);

}  // namespace z64test
