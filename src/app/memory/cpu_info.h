// The process-wide description of the processor, read once with the identification instruction.
//
// createCpuInfo fills one description and stores it; destroyCpuInfo deletes it. Both run on the
// framework's thread at start-up and shut-down; in between any thread may read the stored
// description (it does not change). Every flag word is 0 when its leaf is not available.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantor {

struct CpuLeaf {
    std::uint32_t eax, ebx, ecx, edx;
};

// Runs one leaf with one sub-leaf: the processor, or a fake one in tests.
using CpuIdentify = std::function<CpuLeaf(std::uint32_t leaf, std::uint32_t subleaf)>;
// The processor's own identification instruction.
CpuLeaf identifyProcessor(std::uint32_t leaf, std::uint32_t subleaf);

struct CpuInfo {
    std::int32_t highestStandardLeaf = 0;
    std::uint32_t highestExtendedLeaf = 0;
    std::string vendor;
    std::string brand;  // empty when the brand leaves are absent
    std::uint8_t isIntel = 0;
    std::uint8_t isAmd = 0;
    std::uint32_t leaf1Ecx = 0;
    std::uint32_t leaf1Edx = 0;
    std::uint32_t leaf7Ebx = 0;
    std::uint32_t leaf7Ecx = 0;
    std::uint32_t extendedLeaf1Ecx = 0;
    std::uint32_t extendedLeaf1Edx = 0;
    std::vector<CpuLeaf> standardLeaves;  // leaves 0..highest standard leaf
    std::vector<CpuLeaf> extendedLeaves;  // leaves 0x80000000..highest extended leaf

    // The SSE4.2 string instructions (leaf 1 ecx bit 20).
    bool hasSse42() const { return (leaf1Ecx >> 20) & 1u; }
};

// Fills a fresh description by asking 'identify' for the leaves.
void fillCpuInfo(CpuInfo& info, const CpuIdentify& identify = identifyProcessor);

// Creates, fills and stores the process-wide description (replacing one already stored);
// answers it.
CpuInfo* createCpuInfo(const CpuIdentify& identify = identifyProcessor);
// Deletes the stored description; nothing when absent.
void destroyCpuInfo();
// The stored description, or null.
const CpuInfo* getCpuInfo();

}  // namespace vantor
