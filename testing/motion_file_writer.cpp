// Motion file writer, its curve helpers and the fuzz corpus.
#include "testing/motion_file_writer.h"

#include <cstdio>
#include <cstring>

#include "testing/byte_writer.h"

namespace z64test {

namespace {

using MotionBytes = std::vector<std::uint8_t>;

// Pads against the start of the whole buffer, not of the current block. Groups, channels and
// curves all start on a multiple of 16 because whatever precedes them ends with this call.
void motionPad16(MotionBytes& out) {
    while (out.size() % 16 != 0) out.push_back(0);
}

// Offsets are stored in 16-byte units. Both positions must be multiples of 16, since a remainder
// is dropped, and from must not lie past to.
std::uint32_t motionUnits(std::size_t from, std::size_t to) {
    return static_cast<std::uint32_t>((to - from) / 16);
}

std::uint32_t motionFloatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Curves of each node channel kind, and of the shape-weight kind.
std::size_t motionKindCurves(std::uint32_t kind) {
    // Indexed by kind: kind 6 has 10 curves. A kind outside the table other than 401 has none, so
    // the payload shows its channel without curve lines.
    static const std::size_t curves[9] = {0, 3, 4, 6, 7, 9, 10, 6, 7};
    if (kind < 9) return curves[kind];
    return kind == 401 ? 1 : 0;
}

// Writes the kind, one {key count, offset} pair per curve, then the curve data. The number of
// curves is not stored, so a reader has to derive it from the kind. With 4 curves the head is 4 +
// 32 = 36 bytes, padded to 48, and the first curve's offset is 3.
void motionWriteChannel(MotionBytes& out, const MotionChannel& channel) {
    const std::size_t start = out.size();
    appendWord(out, channel.kind);
    const std::size_t pairs = out.size();
    // The pairs are reserved as zeros because each offset is known only once the data before it
    // has been written.
    for (std::size_t c = 0; c < channel.curves.size(); ++c) {
        appendWord(out, 0);
        appendWord(out, 0);
    }
    motionPad16(out);
    for (std::size_t c = 0; c < channel.curves.size(); ++c) {
        const MotionCurve& curve = channel.curves[c];
        // The key count comes from times alone, so blocks must have the same length for the curve
        // to be well formed. The offset counts from the channel's start, not the file's.
        putMotionWord(out, pairs + 8 * c, static_cast<std::uint32_t>(curve.times.size()));
        putMotionWord(out, pairs + 8 * c + 4, motionUnits(start, out.size()));
        for (const auto& block : curve.blocks)
            for (float v : block) appendFloat(out, v);
        for (float t : curve.times) appendFloat(out, t);
        motionPad16(out);
    }
}

void motionLine(MotionBytes& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
    out.push_back('\n');
}

}  // namespace

// Overwrites four existing bytes, low byte first on any host. It never grows the buffer, so at + 3
// must already be inside it.
void putMotionWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t motionFileWord(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // Each byte is widened to unsigned before its shift, as a promoted int would reach the sign
    // bit at 24.
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Writes front to back and fills in the size and offsets afterwards through putMotionWord.
// Positions of groups, entries and channels are collected on the way, so a caller can damage exact
// fields later.
std::vector<std::uint8_t> motionFile(const MotionFilePlan& plan, MotionFileLayout* layout) {
    MotionFileLayout where;
    MotionBytes out;
    appendWord(out, plan.tag);
    appendWord(out, plan.version);
    appendWord(out, 0);  // size, below
    out.push_back(plan.kind);
    out.push_back(plan.flags);
    out.push_back(plan.byte14);
    out.push_back(plan.shapePart);
    appendFloat(out, plan.duration);
    appendWord(out, plan.word20);
    appendWord(out, 0);  // loaded mark
    appendWord(out, plan.word28);
    for (int g = 0; g < 4; ++g) appendWord(out, 0);

    // Four groups are written whatever the plan holds: a missing one becomes 16 bytes with a count
    // of 0, and groups past the fourth are ignored.
    for (std::size_t g = 0; g < 4; ++g) {
        static const MotionGroup empty;
        const MotionGroup& group = g < plan.groups.size() ? plan.groups[g] : empty;
        const std::size_t start = out.size();
        where.groupStart[g] = start;
        // Group offsets count from byte 32, not from the file start. The first group follows the
        // 48-byte header, so its word is (48 - 32) / 16 = 1.
        putMotionWord(out, kMotionGroupsField + 4 * g, motionUnits(32, start));
        const auto count = static_cast<std::uint16_t>(group.channels.size());
        out.push_back(static_cast<std::uint8_t>(count));
        out.push_back(static_cast<std::uint8_t>(count >> 8));
        out.push_back(0);
        out.push_back(0);
        for (const MotionChannel& channel : group.channels) {
            where.entryAt[g].push_back(out.size());
            appendWord(out, channel.node);
            appendWord(out, 0);  // offset, below
        }
        motionPad16(out);
        for (std::size_t i = 0; i < group.channels.size(); ++i) {
            where.channelAt[g].push_back(out.size());
            // Channel offsets count from the group's start. With 10 channels the count and entries
            // take 4 + 80 = 84 bytes, padded to 96, so the first channel's offset is 6.
            putMotionWord(out, where.entryAt[g][i] + 4, motionUnits(start, out.size()));
            motionWriteChannel(out, group.channels[i]);
        }
    }
    // The size covers the whole file, header included, in 16-byte units. A plan without groups
    // gives 48 + 64 = 112 bytes, so 7. An override is written unchecked.
    putMotionWord(out, kMotionSizeField,
                  plan.size16 ? *plan.size16 : static_cast<std::uint32_t>(out.size() / 16));
    if (layout) *layout = where;
    return out;
}

std::vector<MotionCurve> constantMotionCurves(const std::vector<float>& values, float endTime) {
    std::vector<MotionCurve> curves;
    // One key with only the constant coefficient set, so the curve yields v at any time.
    for (float v : values) curves.push_back({{{0.0f, 0.0f, 0.0f, v}}, {endTime}});
    return curves;
}

// Segment j runs from step * j to step * (j + 1), and its key is the end time. Coefficients go
// from the cube down to the constant, so a line needs only the last two. Values {0, 0.5, -0.25}
// give slopes 0.5, -0.75 and 0: the last segment holds its value.
MotionCurve linearMotionCurve(const std::vector<float>& values, float step) {
    MotionCurve curve;
    for (std::size_t j = 0; j < values.size(); ++j) {
        const float next = j + 1 < values.size() ? values[j + 1] : values[j];
        curve.blocks.push_back({0.0f, 0.0f, next - values[j], values[j]});
        curve.times.push_back(step * static_cast<float>(j + 1));
    }
    return curve;
}

float motionCurveValue(const MotionCurve& curve, float x) {
    const std::size_t k = curve.times.size();
    if (k == 0) return 0.0f;
    // Picks the first segment ending strictly after x, so a time equal to a key belongs to the
    // next segment, at t = 0.
    std::size_t s = 0;
    while (s < k && !(curve.times[s] > x)) ++s;
    // At or past the last key the last segment is used with t of 1 or more. The value is
    // extrapolated, not clamped.
    if (s == k) s = k - 1;
    const float previous = s == 0 ? 0.0f : curve.times[s - 1];
    const float span = curve.times[s] - previous;
    // A segment of no length is evaluated at its start instead of dividing by zero.
    const float t = span > 0.0f ? (x - previous) / span : 0.0f;
    const auto& c = curve.blocks[s];
    return ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
}

// Builds the expected result as text from the plan alone, without reading file bytes. Floats are
// printed as their bit patterns, so a comparison is exact and no rounding in the output can hide a
// difference.
std::vector<std::uint8_t> motionPayload(const MotionFilePlan& plan) {
    MotionBytes out;
    char line[64];
    const float adjusted = plan.duration - 1.1920928955078125e-05f;
    std::snprintf(line, sizeof line, "duration %08x", motionFloatBits(adjusted));
    motionLine(out, line);
    for (std::size_t g = 0; g < 4; ++g) {
        static const MotionGroup empty;
        const MotionGroup& group = g < plan.groups.size() ? plan.groups[g] : empty;
        std::snprintf(line, sizeof line, "group %zu %zu", g, group.channels.size());
        motionLine(out, line);
        for (const MotionChannel& channel : group.channels) {
            std::snprintf(line, sizeof line, "channel %u %u", channel.node, channel.kind);
            motionLine(out, line);
            const std::size_t curves = motionKindCurves(channel.kind);
            // Bounded by both the kind's curve count and the plan's curves, so surplus curves are
            // not listed.
            for (std::size_t c = 0; c < curves && c < channel.curves.size(); ++c) {
                const MotionCurve& curve = channel.curves[c];
                std::string text = "curve " + std::to_string(c);
                std::snprintf(line, sizeof line, " %08x",
                              motionFloatBits(motionCurveValue(curve, 0.0f)));
                text += line;
                // Every key time but the last is the start of the next segment. Together with the
                // value at 0 this samples each segment once, at its start.
                for (std::size_t j = 0; j + 1 < curve.times.size(); ++j) {
                    std::snprintf(line, sizeof line, " %08x",
                                  motionFloatBits(motionCurveValue(curve, curve.times[j])));
                    text += line;
                }
                motionLine(out, text.c_str());
            }
        }
    }
    return out;
}

std::vector<MotionCorpusFile> motionFileCorpus() {
    std::vector<MotionCorpusFile> files;
    auto add = [&](const std::string& name, const MotionFilePlan& plan, bool valid) {
        MotionCorpusFile f;
        f.name = name;
        f.bytes = motionFile(plan);
        f.valid = valid;
        if (valid) f.payload = motionPayload(plan);
        files.push_back(f);
    };

    // Every channel kind in one node motion over nodes 0..9 (curves 2 keys each).
    MotionFilePlan all;
    all.version = 0x30303432;
    all.duration = 2.0f;
    const std::uint32_t kinds[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 401};
    MotionGroup everyKind;
    for (std::uint32_t i = 0; i < 10; ++i) {
        MotionChannel channel{i, kinds[i], {}};
        for (std::size_t c = 0; c < motionKindCurves(kinds[i]); ++c) {
            // The base differs per curve, so curves read in the wrong order change the payload.
            const float base = static_cast<float>(c) * 0.25f;
            channel.curves.push_back(linearMotionCurve({base, base + 0.5f, base - 0.25f}, 1.0f));
        }
        everyKind.channels.push_back(channel);
    }
    // Two filled groups are needed: the broken seeds below edit entries in group 1 as well as
    // group 0.
    all.groups = {everyKind, everyKind};
    add("every_kind_0042", all, true);

    // Shape weights: kind 4, three 401 channels and one unknown kind.
    MotionFilePlan weights;
    weights.version = 0x30303433;
    weights.kind = 4;
    weights.shapePart = 1;
    weights.duration = 3.0f;
    MotionGroup weightGroup;
    for (std::uint32_t i = 0; i < 3; ++i)
        weightGroup.channels.push_back(
            {i, 401, {linearMotionCurve({0.0f, 0.5f * static_cast<float>(i), 1.0f}, 1.0f)}});
    // With no curves this channel is just its kind word padded to 16 bytes.
    weightGroup.channels.push_back({3, 77, {}});
    weights.groups = {weightGroup};
    add("weights_0043", weights, true);

    // A quaternion motion of four bones over three groups, version "0045".
    MotionFilePlan quats;
    quats.duration = 4.0f;
    MotionGroup bones;
    for (std::uint32_t i = 0; i < 4; ++i) {
        MotionChannel channel{i, 6, {}};
        for (int c = 0; c < 10; ++c) {
            const float v = 0.1f * static_cast<float>(c + static_cast<int>(i));
            channel.curves.push_back(linearMotionCurve({v, -v, v * 2.0f, 1.0f}, 1.0f));
        }
        bones.channels.push_back(channel);
    }
    // The empty middle group checks that group numbers survive a gap. The fourth is left out and
    // written as empty.
    quats.groups = {bones, MotionGroup{}, bones};
    add("quaternions_0045", quats, true);

    MotionFilePlan minimal;
    // Equal to the amount motionPayload subtracts, so the expected duration is exactly zero.
    minimal.duration = 1.1920928955078125e-05f;
    add(
        "empty_zero_duration_0044",
        [&] {
            auto p = minimal;
            p.version = 0x30303434;
            return p;
        }(),
        true);

    // Seeds the reader refuses.
    auto broken = [&](const std::string& name, MotionFilePlan plan, auto&& breakIt) {
        MotionFileLayout layout;
        MotionCorpusFile f;
        f.name = name;
        f.bytes = motionFile(plan, &layout);
        breakIt(f.bytes, layout);
        files.push_back(f);
    };
    // For seeds whose fault is already in the plan, leaving no bytes to edit.
    auto none = [](MotionBytes&, const MotionFileLayout&) {};
    broken(
        "bad_tag",
        [&] {
            auto p = all;
            p.tag = 0x5639415E;
            return p;
        }(),
        none);
    broken(
        "bad_version",
        [&] {
            auto p = all;
            p.version = 0x30303436;
            return p;
        }(),
        none);
    broken(
        "bad_duration_zero",
        [&] {
            auto p = all;
            p.duration = 0.0f;
            return p;
        }(),
        none);
    broken(
        "bad_size_small",
        [&] {
            auto p = all;
            // Two units are 32 bytes, less than the 48-byte header.
            p.size16 = 2;
            return p;
        }(),
        none);
    broken(
        "bad_size_huge",
        [&] {
            auto p = all;
            p.size16 = 0xFFFFFFFFu;
            return p;
        }(),
        none);
    // The size word was written before the cut, so it claims one unit more than the file has.
    broken("bad_truncated", all,
           [](MotionBytes& b, const MotionFileLayout&) { b.resize(b.size() - 16); });
    broken("bad_group_offset", all, [](MotionBytes& b, const MotionFileLayout&) {
        // Since group offsets count from byte 32, this one lands 32 bytes past the end of the
        // file.
        putMotionWord(b, kMotionGroupsField + 4, static_cast<std::uint32_t>(b.size() / 16));
    });
    broken("bad_channel_count", all, [](MotionBytes& b, const MotionFileLayout& l) {
        // Low byte first, this makes the count 0x7FFF, or 32767 entries of 8 bytes, far more than
        // the file holds.
        b[l.groupStart[0]] = 0xFF;
        b[l.groupStart[0] + 1] = 0x7F;
    });
    broken("bad_channel_offset", all, [](MotionBytes& b, const MotionFileLayout& l) {
        // Times 16 this is 2^32, which becomes 0 if the byte offset is computed in 32 bits.
        putMotionWord(b, l.entryAt[1][3] + 4, 0x10000000u);
    });
    broken("bad_key_count_zero", all, [](MotionBytes& b, const MotionFileLayout& l) {
        // The kind word takes the channel's first four bytes, so + 4 is the key count of curve 0.
        putMotionWord(b, l.channelAt[0][2] + 4, 0);
    });
    broken("bad_key_count_huge", all, [](MotionBytes& b, const MotionFileLayout& l) {
        // The key count of curve 1, one 8-byte pair further on. At 4 bytes a time or 16 a block,
        // the sizes wrap to 0 in 32 bits.
        putMotionWord(b, l.channelAt[0][4] + 12, 0x40000000u);
    });
    broken("bad_curve_offset", all, [](MotionBytes& b, const MotionFileLayout& l) {
        // The offset of curve 0, next to its key count.
        putMotionWord(b, l.channelAt[0][6] + 8, 0xFFFFFFF0u);
    });
    return files;
}

}  // namespace z64test
