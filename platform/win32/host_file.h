// Whole small host files, read at once and replaced atomically (private to the platform layer).
//
// Every file the program keeps is replaced the same way: the new bytes go to a temporary file
// beside the target, are flushed, and the temporary file is renamed over the target
// (renameOverHost, which MoveFileExA uses too). A failure at any step leaves the target whole.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/win32/win32.h"

namespace win32::detail {

// The whole file; nullopt when it cannot be read or holds more than maxBytes.
std::optional<std::string> readHostFile(const std::string& path, std::size_t maxBytes);
// Writes the bytes to a temporary file beside 'path' with the given mode, flushes it and renames
// it over 'path'. ERROR_SUCCESS, or the error; on failure the old file is untouched and the
// temporary file is gone. Writes go through the file fault hook (with a null handle).
DWORD replaceHostFile(const std::string& path, const std::string& bytes, mode_t mode);
// The final step of a replacement: renames 'from' over 'to' and, with 'durable', flushes the
// folder so that the new name survives a crash. ERROR_SUCCESS, or the error of the rename.
DWORD renameOverHost(const std::string& from, const std::string& to, bool durable);
// Flushes the folder holding the host path (its entries), best effort.
void flushHostFolder(const std::string& hostPath);

// The hook installed by setFileFaultHook (files.cpp), or null.
FileFaultHook fileFaultHook();

}  // namespace win32::detail
