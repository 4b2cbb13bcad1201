// Process entry: brings the engine's memory up, reports the heaps and shuts down in order.
#include <cstdio>

#include "app/framework/framework.h"

int main() {
    vantor::VNFramework framework;
    if (!framework.initializeMemory()) {
        std::fprintf(stderr, "z64: the engine heaps could not be set up\n");
        return 1;
    }
    std::printf("z64: engine heaps ready (main %zu, default %zu, unaligned %zu, sound %zu bytes)\n",
                framework.getMainAllocator()->getCapacity(),
                framework.getDefaultAllocator()->getCapacity(),
                framework.getUnalignedAllocator()->getCapacity(),
                framework.getSoundAllocator()->getCapacity());
    framework.finalizeMemory();
    return 0;
}
