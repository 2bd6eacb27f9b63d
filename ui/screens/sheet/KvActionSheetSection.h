#pragma once
// One box of an action sheet: an optional title, an optional message, then a column of buttons or
// a caller's view. The sheet numbers its sections and hears their presses as index paths.

#include "ui/platform/View.h"
#include "ui/screens/shared/KvButton.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;

namespace ui::screens {

// A pressed button: its row within its section, and the section's index in the sheet.
struct IndexPath {
    unsigned row = 0;
    unsigned section = 0;

    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

class KvActionSheetSection : public platform::View {
    Q_OBJECT
public:
    // Button styles: 0 plain, 1 bold, 2 red, 3 green, 4 blue (white titles on the last three).
    // A section of buttons; the titles become the buttons, in order.
    KvActionSheetSection(const std::optional<QString>& title, const std::optional<QString>& message,
                         const QStringList& buttonTitles, unsigned buttonStyle);
    // A section of icon buttons: the i-th button shows the image named by the i-th name at its
    // left.
    KvActionSheetSection(const std::optional<QString>& title, const std::optional<QString>& message,
                         const QStringList& buttonTitles, const QStringList& buttonImages, unsigned buttonStyle);
    // A section showing a caller's view (which the section takes) below its title and message.
    KvActionSheetSection(const std::optional<QString>& title, const std::optional<QString>& message,
                         QWidget* contentView);

    static KvActionSheetSection* sectionWithTitle(const std::optional<QString>& title,
                                                  const std::optional<QString>& message,
                                                  const QStringList& buttonTitles, unsigned buttonStyle);
    static KvActionSheetSection* sectionWithTitleAndImage(const std::optional<QString>& title,
                                                          const std::optional<QString>& message,
                                                          const QStringList& buttonTitles,
                                                          const QStringList& buttonImages, unsigned buttonStyle);
    static KvActionSheetSection* sectionWithTitle(const std::optional<QString>& title,
                                                  const std::optional<QString>& message, QWidget* contentView);
    // One bold button with the localised "Cancel".
    static KvActionSheetSection* cancelSection();

    QLabel* titleLabel() const { return title; }
    QLabel* messageLabel() const { return message; }
    const QList<KvButton*>& buttons() const { return buttonList; }
    QWidget* contentView() const { return content.data(); }

    // The section's position in its sheet; set by the sheet.
    unsigned index = 0;
    // Set by the sheet: hears every press of one of the section's buttons.
    std::function<void(IndexPath)> buttonPressedBlock;

    // Restyles the button at index; an index past the buttons is logged and changes nothing.
    void setButtonStyle(unsigned style, qsizetype index);
    // Applies a style's font, title colour, backgrounds and border; styles above 4 change nothing.
    void setButtonStyle(unsigned style, KvButton* button);
    // An opaque 1 x 1 image of the colour, to be stretched over a button.
    static QImage pixelImageWithColor(const QColor& color);
    KvButton* makeButtonWithTitle(const QString& title, unsigned style);
    KvButton* makeButtonWithTitleAndImage(const QString& title, const QString& imageName, unsigned style);
    void buttonPressed(KvButton* button);
    // The boxed look (a card with a soft shadow) or the plain one of a popover's continuous column.
    void setUpForContinuous(bool continuous);
    // Stacks title, message, buttons and content view for the width; returns the new frame
    // (0, 0, width, height), which the section also takes.
    QRectF layoutForWidth(double width);

private:
    void addTitleAndMessage(const std::optional<QString>& title, const std::optional<QString>& message);
    void addButton(KvButton* button);

    QLabel* title = nullptr;
    QLabel* message = nullptr;
    QList<KvButton*> buttonList;
    QPointer<QWidget> content;
};

}  // namespace ui::screens
