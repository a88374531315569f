// Labels in a row on the window's strip beside the size fields, each placed after the one before.
#pragma once

#include <QString>
#include <vector>

class QLabel;
class QWidget;

namespace tintora {

// A row of labels from a left edge: a label with text is shown after the shown labels before
// it; an empty one is hidden and takes no room. Items are added once, in row order.
class StripLabels {
  public:
    static constexpr int kLeft = 330;
    static constexpr int kTop = 4;
    static constexpr int kHeight = 12;
    static constexpr int kGap = 12;  // between two shown labels

    explicit StripLabels(QWidget* parent, int left = kLeft);

    // A new label at the end of the row, hidden until it has a text.
    QLabel* add();
    // Shows the text in the label, or hides the label for an empty text; the labels after it
    // move to follow it.
    void setText(QLabel* label, const QString& text);

  private:
    void layOut();

    QWidget* parent_;
    int left_;
    std::vector<QLabel*> labels_;
};

}  // namespace tintora
