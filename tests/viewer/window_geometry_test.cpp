// Tests of the window's place and size on a 1024 x 768 screen: a start-up size larger than the
// screen kept inside it, and the strip's labels, which wrap onto further rows and widen the client
// rather than be cut off, with the zoom and the reference's name among them.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <string>
#include <vector>

#include "window_fixture.h"

using tintora::TForm1;
using tintora::testing::Bytes;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

class WindowGeometryTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void startSizeKeptInsideScreen_data();
    void startSizeKeptInsideScreen();
    void stripLabelsNeverCut_data();
    void stripLabelsNeverCut();
    void zoomAndReferenceNameInStrip();

  private:
    // Whether `label` comes after `before` in the strip: further right in its row, or below it.
    static bool follows(const QLabel* label, const QLabel* before) {
        const QRect place = label->geometry();
        const QRect last = before->geometry();
        return (place.top() == last.top() && place.left() > last.right()) ||
               place.top() > last.bottom();
    }
    // The strip's labels of this program, in row order.
    std::vector<QLabel*> stripLabels() const {
        return {form_->sequence().frameLabel(),
                form_->sequence().candidateLabel(),
                form_->reference().psnrLabel(),
                form_->reference().shownLabel(),
                form_->zoomLabel(),
                form_->reference().nameLabel()};
    }
    // Chooses `name` in the dialog of 比較する画像を開く.
    void openReference(const std::string& name) {
        recorders_->openDialog.answers.push_back(name);
        form_->reference().openItem()->trigger();
    }
};

void WindowGeometryTest::init() {
    QVERIFY(setUpWindowTest());
}

void WindowGeometryTest::cleanup() {
    tearDownWindowTest();
}

void WindowGeometryTest::startSizeKeptInsideScreen_data() {
    QTest::addColumn<QSize>("typed");  // in the settings
    QTest::addColumn<QSize>("outer");  // the window, menu bar included (no frame offscreen)
    QTest::newRow("fits: width x (height + 24)") << QSize(720, 486) << QSize(720, 510);
    QTest::newRow("the screen's size") << QSize(1024, 768) << QSize(1024, 768);
    QTest::newRow("taller") << QSize(300, 1000) << QSize(300, 768);
    QTest::newRow("wider") << QSize(1500, 200) << QSize(1024, 224);
}

void WindowGeometryTest::startSizeKeptInsideScreen() {
    QFETCH(QSize, typed);
    QFETCH(QSize, outer);
    TForm1& form = showWithSize(typed.width(), typed.height());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.frameGeometry().size(), outer);
    QTRY_VERIFY(form.screen()->availableGeometry().contains(form.frameGeometry()));
    QVERIFY(recorders_->log.empty());
}

void WindowGeometryTest::stripLabelsNeverCut_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("length");     // of the file; -1: one frame's
    QTest::addColumn<int>("zoomSteps");  // from 1:1
    QTest::addColumn<bool>("reference");
    QTest::addColumn<int>("top");  // the strip's height, -1 where it depends on the font
    // The frame label fits beside the size fields (from 330), in the single row of 24.
    QTest::newRow("720x486 one frame: one row") << QSize(720, 486) << -1 << 0 << false << 24;
    // A one-frame file is the defaults whatever its width: its frame label gives way where the
    // first row has no room for it, and the window keeps the strip of 24 and the frame.
    QTest::newRow("narrow one-frame file") << QSize(40, 10) << -1 << 0 << false << 24;
    // Three frames too narrow for the frame label beside the size fields: a row of 20 more, from
    // the left.
    QTest::newRow("narrow frame of three") << QSize(40, 10) << 3 * 800 << 0 << false << 44;
    // 45 x 31 shown: the frame label and "6.25%" each need a row of their own.
    QTest::newRow("720x486 three frames at 1/16")
        << QSize(720, 486) << 3 * 720 * 486 * 2 << -4 << false << 64;
    QTest::newRow("at 32") << QSize(6, 3) << -1 << 9 << false << -1;
    // 176 x 144 is the candidate for this length; the reference adds the PSNR and its name.
    QTest::newRow("candidate and PSNR") << QSize(350, 1) << 50688 << 0 << true << -1;
}

