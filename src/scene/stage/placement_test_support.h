// Placement data of the stage tests: written from a plan by the placement writer and read back,
// so that every test goes through the file format.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "system/files/resource_opl2.h"
#include "system/mgfx/streams.h"
#include "testing/placement_writer.h"

namespace vantor::stage_test {

// The placement data of the plan from the allocator; one reference.
inline VNResourceOpl2* placementData(const z64test::PlacementFile& plan,
                                     mgfx::IMemoryAllocator* allocator) {
    const std::vector<std::uint8_t> bytes = z64test::placementFile(plan);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    return VNResourceOpl2::create(&stream, allocator);
}

// An object group whose only entry is the model (first word); the other words name none.
inline z64test::PlacementGroup placementModelGroup(
    std::uint32_t model, std::vector<z64test::PlacementInstance> instances) {
    constexpr std::uint32_t none = z64test::kPlacementNoEntry;
    return z64test::placementObjectGroup("", {model, none, none, none, none, none},
                                         std::move(instances));
}

}  // namespace vantor::stage_test
