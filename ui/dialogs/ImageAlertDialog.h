#pragma once
// The application's general dialog: a title line with an optional icon, a separator, a message
// written in HTML, optionally a one-line text field with a character filter, and a row of the
// kit's buttons. A text-field dialog hands [tag, trimmed text] to its delegate once the dialog has
// gone, when the confirming button (ID 1) was pressed with a text in the field.

#include "ui/dialogs/HtmlDocument.h"
#include "ui/dialogs/OvercardDialog.h"
#include "ui/dialogs/OvercardTransitionStyle.h"
#include "ui/platform/TextField.h"
#include "ui/platform/View.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ui::dialogs {

class ImageAlertDialog;

class ImageAlertDialogDelegate {
public:
    virtual ~ImageAlertDialogDelegate() = default;
    // data: [tag (qlonglong), text (QString)] (ImageAlertDialogData reads it).
    virtual void didRecieveDataFromDialogWithDialog(ImageAlertDialog* dialog, QVariantList data) = 0;
};

// What a dialog with a text field hands its delegate, read from the data list.
struct ImageAlertDialogData {
    long long tag = 0;
    QString text;

    static ImageAlertDialogData fromList(const QVariantList& data)
    {
        return {data.value(0).toLongLong(), data.value(1).toString()};
    }
};

// Paints a message document at the width it is given; its height follows the text.
class HtmlMessageLabel : public QWidget {
    Q_OBJECT
public:
    explicit HtmlMessageLabel(QWidget* parent = nullptr);

    void setDocument(std::unique_ptr<HtmlDocument> document);
    HtmlDocument* document() const { return doc.get(); }
    QColor color() const { return textColor; }
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return align; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<HtmlDocument> doc;
    QColor textColor;
    Qt::Alignment align = Qt::AlignLeft;
};

class ImageAlertDialogView : public platform::View, public platform::TextFieldDelegate {
    Q_OBJECT
public:
    ImageAlertDialogView(bool useTextField, bool useImage);

    bool useTextField() const { return withTextField; }
    bool useImage() const { return withImage; }

    QLabel* imageView() const { return icon; }
    QLabel* titleLabel() const { return title; }
    HtmlMessageLabel* messageLabel() const { return message; }
    platform::TextField* textField() const { return field; }
    QWidget* titleLine() const { return line; }
    QWidget* delimiter() const { return separator; }

    std::optional<QString> textFieldFilter;
    bool textFieldFilterPositive = true;

    QFont titleFont() const { return title->font(); }
    void setTitleFont(const QFont& font) { title->setFont(font); }
    QColor titleColor() const;
    void setTitleColor(const QColor& color);
    Qt::Alignment titleTextAlignment() const { return title->alignment(); }
    void setTitleTextAlignment(Qt::Alignment a) { title->setAlignment(a); }
    QFont messageFont() const;
    void setMessageFont(const QFont& font);
    QColor messageColor() const { return message->color(); }
    void setMessageColor(const QColor& color) { message->setColor(color); }
    Qt::Alignment messageTextAlignment() const { return message->alignment(); }
    void setMessageTextAlignment(Qt::Alignment a) { message->setAlignment(a); }

    // The filter, on the inserted text as code points.
    bool textFieldShouldChangeCharacters(platform::TextField*, int location, int length,
                                         const QString& replacement) override;
    // The text already in the field (a prefilled name) is selected when editing begins, so that
    // typing replaces it and an arrow key keeps it.
    void textFieldDidBeginEditing(platform::TextField* field) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts(int width);
    // The title's line: at least its fixed height, or the title's lines and their margins.
    int titleLineHeightFor(int width) const;
    // Where the title starts in its line: after the icon, when there is one.
    int titleLeft() const;

    bool withTextField;
    bool withImage;
    QWidget* line;
    QLabel* icon;
    QLabel* title;
    platform::View* separator;
    HtmlMessageLabel* message;
    platform::TextField* field;
};

class ImageAlertDialogViewController : public platform::ViewController {
    Q_OBJECT
public:
    ImageAlertDialogViewController(bool useTextField, bool useImage);

    ImageAlertDialogView* dialogView();

    void setTitle(const QString& title);
    void setMessage(const QString& message);
    void setImage(const QImage& image);
    void setTextFieldText(const QString& text);
    QString textFieldText();

    QFont titleFont() { return dialogView()->titleFont(); }
    void setTitleFont(const QFont& font);
    QColor titleColor() { return dialogView()->titleColor(); }
    void setTitleColor(const QColor& color);
    Qt::Alignment titleTextAlignment() { return dialogView()->titleTextAlignment(); }
    void setTitleTextAlignment(Qt::Alignment alignment);
    QFont messageFont() { return dialogView()->messageFont(); }
    void setMessageFont(const QFont& font);
    QColor messageColor() { return dialogView()->messageColor(); }
    void setMessageColor(const QColor& color);
    Qt::Alignment messageTextAlignment() { return dialogView()->messageTextAlignment(); }
    void setMessageTextAlignment(Qt::Alignment alignment);

    bool useTextField() const { return withTextField; }
    bool useImage() const { return withImage; }

protected:
    void loadView() override;

private:
    bool withTextField;
    bool withImage;
};

class ImageAlertDialog : public OvercardDialog {
    Q_OBJECT
public:
    ImageAlertDialog(const QString& title, const QString& message, const QImage& image, int buttonAlignment,
                     long long transitionStyle, bool gestureDismissal, std::function<void()> completion = {});
    ImageAlertDialog(const QString& title, const QString& message, const QImage& image, int buttonAlignment,
                     long long transitionStyle, bool gestureDismissal, bool withTextField,
                     std::function<void()> completion = {});
    // The same with the alignment and the style named.
    ImageAlertDialog(const QString& title, const QString& message, const QImage& image,
                     OvercardButtonAlignment buttonAlignment, OvercardTransitionStyle transitionStyle,
                     bool gestureDismissal, bool withTextField = false, std::function<void()> completion = {});

    long long tag() const { return dialogTag; }
    void setTag(long long tag) { dialogTag = tag; }
    void setTextFieldText(const QString& text);
    // The field's text trimmed of white space and line breaks.
    QString getTextFieldText();
    void setTextFieldFilterWithChars(const QString& characters, bool positive);
    // A check of the trimmed text when the confirming button is pressed: a refusal it returns
    // keeps the dialog open with the text as typed, the refusal in place of the message and the
    // field flashed; none lets the dialog report as before.
    void setTextFieldCheck(std::function<std::optional<QString>(const QString& text)> check);
    // The delegate must be a QObject implementing ImageAlertDialogDelegate; it is held weakly.
    void setDelegate(QObject* delegate);
    ImageAlertDialogDelegate* delegate() const;
    bool useTextField() const { return textFieldDialog; }
    void setUseTextField(bool value) { textFieldDialog = value; }

    ImageAlertDialogViewController* dialogViewController() const { return controller; }

protected:
    std::optional<std::function<void()>> confirmingStep() override;
    double keyboardMargin() const override { return 20; }
    double keyboardLift() const override { return 10; }

private:
    void flashTextField();

    ImageAlertDialogViewController* controller;
    QPointer<QObject> delegateObject;
    std::function<std::optional<QString>(const QString&)> textFieldCheck;
    bool textFieldDialog = false;
    long long dialogTag = -1;
};

}  // namespace ui::dialogs
