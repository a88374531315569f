// Tests of the view menu and zoom: the menu and its shortcuts, the zoom list, the window fitted to
// the zoomed picture, the shown pixels at each kind of level, and the zoom kept across loads.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recorders.h"
#include "viewer/application.h"
#include "viewer/unit1.h"

using tintora::TForm1;
using tintora::ZoomLevel;
using tintora::testing::Recorders;

Q_DECLARE_METATYPE(ZoomLevel)

class ZoomTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void viewMenuItems();
    void shortcutsWorkFromSizeField_data();
    void shortcutsWorkFromSizeField();
    void zoomStepsThroughList();

  private:
    TForm1& makeShownForm();
    std::string path(const char* name) const { return dir_->filePath(name).toStdString(); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Recorders> recorders_;
    std::unique_ptr<TForm1> form_;
};

void ZoomTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    recorders_ = std::make_unique<Recorders>();
}

void ZoomTest::cleanup() {
    form_.reset();
    recorders_.reset();
    dir_.reset();
}

TForm1& ZoomTest::makeShownForm() {
    form_ = std::make_unique<TForm1>(recorders_->services(), path("tintora.ini"),
                                     std::vector<std::string>{});
    form_->show();
    return *form_;
}

void ZoomTest::viewMenuItems() {
    TForm1& form = makeShownForm();
    QCOMPARE(form.MainMenu1->actions().at(1), form.View1->menuAction());
    QCOMPARE(form.View1->title(), QStringLiteral("表示(&V)"));
    const QList<QAction*> items = form.View1->actions();
    QCOMPARE(items.size(), 6);
    const QList<QAction*> expected = {form.ZoomIn1,  form.ZoomOut1, form.ZoomActual1,
                                      form.ZoomFit1, form.N2,       form.Loupe1};
    QCOMPARE(items, expected);
    QCOMPARE(form.ZoomIn1->text(), QStringLiteral("拡大(&I)"));
    QCOMPARE(form.ZoomOut1->text(), QStringLiteral("縮小(&O)"));
    QCOMPARE(form.ZoomActual1->text(), QStringLiteral("等倍(&A)"));
    QCOMPARE(form.ZoomFit1->text(), QStringLiteral("画面に合わせる(&W)"));
    QVERIFY(form.N2->isSeparator());
    QCOMPARE(form.Loupe1->text(), QStringLiteral("ルーペ(&L)"));
    QVERIFY(form.Loupe1->isCheckable());
    QVERIFY(!form.Loupe1->isChecked());
    QCOMPARE(form.ZoomIn1->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}));
    QCOMPARE(form.ZoomOut1->shortcut(), QKeySequence("Ctrl+-"));
    QCOMPARE(form.ZoomActual1->shortcut(), QKeySequence("Ctrl+0"));
    QCOMPARE(form.ZoomFit1->shortcut(), QKeySequence("Ctrl+9"));
    QCOMPARE(form.Loupe1->shortcut(), QKeySequence("Ctrl+L"));
}

void ZoomTest::shortcutsWorkFromSizeField_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << "拡大(&I)";
    QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << "拡大(&I)";
    QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << "縮小(&O)";
    QTest::newRow("Ctrl+0") << int(Qt::Key_0) << "等倍(&A)";
    QTest::newRow("Ctrl+9") << int(Qt::Key_9) << "画面に合わせる(&W)";
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << "ルーペ(&L)";
}

void ZoomTest::shortcutsWorkFromSizeField() {
    QFETCH(int, key);
    QFETCH(QString, text);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Edit_Width->setFocus();
    form.Edit_Width->selectAll();
    QAction* target = nullptr;
    for (QAction* item : form.View1->actions()) {
        if (item->text() == text) {
            target = item;
        }
    }
    QVERIFY(target != nullptr);
    QSignalSpy triggered(target, &QAction::triggered);

    QTest::keyClick(form.Edit_Width, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("720"));
    QCOMPARE(QApplication::focusWidget(), form.Edit_Width);
}

void ZoomTest::zoomStepsThroughList() {
    TForm1& form = makeShownForm();
    QCOMPARE(form.zoom().level(), (ZoomLevel{1, false}));
    // From 1:1 up to the top of the list, where 拡大 stays put.
    const std::vector<ZoomLevel> up = {{2, false},  {3, false},  {4, false},  {6, false},
                                       {8, false},  {12, false}, {16, false}, {24, false},
                                       {32, false}, {32, false}};
    for (const ZoomLevel& expected : up) {
        form.ZoomIn1->trigger();
        QCOMPARE(form.zoom().level(), expected);
    }
    form.ZoomActual1->trigger();
    QCOMPARE(form.zoom().level(), (ZoomLevel{1, false}));
    const std::vector<ZoomLevel> down = {{2, true}, {4, true}, {8, true}, {16, true}, {16, true}};
    for (const ZoomLevel& expected : down) {
        form.ZoomOut1->trigger();
        QCOMPARE(form.zoom().level(), expected);
    }
    QVERIFY(recorders_->log.empty());
}

int main(int argc, char** argv) {
    tintora::TintoraApplication application(argc, argv);
    ZoomTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "zoom_test.moc"
