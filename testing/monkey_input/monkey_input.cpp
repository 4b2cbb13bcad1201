// Writes the monkey run's input script (testing/key_log_monkey.h):
//   z64_monkey_input <seed> <frames> <script file>
// Exits 0 once written, 1 when the file cannot be written, 2 on bad arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "testing/key_log_monkey.h"

namespace {

// Accepts plain decimal digits only, so an empty string, a sign, a space or a hex prefix fails.
// Ten characters reach at most 9999999999, so the 64-bit sum cannot overflow before the range
// check. On failure out keeps its old value.
bool readCount(const char* text, std::uint64_t most, std::uint64_t& out) {
    if (text == nullptr || *text == '\0' || std::strlen(text) > 10) return false;
    std::uint64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (value > most) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 0;
    std::uint64_t frames = 0;
    // The argc test comes first, so the argv entries read here exist. The two limits keep the
    // casts below lossless.
    if (argc != 4 || !readCount(argv[1], 0xFFFFFFFFu, seed) ||
        !readCount(argv[2], 10'000'000, frames)) {
        std::fprintf(stderr, "usage: z64_monkey_input <seed> <frames up to 10000000> <file>\n");
        return 2;
    }
    const auto s = static_cast<std::uint32_t>(seed);
    const auto n = static_cast<std::int32_t>(frames);
    const std::string script = z64test::keyLogInputScript(z64test::keyLogMonkey(s, n), s, n);
    std::ofstream out(argv[3], std::ios::binary);
    out.write(script.data(), static_cast<std::streamsize>(script.size()));
    // Closing flushes what is still buffered, so testing the stream afterwards also catches a
    // failed open or a late write error.
    out.close();
    if (!out) {
        std::fprintf(stderr, "z64_monkey_input: %s cannot be written\n", argv[3]);
        return 1;
    }
    return 0;
}
