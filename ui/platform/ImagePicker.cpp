#include "ui/platform/ImagePicker.h"

#include "ui/platform/Localization.h"
#include "ui/platform/MainQueue.h"
#include "ui/platform/PhotoLibrary.h"
#include "ui/platform/Screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

namespace ui::platform {

namespace {
ImagePicker* installed = nullptr;

PickedAsset readPicked(const QString& path)
{
    PickedAsset asset{QFileInfo(path).fileName(), path, {}};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        asset.data = file.readAll();
    }
    return asset;
}
}  // namespace

ImagePicker& ImagePicker::shared()
{
    static ImagePicker fileDialog;
    return installed != nullptr ? *installed : fileDialog;
}

ImagePicker* ImagePicker::install(ImagePicker* picker)
{
    ImagePicker* previous = installed;
    installed = picker;
    return previous;
}

QString ImagePicker::imageNameFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    return localized(QStringLiteral("Images (%1)")).arg(patterns.join(QLatin1Char(' ')));
}

void ImagePicker::pick(QWidget* parent, Completion completion)
{
    const QString root = PhotoLibrary::shared().rootPath();
    QDir().mkpath(root);
    QWidget* owner = parent != nullptr ? parent->window() : Screen::main();
    auto* dialog = new QFileDialog(owner, localized(QStringLiteral("Choose a Picture")), root,
                                   imageNameFilter());
    dialog->setObjectName(QStringLiteral("imagePickerDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        QList<PickedAsset> picked;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty()) {
            picked.append(readPicked(files.first()));
        }
        dialog->deleteLater();
        if (completion) {
            MainQueue::async([completion, picked] { completion(picked); });
        }
    });
    dialog->open();
}

}  // namespace ui::platform
