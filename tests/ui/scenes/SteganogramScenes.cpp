// The steganogram road on the main screen, as a person walks it: the note, the menu, the
// parameters of a portrait photograph with the large-picture warning, the name, the wait, the
// report (album), reading back, the report of the file list ("---"), a wrong password, and the
// report of a picture whose name the album holds already.
// "stego-flow-*"; with --lang ru the same in Russian.

#include "tests/ui/scenes/Scene.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Presenter.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/sheet/KvActionSheet.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTest>

#include <memory>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using ui::screens::FirstViewController;
using ui::screens::SteganogramOperations;

namespace {

class ScenePicker : public ImagePicker {
public:
    QList<PickedAsset> result;
    void pick(QWidget*, Completion completion) override
    {
        QMetaObject::invokeMethod(qApp, [completion, r = result] { completion(r); }, Qt::QueuedConnection);
    }
};

QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return bytes;
}

void waitForJob(ui::scenes::SceneContext& ctx, FirstViewController* screen)
{
    while (screenOf(screen).screenState().isSteganogramRunning()) {
        QTest::qWait(20);
        ctx.advance(20);
    }
    screenOf(screen).jobs().waitUntilIdle();
    ctx.settle();
}

void pressSheet(FirstViewController* screen, unsigned row)
{
    auto* sheet = screen->view()->findChild<ui::screens::KvActionSheet*>(QStringLiteral("steganographySheet"));
    if (sheet != nullptr) {
        screen->actionSheet(sheet, ui::screens::IndexPath{row, 0});
    }
}

}  // namespace

VEILTEXT_SCENE("stego-flow")
{
    FirstViewController* screen = ui::screens::AppDelegate::shared().firsViewController;
    if (screen == nullptr) {
        return;
    }
    ScenePicker picker;
    ImagePicker* previous = ImagePicker::install(&picker);
    const QString lang = Localization::languageCode();
    const auto shot = [&ctx, lang](const char* step) { ctx.shot(lang + QLatin1Char('-') + QLatin1String(step)); };
    ctx.settle();
    Presenter::shared().reset();
    // The screen found its directories at start-up: here they are the scene's own.
    screenOf(screen).useDocumentsDirectory(Paths::documents());
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    mainWindow(screen).decryptedTextView()->setText(QStringLiteral("Meet at the old mill at noon. Bring the map."));
    screenOf(screen).checkStateChange();
    screenOf(screen).steganogramFlow().setNoteCounter(false ? 1 : 0);

    screen->tabBarDidSelectItem(2);
    ctx.settle();
    shot("1-note");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ctx.settle();
    shot("2-menu");

    // A portrait photograph, as a phone stores it upright.
    QImage photo(QStringLiteral(VEILTEXT_TEST_DATA_DIR "/photos/autumn-800x600.jpg"));
    photo = photo.transformed(QTransform().rotate(90)).scaled(3024, 4032, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString picked = QDir(ctx.root()).filePath(QStringLiteral("IMG_0412.JPG"));
    {
        QFile file(picked);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(jpeg(photo));
        }
    }
    picker.result = {{QStringLiteral("IMG_0412.JPG"), picked}};
    pressSheet(screen, 1);
    // The picture is read and decoded by a job behind the wait dialog.
    for (int i = 0; i < 500 && !qobject_cast<ui::dialogs::SteganogramDialog*>(Presenter::shared().topController()); ++i) {
        QTest::qWait(10);
        ctx.advance(10);
    }
    ctx.settle();
    auto* dialog = qobject_cast<ui::dialogs::SteganogramDialog*>(Presenter::shared().topController());
    if (dialog == nullptr) {
        ImagePicker::install(previous);
        return;
    }
    auto* view = dialog->dialogViewController()->dialogView();
    view->heightTF()->setFocus(Qt::MouseFocusReason);
    view->heightTF()->selectAll();
    QTest::keyClicks(view->heightTF(), QStringLiteral("3000"));
    ctx.settle();
    shot("3-portrait-warning");
    view->heightTF()->selectAll();
    QTest::keyClicks(view->heightTF(), QStringLiteral("1200"));
    ctx.settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ctx.settle();
    shot("4-name");
    if (auto* name = qobject_cast<ui::dialogs::ImageAlertDialog*>(Presenter::shared().topController())) {
        name->setTextFieldText(QStringLiteral("holiday"));
    }
    // The job waits at its start until the wait dialog has been taken: however fast the machine,
    // the picture shows the dialog, not the report.
    const SteganogramOperations operations = screenOf(screen).steganogramPipeline().operations();
    auto gate = std::make_shared<QSemaphore>();
    screenOf(screen).steganogramPipeline().operations().exportText =
        [gate, operations](encengine::Encryptor& session, const std::u16string& text, const encengine::RawImage& image,
                           const std::filesystem::path& file, std::int32_t quality) {
            gate->acquire();
            operations.exportText(session, text, image, file, quality);
        };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ctx.settle();
    shot("5-wait");
    gate->release();
    waitForJob(ctx, screen);
    screenOf(screen).steganogramPipeline().operations() = operations;
    shot("6-report-album");
    Presenter::shared().reset();

    // Read it back from the album.
    const QString saved =
        QDir(QDir(Paths::pictures()).filePath(QStringLiteral("Album Q.V.R."))).filePath(QStringLiteral("holiday.JPG"));
    screen->cleanOnButtonPressed();
    picker.result = {{QStringLiteral("holiday.JPG"), saved}};
    screenOf(screen).steganogramFlow().openSteganogramActionSheet();
    ctx.settle();
    pressSheet(screen, 0);
    QTest::qWait(50);
    waitForJob(ctx, screen);
    shot("7-read-back");

    // The file list: a picture of the plain-text directory, 800 pixels, quality 85.
    const QDir plainFolder(screenOf(screen).documentFolders().unencrypted());
    photo.scaled(600, 800).save(plainFolder.filePath(QStringLiteral("garden.png")));
    mainWindow(screen).encryptedTextView()->setText(QStringLiteral("800 85"));
    screenOf(screen).checkStateChange();
    screen->addItemViewController(nullptr, {QStringLiteral("garden.png"), QStringLiteral("U")});
    waitForJob(ctx, screen);
    shot("8-report-file-list");
    Presenter::shared().reset();

    // The same steganogram with a wrong password.
    screen->sendPassword(nullptr, QStringLiteral("wrong horse"));
    screen->addItemViewController(nullptr, {QStringLiteral("garden.f5.jpg"), QStringLiteral("E")});
    waitForJob(ctx, screen);
    shot("9-wrong-password");
    Presenter::shared().reset();

    // The album holds "holiday.JPG" already: the new picture becomes "holiday (1).JPG", and the
    // report and the status line name that file.
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    mainWindow(screen).decryptedTextView()->setText(QStringLiteral("The second meeting is moved to Friday."));
    screenOf(screen).checkStateChange();
    screen->didRecieveSteganogramDataWithData(
        {0.25, 85, QVariant(), QStringLiteral("IMG_0412.JPG"), QVariant::fromValue(photo)});
    ctx.settle();
    if (auto* name = qobject_cast<ui::dialogs::ImageAlertDialog*>(Presenter::shared().topController())) {
        name->setTextFieldText(QStringLiteral("holiday"));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ctx.settle();
    waitForJob(ctx, screen);
    shot("10-report-taken-name");
    ImagePicker::install(previous);
}
