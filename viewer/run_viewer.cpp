// The viewer program's start-up: application, main window, command line, event loop.
#include <QApplication>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/paths.h"
#include "settings/settings_file.h"
#include "viewer/application.h"
#include "viewer/texts/window_texts.h"
#include "viewer/unit1.h"

#ifndef TINTORA_INSTALL_BINDIR
#define TINTORA_INSTALL_BINDIR ""
#endif

namespace tintora {

namespace {

std::string executablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        return path.string();
    }
    return QCoreApplication::applicationFilePath().toStdString();
}

}  // namespace

int runViewer(int argc, char** argv) {
    // Every argument belongs to the program, the first naming the file to open. Qt is given only
    // the program name, so it neither removes nor acts on options of its own; its platform and
    // the like come from the environment.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    TintoraApplication application(qtArgc, qtArgv);
    QtMessages messages;
    application.setMessages(&messages);
    QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    installAllocationFailureHandler(messages);
    QtBeeper beeper;
    QtOpenDialog openDialog;
    QtSaveDialog saveDialog;
    try {
        TForm1 form(UiServices{messages, beeper, openDialog, saveDialog},
                    settingsFilePath(ExtractDir(executablePath()), TINTORA_INSTALL_BINDIR),
                    std::move(arguments));
        // A file named on the command line is loaded, and any message shown, before the window
        // is seen.
        form.guarded([&form] { form.FormShow(); });
        form.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        messages.showError(errorDisplayText(windowText(e)));
    }
    return 0;
}

}  // namespace tintora
