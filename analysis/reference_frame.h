// A reference file read frame for frame beside the frame on show: its frame, the PSNR of the
// frame on show against it, and their difference picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analysis/frame_compare.h"
#include "colour/colour_matrix.h"
#include "format/frame_layout.h"
#include "format/pixel_format.h"

namespace tintora {

class ReferenceFrame {
  public:
    // Reads frame `frame` (from 1) of the regular file `fileName` at width x height (a size
    // checkFrameSize accepts) in the given order, converts it under the colour matrix, and notes
    // the file's length; bytes past the file's end read as 255. A YUV4MPEG2 file is read by its own
    // header: when that gives another size or format, the file holds no frame to compare with.
    // Returns false, with everything as it was, when the file cannot be opened. Throws
    // Error(Yuv4mpegHeaderUnreadable), with everything as it was, for a header that cannot be
    // read, and std::bad_alloc when its buffers cannot be had.
    bool load(const std::string& fileName, std::int32_t width, std::int32_t height,
              std::uint64_t frame, PixelOrder order,
              const ColourMatrix& matrix = kFixedCoefficients);

    // Compares the frame on show, given by its raw bytes (the size and order of the last load),
    // with the reference's frame: their PSNRs.
    void compareWith(const std::uint8_t* frameBytes);
    // Makes the difference picture 128 + 4 x (shown - reference) of the frame on show, given by
    // its RGB frame buffer, and the reference's frame. It takes a pass over both pictures, so it
    // is made only when it is to be shown.
    void makeDifference(const std::uint8_t* frameRgb);

    // Whether the file holds at least the first byte of the frame last read, at the size and
    // format it was read at: a frame past its end is no frame of it, though it reads as all 255.
    bool holdsFrame() const;
    // Whether the file holds exactly frameCount whole frames at the size of the last load (for a
    // YUV4MPEG2 file: behind their FRAME lines, with nothing after them).
    bool lengthMatches(std::uint64_t frameCount) const;

    const std::string& fileName() const { return fileName_; }
    std::uint64_t fileLength() const { return fileLength_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // The reference frame's raw bytes and RGB frame buffer; null before the first load.
    const std::uint8_t* bytes() const { return bytes_.get(); }
    const std::uint8_t* rgb() const { return rgb_.get(); }
    // The PSNRs of the last comparison, and the difference picture (an RGB frame buffer) made
    // since the last load, null before it is made.
    const PlanePsnr& psnr() const { return psnr_; }
    const std::uint8_t* difference() const { return differenceMade_ ? difference_.get() : nullptr; }

  private:
    std::size_t pixels() const;  // of a frame at the size of the last load

    std::string fileName_;
    std::uint64_t fileLength_ = 0;
    std::uint64_t frame_ = 1;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::size_t byteCount_ = 0;  // raw bytes of one frame at the size and order of the last load
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::unique_ptr<std::uint8_t[]> rgb_;
    std::unique_ptr<std::uint8_t[]> difference_;
    PixelOrder order_ = PixelOrder::Uyvy;
    // Where the file's frames lie, and whether they are of the size and format asked for.
    std::optional<FrameLayout> layout_;
    // What the layout was made from: the file as it then was, and the size and format asked for.
    // A later load of the same, unchanged file keeps the layout rather than read all of a
    // YUV4MPEG2 file's FRAME lines again.
    struct LayoutSource {
        std::string fileName;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t length = 0;
        std::int64_t modified = 0;  // nanoseconds
        std::int64_t changed = 0;   // nanoseconds
        std::int32_t width = 0;
        std::int32_t height = 0;
        PixelOrder order = PixelOrder::Uyvy;
        bool operator==(const LayoutSource&) const = default;
    };
    LayoutSource layoutSource_;
    bool layoutMatches_ = false;
    PlanePsnr psnr_{0, 0, 0};
    bool differenceMade_ = false;
};

// "PSNR Y=xx.xx Cb=xx.xx Cr=xx.xx", each value with two decimals or "inf"; "PSNR Y=xx.xx" for a
// format without chroma samples.
std::string psnrText(const PlanePsnr& psnr);

}  // namespace tintora
