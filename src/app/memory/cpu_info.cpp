// Reading the processor description with the identification instruction.
#include "app/memory/cpu_info.h"

#include <atomic>
#include <cstring>

#include "platform/cpu/cpu.h"

namespace vantor {

namespace {

std::atomic<CpuInfo*> g_cpuInfo{nullptr};

// Text up to the first zero byte of a zero-filled buffer.
std::string textOf(const char* buffer, std::size_t size) {
    return std::string(buffer, strnlen(buffer, size));
}

}  // namespace

CpuLeaf identifyProcessor(std::uint32_t leaf, std::uint32_t subleaf) {
    const cpu::Registers r = cpu::identify(leaf, subleaf);
    return CpuLeaf{r.eax, r.ebx, r.ecx, r.edx};
}

void fillCpuInfo(CpuInfo& info, const CpuIdentify& identify) {
    info = CpuInfo{};

    const CpuLeaf leaf0 = identify(0, 0);
    info.highestStandardLeaf = static_cast<std::int32_t>(leaf0.eax);
    // A 64-bit index: the loop ends even for the largest leaf number.
    for (std::int64_t i = 0; i <= info.highestStandardLeaf; ++i) {
        info.standardLeaves.push_back(identify(static_cast<std::uint32_t>(i), 0));
    }

    const CpuLeaf& first = info.standardLeaves.empty() ? leaf0 : info.standardLeaves[0];
    char vendor[32] = {};
    std::memcpy(vendor + 0, &first.ebx, 4);
    std::memcpy(vendor + 4, &first.edx, 4);
    std::memcpy(vendor + 8, &first.ecx, 4);
    info.vendor = textOf(vendor, sizeof vendor);
    if (info.vendor == "GenuineIntel") {
        info.isIntel = 1;
    } else if (info.vendor == "AuthenticAMD") {
        info.isAmd = 1;
    }

    if (info.highestStandardLeaf >= 1) {
        info.leaf1Ecx = info.standardLeaves[1].ecx;
        info.leaf1Edx = info.standardLeaves[1].edx;
    }
    if (info.highestStandardLeaf >= 7) {
        info.leaf7Ebx = info.standardLeaves[7].ebx;
        info.leaf7Ecx = info.standardLeaves[7].ecx;
    }

    info.highestExtendedLeaf = identify(0x80000000u, 0).eax;
    // Compared as signed values: only a highest leaf of 0x80000000 or more (negative) has
    // extended leaves; a smaller value reads as positive and runs none.
    const auto highestSigned = static_cast<std::int32_t>(info.highestExtendedLeaf);
    if (highestSigned < 0) {
        for (std::uint64_t i = 0x80000000u; i <= info.highestExtendedLeaf; ++i) {
            info.extendedLeaves.push_back(identify(static_cast<std::uint32_t>(i), 0));
        }
    }

    if (info.highestExtendedLeaf >= 0x80000001u) {
        info.extendedLeaf1Ecx = info.extendedLeaves[1].ecx;
        info.extendedLeaf1Edx = info.extendedLeaves[1].edx;
    }
    if (info.highestExtendedLeaf >= 0x80000004u) {
        char brand[64] = {};
        for (int k = 0; k < 3; ++k) {
            const CpuLeaf& leaf = info.extendedLeaves[2 + k];
            std::memcpy(brand + 16 * k + 0, &leaf.eax, 4);
            std::memcpy(brand + 16 * k + 4, &leaf.ebx, 4);
            std::memcpy(brand + 16 * k + 8, &leaf.ecx, 4);
            std::memcpy(brand + 16 * k + 12, &leaf.edx, 4);
        }
        info.brand = textOf(brand, sizeof brand);
    }
}

CpuInfo* createCpuInfo(const CpuIdentify& identify) {
    auto* info = new CpuInfo;
    fillCpuInfo(*info, identify);
    delete g_cpuInfo.exchange(info);
    return info;
}

void destroyCpuInfo() { delete g_cpuInfo.exchange(nullptr); }

const CpuInfo* getCpuInfo() { return g_cpuInfo.load(std::memory_order_acquire); }

}  // namespace vantor
