// The picture table of the full-screen pictures: 197 rows, picture numbers 0..196. A row gives
// the picture's size in pixels, the scales of its quad over the screen and its texture file
// under "Ipu/". Rows 0 (the captured frame) and 1 (nothing) have no file. The table is content:
// this module is the one place that lists it. Any thread (the table is built once and not
// changed).
#pragma once

#include <cstdint>
#include <string>

struct IpuPictureRecord {
    std::int32_t width = 1280;
    std::int32_t height = 720;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    const char* file = "";  // empty for rows without a file
};

constexpr std::int32_t kIpuPictureCount = 197;
// The folder of every picture file, below "RES:".
constexpr const char kIpuPictureFolder[] = "Ipu/";

// The row of picture 0..196; null for any other number.
const IpuPictureRecord* getIpuPictureRecord(std::int32_t number);
// "Ipu/" + the row's file; empty for a number without a file.
std::string ipuPicturePath(std::int32_t number);
