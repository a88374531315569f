// The colour matrix of the window: its submenu of the view menu and the matrix chosen.
#include "viewer/colour_matrix_view.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace tintora {

namespace {

// Keeps one chosen matrix and one checked menu item in step. A click checks the item through its
// exclusive group, and the handler stores the id and passes it on; setMatrix makes the same change
// from code but without the callback, since setChecked does not emit triggered. Items are found by
// the numeric value of their id.
std::size_t indexOf(ColourMatrixId id) {
    return static_cast<std::size_t>(id);
}

}  // namespace

ColourMatrixView::ColourMatrixView(QMenu* viewMenu, QAction* before,
                                   std::function<void(ColourMatrixId)> onChoice, QObject* parent)
    : QObject(parent) {
    menu_ = new QMenu(QStringLiteral("色の変換(&M)"), viewMenu);
    viewMenu->insertMenu(before, menu_);
    group_ = new QActionGroup(this);
    group_->setExclusive(true);
    for (const ColourMatrix& row : kColourMatrices) {
        const ColourMatrixId id = row.id;
        QAction* item = menu_->addAction(
            QString::fromUtf8(row.menuText.data(), static_cast<qsizetype>(row.menuText.size())));
        item->setCheckable(true);
        group_->addAction(item);
        items_[indexOf(id)] = item;
        connect(item, &QAction::triggered, this, [this, id, onChoice] {
            // Stored before the callback, so onChoice already gets the new choice from matrix().
            matrix_ = id;
            onChoice(id);
        });
    }
    items_[indexOf(matrix_)]->setChecked(true);
}

QAction* ColourMatrixView::item(ColourMatrixId id) const {
    return items_[indexOf(id)];
}

void ColourMatrixView::setMatrix(ColourMatrixId id) {
    matrix_ = id;
    items_[indexOf(id)]->setChecked(true);
}

}  // namespace tintora
