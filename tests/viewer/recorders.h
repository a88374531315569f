// Recording stand-ins for the window's services: they keep what was shown and give scripted
// answers.
#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "viewer/ui_services.h"

namespace tintora::testing {

// One log for everything the user would see or hear, in order: "message:<text>",
// "error:<text>" and "beep".
using EventLog = std::vector<std::string>;

class RecordingMessages : public Messages {
  public:
    explicit RecordingMessages(EventLog& log) : log_(log) {}
    void showMessage(const std::string& text) override {
        messages.push_back(text);
        log_.push_back("message:" + text);
    }
    void showError(const std::string& text) override {
        errors.push_back(text);
        log_.push_back("error:" + text);
    }
    std::vector<std::string> messages;
    std::vector<std::string> errors;

  private:
    EventLog& log_;
};

class RecordingBeeper : public Beeper {
  public:
    explicit RecordingBeeper(EventLog& log) : log_(log) {}
    void beep() override {
        ++beeps;
        log_.push_back("beep");
    }
    int beeps = 0;

  private:
    EventLog& log_;
};

// For a child process: prints every message on stdout, one "message:" or "error:" line each,
// for the parent test to read.
class PrintingMessages : public Messages {
  public:
    void showMessage(const std::string& text) override { print("message:" + text); }
    void showError(const std::string& text) override { print("error:" + text); }

  private:
    static void print(const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
};

// Answers with the scripted names in turn; cancels once they run out.
class ScriptedOpenDialog : public OpenDialog {
  public:
    std::optional<std::string> run(const std::string& start) override {
        starts.push_back(start);
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> starts;
};

class ScriptedSaveDialog : public SaveDialog {
  public:
    std::optional<std::string> run() override {
        ++runs;
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::string>> answers;
    int runs = 0;
};

// All four recorders with one shared log, ready to hand to TForm1.
struct Recorders {
    EventLog log;
    RecordingMessages messages{log};
    RecordingBeeper beeper{log};
    ScriptedOpenDialog openDialog;
    ScriptedSaveDialog saveDialog;

    UiServices services() { return UiServices{messages, beeper, openDialog, saveDialog}; }
};

}  // namespace tintora::testing
