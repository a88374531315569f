// The application object: the standard error display for exceptions that escape an event handler.
#pragma once

#include <QApplication>

#include "viewer/ui_services.h"

namespace tintora {

class TintoraApplication : public QApplication {
    Q_OBJECT

  public:
    TintoraApplication(int& argc, char** argv);

    // Where escaped exceptions are shown; null restores the message boxes of Qt.
    void setMessages(Messages* messages);
    Messages& messages() { return messages_ ? *messages_ : qtMessages_; }

    // Delivers the event; an exception escaping the receiver is shown and the program carries on.
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    QtMessages qtMessages_;
    Messages* messages_ = nullptr;
};

// A frame buffer that cannot be allocated: "NULL" in a plain message, then exit status 1, with
// nothing written (the settings included).
void installAllocationFailureHandler(Messages& messages);

}  // namespace tintora
