// Files the program cannot read: the reasons, what the file layer can tell of a file its reader
// refused, and the report, written once per file.
//
// A report is one line on the debugger output (standard error in the program):
//   z64: the <what> <path> could not be read (<reason>)
// A path is reported once until resetFileReports (the file layer's start calls it), however
// often its reader is asked for it. Any thread may tell and report; the last fault told on a
// thread is kept for that thread, for a caller that only saw its reader answer false.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor {

enum class FileFault : std::uint8_t {
    missing,      // not found, or it cannot be opened
    cutShort,     // empty, or it ends before what it says it holds
    notOfFormat,  // its bytes are not what its reader reads
    refused,      // of its format, but a check of its reader refused it
};

// "missing", "cut short", "not of its format", "refused by its check".
const char* fileFaultText(FileFault fault);

// The fault of a file its reader refused, as far as the file layer can tell: missing when it
// cannot be opened, cut short when it is empty or its chunked zlib stream (".gz") ends early,
// not of its format when that stream does not inflate or a plain XML document (".xml") does not
// parse with a root element; otherwise the reader's own verdict.
FileFault tellFileFault(const char* path, FileFault verdict = FileFault::notOfFormat);

// Writes the line unless the path was reported already; true when it was written.
bool reportFileFault(const char* what, const char* path, FileFault fault);
// tellFileFault, then reportFileFault; answers the fault told.
FileFault reportUnreadableFile(const char* what, const char* path,
                               FileFault verdict = FileFault::notOfFormat);

// Forgets the paths reported, so each may be reported again.
void resetFileReports();

// The last fault reported on this thread since clearLastFileFault (path empty when none; a
// longer path is cut). Kept without allocating, so it may outlive the engine heaps.
struct FileFaultNote {
    static constexpr std::size_t kPathChars = 256;
    char path[kPathChars] = {};
    FileFault fault = FileFault::missing;
};
const FileFaultNote& lastFileFault();
void clearLastFileFault();

}  // namespace vantor
