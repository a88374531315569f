// The x86 SIMD R, G, B to B, G, R kernels and the byte-shuffle tables they share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)

namespace tintora::x86 {

// The source byte of output byte i: the same pixel, channel 2 - i % 3.
constexpr std::size_t swappedByte(std::size_t i) {
    return i - i % 3 + 2 - i % 3;
}

// Shuffle control for 16-byte lanes: lane l of the output holds bytes from output chunk
// firstChunk + l, taken from source chunk firstChunk + l + delta; bytes that come from another
// chunk get 0x80, which the byte shuffle turns into zero.
template <std::size_t kLanes>
constexpr std::array<std::int8_t, 16 * kLanes> laneShuffle(std::size_t firstChunk, int delta) {
    std::array<std::int8_t, 16 * kLanes> control{};
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        const std::size_t chunk = firstChunk + lane;
        const auto sourceStart = static_cast<std::ptrdiff_t>(chunk) * 16 + delta * 16;
        for (std::size_t j = 0; j < 16; ++j) {
            const auto from =
                static_cast<std::ptrdiff_t>(swappedByte(chunk * 16 + j)) - sourceStart;
            control[lane * 16 + j] =
                from >= 0 && from < 16 ? static_cast<std::int8_t>(from) : std::int8_t{-128};
        }
    }
    return control;
}

// Each kernel keeps the contract of SwapKernel.
void swapRedBlueSsse3(const std::uint8_t* rgb, std::uint8_t* bgr, std::size_t pixels);
void swapRedBlueAvx2(const std::uint8_t* rgb, std::uint8_t* bgr, std::size_t pixels);
void swapRedBlueAvx512(const std::uint8_t* rgb, std::uint8_t* bgr, std::size_t pixels);

}  // namespace tintora::x86

#endif
