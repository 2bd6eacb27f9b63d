/*
 * Shows a card over a dimmed backdrop that copies, saves to a file or e-mails a text. The sheet is
 * its own transitioning delegate, so it fades in and out through FadeAnimator. Backdrop pins the
 * card to the bottom edge and treats a click beside it as Cancel. Every action ends through
 * close(), which runs once, dismisses the sheet and then gives onDone the activity and whether it
 * completed. A failure instead shows errorLabel and leaves the sheet open. Saving runs SaveDialog,
 * then saveToPath checks the name, the kind of file and any link before writeSharedText writes.
 */
#include "ui/platform/ShareSheet.h"

#include "ui/platform/Alert.h"
#include "ui/platform/Animation.h"
#include "ui/platform/FileNames.h"
#include "ui/platform/FileReader.h"
#include "ui/platform/Font.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/Layer.h"
#include "ui/platform/LocalFiles.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UrlOpener.h"
#include "ui/platform/View.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <string.h>

namespace ui::platform {

namespace {

// Qt's save dialog, refusing a name longer than the file system takes before it accepts it, and
// saying the bound (Qt's own check counts characters rather than bytes, and says nothing).
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // A name that FileNames reports as too long opens a window-modal warning and returns without
    // accepting, so the dialog stays open for another name.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            if (const std::optional<QString> tooLong = FileNames::tooLongMessage(QFileInfo(files.first()).fileName(), 0)) {
                auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), *tooLong, QMessageBox::Ok, this);
                box->setObjectName(QStringLiteral("shareNameTooLong"));
                // Nothing else keeps the box, so it frees itself when closed.
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->setWindowModality(Qt::WindowModal);
                box->open();
                return;
            }
        }
        QFileDialog::accept();
    }
};

// The dimmed screen: holds the card at its bottom edge; a click beside the card closes.
class Backdrop : public View {
public:
    Backdrop(QWidget* card, std::function<void()> outside) : card(card), outside(std::move(outside))
    {
        card->setParent(this);
    }

    void placeCard()
    {
        // Places the card 8 pixels in from the left, right and bottom edges. For example, a
        // 390-wide backdrop gives a 374-wide card, whose height is heightForWidth(374) when the
        // layout trades height for width.
        constexpr int margin = 8;
        // A backdrop narrower than 16 pixels gives a zero-width card rather than a negative one.
        const int w = std::max(0, width() - 2 * margin);
        const int h = card->hasHeightForWidth() ? card->heightForWidth(w) : card->sizeHint().height();
        card->setGeometry(margin, height() - h - margin, w, h);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        View::resizeEvent(event);
        placeCard();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The press is accepted either way, so it never reaches what lies below the backdrop.
        if (!card->geometry().contains(event->position().toPoint()) && outside) {
            outside();
        }
        event->accept();
    }

private:
    QWidget* card;
    std::function<void()> outside;
};

class FadeAnimator : public AnimatedTransitioning {
public:
    explicit FadeAnimator(bool presenting) : presenting(presenting) {}

    double transitionDuration(TransitionContext*) override { return ShareSheet::fadeDuration; }

    void animateTransition(TransitionContext* context) override
    {
        // completeTransition goes through a QPointer, so an animation that ends after the context
        // is gone completes nothing.
        QPointer<TransitionContext> guard(context);
        const auto done = [guard](bool) {
            if (guard) {
                guard->completeTransition(!guard->transitionWasCancelled());
            }
        };
        if (presenting) {
            QWidget* view = context->view(TransitionContext::To);
            view->setParent(context->containerView());
            view->setGeometry(context->containerView()->rect());
            Layer* layer = Layer::of(view);
            // The view starts fully transparent before it is shown, so the fade begins from
            // nothing rather than from a full frame.
            performWithoutAnimation([&] { layer->setOpacity(0.0); });
            view->show();
            animate(ShareSheet::fadeDuration, 0, CurveEaseInOut, [&] { layer->setOpacity(1.0); }, done);
        } else {
            Layer* layer = Layer::of(context->view(TransitionContext::From));
            animate(ShareSheet::fadeDuration, 0, CurveEaseInOut, [&] { layer->setOpacity(0.0); }, done);
        }
    }

private:
    bool presenting;
};

// Every card button gets the same 17-point font and at least 44 pixels of height. The object name
// lets tests find it.
QPushButton* sheetButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(systemFont(17));
    button->setMinimumHeight(44);
    return button;
}

}  // namespace

