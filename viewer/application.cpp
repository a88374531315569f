// The application object: the standard error display for exceptions that escape an event handler.
#include "viewer/application.h"

#include <QIcon>
#include <QSize>
#include <QString>

#include <cstdlib>
#include <exception>
#include <new>

#include "decode/frame_state.h"
#include "viewer/texts/window_texts.h"

namespace tintora {

TintoraApplication::TintoraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The icon comes with the program, at each of the sizes window managers use, so every window
    // has it wherever the program runs from; the desktop file name lets Wayland desktops match
    // the windows to the installed entry.
    // The smallest come first, so a window manager that reads only the start of the window's
    // icon list still finds some.
    QIcon icon;
    for (const int size : {TINTORA_ICON_SIZES}) {
        icon.addFile(QStringLiteral(":/tintora/icons/tintora-%1.png").arg(size), QSize(size, size));
    }
    setWindowIcon(icon);
    setDesktopFileName(QStringLiteral("tintora"));
}

void TintoraApplication::setMessages(Messages* messages) {
    messages_ = messages;
}

bool TintoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        reportAllocationFailure();
    } catch (const std::exception& e) {
        messages().showError(errorDisplayText(windowText(e)));
    } catch (...) {
        messages().showError(errorDisplayText("unknown error"));
    }
    return false;
}

void installAllocationFailureHandler(Messages& messages) {
    setAllocationFailureHandler([&messages] {
        messages.showMessage("NULL");
        std::exit(1);
    });
}

}  // namespace tintora
