// Shared set-up of the window tests: whole-file reads and writes, and a base for test objects
// that make the window in a fresh folder with the recorders, show it and load a file.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "recorders.h"
#include "viewer/application.h"
#include "viewer/unit1.h"

namespace tintora::testing {

using Bytes = std::vector<std::uint8_t>;

inline void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's lines (the settings file's, say), without line-end characters or empty lines.
inline QStringList fileLines(const std::string& path) {
    const Bytes bytes = readBytes(path);
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<qsizetype>(bytes.size()));
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The members a window test works with; the test's init() and cleanup() slots call
// setUpWindowTest() and tearDownWindowTest().
class WindowFixture : public QObject {
  protected:
    // Makes the folder and the recorders; with `catchAppMessages` the application's own messages
    // go to the recorders too. False when the folder could not be made.
    bool setUpWindowTest(bool catchAppMessages = false) {
        dir_ = std::make_unique<QTemporaryDir>();
        recorders_ = std::make_unique<Recorders>();
        catchAppMessages_ = catchAppMessages;
        if (catchAppMessages_) {
            application()->setMessages(&recorders_->messages);
        }
        return dir_->isValid();
    }

    void tearDownWindowTest() {
        form_.reset();
        if (catchAppMessages_) {
            application()->setMessages(nullptr);
        }
        recorders_.reset();
        dir_.reset();
    }

    std::string path(const char* name) const { return dir_->filePath(name).toStdString(); }

    // Makes the window with the settings file in the folder and shows it.
    TForm1& makeShownForm() {
        form_ = std::make_unique<TForm1>(recorders_->services(), path("tintora.ini"),
                                         std::vector<std::string>{});
        form_->show();
        return *form_;
    }

    // Writes the settings (size w x h, then `extraSettings`), makes and shows the window and
    // waits until it is active, so key presses reach it.
    TForm1& showWithSize(int width, int height, const std::string& extraSettings = "") {
        std::ofstream(path("tintora.ini"))
            << "[FORM]\nWIDTH=" << width << "\nHEIGHT=" << height << "\n"
            << extraSettings;
        makeShownForm();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(form_.get());
        return *form_;
    }

    // Chooses `file` in the dialog of 開く.
    void openByDialog(const std::string& file) {
        recorders_->openDialog.answers.push_back(file);
        form_->Open1->trigger();
    }

    // Types the size and loads `file` the way the file-selection handlers do.
    bool open(const std::string& file, int width, int height) {
        form_->Edit_Width->setText(QString::number(width));
        form_->Edit_Height->setText(QString::number(height));
        form_->CurrentFile = file;
        form_->setCaption(file);
        form_->guarded([this] { form_->FrameLoaded = form_->OpenFrame(); });
        return form_->FrameLoaded;
    }

    void press(Qt::Key key) { QTest::keyClick(form_->windowHandle(), key); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Recorders> recorders_;
    std::unique_ptr<TForm1> form_;

  private:
    static TintoraApplication* application() { return static_cast<TintoraApplication*>(qApp); }

    bool catchAppMessages_ = false;
};

}  // namespace tintora::testing
