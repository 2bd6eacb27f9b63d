#pragma once
// The steganography parameters dialog: a preview of the carrier photo, the output size as width,
// height or percentage (the three kept in proportion, clamped to the photo), the JPEG quality
// (50 to 100) and a warning for large pictures. Continue hands [scale factor, quality, image URI,
// original file name, photo] to the delegate once the dialog has gone.

#include "ui/dialogs/OvercardDialog.h"
#include "ui/dialogs/OvercardTransitionStyle.h"
#include "ui/platform/TextField.h"
#include "ui/platform/View.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QVariantList>

#include <cstdint>
#include <optional>

namespace ui::dialogs {

class SteganogramDialogDelegate {
public:
    virtual ~SteganogramDialogDelegate() = default;
    // [scale (double), quality (int), image URI (QString or invalid), original file name
    // (QString or invalid), photo (QImage)] (SteganogramDialogData reads it).
    virtual void didRecieveSteganogramDataWithData(QVariantList data) = 0;
};

// What the steganogram dialog hands its delegate, read from the data list.
struct SteganogramDialogData {
    double scale = 1;
    int quality = 90;
    std::optional<QString> imageURI;
    std::optional<QString> originalFileName;
    QImage photo;

    static SteganogramDialogData fromList(const QVariantList& data)
    {
        const auto text = [&data](int i) {
            return data.value(i).isValid() ? std::optional<QString>(data.value(i).toString()) : std::nullopt;
        };
        return {data.value(0).toDouble(), data.value(1).toInt(), text(2), text(3), data.value(4).value<QImage>()};
    }
};

// The preview: the picture fitted into the view, centred, cut to the view.
class AspectFitImageView : public QWidget {
    Q_OBJECT
public:
    explicit AspectFitImageView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    QImage image() const { return picture; }
    // The rectangle the picture is drawn in.
    QRect fittedRect() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture;
};

class SteganogramDialogView : public platform::View, public platform::TextFieldDelegate {
    Q_OBJECT
public:
    SteganogramDialogView();

    std::int64_t imageWidth() const { return imageWidthOriginal; }
    void setImageWidth(std::int64_t value) { imageWidthOriginal = value; }
    std::int64_t imageHeight() const { return imageHeightOriginal; }
    void setImageHeight(std::int64_t value) { imageHeightOriginal = value; }
    double imageRatio() const { return imageRatioOriginal; }
    // Fills the three fields for the photo's size.
    void setImageRatio(double ratio);

    // The scale factor the fields give, or -1 after resetting them to the smallest picture.
    double outputScaleFactor();
    int jpegQualityValue() const;

    AspectFitImageView* imageView() const { return preview; }
    QLabel* titleLabel() const { return title; }
    QLabel* messageLabel() const { return message; }
    platform::TextField* widthTF() const { return widthField; }
    platform::TextField* heightTF() const { return heightField; }
    platform::TextField* percentageTF() const { return percentageField; }
    QLabel* qualityLabel() const { return quality; }
    QSlider* qualitySlider() const { return slider; }
    QLabel* warningLabel() const { return warning; }
    QList<QLabel*> unitLabels() const { return {widthUnit, heightUnit, percentageUnit}; }

    void textFieldDidBeginEditing(platform::TextField* field) override;
    bool textFieldShouldChangeCharacters(platform::TextField* field, int location, int length,
                                         const QString& replacement) override;
    void sliderValueChangedWithSender(int value);

    std::int64_t editUnderProgress = -1;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts(int width);
    void setWarning(long double pixels);
    // Writes text into a field from code (not an edit).
    static void put(platform::TextField* field, long long value);

    std::int64_t imageWidthOriginal = -1;
    std::int64_t imageHeightOriginal = -1;
    double imageRatioOriginal = -1;
    AspectFitImageView* preview;
    platform::View* delimiter;
    QLabel* title;
    platform::View* delimiter2;
    QLabel* message;
    QWidget* paramLine;
    platform::TextField* widthField;
    QLabel* widthUnit;
    platform::TextField* heightField;
    QLabel* heightUnit;
    platform::TextField* percentageField;
    QLabel* percentageUnit;
    QLabel* quality;
    QSlider* slider;
    QLabel* warning;
};

class SteganogramDialogViewController : public platform::ViewController {
    Q_OBJECT
public:
    SteganogramDialogView* dialogView();

    QString titleText() { return dialogView()->titleLabel()->text(); }
    void setTitleText(const QString& text);
    QString messageText() { return dialogView()->messageLabel()->text(); }
    void setMessageText(const QString& text);
    QImage previewImage() { return dialogView()->imageView()->image(); }
    void setPreviewImage(const QImage& image);
    void setImageWidth(std::int64_t value) { dialogView()->setImageWidth(value); }
    void setImageHeight(std::int64_t value) { dialogView()->setImageHeight(value); }
    void setImageRatio(double value);
    QColor titleColor();
    void setTitleColor(const QColor& color);
    void setMessageColor(const QColor& color);
    QString widthValue() { return dialogView()->widthTF()->text(); }
    void setWidthValue(const QString& text);

protected:
    void loadView() override;
};

class SteganogramDialog : public OvercardDialog {
    Q_OBJECT
public:
    SteganogramDialog(const QImage& image, int buttonAlignment, long long transitionStyle, bool gestureDismissal,
                      std::function<void()> completion = {});
    // The same with the alignment and the style named.
    SteganogramDialog(const QImage& image, OvercardButtonAlignment buttonAlignment,
                      OvercardTransitionStyle transitionStyle, bool gestureDismissal,
                      std::function<void()> completion = {});

    void setImageURI(const std::optional<QString>& uri) { imageURIi = uri; }
    std::optional<QString> imageURI() const { return imageURIi; }
    void setOriginalFileName(const std::optional<QString>& name) { originalFileNameI = name; }
    std::optional<QString> originalFileName() const { return originalFileNameI; }
    // The delegate must be a QObject implementing SteganogramDialogDelegate; held weakly.
    void setDelegate(QObject* delegate) { delegateObject = delegate; }
    QImage fullSizeImage() const { return photo; }

    SteganogramDialogViewController* dialogViewController() const { return controller; }

protected:
    std::optional<std::function<void()>> confirmingStep() override;
    double keyboardMargin() const override { return 40; }
    double keyboardLift() const override { return 28; }

private:
    SteganogramDialogViewController* controller;
    QImage photo;
    std::optional<QString> imageURIi;
    std::optional<QString> originalFileNameI;
    QPointer<QObject> delegateObject;
};

}  // namespace ui::dialogs
