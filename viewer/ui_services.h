// The services the main window talks through (messages, beep, file dialogs), so tests can record
// them.
#pragma once

#include <memory>
#include <optional>
#include <string>

class QFileDialog;

namespace tintora {

inline constexpr const char* kApplicationTitle = "Tintora v2.2";

// The user-facing message boxes, titled with the application title.
class Messages {
  public:
    virtual ~Messages() = default;
    // A plain modal message: the text, one OK button, no icon.
    virtual void showMessage(const std::string& text) = 0;
    // The standard error display: a modal box with the critical icon. The text arrives complete
    // (errorDisplayText() has already added the closing "." where it belongs).
    virtual void showError(const std::string& text) = 0;
};

// The system's default beep.
class Beeper {
  public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

// The open dialog. `start` is the starting point (a file path, a folder or empty); the result is
// the chosen name, or none when the user cancelled.
class OpenDialog {
  public:
    virtual ~OpenDialog() = default;
    virtual std::optional<std::string> run(const std::string& start) = 0;
};

// The save-picture dialog; the result is the chosen name, or none when the user cancelled.
class SaveDialog {
  public:
    virtual ~SaveDialog() = default;
    virtual std::optional<std::string> run() = 0;
};

// Everything the window needs from the outside world, handed to its constructor.
struct UiServices {
    Messages& messages;
    Beeper& beeper;
    OpenDialog& openDialog;
    SaveDialog& saveDialog;
};

// The error display's text: `text` followed by "." when its last character sorts after ".".
std::string errorDisplayText(const std::string& text);

// Qt implementations, used by the real program.
class QtMessages : public Messages {
  public:
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
};

class QtBeeper : public Beeper {
  public:
    void beep() override;
};

// Remembers the last chosen name and filter entry and offers them again; never changes the
// current directory.
class QtOpenDialog : public OpenDialog {
  public:
    QtOpenDialog();
    ~QtOpenDialog() override;
    std::optional<std::string> run(const std::string& start) override;

  private:
    std::unique_ptr<QFileDialog> dialog_;
};

// Keeps one dialog for the whole run, so it remembers its folder and filter entry.
class QtSaveDialog : public SaveDialog {
  public:
    QtSaveDialog();
    ~QtSaveDialog() override;
    std::optional<std::string> run() override;

  private:
    std::unique_ptr<QFileDialog> dialog_;
};

}  // namespace tintora
