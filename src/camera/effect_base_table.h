// The effect-base table: the keyed curves of "Saves/effectBase/effectBaseData.bin" that event
// characters play, kept in the live-object registry's effect base storage for the whole run.
//
// Provisional: the load checks the file's header (tag "3PBE", a row size of at least 34 bytes, a
// key size of at least 16, rows ending inside the file) and keeps no rows yet; the curves and their
// player come with the event characters. Called once by the loading thread during boot.
#pragma once

#include <cstdint>

constexpr const char kEffectBaseFile[] = "Saves/effectBase/effectBaseData.bin";
// The header's tag: the bytes "3PBE" read as one little-endian word.
constexpr std::uint32_t kEffectBaseTag = 0x45425033u;

// Nothing (true) when the storage already holds rows; else true when the file was read with a
// sound header, false when it cannot be read or its header is not sound (the table stays
// empty).
bool loadEffectBaseTable();