void WindowGeometryTest::stripLabelsNeverCut() {
    QFETCH(QSize, frame);
    QFETCH(int, length);
    QFETCH(int, zoomSteps);
    QFETCH(bool, reference);
    QFETCH(int, top);
    const std::size_t bytes = length >= 0 ? static_cast<std::size_t>(length)
                                          : static_cast<std::size_t>(frame.width()) *
                                                static_cast<std::size_t>(frame.height()) * 2;
    writeBytes(path("clip.yuv"), Bytes(bytes, 128));
    writeBytes(path("ref.yuv"), Bytes(bytes, 100));
    TForm1& form = showWithSize(frame.width(), frame.height());
    openByDialog(path("clip.yuv"));
    QVERIFY(form.FrameLoaded);
    for (int i = 0; i < std::abs(zoomSteps); ++i) {
        (zoomSteps > 0 ? form.ZoomIn1 : form.ZoomOut1)->trigger();
    }
    if (reference) {
        openReference(path("ref.yuv"));
        QVERIFY(form.reference().psnrLabel()->isVisible());
        QVERIFY(form.sequence().candidateLabel()->isVisible());
    }
    const QSize shown = form.Image1->shownSize();
    if (top >= 0) {
        QTRY_COMPARE(form.Image1->y(), top);
    }
    // The picture at its shown size, top-left below the strip, and the client area just around
    // them.
    QTRY_COMPARE(form.centralWidget()->height(), form.Image1->y() + shown.height());
    QCOMPARE(form.Image1->geometry(), QRect(QPoint(0, form.Image1->y()), shown));

    // Each label shown whole, within the strip, clear of the size fields and of each other, in
    // row order; the client as wide as the picture, or as the label reaching furthest.
    const QRect strip(0, 0, form.centralWidget()->width(), form.Image1->y());
    const std::vector<QWidget*> fields = {form.Label1, form.Edit_Width, form.Label2,
                                          form.Edit_Height, form.Label3};
    int widest = shown.width();
    const QLabel* before = nullptr;
    for (const QLabel* label : stripLabels()) {
        if (!label->isVisible()) {
            continue;
        }
        const QRect place = label->geometry();
        QVERIFY2(strip.contains(place), qPrintable(label->text()));
        QVERIFY2(place.width() >= label->sizeHint().width(), qPrintable(label->text()));
        QVERIFY2(place.height() >= label->sizeHint().height(), qPrintable(label->text()));
        for (const QWidget* field : fields) {
            QVERIFY2(!place.intersects(field->geometry()), qPrintable(label->text()));
        }
        if (before != nullptr) {
            QVERIFY2(follows(label, before), qPrintable(label->text()));
        }
        widest = std::max(widest, place.right() + 1);
        before = label;
    }
    QVERIFY(before != nullptr || top == 24);
    QCOMPARE(form.centralWidget()->width(), widest);
    QVERIFY(form.screen()->availableGeometry().contains(form.frameGeometry()));
    if (top == 24) {
        // At the defaults the client is the strip's single row and the frame, no wider.
        QCOMPARE(form.centralWidget()->size(), QSize(frame.width(), 24 + frame.height()));
        if (form.sequence().frameLabel()->isVisible()) {
            QCOMPARE(form.sequence().frameLabel()->x(), 330);
        }
    }
}

void WindowGeometryTest::zoomAndReferenceNameInStrip() {
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("refs")));
    writeBytes(path("clip.yuv"), Bytes(720 * 486 * 2, 128));
    writeBytes(path("refs/ref one.yuv"), Bytes(720 * 486 * 2, 128));
    TForm1& form = showWithSize(720, 486);
    openByDialog(path("clip.yuv"));
    QLabel* zoom = form.zoomLabel();
    QVERIFY(!zoom->isVisible());

    const std::vector<std::pair<QAction*, QString>> steps = {
        {form.ZoomIn1, "200%"},   {form.ZoomIn1, "300%"}, {form.ZoomActual1, ""},
        {form.ZoomOut1, "50%"},   {form.ZoomOut1, "25%"}, {form.ZoomOut1, "12.5%"},
        {form.ZoomOut1, "6.25%"}, {form.ZoomActual1, ""},
    };
    for (const auto& [item, text] : steps) {
        item->trigger();
        QCOMPARE(zoom->isVisible() ? zoom->text() : QString(), text);
    }

    // The reference's name, its file's last component, follows the zoom while it is set.
    form.ZoomOut1->trigger();
    openReference(path("refs/ref one.yuv"));
    QLabel* name = form.reference().nameLabel();
    QVERIFY(name->isVisible());
    QCOMPARE(name->text(), QStringLiteral("参照: ref one.yuv"));
    QCOMPARE(zoom->text(), QStringLiteral("50%"));
    QVERIFY(follows(name, zoom));
    QVERIFY(follows(zoom, form.reference().psnrLabel()));
    form.reference().stopItem()->trigger();
    QVERIFY(!name->isVisible());
    QVERIFY(recorders_->log.empty());
}

int main(int argc, char** argv) {
    tintora::TintoraApplication application(argc, argv);
    WindowGeometryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_geometry_test.moc"
