// The entry points of a fuzz target <name>. Its code lives in namespace z64fuzz_<name> (the
// shared helpers of these headers in z64fuzz), which also defines the decode entry point of its
// corpus replay:
//   bool decodeForReplay(const std::uint8_t* data, std::size_t size,
//                        std::vector<std::uint8_t>& out);
// the payload a valid input must decode to (compared with the recorded <input>.expected of the
// corpus's valid/ folder), false when the input does not decode ('out' then holds nothing
// meaningful). Its one-input entry point is extern "C" int Z64_FUZZ_ENTRY(<name>)(data, size):
// libFuzzer's in a fuzzer, a name of its own in the replay program, which holds every target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef Z64_FUZZ_REPLAY
#define Z64_FUZZ_ENTRY(name) z64fuzz_test_##name
#else
#define Z64_FUZZ_ENTRY(name) LLVMFuzzerTestOneInput
#endif
