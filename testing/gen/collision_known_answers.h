// Known-answer files of the collision library's data formats (src/gfx/collision/testdata/) and
// the valid inputs of their fuzz targets. corpus null: the known-answer files only.
#pragma once

#include <filesystem>

namespace z64test {

bool writeHullKnownAnswers(const std::filesystem::path* corpus);
bool writeMeshKnownAnswers(const std::filesystem::path* corpus);
bool writeHeightFieldKnownAnswers(const std::filesystem::path* corpus);

}  // namespace z64test
