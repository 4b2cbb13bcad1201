// Wide-character file opening and full path names, beside the file calls of win32.h.
//
// - CreateFileW takes a UTF-16 path and follows CreateFileA's rules: the path is converted to
//   the ANSI code page (932); a character code page 932 cannot hold fails with
//   ERROR_INVALID_NAME.
// - GetFullPathNameA/W answer the absolute native path (the drive-letter form of FullPath:
//   "." and ".." applied, '\' separators, the current directory for relative paths). When the
//   path and its terminator fit in bufferLength characters they are copied and the length
//   without the terminator is answered; otherwise the buffer is untouched and the size needed
//   with the terminator is answered. 0 on failure (last error set): a null path
//   (ERROR_INVALID_PARAMETER), an empty one or a name code page 932 cannot hold
//   (ERROR_INVALID_NAME). filePart (optional) receives the last name in the buffer, or null
//   when the path ends in a separator or was not copied. Lengths of the W form count UTF-16
//   units.
#pragma once

#include "platform/win32/win32.h"

namespace win32 {

HANDLE CreateFileW(const char16_t* fileName, DWORD desiredAccess, DWORD shareMode, void* security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

DWORD GetFullPathNameA(const char* fileName, DWORD bufferLength, char* buffer, char** filePart);
DWORD GetFullPathNameW(const char16_t* fileName, DWORD bufferLength, char16_t* buffer,
                       char16_t** filePart);

}  // namespace win32
