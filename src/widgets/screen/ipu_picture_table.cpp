// The picture table. Rows 0, 1, 2, 3, 21, 22 (with 48 and 63) and 74 are the fixed ones; the
// file names of the others are ours: the logos, the frame, the white backgrounds and "pic" with
// the row number.
#include "widgets/screen/ipu_picture_table.h"

#include <array>
#include <cstdio>

namespace {

struct IpuTable {
    std::array<IpuPictureRecord, kIpuPictureCount> rows;
    std::array<std::array<char, 24>, kIpuPictureCount> names{};
    IpuTable() {
        for (std::int32_t n = 0; n < kIpuPictureCount; ++n) {
            std::snprintf(names[n].data(), names[n].size(), "pic%03d.v9t", n);
            rows[n].file = names[n].data();
        }
        rows[0].file = "";
        rows[1].file = "";
        rows[2] = {256, 256, 5.0f, 3.0f, "bg_black.v9t"};
        rows[3].file = "bg_white.v9t";
        rows[4].file = "logo01.v9t";
        rows[5].file = "logo02.v9t";
        rows[6].file = "logo03.v9t";
        rows[7].file = "logo04.v9t";
        rows[8].file = "frame.v9t";
        rows[21] = {1280, 1728, 1.0f, 2.4f, "still03.v9t"};
        for (std::int32_t n : {22, 48, 63}) rows[n] = {1280, 2160, 1.0f, 3.0f, "still04.v9t"};
        rows[73].file = "bg_white.v9t";
        rows[123].file = "bg_white.v9t";
        rows[74].file = "tu_time_1.v9t";
    }
};

const IpuTable& ipuTable() {
    static const IpuTable table;
    return table;
}

}  // namespace

const IpuPictureRecord* getIpuPictureRecord(std::int32_t number) {
    if (number < 0 || number >= kIpuPictureCount) return nullptr;
    return &ipuTable().rows[static_cast<std::size_t>(number)];
}

std::string ipuPicturePath(std::int32_t number) {
    const IpuPictureRecord* record = getIpuPictureRecord(number);
    if (record == nullptr || record->file[0] == '\0') return std::string();
    return std::string(kIpuPictureFolder) + record->file;
}
