// Writer of stage placement files and their fuzz corpus.
#include "testing/placement_writer.h"

#include <bit>
#include <cstdio>
#include <utility>

namespace z64test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Shifting from the lowest byte up keeps the order the same on every host: 0x11223344 becomes 44
// 33 22 11.
void placementWord(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An override from 0 up wins, a negative one means the real size. It is 64 bits wide so that
// 0xFFFFFFFF can be asked for while -1 still means unset.
std::uint32_t placementCount(std::int64_t override, std::size_t size) {
    return static_cast<std::uint32_t>(override >= 0 ? override : static_cast<std::int64_t>(size));
}

// An override changes the length word alone; the name's real bytes still follow in full, so the
// word and the data disagree.
void placementName(Bytes& out, const std::string& name, std::int64_t override) {
    placementWord(out, placementCount(override, name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

void placementList(Bytes& out, const std::vector<PlacementGroup>& groups, std::int64_t override) {
    placementWord(out, placementCount(override, groups.size()));
    for (const PlacementGroup& g : groups) {
        placementName(out, g.name, g.nameLengthOverride);
        for (std::uint32_t w : g.words) placementWord(out, w);
        placementWord(out, placementCount(g.instanceCountOverride, g.instances.size()));
        for (const PlacementInstance& in : g.instances) {
            for (std::uint32_t w : in.words) placementWord(out, w);
            placementName(out, in.name, in.nameLengthOverride);
            out.insert(out.end(), in.bytes.begin(), in.bytes.end());
        }
    }
}

void payloadLine(std::string& out, const std::string& line) {
    out += line;
    out += '\n';
}

// The value in lowercase hex, zero-padded to the digits given.
std::string hexText(std::uint32_t value, int digits) {
    // Room for the longest call here, eight digits and the closing zero. The digits are a least
    // width, so 0x1A with 8 gives 0000001a.
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

// Prints the real sizes and ignores the overrides and cutAt, so the text matches the bytes of
// placementFile only when those are unset. Names go out raw; the length before each one marks its
// end even if it holds a space.
void payloadList(std::string& out, const char* title, const std::vector<PlacementGroup>& groups) {
    payloadLine(out, std::string(title) + " " + std::to_string(groups.size()));
    for (const PlacementGroup& g : groups) {
        std::string line = "group " + std::to_string(g.name.size()) + " " + g.name;
        for (std::uint32_t w : g.words) line += " " + hexText(w, 8);
        line += " " + std::to_string(g.instances.size());
        payloadLine(out, line);
        for (const PlacementInstance& in : g.instances) {
            line = "instance";
            for (std::uint32_t w : in.words) line += " " + hexText(w, 8);
            line += " " + std::to_string(in.name.size()) + " " + in.name + " ";
            for (std::uint8_t b : in.bytes) line += hexText(b, 2);
            payloadLine(out, line);
        }
    }
}

// A file of two object groups (the second without instances) and one effect group, with
// every word and byte distinct.
PlacementFile placementCorpusSample() {
    PlacementFile file;
    PlacementGroup house = placementObjectGroup(
        "house", {0, 1, 2, 3, 4, 5},
        {placementInstance("houseA", {1.0f, 2.0f, 3.0f}, {0.0f, 1.5f, 0.0f}),
         placementInstance("houseB_xCT_", {-4.0f, 0.0f, 8.5f}, {}, {2.0f, 2.0f, 2.0f})});
    // Runs from 0x80 to 0x9F, so a lost or swapped byte shows in the payload's hex.
    for (std::size_t i = 0; i < 32; ++i)
        house.instances[0].bytes[i] = static_cast<std::uint8_t>(0x80 + i);
    file.objects.push_back(house);
    file.objects.push_back(placementObjectGroup(
        "empty", {6, kPlacementNoEntry, kPlacementNoEntry, 7, kPlacementNoEntry, 8}, {}));
    PlacementGroup torch;
    torch.name = "torch";
    torch.words = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    torch.instances = {placementInstance("TorchA", {5.0f, 1.0f, -5.0f})};
    file.effects.push_back(torch);
    return file;
}

}  // namespace

std::vector<std::uint8_t> placementFile(const PlacementFile& file) {
    Bytes out;
    placementList(out, file.objects, file.objectCountOverride);
    placementList(out, file.effects, file.effectCountOverride);
    // The cut comes last, on the finished bytes, so it works together with the overrides. 0 leaves
    // an empty file; a cut at or past the end changes nothing.
    if (file.cutAt >= 0 && static_cast<std::size_t>(file.cutAt) < out.size())
        out.resize(static_cast<std::size_t>(file.cutAt));
    return out;
}

std::uint32_t placementFloatWord(float value) { return std::bit_cast<std::uint32_t>(value); }

PlacementInstance placementInstance(const std::string& name, std::array<float, 3> position,
                                    std::array<float, 3> rotation, std::array<float, 3> scale) {
    PlacementInstance instance;
    instance.name = name;
    const std::array<float, 3>* parts[3] = {&position, &rotation, &scale};
    // Each part fills three of its four words: the scale's y lands in word 4 * 2 + 1 = 9. Words 3,
    // 7 and 11 keep the zero they start with.
    for (std::size_t p = 0; p < 3; ++p) {
        for (std::size_t k = 0; k < 3; ++k)
            instance.words[4 * p + k] = placementFloatWord((*parts[p])[k]);
    }
    return instance;
}

PlacementGroup placementObjectGroup(const std::string& name, std::array<std::uint32_t, 6> entries,
                                    std::vector<PlacementInstance> instances) {
    PlacementGroup group;
    group.name = name;
    group.words = entries;
    group.instances = std::move(instances);
    return group;
}

std::vector<std::uint8_t> placementPayload(const PlacementFile& file) {
    std::string text;
    payloadList(text, "objects", file.objects);
    payloadList(text, "effects", file.effects);
    return Bytes(text.begin(), text.end());
}

std::vector<PlacementCorpusFile> placementCorpus() {
    std::vector<PlacementCorpusFile> files;
    // Only for files without overrides or a cut, since the payload is worked out from the same
    // plan as the bytes.
    auto valid = [&](const std::string& name, const PlacementFile& file) {
        files.push_back({name, placementFile(file), true, placementPayload(file)});
    };
    auto seed = [&](const std::string& name, const PlacementFile& file) {
        files.push_back({name, placementFile(file), false, {}});
    };

    const PlacementFile sample = placementCorpusSample();
    // Two zero counts, eight bytes in all, with the payload lines "objects 0" and "effects 0".
    valid("empty_lists", PlacementFile{});
    valid("two_objects_one_effect", sample);
    PlacementFile longNames;
    longNames.effects.push_back(placementObjectGroup(std::string(255, 'n'), {}, {}));
    longNames.effects[0].instances.push_back(placementInstance(std::string(255, 'i'), {}));
    valid("names_of_255", longNames);

    // Seeds: the sample with one thing broken.
    auto broken = [&](const std::string& name, auto change) {
        // Each seed changes its own copy, so no damage carries over to the next one.
        PlacementFile bad = sample;
        change(bad);
        seed(name, bad);
    };
    // The first instance starts at byte 41 (group count 4, name length 4, "house" 5, words 24,
    // instance count 4), so the cut falls after five of its twelve words.
    broken("cut_in_first_instance", [](PlacementFile& f) { f.cutAt = 61; });
    broken("cut_in_first_count", [](PlacementFile& f) { f.cutAt = 3; });
    broken("object_count_huge", [](PlacementFile& f) { f.objectCountOverride = 0xFFFFFFFF; });
    broken("instance_count_huge",
           [](PlacementFile& f) { f.objects[0].instanceCountOverride = 0x7FFFFFFF; });
    // One effect group is written, so the file ends where the second one's name length would
    // begin.
    broken("effect_count_past_end", [](PlacementFile& f) { f.effectCountOverride = 2; });
    // Only 164 bytes follow this length word, so the name would run past the end of the file.
    broken("group_name_256", [](PlacementFile& f) { f.objects[1].nameLengthOverride = 256; });
    // Adding 16 or more to this length wraps round in 32-bit arithmetic.
    broken("instance_name_huge",
           [](PlacementFile& f) { f.objects[0].instances[1].nameLengthOverride = 0xFFFFFFF0; });
    return files;
}

}  // namespace z64test
