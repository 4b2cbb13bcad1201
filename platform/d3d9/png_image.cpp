// PNG files from and to A8R8G8B8 memory through libpng.
#include "platform/d3d9/png_image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace d3d9 {
namespace {

// Saves pixels stored as B, G, R, A bytes to 8-bit RGB or RGBA PNG files and loads such files
// back. writePng encodes into a temporary file and renames it over the target once the data is
// flushed. readPng checks the header and the claimed size before it allocates the image, and hands
// out a result only when the whole file decoded. Both keep libpng's structures in a
// PngImageHandle, and the encoding and decoding calls run in small helpers that each set their own
// jump target for errors.
constexpr png_uint_32 kPngImageMaxSide = 8192;
// Deflate packs at most about 1032 bytes into one: a file that claims more pixels than its size
// can hold is damaged, and is refused before its image is allocated.
constexpr std::uint64_t kPngImageMaxInflation = 1032;
// The highest deflate level: files come out smaller but take longer to write.
constexpr int kPngImageCompression = 9;

// libpng reports errors through this and expects it not to return: it jumps back to the setjmp
// of the function that made the failing call. Those functions hold no object with a destructor.
void pngImageOnError(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
// Passing an empty handler keeps libpng from printing warnings to stderr, as its default one does.
void pngImageOnWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Owns a libpng write or read structure with its info structure, and the file it works on.
struct PngImageHandle {
    bool writing = false;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;

    // Either structure may come out null, so callers must check ok() before use. The destructor
    // copes with a half-made pair.
    explicit PngImageHandle(bool write) : writing(write) {
        png = write ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngImageOnError,
                                              pngImageOnWarning)
                    : png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngImageOnError,
                                             pngImageOnWarning);
        if (png != nullptr) info = png_create_info_struct(png);
    }
    // A copy would destroy the same structures and close the same file a second time.
    PngImageHandle(const PngImageHandle&) = delete;
    PngImageHandle& operator=(const PngImageHandle&) = delete;
    ~PngImageHandle() {
        if (png != nullptr) {
            png_infopp infoPtr = info != nullptr ? &info : nullptr;
            // libpng has separate destroy calls for writers and readers, so the handle must
            // remember which kind it made.
            if (writing) {
                png_destroy_write_struct(&png, infoPtr);
            } else {
                png_destroy_read_struct(&png, infoPtr, nullptr);
            }
        }
        if (file != nullptr) std::fclose(file);
    }
    bool ok() const { return png != nullptr && info != nullptr; }
};

// Encodes the pixels into the handle's file; row is scratch of 4 * width bytes.
bool pngImageEncode(png_structp png, png_infop info, std::FILE* file, png_uint_32 width,
                    png_uint_32 height, const std::uint8_t* bgra, std::size_t pitch, bool withAlpha,
                    png_bytep row) {
    // Must come before the other libpng calls here: an error in any of them returns to this point
    // a second time, with a nonzero value. Nothing changed since is read after the jump.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_compression_level(png, kPngImageCompression);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, width, height, 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const std::size_t channels = withAlpha ? 4 : 3;
    // Rows are reordered in the scratch row, so the caller's pixels are not modified: bytes 10 20
    // 30 FF are written as 30 20 10, with FF following only when alpha is kept.
    for (png_uint_32 y = 0; y < height; ++y) {
        const std::uint8_t* src = bgra + y * pitch;
        png_bytep dst = row;
        for (png_uint_32 x = 0; x < width; ++x, src += 4, dst += channels) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            if (withAlpha) dst[3] = src[3];
        }
        png_write_row(png, row);
    }
    // Writes the closing chunk; without it the file would be incomplete.
    png_write_end(png, nullptr);
    return true;
}

struct PngImageHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
};

// Checks the signature and reads the chunks before the image data.
bool pngImageReadHeader(png_structp png, png_infop info, std::FILE* file, PngImageHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        return false;
    }
    png_init_io(png, file);
    // The eight signature bytes have already been read from the file, so libpng must be told not
    // to expect them again.
    png_set_sig_bytes(png, sizeof signature);
    // Set before the header is read, so that an image with a longer side fails inside
    // png_read_info and comes back through setjmp.
    png_set_user_limits(png, kPngImageMaxSide, kPngImageMaxSide);
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType,
                 &interlace, nullptr, nullptr);
    (void)png_set_interlace_handling(png);
    // Applies the interlace handling requested above, so that png_read_image runs all the passes
    // itself and png_get_rowbytes reports the final row size.
    png_read_update_info(png, info);
    return true;
}

// Reads the image data into the rows and checks the chunks after it.
bool pngImageReadRows(png_structp png, png_infop info, png_bytepp rows) {
    // The jump target set while reading the header died with that function's frame, so this helper
    // needs its own.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reading on to the end makes a file that is cut off after its pixels count as a failure.
    png_read_end(png, info);
    return true;
}

