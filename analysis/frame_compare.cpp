// Comparing two frames: squared errors per plane, MSE and PSNR, and the difference picture.
#include "analysis/frame_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "colour/conversion.h"

namespace tintora {

// Turns two frames' bytes into squared-error totals, and those into PSNR figures. Byte-sized
// samples are summed blindly by position within a 4-byte group, then errors() picks out the
// positions belonging to Y, Cb and Cr and subtracts slots that hold no sample. Wider samples take
// a separate route that tests each slot before counting it. A plane's runs must therefore arrive
// in order through its end before errors() is read. The difference picture works on RGB bytes and
// shares no state with the sums.
void addPositionSums(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes,
                     PositionSums& sums) {
    const std::size_t groups = bytes / 4;
    bestSquaredErrorKernel()(a, b, groups, sums);
    // The tail keeps its positions because it starts on a multiple of 4: with 10 bytes the kernel
    // takes two groups, and bytes 8 and 9 go to sums[0] and sums[1].
    for (std::size_t i = groups * 4; i < bytes; ++i) {
        const int d = int{a[i]} - int{b[i]};
        sums[i % 4] += static_cast<std::uint64_t>(d * d);
    }
}

// The format is held by reference, so it must outlive this object.
FrameErrorSums::FrameErrorSums(const PixelFormat& format, std::int32_t width, std::int32_t height)
    : format_(format),
      counts_(sampleCounts(format, width, height)),
      width_(width < 1 ? 0 : static_cast<std::size_t>(width)) {
    for (int p = 0; p < planeCount(format); ++p)
        planes_[static_cast<std::size_t>(p)] = planeSpan(format, width, height, p);
}

void FrameErrorSums::add(int plane, std::size_t done, const std::uint8_t* a, const std::uint8_t* b,
                         std::size_t bytes) {
    if (format_.bytesPerSample > 1) {
        addWide(plane, done, a, b, bytes);
        return;
    }
    const auto index = static_cast<std::size_t>(plane);
    addPositionSums(a, b, bytes, sums_[index]);
    const std::size_t planeBytes = planes_[index].bytes();
    // Slots without a sample can only be found at the plane's end, so earlier runs stop here.
    // Without that last run the correction is not made.
    if (done + bytes != planeBytes)
        return;
    // The plane ends in this run: its slots past a component's stored samples hold none.
    const auto takeOut = [&](const SamplePlace& place, std::size_t stored, std::uint64_t& unheld) {
        if (place.plane != plane)
            return;
        const auto step = static_cast<std::size_t>(place.step);
        const auto first = static_cast<std::size_t>(place.offset);
        // With offset 1, step 2, three stored samples and an 8-byte plane, this starts at 1 + 3 *
        // 2 = 7 and takes out that one slot.
        for (std::size_t at = first + stored * step; at < planeBytes; at += step) {
            // Slots before this run are not in a and b, and at - done would wrap around.
            if (at >= done) {
                const int d = int{a[at - done]} - int{b[at - done]};
                unheld += static_cast<std::uint64_t>(d * d);
            }
        }
    };
    takeOut(format_.y, counts_.y, unheld_.y);
    takeOut(format_.cb, counts_.cb, unheld_.cb);
    takeOut(format_.cr, counts_.cr, unheld_.cr);
}

void FrameErrorSums::addWide(int plane, std::size_t done, const std::uint8_t* a,
                             const std::uint8_t* b, std::size_t bytes) {
    const PlaneSpan& span = planes_[static_cast<std::size_t>(plane)];
    // A row of no bytes would make the modulo below divide by zero.
    if (span.rowBytes == 0)
        return;
    const auto wordBytes = static_cast<std::size_t>(format_.bytesPerSample);
    const int fields = std::max(format_.fieldsPerWord, 1);
    // Each word's slots, the components whose samples they are and whether the row holds them.
    struct Part {
        const SamplePlace* place;
        int shiftX;
        std::uint64_t* sum;
    };
    const Part parts[] = {{&format_.y, 0, &wide_.y},
                          {&format_.cb, format_.chromaShiftX, &wide_.cb},
                          {&format_.cr, format_.chromaShiftX, &wide_.cr}};
    // Samples a row holds of a component: a frame whose rows run on is one row of them all.
    const auto rowSamples = [&](const Part& part) -> std::size_t {
        if (format_.rowsRunOn)
            return part.place == &format_.y ? counts_.y : counts_.cb;
        // Rounds up, so a partly covered chroma sample counts: width 5 with shift 1 gives (5 + 1)
        // >> 1 = 3.
        return (width_ + (std::size_t{1} << part.shiftX) - 1) >> part.shiftX;
    };
    for (std::size_t i = 0; i + wordBytes <= bytes; i += wordBytes) {
        const std::size_t inRow = (done + i) % span.rowBytes;
        for (int field = 0; field < fields; ++field) {
            // The slot is counted in bytes for plain words but in fields for packed ones, the
            // units in which offset and step are then applied. With three fields in a 4-byte word,
            // byte 8 and field 1 give slot 8 / 4 * 3 + 1 = 7.
            const std::size_t slot = format_.fieldsPerWord == 0
                                         ? inRow
                                         : inRow / wordBytes * static_cast<std::size_t>(fields) +
                                               static_cast<std::size_t>(field);
            for (const Part& part : parts) {
                const SamplePlace& place = *part.place;
                const auto offset = static_cast<std::size_t>(place.offset);
                const auto step = static_cast<std::size_t>(place.step);
                // The order matters: the plane test keeps a component stored elsewhere from
                // reaching the division by its step, and slot < offset guards the unsigned
                // subtraction. The last test leaves out row padding, so this route needs no later
                // correction.
                if (place.plane != plane || slot < offset || (slot - offset) % step != 0 ||
                    (slot - offset) / step >= rowSamples(part))
                    continue;
                const int fieldBits = format_.fieldsPerWord == 0 ? 0 : field * format_.depth;
                const int d =
                    sampleValue(format_, a + i, fieldBits) - sampleValue(format_, b + i, fieldBits);
                *part.sum += static_cast<std::uint64_t>(d * d);
            }
        }
    }
}

PlaneErrors FrameErrorSums::errors() const {
    if (format_.bytesPerSample > 1)
        return wide_;
    // A component's samples lie every `step` bytes from `offset`, steps that divide the 4-byte
    // group, so they are the positions of the plane's sums that step from offset % step.
    const auto sumOf = [&](const SamplePlace& place) -> std::uint64_t {
        // An absent component has a negative plane, which must not be used as an index.
        if (place.plane < 0)
            return 0;
        const PositionSums& sums = sums_[static_cast<std::size_t>(place.plane)];
        std::uint64_t total = 0;
        // Offset 1 with step 2 adds positions 1 and 3; step 1 adds all four.
        for (int position = place.offset % place.step; position < 4; position += place.step)
            total += sums[static_cast<std::size_t>(position)];
        return total;
    };
    // The subtraction cannot wrap, since add() put the same squares into these sums before
    // recording them as unheld.
    return {sumOf(format_.y) - unheld_.y, sumOf(format_.cb) - unheld_.cb,
            sumOf(format_.cr) - unheld_.cr};
}

PlaneErrors planeErrors(const PixelFormat& format, const std::uint8_t* a, const std::uint8_t* b,
                        std::int32_t width, std::int32_t height) {
    FrameErrorSums sums(format, width, height);
    for (int p = 0; p < planeCount(format); ++p) {
        const PlaneSpan span = planeSpan(format, width, height, p);
        // The whole plane is one run from 0, so the end-of-plane correction happens in this call.
        sums.add(p, 0, a + span.start, b + span.start, span.bytes());
    }
    return sums.errors();
}

double psnrOfMse(double mse, int peak) {
    if (mse == 0) {
        return std::numeric_limits<double>::infinity();
    }
    // Squaring as a double avoids integer overflow for a large peak. A peak of 255 and an MSE of
    // 65.025 give a ratio of 1000, hence 30 dB.
    const double top = peak;
    return 10 * std::log10(top * top / mse);
}

PlanePsnr planePsnr(const PlaneErrors& errors, std::size_t pixelCount, std::uint64_t frames) {
    return planePsnr(errors, SampleCounts{pixelCount, (pixelCount + 1) / 2, (pixelCount + 1) / 2},
                     255, frames);
}

PlanePsnr planePsnr(const PlaneErrors& errors, const SampleCounts& samples, int peak,
                    std::uint64_t frames) {
    // The mean of the frames' MSEs is the total squared error over all their samples, since
    // every frame has the same number of samples.
    const auto psnrOf = [frames, peak](std::uint64_t error, std::size_t count) {
        // No samples would mean 0 / 0; infinity is returned instead, and the chroma flag below
        // tells an absent plane from an identical one.
        if (count == 0)
            return psnrOfMse(0);
        return psnrOfMse(
            static_cast<double>(error) / (static_cast<double>(count) * static_cast<double>(frames)),
            peak);
    };
    return {psnrOf(errors.y, samples.y), psnrOf(errors.cb, samples.cb),
            psnrOf(errors.cr, samples.cr), samples.cb != 0 && samples.cr != 0};
}

std::string formatPsnr(double psnr) {
    if (std::isinf(psnr)) {
        return "inf";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", psnr);
    return text;
}

void differencePicture(const std::uint8_t* rgbA, const std::uint8_t* rgbB, std::uint8_t* out,
                       std::size_t bytes) {
    // A plain loop the compiler vectorises; only pictures asked for are made.
    for (std::size_t i = 0; i < bytes; ++i) {
        // Equal bytes give mid-grey 128, a difference of 10 gives 168, and differences from 32 up
        // or -32 down saturate. Both inputs are read at i before out[i] is written, which is what
        // lets out be one of them.
        out[i] = static_cast<std::uint8_t>(ClampByte(128 + 4 * (int{rgbA[i]} - int{rgbB[i]})));
    }
}

}  // namespace tintora
