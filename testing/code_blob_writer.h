// Writer of shader code blobs, the code format of the Direct3D 9 stand-in, for tests, the fuzz
// corpus and the writers of shader files.
//
// Layout (little-endian 32-bit words): version token (0xFFFE0000 vertex or 0xFFFF0000 pixel,
// | major << 8 | minor), the tag "ZCB1", the length W in words, the constant count N, the
// program word count P, N constant records, P program words, the end token 0x0000FFFF. A
// record is {register set, class, type, name length (bytes); register index, register count,
// (16 bits each); rows, columns (bytes); elements (16 bits)}, then the name padded with zeros
// to the next multiple of 4 (at least one zero). Functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct BlobConstant {
    std::string name;
    std::uint8_t registerSet, cls, type;
    std::uint16_t registerIndex, registerCount;
    std::uint8_t rows, columns;
    std::uint16_t elements = 1;
};

// The blob's bytes. Names are written as given (a test may break the rules on purpose); program
// words are counted from 1 upwards, so that two blobs of different sizes differ.
std::vector<std::uint8_t> codeBlob(bool pixel, unsigned major, unsigned minor,
                                   const std::vector<BlobConstant>& constants,
                                   std::uint32_t programWords = 0);
// The same with the given program words (a program the stand-in runs, or any words a test
// wants).
std::vector<std::uint8_t> codeBlobWithProgram(bool pixel, unsigned major, unsigned minor,
                                              const std::vector<BlobConstant>& constants,
                                              const std::vector<std::uint32_t>& program);

// The payload a parsed blob answers in the fuzz target's replay: one line
// "<version token, 8 hex digits> <constant count> <program words>", then one line per constant
// "<name> <set> <class> <type> <index> <count> <rows> <columns> <elements> <bytes>".
std::vector<std::uint8_t> codeBlobSummary(bool pixel, unsigned major, unsigned minor,
                                          const std::vector<BlobConstant>& constants,
                                          std::uint32_t programWords);

// Sample blobs for the fuzz corpus: valid ones with their summaries, and broken ones (empty
// summary).
struct CodeBlobSample {
    std::string name;
    std::vector<std::uint8_t> blob;
    std::vector<std::uint8_t> summary;
};
std::vector<CodeBlobSample> codeBlobSamples();

// Word offsets of the header, for tests that break a field.
constexpr std::size_t kBlobVersionWord = 0;
constexpr std::size_t kBlobTagWord = 1;
constexpr std::size_t kBlobLengthWord = 2;
constexpr std::size_t kBlobCountWord = 3;
constexpr std::size_t kBlobProgramWord = 4;
constexpr std::size_t kBlobFirstRecordByte = 20;
// Reads and stores a little-endian word at a word index.
std::uint32_t blobWord(const std::vector<std::uint8_t>& blob, std::size_t word);
void putBlobWord(std::vector<std::uint8_t>& blob, std::size_t word, std::uint32_t value);

}  // namespace z64test
