// Writes the stream known-answer files (".zvs", Ogg, wave, xWMA) with their expected decodes
// into src/sound/msnd/testdata/streams of the source tree.
#pragma once

#include <filesystem>

namespace z64test {

bool writeStreamKnownAnswers();
// The valid inputs of the stream fuzz targets with their payloads, under <corpus>/<target>/valid.
bool saveStreamCorpus(const std::filesystem::path& corpus);

}  // namespace z64test
