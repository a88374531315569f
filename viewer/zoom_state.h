// The picture's zoom: the list of levels, the level on show, and mapping lengths and positions
// between frame pixels and shown pixels.
#pragma once

#include <cstdint>
#include <span>

namespace tintora {

// A zoom level: each frame pixel shown as factor x factor pixels, or, when `reduced`, each
// factor x factor block of frame pixels shown as one pixel.
struct ZoomLevel {
    int factor;
    bool reduced;
    friend bool operator==(const ZoomLevel&, const ZoomLevel&) = default;
};

class ZoomState {
  public:
    // 1/16, 1/8, 1/4, 1/2, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, smallest first.
    static std::span<const ZoomLevel> levels();
    // The position of 1:1 in levels().
    static int actualIndex();

    ZoomLevel level() const { return levels()[static_cast<std::size_t>(index_)]; }
    int index() const { return index_; }
    bool isActual() const { return index_ == actualIndex(); }
    // Sets the level by its position in levels(), clamped to the list.
    void setIndex(int index);
    // Steps down to the largest level at which a width x height frame is shown no longer than
    // kMaxShownLength either way (1:1 always is).
    void limitTo(std::int64_t width, std::int64_t height);
    // The longest side a shown picture may have, so that scroll positions fit an int.
    static constexpr std::int64_t kMaxShownLength = 0x3FFFFFFF;

    // Shown length of `length` frame pixels: length * n, or ceil(length / n) when reduced.
    std::int64_t shownLength(std::int64_t length) const { return shownLength(level(), length); }
    static std::int64_t shownLength(ZoomLevel level, std::int64_t length);
    // The frame pixel a shown pixel belongs to (shown pixels from 0; floor for negatives).
    std::int64_t framePosition(std::int64_t shown) const;
    // The first shown pixel of frame pixel `frame` (of its block when reduced).
    std::int64_t shownPosition(std::int64_t frame) const;

  private:
    int index_ = actualIndex();
};

}  // namespace tintora