ShareSheet::ShareSheet(QString text, QObject* parent) : ViewController(parent), sharedText(std::move(text))
{
    // With the custom style and the sheet as its own delegate, presenting and dismissing ask
    // animatorForPresented and animatorForDismissed for the fade.
    setModalPresentationStyle(ModalPresentationStyle::Custom);
    setTransitioningDelegate(this);
}

void ShareSheet::loadView()
{
    auto* card = new View;
    card->setObjectName(QStringLiteral("shareCard"));
    card->setAutoFillBackground(false);
    // The card's layer paints the background with rounded corners, in place of the widget's own
    // fill.
    card->layer()->setBackgroundColor(card->palette().color(QPalette::Window));
    card->layer()->setCornerRadius(13);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* copyButton = sheetButton(localized(QStringLiteral("Copy")), "copyButton", card);
    auto* saveButton = sheetButton(localized(QStringLiteral("Save to File…")), "saveButton", card);
    auto* mailButton = sheetButton(localized(QStringLiteral("E-mail")), "mailButton", card);
    auto* cancelButton = sheetButton(localized(QStringLiteral("Cancel")), "cancelButton", card);
    errorLabel = new QLabel(card);
    errorLabel->setObjectName(QStringLiteral("errorLabel"));
    errorLabel->setWordWrap(true);
    errorLabel->setAlignment(Qt::AlignCenter);
    errorLabel->setFont(systemFont(13));
    {
        QPalette p = errorLabel->palette();
        p.setColor(QPalette::WindowText, namedColor(QStringLiteral("WarningText")));
        errorLabel->setPalette(p);
    }
    // Hidden until showError gives it a message.
    errorLabel->hide();
    for (QWidget* w : {static_cast<QWidget*>(copyButton), static_cast<QWidget*>(saveButton),
                       static_cast<QWidget*>(mailButton), static_cast<QWidget*>(errorLabel)}) {
        column->addWidget(w);
    }
    column->addSpacing(6);
    column->addWidget(cancelButton);

    connect(copyButton, &QPushButton::clicked, this, &ShareSheet::copy);
    connect(saveButton, &QPushButton::clicked, this, &ShareSheet::saveToFile);
    connect(mailButton, &QPushButton::clicked, this, &ShareSheet::mail);
    // Cancel, a click beside the card and Escape all close with no activity and completed false.
    connect(cancelButton, &QPushButton::clicked, this, [this] { close(std::nullopt, false); });

    auto* backdrop = new Backdrop(card, [this] { close(std::nullopt, false); });
    backdrop->setObjectName(QStringLiteral("shareSheet"));
    backdrop->setBackgroundColor(modalDimming());
    setView(backdrop);
}

bool ShareSheet::handleKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close(std::nullopt, false);
        return true;
    }
    return false;
}

// Makes every line ending CRLF in three steps. CRLF first becomes LF, so the next step does not
// turn its CR into a second line break. For example, "a\r\nb\rc" becomes "a\nb\nc" and then
// "a\r\nb\r\nc".
QUrl ShareSheet::mailUrl(const QString& text)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The whole body is percent-encoded, so an & or = in the text stays part of the body and
    // starts no other field.
    return QUrl::fromEncoded("mailto:?body=" + QUrl::toPercentEncoding(body), QUrl::StrictMode);
}

void ShareSheet::copy()
{
    Pasteboard::general().setString(sharedText);
    close(Activity::Copy, true);
}

void ShareSheet::mail()
{
    // When no program takes the link, the sheet stays open with a message and onDone is not called
    // yet.
    if (!UrlOpener::shared().open(mailUrl(sharedText))) {
        showError(localized(QStringLiteral("No mail program took the message.")));
        return;
    }
    close(Activity::Mail, true);
}

void ShareSheet::saveToFile()
{
    const QString folder = Paths::documents();
    // The documents folder is made first, so the dialog can start in it.
    QDir().mkpath(folder);
    auto* dialog = new SaveDialog(Screen::main(), localized(QStringLiteral("Save Text")), folder,
                                   localized(QStringLiteral("Text files (*.txt)")));
    dialog->setObjectName(QStringLiteral("shareSaveDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setWindowModality(Qt::WindowModal);
    // The same look as the picture picker's: columns that fit, in the program's language.
    ImagePicker::fitToProgram(dialog);
    // The sheet may be gone before the window-modal dialog finishes. The answer is then dropped.
    QPointer<ShareSheet> self(this);
    // The replace question is the sheet's own: it says when the name is a link, and where to.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    connect(dialog, &QDialog::finished, dialog, [self, dialog](int result) {
        // The files are read before deleteLater, while the dialog is still whole.
        const QStringList files = dialog->selectedFiles();
        dialog->deleteLater();
        // A dialog that is cancelled or has no file leaves the sheet open without an error.
        if (!self || result != QDialog::Accepted || files.isEmpty()) {
            return;
        }
        self->saveToPath(files.first());
    });
    dialog->open();
}

