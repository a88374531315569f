// The window's Japanese texts for the core's failures, for a comparison with a reference and for
// a frame's statistics.
#include "viewer/texts/window_texts.h"

#include <vector>

namespace tintora {

// Kinds without a case leave the switch and give the error's own what(). The at() calls throw
// std::out_of_range when an Error carries fewer values than its text uses, so code raising one of
// these kinds must supply them in the order read here.
std::string windowText(const Error& error) {
    const std::vector<std::string>& details = error.details();
    switch (error.kind()) {
        case ErrorKind::FrameSizeRefused:
            return "フレームサイズ " + details.at(0) + "×" + details.at(1) + " は扱えません";
        case ErrorKind::NotAWholeNumber:
            return "'" + details.at(0) + "' は整数ではありません";
        case ErrorKind::CannotCreateFile:
            return "ファイル " + details.at(0) + " を作成できません";
        case ErrorKind::WriteFailed:
            return "ストリームへの書き込みエラー";
        case ErrorKind::CannotWriteSettings:
            return details.at(0) + " に書き込めません";
        case ErrorKind::FolderUnreadable:
            return "フォルダ " + details.at(0) + " を読み込めません";
        case ErrorKind::ListIndexOutOfRange:
            return "リストのインデックスが範囲を超えています (" + details.at(0) + ")";
        case ErrorKind::Yuv4mpegHeaderUnreadable:
            return "YUV4MPEG2 のヘッダーを読めませんでした";
    }
    return error.what();
}

// Overloads are chosen by static type, so an Error caught as std::exception arrives here; the cast
// finds it and passes it to the overload above.
std::string windowText(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const Error*>(&failure)) {
        return windowText(*error);
    }
    return failure.what();
}

std::string comparisonText(const ReferenceFrame& reference, std::uint64_t frameCount) {
    // Tested first, so a reference without a frame gives this text alone, even when its length
    // differs too.
    if (!reference.holdsFrame()) {
        return "PSNR 参照にフレームがありません";
    }
    std::string text = psnrText(reference.psnr());
    if (!reference.lengthMatches(frameCount)) {
        text += "  参照の長さが合いません";
    }
    return text;
}

std::string statisticsText(const FrameStatistics& statistics) {
    // Each part ends in two spaces, so the next one can follow directly, whether that is Cb or,
    // without chroma, the out-of-range share.
    const auto part = [](const char* name, const SampleSpread& spread) {
        return std::string(name) + " " + std::to_string(spread.minimum) + "–" +
               std::to_string(spread.maximum) + " 平均 " + meanText(spread) + "  ";
    };
    std::string text = part("Y", statistics.y);
    if (statistics.chroma) {
        text += part("Cb", statistics.cb) + part("Cr", statistics.cr);
    }
    // Both shares are taken of the same pixel count.
    return text + "範囲外 " + percentText(statistics.outOfRange, statistics.pixels) + "%  R103 " +
           percentText(statistics.outsideR103, statistics.pixels) + "%";
}

}  // namespace tintora
