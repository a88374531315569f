// File selection of the main window: open dialog, command line, drops and folder stepping.
// Placeholder bodies until the file selection lands.
#include <QFileDialog>
#include <QKeyEvent>

#include "viewer/unit1.h"

namespace tintora {

void TForm1::Open1Click() {}
void TForm1::FormShow() {}
void TForm1::WMDropFiles(const std::string&) {}
void TForm1::FormKeyDown(int) {}
void TForm1::keyPressEvent(QKeyEvent* event) {
    QMainWindow::keyPressEvent(event);
}
void TForm1::dragEnterEvent(QDragEnterEvent*) {}
void TForm1::dropEvent(QDropEvent*) {}

QtOpenDialog::QtOpenDialog() = default;
QtOpenDialog::~QtOpenDialog() = default;
std::optional<std::string> QtOpenDialog::run(const std::string&) {
    return std::nullopt;
}

}  // namespace tintora