// Allocations here may throw; readPng catches that, and the handle's destructor frees libpng's
// structures and the file on the way out.
bool pngImageRead(const char* path, UINT& width, UINT& height, std::vector<std::uint8_t>& bgra) {
    if (path == nullptr) return false;
    PngImageHandle handle(false);
    if (!handle.ok()) return false;
    handle.file = std::fopen(path, "rb");
    // The file's length is needed for the inflation check below; the position then goes back to
    // the start for the signature.
    if (handle.file == nullptr || std::fseek(handle.file, 0, SEEK_END) != 0) return false;
    const long fileSize = std::ftell(handle.file);
    if (fileSize < 0 || std::fseek(handle.file, 0, SEEK_SET) != 0) return false;
    PngImageHeader header;
    if (!pngImageReadHeader(handle.png, handle.info, handle.file, &header)) return false;
    // Palette, grey and 16-bit images are refused, not converted.
    if (header.bitDepth != 8 ||
        (header.colorType != PNG_COLOR_TYPE_RGB && header.colorType != PNG_COLOR_TYPE_RGB_ALPHA) ||
        header.width == 0 || header.height == 0 || header.width > kPngImageMaxSide ||
        header.height > kPngImageMaxSide) {
        return false;
    }
    const std::size_t channels = header.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    const std::size_t rowBytes = header.width * channels;
    // The first test proves that libpng's rows fit the buffer about to be made. The second counts
    // one filter byte per row: a 100 x 100 RGB image inflates to 301 * 100 = 30100 bytes, so a
    // file under 30 bytes is refused.
    if (png_get_rowbytes(handle.png, handle.info) != rowBytes ||
        std::uint64_t{rowBytes + 1} * header.height >
            static_cast<std::uint64_t>(fileSize) * kPngImageMaxInflation) {
        return false;
    }
    std::vector<png_byte> pixels(rowBytes * header.height);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = pixels.data() + y * rowBytes;
    if (!pngImageReadRows(handle.png, handle.info, rows.data())) return false;

    std::vector<std::uint8_t> out(std::size_t{header.width} * header.height * 4);
    const png_byte* src = pixels.data();
    for (std::size_t i = 0; i < out.size(); i += 4, src += channels) {
        out[i + 0] = src[2];
        out[i + 1] = src[1];
        out[i + 2] = src[0];
        // RGB files carry no alpha, so their pixels become opaque.
        out[i + 3] = channels == 4 ? src[3] : 0xFF;
    }
    // The outputs are written only now, after the last step that can fail.
    width = header.width;
    height = header.height;
    bgra.swap(out);
    return true;
}

}  // namespace

bool writePng(const char* path, UINT width, UINT height, const std::uint8_t* bgra, UINT pitch,
              bool withAlpha) {
    // The pitch is compared in 64 bits, because width * 4 could wrap in 32: a width of 0x40000000
    // would give 0.
    if (path == nullptr || *path == '\0' || bgra == nullptr || width == 0 || height == 0 ||
        width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX ||
        std::uint64_t{pitch} < std::uint64_t{width} * 4) {
        return false;
    }
    // The scratch row lives here and not in pngImageEncode, where a jump out of libpng would skip
    // its destructor.
    std::vector<png_byte> row;
    try {
        row.resize(std::size_t{width} * 4);
    } catch (...) {
        return false;
    }
    // The temporary name shares the target's directory, so the rename stays within one file system
    // and replaces the target in a single step. mkstemp fills in the X characters in place.
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file readable by its owner only; this lets others read the finished
    // image.
    bool ok = ::fchmod(fd, 0644) == 0;
    {
        PngImageHandle handle(true);
        handle.file = ok ? ::fdopen(fd, "wb") : nullptr;
        // fdopen takes over the descriptor only when it succeeds, so on this path it still has to
        // be closed directly.
        if (handle.file == nullptr) {
            ::close(fd);
            ok = false;
        }
        ok = ok && handle.ok() &&
             pngImageEncode(handle.png, handle.info, handle.file, width, height, bgra, pitch,
                            withAlpha, row.data());
        if (handle.file != nullptr) {
            // The data is forced to disk before the rename, so that a crash should not leave the
            // target's name on a partly written file.
            ok = ok && std::fflush(handle.file) == 0 && ::fsync(::fileno(handle.file)) == 0;
            // fclose stands first so that it runs even when ok is already false; its own failure
            // also counts. The pointer is then cleared to stop the handle closing the file again.
            ok = std::fclose(handle.file) == 0 && ok;
            handle.file = nullptr;
        }
    }
    if (ok) ok = ::rename(temp.c_str(), path) == 0;
    // After any failure the temporary file is removed and an existing target keeps its old
    // contents.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool readPng(const char* path, UINT& width, UINT& height, std::vector<std::uint8_t>& bgra) {
    bool ok = false;
    try {
        ok = pngImageRead(path, width, height, bgra);
    } catch (...) {
        ok = false;
    }
    // A failed read empties all three outputs, so the caller cannot mistake older pixels for the
    // new image.
    if (!ok) {
        width = 0;
        height = 0;
        bgra.clear();
    }
    return ok;
}

}  // namespace d3d9
