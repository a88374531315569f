// The application object: the standard error display for exceptions that escape an event handler.
#include "viewer/application.h"

#include <cstdlib>
#include <exception>

#include "frame/error.h"
#include "frame/frame_state.h"

namespace tintora {

TintoraApplication::TintoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TintoraApplication::setMessages(Messages* messages) {
    messages_ = messages;
}

bool TintoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        messages().showError(errorDisplayText(errorText(e)));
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
