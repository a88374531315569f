// The application object: the standard error display for exceptions that escape an event handler.
#include "viewer/application.h"

#include <exception>

namespace tintora {

TintoraApplication::TintoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TintoraApplication::setMessages(Messages* messages) {
    messages_ = messages;
}

bool TintoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        messages().showError(errorDisplayText(e.what()));
    } catch (...) {
        messages().showError(errorDisplayText("unknown error"));
    }
    return false;
}

}  // namespace tintora
