// File selection of the main window: open dialog, command line, drops and folder stepping.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <optional>

#include "base/paths.h"
#include "viewer/file_names.h"
#include "viewer/unit1.h"

namespace tintora {

namespace {

// Key codes that FormKeyDown steps on.
constexpr int kKeySpace = 32;
constexpr int kKeyBackspace = 8;

constexpr const char* kForwardEndMessage = "順方向最後です";
constexpr const char* kBackwardEndMessage = "逆方向最後です";

// The command line and drops: CurrentFile is set; open it when its suffix is accepted,
// otherwise say which suffix cannot be opened.
void openAcceptedName(TForm1& form) {
    const AcceptedName test = IsAcceptedName(form.CurrentFile);
    if (test.accepted) {
        form.setCaption(form.CurrentFile);
        form.FrameLoaded = form.OpenFrame();
    } else {
        form.messages().showMessage(RefusedNameMessage(test.suffix));
    }
}

// The first local file among the dropped items; none when no item is a local file.
std::optional<std::string> firstLocalFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile().toStdString();
        }
    }
    return std::nullopt;
}

// Takes a drop as a copy where the source allows one, so that no source ever removes the
// dropped file after handing it over.
void acceptDrop(QDropEvent* event) {
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

}  // namespace

void TForm1::Open1Click() {
    playback_->stop();
    const std::optional<std::string> name = RunOpenDialog(OpenDialog1, CurrentFile);
    if (!name) {
        // Stepping stays off until a file is opened again; everything else stays as it was.
        FrameLoaded = false;
        return;
    }
    CurrentFile = *name;
    setCaption(CurrentFile);
    FrameLoaded = OpenFrame();
}

void TForm1::FormShow() {
    if (arguments().empty()) {
        return;
    }
    CurrentFile = arguments().front();
    openAcceptedName(*this);
}

void TForm1::WMDropFiles(const std::string& fileName) {
    playback_->stop();
    CurrentFile = fileName;
    openAcceptedName(*this);
}

void TForm1::SizeFieldReturn() {
    playback_->stop();
    // Only an unlocked field takes the key; with no file on show there is nothing to open again.
    if (!Edit_Width->isEnabled() || FrameBuffer == nullptr || sequence_->shownFile().empty()) {
        return;
    }
    // As choosing the file on show in the open dialog does.
    CurrentFile = sequence_->shownFile();
    setCaption(CurrentFile);
    FrameLoaded = OpenFrame();
}

void TForm1::FormKeyDown(int key) {
    if (key == kKeySpace || key == kKeyBackspace) {
        playback_->stop();
    }
    if (!FrameLoaded || (key != kKeySpace && key != kKeyBackspace)) {
        return;
    }
    const std::string dir = ExtractDir(CurrentFile);
    const std::string name = CurrentFile.substr(dir.size());
    const int direction = key == kKeySpace ? 1 : -1;
    FLBox1.setDirectory(dir);

    int position = FLBox1.indexOf(name) + direction;
    const int count = FLBox1.count();
    if (position == count && direction == 1) {
        position = 0;
        beeper().beep();
        messages().showMessage(kForwardEndMessage);
    }
    if (position == -1 && direction == -1) {
        position = count - 1;
        beeper().beep();
        messages().showMessage(kBackwardEndMessage);
    }
    // An entry outside the list throws here, before anything has changed.
    CurrentFile = dir + FLBox1.entry(position);
    setCaption(CurrentFile);
    FrameLoaded = OpenFrame();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_PageUp:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (frameOnShow()) {
                event->accept();
                const int key = event->key();
                guarded([this, key] { FrameKeyDown(key); });
                return;
            }
            break;
        case Qt::Key_R:
        case Qt::Key_D:
            // Plain R and D, or with Shift; with Ctrl, Alt or Meta they are no comparison keys.
            if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
                0) {
                const int key = event->key();
                bool used = false;
                guarded([this, key, &used] { used = CompareKeyDown(key); });
                if (used) {
                    event->accept();
                    return;
                }
            }
            break;
        default:
            break;
    }
    // Modifier keys make no difference to stepping.
    const int key = event->key() == Qt::Key_Space       ? kKeySpace
                    : event->key() == Qt::Key_Backspace ? kKeyBackspace
                                                        : 0;
    if (key == 0) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    guarded([this, key] { FormKeyDown(key); });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (firstLocalFile(event->mimeData())) {
        acceptDrop(event);
    } else {
        event->ignore();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    // Only the first dropped file is opened, its path taken whole.
    const std::optional<std::string> file = firstLocalFile(event->mimeData());
    if (!file) {
        event->ignore();
        return;
    }
    acceptDrop(event);
    // The drop is finished before the file is opened: a message box that follows would otherwise
    // keep the program the file was dragged from waiting until the user dismisses it.
    QMetaObject::invokeMethod(
        this, [this, name = *file] { guarded([this, &name] { WMDropFiles(name); }); },
        Qt::QueuedConnection);
}

}  // namespace tintora
