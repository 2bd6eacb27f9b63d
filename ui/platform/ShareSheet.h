#pragma once
// The share sheet for a text: a card at the bottom of the window, over a dimmed screen, offering
// Copy (to the clipboard), Save to File (Qt's own save dialog, the text written as UTF-8) and
// E-mail (a mailto: URL with the text as the message body, through the URL opener). It fades in
// and out; Escape, Cancel or a click on the dimmed area close it without sharing.
//
//   auto* sheet = new ShareSheet(text);
//   controller->present(sheet, true);

#include "ui/platform/ViewController.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;

namespace ui::platform {

class ShareSheet : public ViewController, public TransitioningDelegate {
    Q_OBJECT
public:
    enum class Activity { Copy, SaveToFile, Mail };
    // Which activity the user chose (none: closed without sharing), and whether it was carried out.
    using Completion = std::function<void(std::optional<Activity> activity, bool completed)>;

    static constexpr double fadeDuration = 0.25;

    explicit ShareSheet(QString text, QObject* parent = nullptr);

    QString text() const { return sharedText; }
    // Runs after the sheet has left the screen.
    void setCompletion(Completion completion) { onDone = std::move(completion); }

    // The message URL for text: RFC 6068, the body percent-encoded as UTF-8 with its line breaks
    // written as CR LF.
    static QUrl mailUrl(const QString& text);

    bool handleKey(QKeyEvent* event) override;

    std::shared_ptr<AnimatedTransitioning> animatorForPresented(ViewController* presented, ViewController* presenting,
                                                                ViewController* source) override;
    std::shared_ptr<AnimatedTransitioning> animatorForDismissed(ViewController* dismissed) override;

protected:
    void loadView() override;

private:
    void copy();
    void saveToFile();
    // The text saved at path, chosen in the save dialog: asked first when the name is taken.
    void saveToPath(const QString& path);
    void writeSharedText(const QString& path);
    void mail();
    void close(std::optional<Activity> activity, bool completed);
    void showError(const QString& message);

    QString sharedText;
    Completion onDone;
    QLabel* errorLabel = nullptr;
    bool closing = false;
};

}  // namespace ui::platform
