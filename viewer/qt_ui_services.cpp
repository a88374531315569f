// The Qt message boxes, beep and save dialog behind the window's service interfaces.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QRegularExpression>

#include "viewer/ui_services.h"

namespace tintora {

namespace {

// Qt reads only blank-separated patterns from a filter entry; entries such as
// "(*.bmp;*.ico)" separate theirs with ";", so the dialog's file list is given them split.
void useSemicolonPatterns(QFileDialog& dialog, const QString& filter) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    if (model == nullptr || open < 0 || !filter.endsWith(QLatin1Char(')'))) {
        return;
    }
    const QString patterns = filter.mid(open + 1, filter.size() - open - 2);
    model->setNameFilters(
        patterns.split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts));
}

void showBox(QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    // File names are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

std::string errorDisplayText(const std::string& text) {
    // Every byte of a multibyte UTF-8 character lies above ".", so the last byte decides.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        return text + ".";
    }
    return text;
}

void QtMessages::showMessage(const std::string& text) {
    showBox(QMessageBox::NoIcon, text);
}

void QtMessages::showError(const std::string& text) {
    showBox(QMessageBox::Critical, text);
}

void QtBeeper::beep() {
    QApplication::beep();
}

QtSaveDialog::QtSaveDialog() = default;
QtSaveDialog::~QtSaveDialog() = default;

std::optional<std::string> QtSaveDialog::run() {
    if (!dialog_) {
        // It starts in the current folder, never in a folder Qt remembers from another program.
        dialog_ = std::make_unique<QFileDialog>(nullptr, QString(), QDir::currentPath());
        // Qt's own dialog, the same on every desktop, whose file list the patterns can reach.
        dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
        // The name is taken as typed (no suffix added) and an existing file is replaced silently.
        dialog_->setOption(QFileDialog::DontConfirmOverwrite, true);
        const QStringList filters = {
            QStringLiteral("すべてのファイル (*.bmp;*.ico;*.emf;*.wmf)"),
            QStringLiteral("ビットマップ (*.bmp)"),
            QStringLiteral("アイコン (*.ico)"),
            QStringLiteral("エンハンス メタファイル (*.emf)"),
            QStringLiteral("メタファイル (*.wmf)"),
        };
        dialog_->setNameFilters(filters);
        dialog_->selectNameFilter(filters.front());
        useSemicolonPatterns(*dialog_, filters.front());
        // Emitted after the dialog has applied the entry's own reading of the patterns.
        QObject::connect(dialog_.get(), &QFileDialog::filterSelected, dialog_.get(),
                         [dialog = dialog_.get()](const QString& filter) {
                             useSemicolonPatterns(*dialog, filter);
                         });
    }
    if (dialog_->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog_->selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

}  // namespace tintora
