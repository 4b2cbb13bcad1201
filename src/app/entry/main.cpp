// Process entry: brings the engine's memory up, reports the heaps and shuts down in order.
#include <cstdio>

#include "app/framework/framework.h"
#include "app/memory/cpu_info.h"
#include "app/memory/random.h"

int main() {
    vantor::seedRandom();
    vantor::VNFramework framework;
    if (!framework.initializeMemory()) {
        std::fprintf(stderr, "z64: the engine heaps could not be set up\n");
        return 1;
    }
    const vantor::CpuInfo* cpu = vantor::createCpuInfo();
    std::printf("z64: engine heaps ready (main %zu, default %zu, unaligned %zu, sound %zu bytes)\n",
                framework.getMainAllocator()->getCapacity(),
                framework.getDefaultAllocator()->getCapacity(),
                framework.getUnalignedAllocator()->getCapacity(),
                framework.getSoundAllocator()->getCapacity());
    if (cpu) std::printf("z64: processor \"%s\"\n", cpu->vendor.c_str());
    vantor::destroyCpuInfo();
    framework.finalizeMemory();
    return 0;
}
