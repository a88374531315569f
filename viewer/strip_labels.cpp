// Labels in a row on the window's strip beside the size fields, each placed after the one before.
#include "viewer/strip_labels.h"

#include <QLabel>
#include <QWidget>

namespace tintora {

StripLabels::StripLabels(QWidget* parent, int left) : parent_(parent), left_(left) {}

QLabel* StripLabels::add() {
    auto* label = new QLabel(parent_);
    label->hide();
    labels_.push_back(label);
    return label;
}

void StripLabels::setText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
    layOut();
}

void StripLabels::layOut() {
    int left = left_;
    for (QLabel* label : labels_) {
        if (label->isHidden()) {
            continue;
        }
        // Each label is as wide as its text in the window's font.
        const int width = label->sizeHint().width();
        label->setGeometry(left, kTop, width, kHeight);
        left += width + kGap;
    }
}

}  // namespace tintora
