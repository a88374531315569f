// Playback in the main window: what plays from the frame on show, and each played frame put on
// show through the frame state and the picture, as a step would.
#include <QLineEdit>
#include <algorithm>
#include <thread>

#include "base/file_input.h"
#include "base/paths.h"
#include "format/frame_geometry.h"
#include "format/yuv4mpeg.h"
#include "viewer/unit1.h"

namespace tintora {

void TForm1::buildPlayback(QLabel* before) {
    PlaybackView::Hooks hooks;
    hooks.start = [this] {
        std::optional<PlayStart> start;
        guarded([this, &start] { start = playbackStart(); });
        return start;
    };
    hooks.show = [this](PlayedFrame& played) {
        bool shown = false;
        guarded([this, &played, &shown] { shown = showPlayedFrame(played); });
        return shown;
    };
    hooks.ended = [this] { beeper_.beep(); };
    hooks.failed = [this](PlayFailure failure) { playbackFailed(failure); };
    playback_ = std::make_unique<PlaybackView>(MainMenu1, *strip_, before, std::move(hooks), this);
}

std::optional<PlayStart> TForm1::playbackStart() {
    if (!frameOnShow()) {
        return std::nullopt;
    }
    std::uint64_t current = 0;
    std::optional<PlayList> list;
    if (FrameCount > 1 && frameLayout()) {
        list = PlayList::framesOf(CurrentFile, *frameLayout(), FileLength);
        current = sequence_->frame() - 1;
    } else {
        // The folder's frame files, in the order Space steps through them.
        const std::string dir = ExtractDir(CurrentFile);
        FLBox1.setDirectory(dir);
        std::vector<std::string> files;
        for (const std::string& name : FLBox1.items()) {
            files.push_back(dir + name);
        }
        const int position = FLBox1.indexOf(CurrentFile.substr(dir.size()));
        if (files.empty() || position < 0) {
            files.insert(files.begin(), CurrentFile);
        } else {
            current = static_cast<std::uint64_t>(position);
        }
        list = PlayList::files(std::move(files));
    }
    PlayStart start{std::move(*list), 0, true, {}, 0, std::nullopt};
    // From the frame after the one on show; from the first at once when the one on show is the
    // last and playback would not go round.
    const bool last = current + 1 >= start.list.count();
    if (last && !playback_->loop()) {
        start.first = 0;
        start.firstAfterInterval = false;
    } else {
        start.first = last ? 0 : current + 1;
    }
    start.options.size = FrameSize{FrameWidth, FrameHeight};
    start.options.order = sequence_->order();
    start.options.matrix = &matrix_->matrix();
    // One worker more than there are processors: a worker waiting for its file's bytes leaves its
    // processor to the others.
    start.options.threads = std::clamp<std::size_t>(std::thread::hardware_concurrency() + 1, 2, 8);
    const auto pixels =
        static_cast<std::size_t>(FrameWidth) * static_cast<std::size_t>(FrameHeight);
    start.frameBytes =
        tintora::frameBytes(pixelFormat(frameOrder()), FrameWidth, FrameHeight) + pixels * (3 + 4);
    if (frameFromHeader()) {
        const FileDescriptor file(openRegularFile(CurrentFile));
        if (file.get() >= 0) {
            try {
                start.fileRate = readYuv4mpegHeader(file.get()).rate;
            } catch (const Error&) {
                // A header gone bad since the frame was shown plays at the default rate; reading
                // its frames tells the user.
            }
        }
    }
    return start;
}

bool TForm1::showPlayedFrame(PlayedFrame& played) {
    const std::string before = CurrentFile;
    takeFrame(played.frame);
    Image1->takeDecodedPicture(static_cast<PlayedPicture&>(*played.picture).image);
    sequence_->setFrame(played.frame.frameNumber);
    if (CurrentFile != before) {
        setCaption(CurrentFile);
    }
    showLoadedFrame();
    return true;
}

void TForm1::playbackFailed(PlayFailure failure) {
    switch (failure) {
        case PlayFailure::OutOfMemory:
            reportAllocationFailure();
        case PlayFailure::HeaderUnreadable:
            messages_.showMessage(kYuv4mpegRefusedMessage);
            break;
        case PlayFailure::Unopenable:
            messages_.showMessage(kOpenFailedMessage);
            break;
    }
}

}  // namespace tintora
