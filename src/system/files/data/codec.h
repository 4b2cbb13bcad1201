// The game's data codec: gamma-coded bit streams, the LZ container, the byte-ranking stage and
// the scramble envelope of coded data files and the system save data, plus byte-order helpers.
//
// Every operation works in place in the caller's buffer and is bounded by the sizes passed in:
// a reader checks every size, count, offset and index against the bytes it was given and never
// reads or writes outside [buffer, buffer + capacity). Operations answering a size answer -1
// (kCodecFailed) on failure and then leave the buffer as it was, unless stated otherwise.
// Temporary buffers come from the default engine heap (vantor::heapForType(HEAP_DEFAULT)) with
// the object tag 45; without that heap, or when it is full, the operation fails.
// No state is kept between calls: any thread may call, one call per buffer at a time.
#pragma once

#include <cstdint>

namespace vantor {

constexpr std::int32_t kCodecFailed = -1;

// Gamma block: u32 big-endian symbol count, then the bit stream (most significant bit first,
// the last byte filled with 1 bits). Byte x is coded as v = (x - base + 1) mod 256.
// Encode: replaces count symbols with their block; answers its size (4 + the bit bytes).
std::int32_t gammaEncode(std::uint8_t* buffer, std::uint32_t count, std::uint32_t capacity,
                         std::uint8_t base);
// Decode: replaces the block of 'size' bytes with its symbols (bytes behind them up to 'size'
// are cleared); answers the symbol count, which must fit 'capacity'.
std::int32_t gammaDecode(std::uint8_t* buffer, std::uint32_t size, std::uint32_t capacity,
                         std::uint8_t base);

// LZ container of 'size' bytes at the start of the buffer: replaced by the decoded bytes (the
// rest of the container is cleared); answers the decoded size, which must fit 'capacity'.
// Fails unless the tokens produce exactly the decoded size named by the container.
std::int32_t lzDecode(std::uint8_t* buffer, std::uint32_t size, std::uint32_t capacity);

// Rank block: n (0 for 256), the n byte values by rank, u32 big-endian length, one rank per
// byte. Encode answers n + length + 5 (an empty input gets a table of one value, n = 1).
std::int32_t rankEncode(std::uint8_t* buffer, std::uint32_t length, std::uint32_t capacity);
// Decode of a block of 'size' bytes: answers the data length; the table's n + 5 bytes behind
// the data are cleared.
std::int32_t rankDecode(std::uint8_t* buffer, std::uint32_t size);

// Scramble envelope. Seals payloadLength bytes into a body of bodyLength bytes (the payload,
// the 0xFF marker, zeros, two check words and the seed word; bodyLength >= payloadLength + 13).
// 'headered' is whether a 16-byte header will precede the body: it chooses where the block
// transforms apply. A body without a header never starts with the word 1 or 2 (that would read
// as a header): the seed is stepped until it does not. False (buffer untouched) when the body
// is too small.
bool sealEnvelope(std::uint8_t* buffer, std::uint32_t payloadLength, std::uint32_t bodyLength,
                  std::uint32_t seed, bool headered);

// Coded data file of codedSize bytes (optional header, envelope, LZ container) decoded in place
// within capacity bytes; the decoded size goes to *decodedSize (when given). On success the
// bytes from the decoded size up to codedSize read 0. On failure the whole capacity is cleared.
bool decodeCodedData(std::uint8_t* buffer, std::uint32_t codedSize, std::uint32_t capacity,
                     std::uint32_t* decodedSize);

// System save data: encode (flag 1) or decode (flag 0) the image of 'length' bytes in place.
// The coded body fills the whole image (the marker's zero run pads it); the seed comes from the
// graphics-library timer. Encoding fails, leaving the image intact, when the coded form does not
// fit. Decoding leaves the data followed by zeros up to 'length'; a failure clears the image.
bool codeSystemData(std::uint8_t* buffer, std::uint32_t length, std::int32_t encode);

// Moves length bytes 16 up and writes a version-2 header (2, sizeWord, 0, 0) before them.
// False (nothing moved) when length + 16 exceeds capacity.
bool writeCodedHeader(std::uint8_t* buffer, std::uint32_t length, std::uint32_t capacity,
                      std::uint32_t sizeWord);
// The decoded size from a version-2 header at the start of size bytes, else 0.
std::uint32_t readCodedVersion(const std::uint8_t* buffer, std::uint32_t size);

// The length without the trailing zero bytes.
std::uint32_t trimTrailingZeros(const std::uint8_t* buffer, std::uint32_t length);
// Reverses the bytes of each of the length / w elements of width w = min(length, elementSize);
// a tail of fewer bytes stays. Lengths of 0 or 1 and element size 0 change nothing.
void swapElementBytes(std::uint8_t* buffer, std::uint32_t length, std::uint32_t elementSize);
// Exchanges the two halves of each of the length / (2 * halfSize) chunks. Nothing happens for
// length 1, for length 2 with half size 4, for length equal to the half size, or half size 0.
void swapElementHalves(std::uint8_t* buffer, std::uint32_t length, std::uint32_t halfSize);

}  // namespace vantor
