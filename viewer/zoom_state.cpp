// The zoom levels and the arithmetic between frame pixels and shown pixels.
#include "viewer/zoom_state.h"

#include <algorithm>
#include <array>

namespace tintora {

namespace {

// Ordered from smallest to largest, because stepping the zoom adds or subtracts one from the
// index.
constexpr std::array<ZoomLevel, 14> kLevels = {{{16, true},
                                                {8, true},
                                                {4, true},
                                                {2, true},
                                                {1, false},
                                                {2, false},
                                                {3, false},
                                                {4, false},
                                                {6, false},
                                                {8, false},
                                                {12, false},
                                                {16, false},
                                                {24, false},
                                                {32, false}}};

// Division rounding towards minus infinity, for positions left of or above the picture.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Needs a positive b. For -5 and 4 it gives -((5 + 3) / 4) = -2, where plain division would
    // give -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

std::span<const ZoomLevel> ZoomState::levels() {
    return kLevels;
}

int ZoomState::actualIndex() {
    // Must stay the position of {1, false} in kLevels.
    return 4;
}

void ZoomState::setIndex(int index) {
    // Stepping past either end therefore stays on the end level.
    index_ = std::clamp(index, 0, static_cast<int>(kLevels.size()) - 1);
}

void ZoomState::limitTo(std::int64_t width, std::int64_t height) {
    // Stops at 1:1 even if the picture is still too long there; reduced levels are left alone.
    while (index_ > actualIndex() &&
           (shownLength(width) > kMaxShownLength || shownLength(height) > kMaxShownLength)) {
        --index_;
    }
}

std::int64_t ZoomState::shownLength(ZoomLevel level, std::int64_t length) {
    // Reduction rounds up so that a partial last block still gets a shown pixel: 10 at factor 4
    // gives 13 / 4 = 3.
    return level.reduced ? (length + level.factor - 1) / level.factor : length * level.factor;
}

std::int64_t ZoomState::framePosition(std::int64_t shown) const {
    const ZoomLevel zoom = level();
    // Reduced, this is the first frame pixel of the block: shown 3 at factor 4 gives 12.
    return zoom.reduced ? shown * zoom.factor : floorDiv(shown, zoom.factor);
}

std::int64_t ZoomState::shownPosition(std::int64_t frame) const {
    const ZoomLevel zoom = level();
    // Not an exact inverse when reduced: frame 13 at factor 4 gives 3, which framePosition turns
    // back into 12.
    return zoom.reduced ? floorDiv(frame, zoom.factor) : frame * zoom.factor;
}

}  // namespace tintora
