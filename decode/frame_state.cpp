// The frame state of the viewer: current file, frame size, RGB buffer, and loading a file into it.
#include "decode/frame_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "base/error.h"
#include "base/file_input.h"
#include "base/whole_number.h"
#include "decode/background_reader.h"
#include "decode/decode_frame.h"
#include "format/frame_geometry.h"
#include "format/frame_sequence.h"
#include "format/yuv4mpeg.h"

namespace tintora {

namespace {

void defaultAllocationFailure() {
    std::fputs("NULL\n", stderr);
    std::exit(1);
}

AllocationFailureHandler& allocationFailureHandler() {
    static AllocationFailureHandler handler = defaultAllocationFailure;
    return handler;
}

}  // namespace

void reportAllocationFailure() {
    if (const auto& handler = allocationFailureHandler())
        handler();
    // A handler must not return; if one does, end the program as the default would.
    defaultAllocationFailure();
    std::abort();
}

void setAllocationFailureHandler(AllocationFailureHandler handler) {
    allocationFailureHandler() = handler ? std::move(handler) : defaultAllocationFailure;
}

DecodedFrame::~DecodedFrame() {
    std::free(rgb);
    std::free(input);
}

void DecodedFrame::hold(FrameSize size, std::size_t bytes) {
    const std::size_t wanted = frameBufferBytes(size.width, size.height);
    if (rgb == nullptr || rgbBytes < wanted) {
        std::free(rgb);
        rgbBytes = 0;
        rgb = static_cast<std::uint8_t*>(std::malloc(wanted));
        if (rgb == nullptr) {
            throw std::bad_alloc();
        }
        rgbBytes = wanted;
    }
    if (input == nullptr || inputBytes < bytes) {
        std::free(input);
        inputBytes = 0;
        input = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(bytes, 1)));
        if (input == nullptr) {
            throw std::bad_alloc();
        }
        inputBytes = bytes;
    }
}

FrameState::~FrameState() {
    FreeFrameBuffer();
}

void FrameState::AllocFrameBuffer() {
    // A size no buffer can be made for is refused before anything is allocated.
    checkFrameSize(FrameWidth, FrameHeight);
    FrameBuffer =
        static_cast<std::uint8_t*>(std::malloc(frameBufferBytes(FrameWidth, FrameHeight)));
    if (FrameBuffer == nullptr)
        reportAllocationFailure();
    // The file's bytes are read into a block kept with the frame buffer, so that loads of the
    // same size allocate nothing.
    holdInputBytes(tintora::frameBytes(pixelFormat(frameOrder_), FrameWidth, FrameHeight));
}

void FrameState::holdInputBytes(std::size_t bytes) {
    if (inputBuffer_ != nullptr && bytes <= inputBytes_)
        return;
    std::free(inputBuffer_);
    inputBuffer_ = static_cast<std::uint8_t*>(std::malloc(bytes));
    inputBytes_ = inputBuffer_ != nullptr ? bytes : 0;
    if (inputBuffer_ == nullptr)
        reportAllocationFailure();
}

void FrameState::takeFrame(DecodedFrame& frame) {
    const std::size_t shownBytes =
        FrameBuffer != nullptr ? frameBufferBytes(FrameWidth, FrameHeight) : 0;
    // The buffer on show holds at least its own frame's bytes; more is never counted on.
    std::swap(FrameBuffer, frame.rgb);
    frame.rgbBytes = shownBytes;
    std::swap(inputBuffer_, frame.input);
    std::swap(inputBytes_, frame.inputBytes);
    CurrentFile = frame.file;
    FrameWidth = frame.layout->size().width;
    FrameHeight = frame.layout->size().height;
    frameOrder_ = frame.layout->order();
    FileLength = frame.fileLength;
    FrameCount = frame.layout->frameCount();
    layout_ = frame.layout;
    // The layout on show is no longer the one scanned for the file last loaded.
    headerFileKey_ = {};
}

void FrameState::FreeFrameBuffer() {
    std::free(FrameBuffer);
    FrameBuffer = nullptr;
    std::free(inputBuffer_);
    inputBuffer_ = nullptr;
    inputBytes_ = 0;
}

int FrameState::LoadFrame(const std::string& widthText, const std::string& heightText) {
    return LoadFrame(widthText, heightText, 1, PixelOrder::Uyvy);
}

int FrameState::LoadFrame(const std::string& widthText, const std::string& heightText,
                          std::uint64_t frameNumber, PixelOrder order) {
    return LoadFrame(widthText, heightText, frameNumber, order, nullptr);
}

int FrameState::LoadFrame(const std::string& widthText, const std::string& heightText,
                          std::uint64_t frameNumber, PixelOrder order, DecodeSink* sink,
                          const ColourMatrix& matrix) {
    const FileDescriptor file(openRegularFile(CurrentFile));
    if (file.get() < 0)
        return -1;

    struct stat info {};
    const std::uint64_t fileLength =
        ::fstat(file.get(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    // A YUV4MPEG2 file gives its own size and format; its header is read, and its frames found,
    // before anything changes. The frames of the file scanned last are kept while it is unchanged.
    std::optional<FrameLayout> header;
    if (startsAsYuv4mpeg(file.get())) {
        const std::array<std::int64_t, 5> key = {
            static_cast<std::int64_t>(info.st_dev), static_cast<std::int64_t>(info.st_ino),
            static_cast<std::int64_t>(fileLength), static_cast<std::int64_t>(info.st_ctim.tv_sec),
            static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
        if (frameFromHeader() && key == headerFileKey_) {
            header = layout_;
        } else {
            header = FrameLayout::yuv4mpeg(file.get(), fileLength);
            headerFileKey_ = key;
        }
    }

    // Both texts are converted, and a new size checked, before anything is released, so that a
    // failure leaves the frame state exactly as it was.
    const std::int32_t width = header ? header->size().width : strToInt(widthText);
    const std::int32_t height = header ? header->size().height : strToInt(heightText);
    const bool renew = !FrameLoaded || FrameBuffer == nullptr || inputBuffer_ == nullptr ||
                       width != FrameWidth || height != FrameHeight;
    if (renew) {
        checkFrameSize(width, height);
        FreeFrameBuffer();
        FrameWidth = width;
        FrameHeight = height;
        AllocFrameBuffer();
    }
    if (header) {
        order = header->order();
    }
    const FrameLayout layout =
        header ? *header : FrameLayout::raw(fileLength, {FrameWidth, FrameHeight}, order);
    // Formats of one size may take different bytes a frame.
    holdInputBytes(static_cast<std::size_t>(layout.frameBytes()));
    FileLength = fileLength;
    FrameCount = layout.frameCount();
    const std::uint64_t offset = layout.frameOffset(frameNumber);
    if (sink != nullptr) {
        if (!reader_) {
            reader_ = std::make_unique<BackgroundReader>();
        }
        DecodeFrameInSlicesAt(file.get(), FrameBuffer, FrameWidth, FrameHeight, inputBuffer_,
                              offset, order, *sink, reader_.get(), matrix);
    } else {
        DecodeFrameAt(file.get(), FrameBuffer, FrameWidth, FrameHeight, inputBuffer_, offset, order,
                      matrix);
    }
    layout_ = layout;
    frameOrder_ = order;
    return 0;
}

}  // namespace tintora
