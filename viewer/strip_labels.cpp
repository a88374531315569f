// Labels in rows on the window's strip, each placed after the one before, wrapping where the
// client width ends.
#include "viewer/strip_labels.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace tintora {

StripLabels::StripLabels(QWidget* parent, int left) : parent_(parent), left_(left) {}

bool StripLabels::hasText(const Item& item) {
    return !item.label->text().isEmpty();
}

QLabel* StripLabels::add(QLabel* before) {
    auto* label = new QLabel(parent_);
    label->hide();
    const auto at = std::find_if(labels_.begin(), labels_.end(),
                                 [before](const Item& item) { return item.label == before; });
    labels_.insert(at, Item{label});
    return label;
}

void StripLabels::setText(QLabel* label, const QString& text, bool firstRowOnly) {
    for (Item& item : labels_) {
        if (item.label == label) {
            item.firstRowOnly = firstRowOnly;
        }
    }
    label->setText(text);
    label->setVisible(!text.isEmpty());
    if (changed_) {
        changed_();
    } else {
        layOut(parent_->width());
    }
}

int StripLabels::widthFor(int pictureWidth) const {
    int width = pictureWidth;
    for (const Item& item : labels_) {
        if (hasText(item) && !item.firstRowOnly) {
            width = std::max(width, kRowLeft + item.label->sizeHint().width());
        }
    }
    return width;
}

int StripLabels::heightAt(int clientWidth) const {
    int rows = 1;
    places(clientWidth, &rows);
    return kFirstRowHeight + (rows - 1) * kRowHeight;
}

void StripLabels::layOut(int clientWidth) {
    int rows = 1;
    const std::vector<QRect> placed = places(clientWidth, &rows);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        QLabel* label = labels_[i].label;
        if (!placed[i].isEmpty()) {
            label->setGeometry(placed[i]);
        }
        label->setVisible(!placed[i].isEmpty());
    }
}

std::vector<QRect> StripLabels::places(int clientWidth, int* rows) const {
    std::vector<QRect> placed(labels_.size());
    int row = 0;
    int left = left_;
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const QLabel* label = labels_[i].label;
        if (!hasText(labels_[i])) {
            continue;
        }
        // Each label is as wide as its text in the window's font, and as high, so that no glyph
        // is cut; a taller one keeps the row's middle line.
        const QSize size = label->sizeHint();
        const int width = size.width();
        const int height = std::max(kHeight, size.height());
        const bool fits = left + width <= clientWidth;
        if (labels_[i].firstRowOnly && (row > 0 || !fits)) {
            continue;
        }
        // A label that does not fit starts a further row, unless it starts one already.
        if (!fits && !(row > 0 && left == kRowLeft)) {
            ++row;
            left = kRowLeft;
        }
        placed[i] = QRect(left, kTop + row * kRowHeight - (height - kHeight) / 2, width, height);
        left += width + kGap;
    }
    *rows = row + 1;
    return placed;
}

}  // namespace tintora
