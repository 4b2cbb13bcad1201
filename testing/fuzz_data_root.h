// For the fuzz targets that read data files: a host folder mounted as "ROOT:" and engine heaps of
// 8 MiB, made on the first call and kept for the process (the mount and heaps are never torn
// down, so tables that live past an input stay valid); only the folder is removed at exit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace z64test {

// The folder behind "ROOT:"; stops the run when it cannot be mounted.
const std::filesystem::path& fuzzDataRoot();

// Writes parts[index] under the root as the coded file name + ".e", or removes that file when
// the input has no such part.
void placeCodedPart(const char* name, const std::vector<std::string_view>& parts,
                    std::size_t index);

}  // namespace z64test
