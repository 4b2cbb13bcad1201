// Fuzz target of the stage placement reader: every input is read to its end into an object
// whose counts equal the records it holds, whose names are shorter than 256 bytes, and whose
// records are no more than the input's bytes can hold; the last release gives every block back.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/resource_opl2.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace {

using vantor::VNResourceOpl2;
using z64test::fuzzCheck;

constexpr std::size_t kPlacementFuzzMaxInput = 1 << 20;
// The fewest bytes of a group and of an instance in the file.
constexpr std::size_t kPlacementFuzzGroupBytes = 32;
constexpr std::size_t kPlacementFuzzInstanceBytes = 84;

void placementFuzzLine(std::string& out, const std::string& line) {
    out += line;
    out += '\n';
}

std::string placementFuzzHex(std::uint32_t value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

// Checks a list and, when asked, writes it in the corpus payload's form.
void placementFuzzList(const char* title, const VNResourceOpl2::GroupList& groups,
                       std::uint32_t count, std::size_t inputBytes, std::string* out) {
    fuzzCheck(count == groups.size());
    fuzzCheck(groups.size() <= inputBytes / kPlacementFuzzGroupBytes);
    if (out) placementFuzzLine(*out, std::string(title) + " " + std::to_string(groups.size()));
    for (const VNResourceOpl2::Group& group : groups) {
        fuzzCheck(group.nameLength == group.name.size());
        fuzzCheck(group.name.size() < VNResourceOpl2::kNameLimit);
        fuzzCheck(group.instanceCount == group.instances.size());
        fuzzCheck(group.instances.size() <= inputBytes / kPlacementFuzzInstanceBytes);
        if (out) {
            std::string line = "group " + std::to_string(group.name.size()) + " " +
                               std::string(group.name.data(), group.name.size());
            for (std::uint32_t w : group.words) line += " " + placementFuzzHex(w, 8);
            line += " " + std::to_string(group.instances.size());
            placementFuzzLine(*out, line);
        }
        for (const VNResourceOpl2::Instance& instance : group.instances) {
            fuzzCheck(instance.nameLength == instance.name.size());
            fuzzCheck(instance.name.size() < VNResourceOpl2::kNameLimit);
            fuzzCheck(instance.unread == 0);
            if (!out) continue;
            std::string line = "instance";
            for (std::uint32_t w : instance.words) line += " " + placementFuzzHex(w, 8);
            line += " " + std::to_string(instance.name.size()) + " " +
                    std::string(instance.name.data(), instance.name.size()) + " ";
            for (std::uint8_t b : instance.bytes) line += placementFuzzHex(b, 2);
            placementFuzzLine(*out, line);
        }
    }
}

void placementFuzzRun(const std::uint8_t* data, std::size_t size, std::string* payload) {
    z64test::FailingAllocator allocator;
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    VNResourceOpl2* placement = VNResourceOpl2::create(&stream, &allocator);
    fuzzCheck(placement != nullptr);
    fuzzCheck(stream.getPosition() == size);
    fuzzCheck(placement->getRefCount() == 1);
    fuzzCheck(allocator.live() == 1);
    placementFuzzList("objects", placement->objectGroups(), placement->objectGroupCount(), size,
                      payload);
    placementFuzzList("effects", placement->effectGroups(), placement->effectGroupCount(), size,
                      payload);
    fuzzCheck(placement->release() == 0);
    fuzzCheck(allocator.live() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kPlacementFuzzMaxInput) return 0;
    placementFuzzRun(data, size, nullptr);
    return 0;
}

namespace z64fuzz {

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kPlacementFuzzMaxInput) return false;
    std::string text;
    placementFuzzRun(data, size, &text);
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz
