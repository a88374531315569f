// The Qt message boxes, beep and save dialog behind the window's service interfaces.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "viewer/ui_services.h"

namespace tintora {

namespace {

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
        dialog_ = std::make_unique<QFileDialog>();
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
    }
    if (dialog_->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog_->selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

}  // namespace tintora
