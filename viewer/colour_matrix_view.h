// The colour matrix of the window: its submenu of the view menu and the matrix chosen.
#pragma once

#include <QObject>
#include <array>
#include <functional>

#include "colour/colour_matrix.h"

class QAction;
class QActionGroup;
class QMenu;

namespace tintora {

class ColourMatrixView : public QObject {
    Q_OBJECT

  public:
    // Puts the submenu "色の変換(&M)" into viewMenu before `before`, one exclusive item for each
    // row of kColourMatrices, the fixed coefficients checked. onChoice runs when an item is
    // chosen, after it is checked.
    ColourMatrixView(QMenu* viewMenu, QAction* before, std::function<void(ColourMatrixId)> onChoice,
                     QObject* parent = nullptr);

    // The submenu and its items, for the window and its tests.
    QMenu* menu() const { return menu_; }
    QAction* item(ColourMatrixId id) const;

    const ColourMatrix& matrix() const { return colourMatrix(matrix_); }
    // Sets the matrix and checks its item.
    void setMatrix(ColourMatrixId id);

  private:
    QMenu* menu_ = nullptr;
    QActionGroup* group_ = nullptr;
    std::array<QAction*, kColourMatrixCount> items_{};
    ColourMatrixId matrix_ = ColourMatrixId::Fixed;
};

}  // namespace tintora
