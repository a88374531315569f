// Writing a bitmap as a 24-bit BMP file, and the save command's logic.
#pragma once

#include <cstdint>
#include <string>

namespace tintora {

class Bitmap;

// Writes the bitmap in BMP layout (54-byte header, bottom row first) to fileName, replacing an
// existing regular file. Throws Error(CannotCreateFile) with the name when the file cannot be
// created or is not a regular file (a FIFO, a device: refused at once, never waited on), and
// Error(WriteFailed) when writing fails part-way. The file is closed either way.
void saveBitmapAsBmp(const Bitmap& bitmap, const std::string& fileName);

// The save command after its dialog: writes the BMP file of the R, G, B frame to fileName as
// saveBitmapAsBmp would write its bitmap, converting the rows a bounded batch at a time instead
// of building the whole bitmap first. Same errors.
void saveFrameAsBmp(const std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                    const std::string& fileName);

// Writes the bitmap's BMP bytes to an open file descriptor at its position, in gathered writes of
// a bounded number of rows: the writer behind saveBitmapAsBmp. Returns 0, or the errno value of the
// failed write. SIGXFSZ is ignored while it writes, so a file-size limit gives EFBIG.
int writeBmp(const Bitmap& bitmap, int fd);

}  // namespace tintora
