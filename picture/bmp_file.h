// Writing a bitmap as a 24-bit BMP file, and the save command's logic.
#pragma once

#include <cstdint>
#include <string>

namespace tintora {

class Bitmap;

// Writes the bitmap in BMP layout (54-byte header, bottom row first) to fileName, replacing an
// existing file. Throws Error("ファイル <name> を作成できません") when the file cannot be
// created and Error("ストリームへの書き込みエラー") when writing fails part-way.
void saveBitmapAsBmp(const Bitmap& bitmap, const std::string& fileName);

// The save command after its dialog: builds the bitmap of the frame and writes it to fileName.
void saveFrameAsBmp(const std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                    const std::string& fileName);

}  // namespace tintora
