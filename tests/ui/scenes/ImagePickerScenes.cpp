// The picture picker (Qt's own file dialog) over the window at the widths where it sits inside
// it, 640, 768 and 900 pixels wide, and as a window of its own over a phone-sized window: an
// album with pictures, in the program's language. "image-picker-640.png", ...

#include "tests/ui/scenes/Scene.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/PhotoLibrary.h"
#include "ui/platform/Screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>

using namespace ui::platform;

namespace {

QFileDialog* openPicker()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog != nullptr && dialog->objectName() == QLatin1String("imagePickerDialog") && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// The file dialog lists its folder on a thread of its own: real time, not the stepping clock.
void waitForListing()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

}  // namespace

VEILTEXT_SCENE("image-picker")
{
    const QString album = QDir(PhotoLibrary::shared().rootPath()).filePath(QStringLiteral("Album Q.V.R."));
    QDir().mkpath(album);
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(QColor(110, 160, 220));
    for (const char* name : {"harbour at dusk.jpg", "IMG_20240716_181503.jpg", "lighthouse.png"}) {
        picture.save(QDir(album).filePath(QLatin1String(name)));
    }
    const struct {
        int window;
        const char* suffix;
    } widths[] = {{672, "640"}, {800, "768"}, {932, "900"}, {390, "own-window"}};
    ImagePicker picker;
    for (const auto& w : widths) {
        ctx.resize(w.window, 844);
        ctx.settle();
        picker.pick(Screen::main(), {});
        QFileDialog* dialog = openPicker();
        if (dialog == nullptr) {
            return;
        }
        dialog->setDirectory(album);
        waitForListing();
        ctx.shotOf(dialog, QLatin1String(w.suffix));
        dialog->reject();
        QCoreApplication::processEvents();
    }
}
