// Whole-file reads through the engine's file layers, and coded data files (name + ".e") decoded
// with the data codec into the caller's buffer.
//
// Paths carry their alias ("ROOT:Saves/..."); reads go through the graphics library's file
// system of the current graphics system (read access, priority 2, waiting). Every routine checks
// the sizes it is given and never reads or writes outside the buffers: a file larger than the
// room, a size beyond 32 bits, a truncated or damaged coded file all answer false.
// No state is kept between calls; any thread may call, one call per out buffer at a time.
#pragma once

#include <cstdint>
#include <vector>

class ByteBuffer;

namespace vantor {

// Reads name + ".e" whole and decodes it into out. Success: out holds the decoded bytes
// (length = decoded size) in a block of at least that much room. A missing or unopenable file
// answers false and leaves out untouched; a file that does not decode answers false with out's
// length 0. Without a version-2 header of 1024 or more, the room is slack + 8 x the coded size.
bool loadCodedFile(const char* name, ByteBuffer& out, std::uint32_t decodeSlack);
// loadCodedFile's first step: name + ".e" read whole to the start of out, which is zero filled
// to its length, the room the decode may use; the file's size goes to *codedSize (0 on failure).
// False, as loadCodedFile, when the file is missing, empty or needs more than 32 bits of room.
bool readCodedFile(const char* name, ByteBuffer& out, std::uint32_t decodeSlack,
                   std::uint32_t* codedSize);
// The same into a byte vector (resized to the decoded size; untouched on failure).
bool loadCodedFileToVector(const char* name, std::vector<std::uint8_t>& out,
                           std::uint32_t decodeSlack);
// Clears capacity bytes of buffer, reads name + ".e" into them and decodes in place within that
// capacity; the decoded size goes to *decodedSize (0 on failure). A file that does not fit the
// capacity fails, the buffer cleared.
bool loadCodedFileFixed(const char* name, std::uint8_t* buffer, std::uint32_t capacity,
                        std::uint32_t* decodedSize);

// The size from a loaded pack slot holding the path, else from the file system; 0 when the file
// cannot be opened or its size does not fit 32 bits.
std::uint32_t getFileSize(const char* path);
// Reads up to capacity bytes from the start of the file in one request; the count read goes to
// *count (when given). True when the open, the read and the close all succeeded.
bool readWholeFile(const char* path, void* buffer, std::uint32_t capacity, std::uint32_t* count);
// getFileSize, then readWholeFile into a container of that size; the length is the count read.
// On failure the container is emptied.
bool readFileToBuffer(const char* path, ByteBuffer& out);
bool readFileToVector(const char* path, std::vector<std::uint8_t>& out);
// readFileToBuffer into a temporary buffer, freed again.
bool isFileReadable(const char* path);

}  // namespace vantor
