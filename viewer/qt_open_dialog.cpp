// The Qt open dialog behind the window's open-dialog service.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QVariant>

#include "base/paths.h"
#include "viewer/ui_services.h"

namespace tintora {

namespace {

// The dialog itself keeps the name chosen last, so it can offer it again.
constexpr const char* kLastNameProperty = "tintoraLastName";

}  // namespace

QtOpenDialog::QtOpenDialog() = default;
QtOpenDialog::~QtOpenDialog() = default;

std::optional<std::string> QtOpenDialog::run(const std::string& start) {
    if (!dialog_) {
        // One dialog for the whole run, so its filter entry is remembered between uses.
        dialog_ = std::make_unique<QFileDialog>();
        // Qt's own dialog, as for saving: a desktop's native one may refuse a typed name of a file
        // that does not exist, and may show both filter entries under one name.
        dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
        // Any typed name is accepted, whether or not such a file exists.
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        const QStringList filters = {QStringLiteral("YUVフォーマット(*.dt)"),
                                     QStringLiteral("YUVフォーマット(*.yuv)"),
                                     QStringLiteral("YUV4MPEG2フォーマット(*.y4m)")};
        dialog_->setNameFilters(filters);
        dialog_->selectNameFilter(filters.front());
    }
    // A start text that names a file starts the dialog in that file's folder.
    const std::string folder = ExtractDir(start);
    if (!folder.empty()) {
        dialog_->setDirectory(QDir::current().absoluteFilePath(QString::fromStdString(folder)));
    } else if (!start.empty()) {
        dialog_->setDirectory(QDir::current());
    }
    const QString lastName = dialog_->property(kLastNameProperty).toString();
    if (!lastName.isEmpty()) {
        dialog_->selectFile(QFileInfo(lastName).fileName());
    }

    if (dialog_->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog_->selectedFiles();
    const QString name = files.isEmpty() ? QString() : files.front();
    dialog_->setProperty(kLastNameProperty, name);
    // The current directory stays as it is, so that names given relative to it keep naming the
    // same files.
    return name.toStdString();
}

}  // namespace tintora