void ShareSheet::saveToPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // The name is checked here as well as in SaveDialog, so any path that reaches this method
    // meets the same bound.
    if (const std::optional<QString> tooLong = FileNames::tooLongMessage(name, 0)) {
        showError(*tooLong);
        return;
    }
    const std::optional<QString> link = LocalFiles::linkTarget(path);
    // A folder, a device or a named pipe of the typed name is never written over; a link is
    // replaced as a name of its folder, never what it leads to.
    const FileReader::Refusal refusal = FileReader::examine(path).refusal;
    // An existing target that is not a regular file and not a link is refused outright. A missing
    // target is written without asking. An existing regular file, or any link, goes to the replace
    // question.
    if (!link && refusal == FileReader::Refusal::NotRegularFile) {
        showError(localized(QStringLiteral("The text could not be saved.")));
        return;
    }
    if (!link && refusal == FileReader::Refusal::Missing) {
        writeSharedText(path);
        return;
    }
    QString question = localized(link ? QStringLiteral("warning_fileIsLink") : QStringLiteral("warning_fileAlreadyExists"));
    question.replace(QLatin1String("{0}"), name);
    // Only the first "{1}" is replaced by the link's target, and only when the localized text has
    // one.
    if (link) {
        const qsizetype at = question.indexOf(QLatin1String("{1}"));
        if (at >= 0) {
            question.replace(at, 3, *link);
        }
    }
    auto* alert = new Alert(localized(QStringLiteral("Replace File")), question,
                            localized(QStringLiteral("common_text_cancel")),
                            {localized(QStringLiteral("common_text_continue"))});
    alert->setObjectName(QStringLiteral("shareReplaceAlert"));
    QPointer<ShareSheet> self(this);
    // Index 1 is the one extra button, Continue. Cancel writes nothing and leaves the sheet open.
    alert->onButton = [self, path](Alert*, int index) {
        if (self && index == 1) {
            self->writeSharedText(path);
        }
    };
    alert->show(true);
}

void ShareSheet::writeSharedText(const QString& path)
{
    // The shared text may be the plain text: its UTF-8 copy goes wiped once written.
    QByteArray bytes = sharedText.toUtf8();
    const bool written = LocalFiles::writePrivately(path, bytes);
    if (!bytes.isEmpty()) {
        // explicit_bzero clears the bytes in a way that is not removed as an unused store. An
        // empty array has nothing to clear.
        explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
    // A failed write keeps the sheet open with the message, so the user can choose another name or
    // action.
    if (!written) {
        showError(localized(QStringLiteral("The text could not be saved.")));
        return;
    }
    close(Activity::SaveToFile, true);
}

void ShareSheet::showError(const QString& message)
{
    errorLabel->setText(message);
    errorLabel->show();
    // view() is the Backdrop set in loadView.
    static_cast<Backdrop*>(view())->placeCard();  // the card grows by the message
}

void ShareSheet::close(std::optional<Activity> activity, bool completed)
{
    // close runs at most once. A second click during the fade neither dismisses again nor calls
    // onDone twice.
    if (closing) {
        return;
    }
    closing = true;
    // onDone is moved out, so it is cleared now and called only after the dismissal has finished.
    Completion done = std::move(onDone);
    dismiss(true, [done, activity, completed] {
        if (done) {
            done(activity, completed);
        }
    });
}

std::shared_ptr<AnimatedTransitioning> ShareSheet::animatorForPresented(ViewController*, ViewController*,
                                                                        ViewController*)
{
    // Presenting fades the backdrop, with its card, in from transparent.
    return std::make_shared<FadeAnimator>(true);
}

std::shared_ptr<AnimatedTransitioning> ShareSheet::animatorForDismissed(ViewController*)
{
    // Dismissing fades the sheet's view out to transparent.
    return std::make_shared<FadeAnimator>(false);
}

}  // namespace ui::platform
