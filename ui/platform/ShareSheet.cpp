#include "ui/platform/ShareSheet.h"

#include "ui/platform/Animation.h"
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
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <string.h>

namespace ui::platform {

namespace {

// The dimmed screen: holds the card at its bottom edge; a click beside the card closes.
class Backdrop : public View {
public:
    Backdrop(QWidget* card, std::function<void()> outside) : card(card), outside(std::move(outside))
    {
        card->setParent(this);
    }

    void placeCard()
    {
        constexpr int margin = 8;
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
    setModalPresentationStyle(ModalPresentationStyle::Custom);
    setTransitioningDelegate(this);
}

void ShareSheet::loadView()
{
    auto* card = new View;
    card->setObjectName(QStringLiteral("shareCard"));
    card->setAutoFillBackground(false);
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

QUrl ShareSheet::mailUrl(const QString& text)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return QUrl::fromEncoded("mailto:?body=" + QUrl::toPercentEncoding(body), QUrl::StrictMode);
}

void ShareSheet::copy()
{
    Pasteboard::general().setString(sharedText);
    close(Activity::Copy, true);
}

void ShareSheet::mail()
{
    if (!UrlOpener::shared().open(mailUrl(sharedText))) {
        showError(localized(QStringLiteral("No mail program took the message.")));
        return;
    }
    close(Activity::Mail, true);
}

void ShareSheet::saveToFile()
{
    const QString folder = Paths::documents();
    QDir().mkpath(folder);
    auto* dialog = new QFileDialog(Screen::main(), localized(QStringLiteral("Save Text")), folder,
                                   localized(QStringLiteral("Text files (*.txt)")));
    dialog->setObjectName(QStringLiteral("shareSaveDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setWindowModality(Qt::WindowModal);
    // The same look as the picture picker's: columns that fit, in the program's language.
    ImagePicker::fitToProgram(dialog);
    QPointer<ShareSheet> self(this);
    connect(dialog, &QDialog::finished, dialog, [self, dialog](int result) {
        const QStringList files = dialog->selectedFiles();
        dialog->deleteLater();
        if (!self || result != QDialog::Accepted || files.isEmpty()) {
            return;
        }
        // A folder, a device or a named pipe of the typed name is never written over (the write
        // would go through a link to it, and replace what it leads to).
        if (FileReader::examine(files.first()).refusal == FileReader::Refusal::NotRegularFile) {
            self->showError(localized(QStringLiteral("The text could not be saved.")));
            return;
        }
        // The shared text may be the plain text: its UTF-8 copy goes wiped once written.
        QByteArray bytes = self->sharedText.toUtf8();
        const bool written = LocalFiles::writePrivately(files.first(), bytes);
        if (!bytes.isEmpty()) {
            explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
        }
        if (!written) {
            self->showError(localized(QStringLiteral("The text could not be saved.")));
            return;
        }
        self->close(Activity::SaveToFile, true);
    });
    dialog->open();
}

void ShareSheet::showError(const QString& message)
{
    errorLabel->setText(message);
    errorLabel->show();
    static_cast<Backdrop*>(view())->placeCard();  // the card grows by the message
}

void ShareSheet::close(std::optional<Activity> activity, bool completed)
{
    if (closing) {
        return;
    }
    closing = true;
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
    return std::make_shared<FadeAnimator>(true);
}

std::shared_ptr<AnimatedTransitioning> ShareSheet::animatorForDismissed(ViewController*)
{
    return std::make_shared<FadeAnimator>(false);
}

}  // namespace ui::platform
