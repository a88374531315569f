// Frames of the file on show in the main window: stepping keys, the pixel format, the colour
// matrix and the size candidate.
#include <QLineEdit>

#include "format/frame_sequence.h"
#include "viewer/unit1.h"

namespace tintora {

void TForm1::buildSequence(QWidget* client) {
    strip_ = std::make_unique<StripLabels>(client);
    sequence_ = std::make_unique<FrameSequenceView>(
        View1, *strip_, [this](PixelOrder order) { guarded([this, order] { OrderClick(order); }); },
        [this] { guarded([this] { CandidateSize1Click(); }); }, this);
    // Right after the byte-order submenu, before the candidate item.
    matrix_ = std::make_unique<ColourMatrixView>(
        View1, sequence_->candidateItem(),
        [this](ColourMatrixId matrix) { guarded([this, matrix] { MatrixClick(matrix); }); }, this);
}

bool TForm1::frameOnShow() const {
    // A name refused since the frame was shown is current but not on show.
    return FrameBuffer != nullptr && CurrentFile == sequence_->shownFile();
}

void TForm1::FrameKeyDown(int key) {
    playback_->stop();
    if (!frameOnShow()) {
        return;
    }
    FrameStep step;
    switch (key) {
        case Qt::Key_Right:
        case Qt::Key_PageDown:
            step = FrameStep::Next;
            break;
        case Qt::Key_Left:
        case Qt::Key_PageUp:
            step = FrameStep::Previous;
            break;
        case Qt::Key_Home:
            step = FrameStep::First;
            break;
        case Qt::Key_End:
            step = FrameStep::Last;
            break;
        default:
            return;
    }
    const std::optional<std::uint64_t> target = stepFrame(sequence_->frame(), FrameCount, step);
    if (!target) {
        // At either end: no wrap, no message.
        beeper().beep();
        return;
    }
    sequence_->setFrame(*target);
    // Folder stepping stays as it was (off after a cancelled open dialog) unless the file is gone.
    if (!loadShownFrame()) {
        FrameLoaded = false;
    }
}

void TForm1::OrderClick(PixelOrder order) {
    playback_->stop();
    sequence_->setOrder(order);
    // The frame on show is decoded again at once; stepping stays as it was unless the file is
    // gone.
    if (FrameBuffer != nullptr && CurrentFile == sequence_->shownFile() && !loadShownFrame()) {
        FrameLoaded = false;
    }
}

void TForm1::MatrixClick(ColourMatrixId matrix) {
    playback_->stop();
    matrix_->setMatrix(matrix);
    // As a new order does: the frame on show, and with it the reference's, is decoded again.
    if (FrameBuffer != nullptr && CurrentFile == sequence_->shownFile() && !loadShownFrame()) {
        FrameLoaded = false;
    }
}

void TForm1::CandidateSize1Click() {
    playback_->stop();
    const std::optional<FrameCandidate> candidate = sequence_->candidate();
    if (!candidate || FrameBuffer == nullptr || CurrentFile != sequence_->shownFile()) {
        return;
    }
    Edit_Width->setText(QString::number(candidate->size.width));
    Edit_Height->setText(QString::number(candidate->size.height));
    sequence_->setOrder(candidate->order);
    FrameLoaded = OpenFrame();
}

}  // namespace tintora
