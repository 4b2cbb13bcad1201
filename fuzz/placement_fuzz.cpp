// Fuzz target of the stage placement reader: every input is read to its end into an object
// whose counts equal the records it holds, whose names are shorter than 256 bytes, and whose
// records are no more than the input's bytes can hold; the last release gives every block back.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/resource_opl2.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/placement_writer.h"

namespace z64fuzz_placement {

namespace {

using vantor::VNResourceOpl2;
using z64test::fuzzCheck;

constexpr std::size_t kPlacementFuzzMaxInput = 1 << 20;
// The fewest bytes of a group and of an instance in the file.
constexpr std::size_t kPlacementFuzzGroupBytes = 32;
constexpr std::size_t kPlacementFuzzInstanceBytes = 84;

// Checks a list against the input's size.
void placementFuzzCheck(const VNResourceOpl2::GroupList& groups, std::uint32_t count,
                        std::size_t inputBytes) {
    fuzzCheck(count == groups.size());
    fuzzCheck(groups.size() <= inputBytes / kPlacementFuzzGroupBytes);
    for (const VNResourceOpl2::Group& group : groups) {
        fuzzCheck(group.nameLength == group.name.size());
        fuzzCheck(group.name.size() < VNResourceOpl2::kNameLimit);
        fuzzCheck(group.instanceCount == group.instances.size());
        fuzzCheck(group.instances.size() <= inputBytes / kPlacementFuzzInstanceBytes);
        for (const VNResourceOpl2::Instance& instance : group.instances) {
            fuzzCheck(instance.nameLength == instance.name.size());
            fuzzCheck(instance.name.size() < VNResourceOpl2::kNameLimit);
            fuzzCheck(instance.unread == 0);
        }
    }
}

// A list as the writer's groups, whose payload form the corpus uses.
std::vector<z64test::PlacementGroup> placementFuzzAsWritten(
    const VNResourceOpl2::GroupList& groups) {
    std::vector<z64test::PlacementGroup> out;
    for (const VNResourceOpl2::Group& group : groups) {
        z64test::PlacementGroup& written = out.emplace_back();
        written.name.assign(group.name.data(), group.name.size());
        std::copy(std::begin(group.words), std::end(group.words), written.words.begin());
        for (const VNResourceOpl2::Instance& instance : group.instances) {
            z64test::PlacementInstance& place = written.instances.emplace_back();
            std::copy(std::begin(instance.words), std::end(instance.words), place.words.begin());
            place.name.assign(instance.name.data(), instance.name.size());
            std::copy(std::begin(instance.bytes), std::end(instance.bytes), place.bytes.begin());
        }
    }
    return out;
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
    placementFuzzCheck(placement->objectGroups(), placement->objectGroupCount(), size);
    placementFuzzCheck(placement->effectGroups(), placement->effectGroupCount(), size);
    if (payload) {
        z64test::PlacementFile file;
        file.objects = placementFuzzAsWritten(placement->objectGroups());
        file.effects = placementFuzzAsWritten(placement->effectGroups());
        const std::vector<std::uint8_t> text = z64test::placementPayload(file);
        payload->assign(text.begin(), text.end());
    }
    fuzzCheck(placement->release() == 0);
    fuzzCheck(allocator.live() == 0);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(placement)(const std::uint8_t* data, std::size_t size) {
    if (size > kPlacementFuzzMaxInput) return 0;
    placementFuzzRun(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kPlacementFuzzMaxInput) return false;
    std::string text;
    placementFuzzRun(data, size, &text);
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_placement
