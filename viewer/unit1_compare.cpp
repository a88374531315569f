// Comparing the file on show with a reference file: choosing and dropping the reference, the R
// and D keys, and which picture the window shows.
#include <QKeyEvent>

#include "picture/bitmap.h"
#include "viewer/file_names.h"
#include "viewer/unit1.h"

namespace tintora {

void TForm1::buildReference() {
    reference_ = std::make_unique<ReferenceView>(
        View1, *strip_, [this] { guarded([this] { Reference1Click(); }); },
        [this] { guarded([this] { StopCompare1Click(); }); }, this);
}

void TForm1::Reference1Click() {
    // The reference is read at the size and order of the frame on show, so one must be shown.
    if (FrameBuffer == nullptr) {
        return;
    }
    const std::string start = reference_->active() ? reference_->frame().fileName() : CurrentFile;
    const std::optional<std::string> name = RunOpenDialog(OpenDialog1, start);
    if (!name) {
        return;
    }
    if (const char* refusal = loadReference(*name)) {
        messages_.showMessage(refusal);
        return;
    }
    reference_->started();
    reference_->frame().compareWith(frameBytes());
    reference_->compared(FrameCount);
    showPicture();
}

const char* TForm1::loadReference(const std::string& name) {
    try {
        if (!reference_->frame().load(name, FrameWidth, FrameHeight, sequence_->frame(),
                                      frameOrder(), matrix_->matrix())) {
            return kOpenFailedMessage;
        }
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::Yuv4mpegHeaderUnreadable) {
            throw;
        }
        return kYuv4mpegRefusedMessage;
    }
    return nullptr;
}

void TForm1::StopCompare1Click() {
    if (!reference_->active()) {
        return;
    }
    const bool fileShown = reference_->shown() == ReferenceView::Shown::File;
    reference_->stopped();
    if (!fileShown && FrameBuffer != nullptr) {
        showPicture();
    }
    updateLoupe();
}

bool TForm1::CompareKeyDown(int key) {
    if (!reference_->active() || FrameBuffer == nullptr) {
        return false;
    }
    // Past the reference's end there is nothing to flip to.
    if (!reference_->frame().holdsFrame()) {
        beeper().beep();
        return true;
    }
    reference_->toggle(key == Qt::Key_R ? ReferenceView::Shown::Reference
                                        : ReferenceView::Shown::Difference);
    reference_->compared(FrameCount);
    showPicture();
    return true;
}

void TForm1::compareWithReference() {
    if (!reference_->active()) {
        return;
    }
    if (const char* refusal = loadReference(reference_->frame().fileName())) {
        // The reference has gone, or its header spoiled, since it was chosen: it is dropped, and
        // the user told why.
        reference_->stopped();
        messages_.showMessage(refusal);
        return;
    }
    reference_->frame().compareWith(frameBytes());
    reference_->compared(FrameCount);
}

const std::uint8_t* TForm1::shownPicture() {
    ReferenceFrame& frame = reference_->frame();
    switch (reference_->shown()) {
        case ReferenceView::Shown::Reference:
            return frame.rgb();
        case ReferenceView::Shown::Difference:
            // Made from the frame on show the first time it is shown after the reference's frame
            // was read.
            if (frame.difference() == nullptr) {
                frame.makeDifference(FrameBuffer);
            }
            return frame.difference();
        case ReferenceView::Shown::File:
            break;
    }
    return FrameBuffer;
}

void TForm1::showPicture() {
    // The picture has the size of the one on show, so zoom and scroll stay as they are.
    showZebra();
    const std::unique_ptr<Bitmap> bitmap = MakeBitmap(shownPicture(), FrameWidth, FrameHeight);
    Image1->setPicture(*bitmap);
    scope_->refresh();
}

}  // namespace tintora
