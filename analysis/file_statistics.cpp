// The statistics of frames of an open frame file, read a band of rows at a time.
#include "analysis/file_statistics.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

#include "base/file_input.h"

namespace tintora {

namespace {

// Reads size bytes from start + skip, as readPaddedFrom; a sum past 64 bits lies past the end of
// any file, so those bytes all read as 255.
void readAt(int fd, std::uint8_t* buffer, std::size_t size, std::uint64_t start,
            std::uint64_t skip) {
    const std::uint64_t from = skip > std::numeric_limits<std::uint64_t>::max() - start
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : start + skip;
    readPaddedFrom(fd, buffer, size, from);
}

}  // namespace

FileStatistician::FileStatistician(std::int32_t width, std::int32_t height,
                                   const PixelFormat& format, const ColourMatrix& matrix)
    : width_(width), height_(height), format_(format), statistician_(format, matrix) {
    // An even number of rows, so that every band starts on a chroma row and a whole group.
    const std::size_t rowBytes = std::max<std::size_t>(1, frameBytes(format, width, 2) / 2);
    bandRows_ = static_cast<std::int32_t>(std::clamp<std::size_t>(
        kBandBytes / rowBytes / 2 * 2, 2, static_cast<std::size_t>(std::max(height, 2))));
}

FrameStatistics FileStatistician::measureBands(int fd, std::uint64_t offset, std::int32_t first,
                                               std::int32_t last,
                                               std::vector<std::uint8_t>& buffer) const {
    FrameStatistics total;
    total.chroma = holdsChroma(format_);
    for (std::int32_t band = first; band < last; ++band) {
        const std::int32_t firstRow = band * bandRows_;
        const std::int32_t rows = std::min(bandRows_, height_ - firstRow);
        const RowBand runs = rowBand(format_, width_, height_, firstRow, rows);
        // The band's runs laid end to end make a frame of its rows.
        std::size_t done = 0;
        for (int r = 0; r < runs.count; ++r) {
            const ByteRun& run = runs.runs[static_cast<std::size_t>(r)];
            if (buffer.size() < done + run.bytes)
                buffer.resize(done + run.bytes);
            readAt(fd, buffer.data() + done, run.bytes, offset, run.offset);
            done += run.bytes;
        }
        total.add(statistician_.measure(buffer.data(), width_, rows, 1));
    }
    return total;
}

FrameStatistics FileStatistician::measureAt(int fd, std::uint64_t offset, unsigned threads) {
    const std::int32_t bands = (height_ + bandRows_ - 1) / bandRows_;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // A frame of a few bands is not worth a thread.
    const auto parts = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::min<std::int64_t>(threads, bands / 4), 1, bands));
    if (buffers_.size() < static_cast<std::size_t>(parts))
        buffers_.resize(static_cast<std::size_t>(parts));
    std::vector<FrameStatistics> results(static_cast<std::size_t>(parts));
    std::vector<std::thread> workers;
    for (std::int32_t p = 1; p < parts; ++p) {
        const auto work = [this, p, parts, bands, fd, offset, &results] {
            results[static_cast<std::size_t>(p)] =
                measureBands(fd, offset, bands * p / parts, bands * (p + 1) / parts,
                             buffers_[static_cast<std::size_t>(p)]);
        };
        // Where no thread can be had, the part is done here.
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            work();
        }
    }
    results[0] = measureBands(fd, offset, 0, bands / parts, buffers_[0]);
    for (std::thread& worker : workers)
        worker.join();
    FrameStatistics total = results[0];
    for (std::size_t p = 1; p < results.size(); ++p)
        total.add(results[p]);
    return total;
}

}  // namespace tintora
