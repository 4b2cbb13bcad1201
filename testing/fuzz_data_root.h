// For the fuzz targets that read data files: a host folder mounted as "ROOT:" and engine heaps of
// 8 MiB, made on the first call and kept for the process (the mount and heaps are never torn
// down, so tables that live past an input stay valid); only the folder is removed at exit.
#pragma once

#include <filesystem>

namespace z64test {

// The folder behind "ROOT:"; stops the run when it cannot be mounted.
const std::filesystem::path& fuzzDataRoot();

}  // namespace z64test
