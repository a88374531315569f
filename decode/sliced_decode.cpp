// Reads and converts a frame one cache-sized slice at a time, handing each slice on; a large
// frame's file is read on a second thread while the slices already in are converted.
#include "decode/sliced_decode.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "base/file_input.h"
#include "colour/conversion.h"
#include "decode/background_reader.h"
#include "format/frame_geometry.h"
#include "format/frame_sequence.h"

namespace tintora {

static_assert(kDecodeSlicePixels % 2 == 0, "a slice holds whole groups");
static_assert(kDecodeReadBytes % (kDecodeSlicePixels * 2) == 0, "a read holds whole slices");

namespace {

// Waits, on every way out of a decode, until the reader is done with the file and the buffer.
class FinishReading {
  public:
    explicit FinishReading(BackgroundReader* reader) : reader_(reader) {}
    ~FinishReading() {
        if (reader_ != nullptr) {
            reader_->finish();
        }
    }
    FinishReading(const FinishReading&) = delete;
    FinishReading& operator=(const FinishReading&) = delete;

  private:
    BackgroundReader* reader_;
};

}  // namespace

void DecodeFrameInSlices(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                         std::uint8_t* input, std::uint64_t frameNumber, PixelOrder order,
                         DecodeSink& sink, BackgroundReader* reader, const ColourMatrix& matrix) {
    DecodeFrameInSlicesAt(fd, frameBuffer, width, height, input,
                          frameOffset(frameNumber, frameBytes(pixelFormat(order), width, height)),
                          order, sink, reader, matrix);
}

void DecodeFrameInSlicesAt(int fd, std::uint8_t* frameBuffer, std::int32_t width,
                           std::int32_t height, std::uint8_t* input, std::uint64_t offset,
                           PixelOrder order, DecodeSink& sink, BackgroundReader* reader,
                           const ColourMatrix& matrix) {
    sink.start(width, height);
    const PixelFormat& format = pixelFormat(order);
    const std::size_t wanted = frameBytes(format, width, height);
    if (wanted == 0) {
        return;
    }
    // A frame that one read brings in whole gains nothing from a second thread.
    BackgroundReader* const ahead = wanted > kDecodeReadBytes ? reader : nullptr;
    const FinishReading finishing(ahead);
    if (ahead != nullptr) {
        ahead->start(fd, input, wanted, offset);
    }
    // Read here otherwise. An offset beyond what the system can address lies past the end of
    // any file; once a read comes up short, so does everything after it.
    bool ended = !blockAddressable(offset, wanted);
    std::size_t readUpTo = 0;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t first = 0; first < pixels; first += kDecodeSlicePixels) {
        const std::size_t count = std::min(kDecodeSlicePixels, pixels - first);
        // Bytes from the frame's start that hold every sample of this slice's pixels.
        const std::size_t end = leadingBytes(format, width, height, first + count);
        if (ahead != nullptr) {
            ahead->waitFor(end);
        }
        while (ahead == nullptr && readUpTo < end) {
            const std::size_t bytes = std::min(kDecodeReadBytes, wanted - readUpTo);
            if (ended) {
                std::memset(input + readUpTo, 0xFF, bytes);
            } else {
                ended = readPaddedAt(fd, input + readUpTo, bytes,
                                     static_cast<off_t>(offset + readUpTo)) < bytes;
            }
            readUpTo += bytes;
        }
        std::uint8_t* rgb = frameBuffer + first * 3;
        convertFramePixels(format, input, width, height, first, count, rgb, matrix);
        sink.slice(first, rgb, count);
    }
}

}  // namespace tintora
