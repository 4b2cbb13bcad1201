// Writes the stream known-answer files (".zvs", Ogg, wave, xWMA) with their expected decodes
// into src/sound/msnd/testdata/streams of the source tree.
#pragma once

namespace z64test {

bool writeStreamKnownAnswers();

}  // namespace z64test
