// Tests of the Qt message boxes and file dialogs, inspected while they are open and then closed.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "viewer/ui_services.h"

namespace {

// Runs inspect on the modal window as soon as it is open; the caller's inspect closes it.
void whenModalOpens(std::function<void(QWidget*)> inspect) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        inspect(modal);
    });
    timer->start();
}

// Names the list view of a file dialog currently shows.
QStringList listedNames(QFileDialog* dialog) {
    auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QStringList names;
    if (view == nullptr) {
        return names;
    }
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    }
    names.sort();
    return names;
}

// Types a name into a file dialog's name field, as the user does.
void typeName(QFileDialog* dialog, const QString& name) {
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        edit->setText(name);
    }
}

}  // namespace

class QtUiServicesTest : public QObject {
    Q_OBJECT

  private slots:
    void messageBoxes_data();
    void messageBoxes();
    void saveDialog();
    void openDialog();
};

void QtUiServicesTest::messageBoxes_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("icon");
    QTest::newRow("plain message") << false << int(QMessageBox::NoIcon);
    QTest::newRow("error display") << true << int(QMessageBox::Critical);
}

void QtUiServicesTest::messageBoxes() {
    QFETCH(bool, error);
    QFETCH(int, icon);
    // Two lines, and a name that must not be read as markup.
    const std::string text = "一行目 <b>x</b>\n二行目";
    std::optional<QMessageBox::Icon> seenIcon;
    QString seenTitle;
    QString seenText;
    int buttons = 0;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons standardButtons;
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box != nullptr) {
            seenIcon = box->icon();
            seenTitle = box->windowTitle();
            seenText = box->text();
            buttons = static_cast<int>(box->buttons().size());
            format = box->textFormat();
            standardButtons = box->standardButtons();
        }
        modal->close();
    });
    tintora::QtMessages messages;
    if (error) {
        messages.showError(text);
    } else {
        messages.showMessage(text);
    }
    QVERIFY(seenIcon.has_value());
    QCOMPARE(int(*seenIcon), icon);
    QCOMPARE(seenTitle, QStringLiteral("Tintora v2.2"));
    QCOMPARE(seenText, QString::fromStdString(text));
    QCOMPARE(buttons, 1);
    QCOMPARE(standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(format, Qt::PlainText);
}

void QtUiServicesTest::saveDialog() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"a.bmp", "b.txt", "c.ico", "d.WMF", "e.emf"}) {
        std::ofstream(dir.filePath(name).toStdString()) << "x";
    }
    const QString startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    const QStringList expectedFilters = {
        QStringLiteral("すべてのファイル (*.bmp;*.ico;*.emf;*.wmf)"),
        QStringLiteral("ビットマップ (*.bmp)"),
        QStringLiteral("アイコン (*.ico)"),
        QStringLiteral("エンハンス メタファイル (*.emf)"),
        QStringLiteral("メタファイル (*.wmf)"),
    };
    tintora::QtSaveDialog saveDialog;

    // First run: the five entries, the first selected and listing all four kinds of picture file.
    QStringList filters;
    QString selectedFilter;
    QStringList listed;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        // The folder is read in the background: wait (bounded) for the list to fill.
        [[maybe_unused]] const bool filled =
            QTest::qWaitFor([dialog] { return listedNames(dialog).size() >= 4; }, 5000);
        listed = listedNames(dialog);
        typeName(dialog, QStringLiteral("out.ico"));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reached as a slot
    });
    std::optional<std::string> name = saveDialog.run();
    QCOMPARE(filters, expectedFilters);
    QCOMPARE(selectedFilter, expectedFilters.front());
    QCOMPARE(listed, (QStringList{"a.bmp", "c.ico", "d.WMF", "e.emf"}));
    QVERIFY(name.has_value());
    QCOMPARE(QString::fromStdString(*name), dir.filePath("out.ico"));

    // Second run, from elsewhere: the dialog is still in its folder, and an existing file is
    // taken without a question.
    QVERIFY(QDir::setCurrent(startDir));
    QString folder;
    bool asked = false;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        folder = dialog->directory().absolutePath();
        // A confirmation box would open inside accept(); note it and close it so the test
        // cannot hang.
        QTimer::singleShot(500, [&asked] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                box->close();
            }
        });
        typeName(dialog, QStringLiteral("a.bmp"));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reached as a slot
    });
    name = saveDialog.run();
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
    QVERIFY(name.has_value());
    QCOMPARE(QString::fromStdString(*name), dir.filePath("a.bmp"));
    QVERIFY(!asked);

    // Cancel gives no name.
    whenModalOpens([](QWidget* modal) { modal->close(); });
    QCOMPARE(saveDialog.run(), std::nullopt);
}

void QtUiServicesTest::openDialog() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString startDir = QDir::currentPath();
    tintora::QtOpenDialog openDialog;

    // Qt's own dialog, as for saving, on every desktop: it takes a typed name of a file that does
    // not exist, and shows each filter entry under its own text.
    bool native = true;
    QStringList filters;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        filters = dialog->nameFilters();
        typeName(dialog, QStringLiteral("missing.yuv"));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reached as a slot
    });
    const std::optional<std::string> name = openDialog.run(dir.filePath("x.dt").toStdString());
    QVERIFY(QDir::setCurrent(startDir));
    QVERIFY(!native);
    QCOMPARE(filters, (QStringList{QStringLiteral("YUVフォーマット(*.dt)"),
                                   QStringLiteral("YUVフォーマット(*.yuv)"),
                                   QStringLiteral("YUV4MPEG2フォーマット(*.y4m)")}));
    QVERIFY(name.has_value());
    QCOMPARE(QString::fromStdString(*name), dir.filePath("missing.yuv"));
}

QTEST_MAIN(QtUiServicesTest)
#include "qt_ui_services_test.moc"
