// The save slot files "SAVEDATA:SAVEDATA/GAMEDATA%02d" (slots 0 to 99), each one raw user image
// of 768,000 bytes: reading a slot whole, the row summary of a used slot, and writing a slot so
// that the old file is replaced only by a complete new one. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteBuffer;

// Bytes of the shared summary text, its terminator included.
constexpr std::size_t kSlotSummaryBytes = 255;
// Bytes a slot path needs, its terminator included.
constexpr std::size_t kSlotPathBytes = 32;

// Writes the path of slot 0..99 into out; false (out empty) for another number.
bool slotFilePath(std::int32_t slot, char (&out)[kSlotPathBytes]);
// Whether the file of slot 0..99 exists.
bool slotFileExists(std::int32_t slot);

// Sizes the buffer to 768,000 zero bytes, then reads the first 768,000 bytes of the file into it.
// A file that is missing, cannot be read or holds fewer bytes leaves the buffer all zero (false);
// a longer file is read only up to the image size. Never writes the file. False, with the buffer
// as it was, when the buffer cannot be sized.
bool readSlotImage(const char* path, ByteBuffer* buffer);

// The row text of a used slot, "date : play time : place" from the slot's "Info" block (empty
// texts when it has none or the image is refused). Each text is cut at a character boundary to
// a fixed width, so the row always fits. The buffer is shared: the next call overwrites it.
const char* formatSlotSummary(const char* path);

// Writes the whole image (exactly 768,000 bytes) under a temporary name beside the slot file,
// then moves it over the slot file. 0; a negative file-system code when the image is not whole
// or a step fails, and then the old slot file is untouched and no temporary file is left.
std::int32_t writeSlotImage(const char* path, const ByteBuffer* image);

// Called by writeSlotImage once half of the image is in the temporary file (the program's hold
// setting blocks there, so that a test can kill the program mid-save); null: none.
void setSlotWriteMidwayHook(void (*hook)());
// Told of every writeSlotImage: the path, the bytes of a whole image and the result; null: none.
void setSlotWriteObserver(void (*observer)(const char* path, std::uint64_t bytes,
                                           std::int32_t result));
