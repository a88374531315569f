// Labels in rows on the window's strip: the first row beside the size fields, further rows below
// it where the labels do not fit the client width.
#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

namespace tintora {

// A row of labels from a left edge: a label with text is shown after the shown labels before
// it; an empty one is hidden and takes no room. A label that does not fit the client width goes
// to the start of a further row, and the strip grows by that row. Items are added once, in row
// order.
class StripLabels {
  public:
    static constexpr int kLeft = 330;
    static constexpr int kTop = 4;
    static constexpr int kHeight = 12;
    static constexpr int kGap = 12;  // between two shown labels
    // The strip's first row, the size fields' (the picture's top while it is the only row), and
    // each further row with the left edge its labels start from.
    static constexpr int kFirstRowHeight = 24;
    static constexpr int kRowHeight = 20;
    static constexpr int kRowLeft = 16;

    explicit StripLabels(QWidget* parent, int left = kLeft);

    // A new label in the row, before `before` (at the end when null), hidden until it has a text.
    QLabel* add(QLabel* before = nullptr);
    // Shows the text in the label, or hides the label for an empty text; then the labels are laid
    // out again, by the change handler when there is one (the window, which may need to make room
    // for them), otherwise at the parent's width. A `firstRowOnly` label never makes room for
    // itself: it shows only where it fits in the first row, and is hidden otherwise.
    void setText(QLabel* label, const QString& text, bool firstRowOnly = false);
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

    // The client width for a picture `pictureWidth` wide: the picture's, or more where one label
    // alone needs more.
    int widthFor(int pictureWidth) const;
    // The strip's height at a client width: the top of the picture.
    int heightAt(int clientWidth) const;
    // Places the labels for a client width.
    void layOut(int clientWidth);

  private:
    // Each label's place at a client width (an empty rectangle for a hidden one), and the number
    // of rows they take.
    std::vector<QRect> places(int clientWidth, int* rows) const;

    QWidget* parent_;
    int left_;
    // A label with a text to show, and whether it shows only where the first row has room.
    struct Item {
        QLabel* label;
        bool firstRowOnly = false;
    };
    static bool hasText(const Item& item);

    std::vector<Item> labels_;
    std::function<void()> changed_;
};

}  // namespace tintora
