// Writing an R, G, B frame buffer as a 24-bit PNG through libpng.
#include "tools/convert/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "base/file_writing.h"

namespace tintora {

namespace {

// Where libpng's output and failures go. libpng reports failures by longjmp, so everything the
// callbacks touch lives here, outside the frames being jumped over.
struct PngSink {
    int fd = -1;
    // The errno value of the last write, 0 when it succeeded. writePng prefers its text to
    // libpng's message, which for a failed write says only "write failed".
    int writeError = 0;
    char message[128] = {};
    std::vector<std::uint8_t> buffer;
    // Bytes of buffer waiting to be written. The vector's size is the capacity and stays as
    // writePng sets it.
    std::size_t used = 0;

    // Empties the buffer even when the write fails, so a later call with nothing pending still
    // reports that failure.
    bool flush() {
        if (used > 0) {
            writeError = writeAll(fd, buffer.data(), used);
            used = 0;
        }
        return writeError == 0;
    }
};

void onWrite(png_structp png, png_bytep data, std::size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    while (length > 0) {
        // Flushes only when more bytes arrive for a full buffer. The buffer must not be of size 0,
        // or part would stay 0 and the loop would never end.
        if (sink->used == sink->buffer.size() && !sink->flush()) {
            // Does not return: it calls onError, which jumps back into encode.
            png_error(png, "write failed");
        }
        const std::size_t part = std::min(length, sink->buffer.size() - sink->used);
        std::memcpy(sink->buffer.data() + sink->used, data, part);
        sink->used += part;
        data += part;
        length -= part;
    }
}

// Ignores libpng's flush requests; writePng flushes the sink once, after the last chunk.
void onFlush(png_structp) {}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    // Keeps the first message only. At most 127 characters are copied, so the zero that ends the
    // array stays in place.
    if (sink->message[0] == '\0') {
        std::strncpy(sink->message, message, sizeof sink->message - 1);
    }
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor, so that libpng's longjmp out of it is safe.
bool encode(png_structp png, png_infop info, const std::uint8_t* rgb, png_uint_32 width,
            png_uint_32 height) {
    // Gives 0 when first reached and 1 when onError jumps here, so every libpng failure below ends
    // as false.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // libpng's usual limit is a million pixels a side; this raises it to the format's own maximum.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_write_row(png, rgb + rowBytes * y);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::string writePng(const std::uint8_t* rgb, std::int32_t width, std::int32_t height, int fd) {
    PngSink sink;
    sink.fd = fd;
    sink.buffer.resize(std::size_t{1} << 16);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    if (png == nullptr) {
        return "cannot start the PNG encoder";
    }
    png_infop info = png_create_info_struct(png);
    bool encoded = false;
    if (info != nullptr) {
        FileSizeSignalIgnored keepRunningPastSizeLimit;
        png_set_write_fn(png, &sink, onWrite, onFlush);
        // The flush writes what is left in the buffer. Without it a PNG smaller than 65536 bytes
        // would leave the file empty.
        encoded = encode(png, info, rgb, static_cast<png_uint_32>(width),
                         static_cast<png_uint_32>(height)) &&
                  sink.flush();
    }
    // Reached after success and failure alike, and also when info is null.
    png_destroy_write_struct(&png, &info);
    if (encoded) {
        return {};
    }
    if (sink.writeError != 0) {
        return std::strerror(sink.writeError);
    }
    return sink.message[0] != '\0' ? sink.message : "cannot encode the PNG";
}

}  // namespace tintora
