// Test writers of coded data files and XML tables: name + ".e" files made with the codec writer
// in a host folder, and the text of a small XML table from rows of (attribute, value) cells.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "testing/codec_writer.h"

namespace z64test {

// Writes folder / (name + ".e"), making the folders on the way; answers the bytes written.
std::vector<std::uint8_t> writeCodedFile(const std::filesystem::path& folder,
                                         const std::string& name,
                                         std::span<const std::uint8_t> data,
                                         CodedHeader header = CodedHeader::Version2,
                                         std::uint32_t seed = 0x1234);
std::vector<std::uint8_t> writeCodedFile(const std::filesystem::path& folder,
                                         const std::string& name, const std::string& text,
                                         CodedHeader header = CodedHeader::Version2,
                                         std::uint32_t seed = 0x1234);
// Writes the bytes as they are to folder / name.
void writeHostFile(const std::filesystem::path& folder, const std::string& name,
                   std::span<const std::uint8_t> bytes);

using XmlCell = std::pair<std::string, std::string>;
using XmlRow = std::vector<XmlCell>;
// The text with &, <, > and " written as XML entities, for attribute values.
std::string xmlEscaped(const std::string& value);

// <root><row a="1" .../>...</root>, values escaped for attributes.
std::string xmlTableText(const std::vector<XmlRow>& rows, const std::string& root = "Table",
                         const std::string& row = "Row");

}  // namespace z64test
