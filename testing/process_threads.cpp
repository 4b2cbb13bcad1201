// Thread counts and exact blocks for tests.
#include "testing/process_threads.h"

#include <dirent.h>

#include <new>

namespace z64test {

int processThreads() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir)) {
            // Skips "." and ".."; each other entry is one thread. If the directory cannot be
            // opened, the answer is 0.
            if (entry->d_name[0] != '.') ++count;
        }
        closedir(dir);
    }
    return count;
}

ExactBlock::ExactBlock(std::size_t n)
    : size(n), bytes(new (std::align_val_t{16}) std::uint8_t[n]) {}

// Memory from the aligned new must go back through the delete with the same alignment.
ExactBlock::~ExactBlock() { ::operator delete[](bytes, std::align_val_t{16}); }

}  // namespace z64test
