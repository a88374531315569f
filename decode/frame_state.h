// The frame state of the viewer: current file, frame size, RGB buffer, and loading a file into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "decode/background_reader.h"
#include "decode/sliced_decode.h"
#include "format/frame_layout.h"
#include "format/pixel_format.h"

namespace tintora {

// Called when a frame buffer cannot be allocated; must not return. The default prints "NULL" on
// stderr and exits with status 1; the viewer shows it in a message box first.
using AllocationFailureHandler = std::function<void()>;
void setAllocationFailureHandler(AllocationFailureHandler handler);
// Runs the handler, for any other allocation that fails; does not return.
[[noreturn]] void reportAllocationFailure();

// A frame decoded apart from a frame state, in buffers of its own, for FrameState::takeFrame to
// put on show; the buffers it is handed back are used for a later frame.
struct DecodedFrame {
    DecodedFrame() = default;
    ~DecodedFrame();
    DecodedFrame(const DecodedFrame&) = delete;
    DecodedFrame& operator=(const DecodedFrame&) = delete;

    // Makes the buffers hold an RGB frame of `size` and `inputBytes` raw bytes, keeping those that
    // are large enough already. Throws std::bad_alloc when the memory cannot be had.
    void hold(FrameSize size, std::size_t inputBytes);

    // The file and frame (from 1) the buffers hold, and where the file's frames lay when it was
    // read (its size and format among them) with the file's length then.
    std::string file;
    std::uint64_t frameNumber = 1;
    std::optional<FrameLayout> layout;
    std::uint64_t fileLength = 0;
    // The RGB frame and the raw bytes it was converted from, allocated with malloc.
    std::uint8_t* rgb = nullptr;
    std::size_t rgbBytes = 0;
    std::uint8_t* input = nullptr;
    std::size_t inputBytes = 0;
};

class FrameState {
  public:
    FrameState() = default;
    ~FrameState();
    FrameState(const FrameState&) = delete;
    FrameState& operator=(const FrameState&) = delete;

    // Opens CurrentFile and decodes it at the size the texts give, renewing the buffer when no
    // frame is loaded or the size differs. Returns 0, or -1 when the file cannot be opened (then
    // nothing is converted or changed). Throws Error for a size text that does not convert or a
    // size that is refused, with the state unchanged. Never changes FrameLoaded.
    int LoadFrame(const std::string& widthText, const std::string& heightText);
    // As above, for frame frameNumber (from 1) of the file, in the format `order` names; the
    // two-argument form loads frame 1 as UYVY. Sets FileLength and FrameCount; a frame past the
    // file's last reads as all 255. A YUV4MPEG2 file (known by its first bytes) is read by its
    // header instead: its size and format replace the texts and the order, and its frames are
    // those behind its FRAME lines; a header that cannot be read throws
    // Error(Yuv4mpegHeaderUnreadable), with the state unchanged.
    int LoadFrame(const std::string& widthText, const std::string& heightText,
                  std::uint64_t frameNumber, PixelOrder order);
    // As above, decoding in slices that are handed to `sink` as they are converted (none: as
    // above), under the colour matrix.
    int LoadFrame(const std::string& widthText, const std::string& heightText,
                  std::uint64_t frameNumber, PixelOrder order, DecodeSink* sink,
                  const ColourMatrix& matrix = kFixedCoefficients);
    // Allocates FrameWidth x FrameHeight x 3 bytes, not initialised, together with the block the
    // file is read into. Throws Error first for a size checkFrameSize refuses; calls the
    // allocation-failure handler when the memory cannot be had.
    void AllocFrameBuffer();
    // Puts a frame decoded elsewhere on show, as a load of it would: CurrentFile, the size, the
    // format, the layout and the buffers become the frame's, and `frame` gets the buffers that
    // were on show. FrameLoaded is left alone.
    void takeFrame(DecodedFrame& frame);
    // Releases the buffer, if any, and sets it to none; FrameLoaded is left alone.
    void FreeFrameBuffer();

    std::string CurrentFile;
    std::int32_t FrameHeight = 0;
    std::int32_t FrameWidth = 0;
    std::uint8_t* FrameBuffer = nullptr;
    bool FrameLoaded = false;
    // Length of CurrentFile at the last load, and the frames it holds at the loaded size.
    std::uint64_t FileLength = 0;
    std::uint64_t FrameCount = 1;

    // The raw bytes of the frame in the buffer, frameBytes(pixelFormat(frameOrder()), FrameWidth,
    // FrameHeight) of them (255 where the file had none), and their format; null while there is
    // no buffer.
    const std::uint8_t* frameBytes() const {
        return FrameBuffer != nullptr ? inputBuffer_ : nullptr;
    }
    PixelOrder frameOrder() const { return frameOrder_; }
    // Where the frames of CurrentFile lay at the last load; none before the first.
    const std::optional<FrameLayout>& frameLayout() const { return layout_; }
    // Whether the frame in the buffer is one of a YUV4MPEG2 file, read by its header.
    bool frameFromHeader() const { return layout_ && layout_->fromHeader(); }

  private:
    // Makes the raw-byte block hold at least `bytes`, keeping it when it already does.
    void holdInputBytes(std::size_t bytes);

    // Raw bytes of the last load, kept for the next load of the same size.
    std::uint8_t* inputBuffer_ = nullptr;
    std::size_t inputBytes_ = 0;
    PixelOrder frameOrder_ = PixelOrder::Uyvy;
    std::optional<FrameLayout> layout_;
    // What identified the file of a YUV4MPEG2 layout when it was scanned (device, inode, length
    // and change time): the same file unchanged is not scanned again for its next frame.
    std::array<std::int64_t, 5> headerFileKey_{};
    // Reads large frames ahead of their conversion when decoding in slices; made on first use.
    std::unique_ptr<BackgroundReader> reader_;
};

}  // namespace tintora
