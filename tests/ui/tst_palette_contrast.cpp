// Contrast in both styles (Fusion's light palette and a desktop's dark one), measured as WCAG 2.x
// defines it: every text at least 4.5:1 against what it is drawn on, large text (18 pt, or bold
// 14 pt) and the outlines of fields and buttons at least 3:1.
//
// First the colour pairs the screens draw, by name (named colours, palette roles and the few
// fixed colours), so that a changed value cannot slip below; every named colour must take part
// in a pair or be listed as decoration, and so must every literal colour in the code. Then every
// text of every screen against the pixels behind it, whatever set its colour. Then the screens themselves: the colours read from the
// real widgets, and the pixels drawn behind them, where the faults were.

#include "tests/ui/support/LabelFit.h"
#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/StandIns.h"
#include "tests/ui/support/Palettes.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/OvercardButton.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Application.h"
#include "ui/platform/ApplicationStyle.h"
#include "ui/platform/FocusRing.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/PhotoLibrary.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextField.h"
#include "ui/platform/WebView.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/pages/HtmlViewController.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/password/LockScreenViewController.h"
#include "ui/platform/SchemaSettingsViewController.h"
#include "ui/screens/password/PasswordControls.h"
#include "ui/screens/password/PasswordViewController.h"
#include "ui/screens/password/QmSecureTextField.h"
#include "ui/screens/pages/SecondViewController.h"
#include "ui/screens/pages/SettingsViewController.h"
#include "ui/screens/shared/KvButton.h"
#include "ui/screens/shared/OSLabel.h"
#include "ui/screens/shared/ScreenControls.h"
#include "ui/screens/sheet/KvActionSheet.h"
#include "ui/screens/sheet/Toast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QRegularExpression>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

#include <map>
#include <tuple>
#include <utility>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;
using ui::dialogs::ToastCenter;
using ui::test::contrastRatio;
using ui::test::mostFrequent;

namespace {

constexpr double textRatio = 4.5;
constexpr double largeRatio = 3.0;    // large text
constexpr double outlineRatio = 3.0;  // fields', buttons' and meters' outlines and fills

// A colour of a pair: a named colour ("Tint"), a palette role ("@Base") or a literal ("#FFFFFF").
QColor resolve(const QString& colour, bool dark)
{
    if (colour.startsWith(QLatin1Char('#'))) {
        return QColor(colour);
    }
    const QPalette palette = dark ? ui::test::darkPalette() : ui::test::lightPalette();
    static const std::map<QString, QPalette::ColorRole> roles{
        {QStringLiteral("@Window"), QPalette::Window},         {QStringLiteral("@WindowText"), QPalette::WindowText},
        {QStringLiteral("@Base"), QPalette::Base},             {QStringLiteral("@Text"), QPalette::Text},
        {QStringLiteral("@Button"), QPalette::Button},         {QStringLiteral("@ButtonText"), QPalette::ButtonText},
        {QStringLiteral("@Highlight"), QPalette::Highlight},   {QStringLiteral("@HighlightedText"), QPalette::HighlightedText},
        {QStringLiteral("@AlternateBase"), QPalette::AlternateBase},
    };
    const auto role = roles.find(colour);
    if (role != roles.end()) {
        return palette.color(role->second);
    }
    return NamedColors::namedColor(colour, dark);
}

struct Pair {
    const char* foreground;
    const char* background;
    double minimum;
    const char* where;
};

// The pairs the screens draw. Fixed colours of the code stand here as literals.
const Pair pairs[] = {
    // Dialogs and the action sheet.
    {"DialogTitle", "DialogBackground", textRatio, "dialog titles"},
    {"DialogMessage", "DialogBackground", textRatio, "dialog messages"},
    {"Tint", "DialogBackground", textRatio, "dialog buttons' titles"},
    {"WarningText", "DialogBackground", textRatio, "the steganography dialog's warning"},
    {"DialogTitle", "ButtonMenuBackground", textRatio, "action sheet section titles"},
    {"DialogMessage", "ButtonMenuBackground", textRatio, "action sheet buttons"},
    {"TextFieldBorder", "DialogBackground", outlineRatio, "text fields on a dialog's card"},
    {"SecondaryText", "DialogBackground", textRatio, "placeholders on a dialog's card"},
    // Main, password and lock screens.
    {"@ButtonText", "@Window", textRatio, "button titles"},
    {"ButtonStandardBorder", "@Window", outlineRatio, "buttons' outlines"},
    {"KeyButtonBorder", "@Window", outlineRatio, "the key and Done buttons' outlines"},
    {"DecryptedBorder", "@Window", outlineRatio, "the plain text area's outline"},
    {"EncryptedBorder", "@Window", outlineRatio, "the encrypted text area's outline"},
    {"TextEncryptedRed", "@Base", textRatio, "a stale encrypted text"},
    {"TextEncryptedBlue", "@Base", textRatio, "a fresh encrypted text"},
    {"TextEncryptedRed", "TextFieldsBackground", textRatio, "a stale encrypted text on the field colour"},
    {"TextEncryptedBlue", "TextFieldsBackground", textRatio, "a fresh encrypted text on the field colour"},
    {"TextFieldBorder", "@Window", outlineRatio, "password fields' outlines"},
    {"@Text", "TextFieldsBackground", textRatio, "the password fields' bullets"},
    {"SecondaryText", "TextFieldsBackground", textRatio, "the password fields' placeholders"},
    {"@Text", "TextFieldsBackgroundDisabled", textRatio, "a disabled password field's bullets"},
    {"StatusText", "StatusBackground", textRatio, "the status line"},
    {"StatusText", "StatusWarningBackground", textRatio, "the status line when it warns"},
    // File list and help viewer.
    {"SecondaryText", "@Base", textRatio, "the file list's detail lines"},
    {"#FFFFFF", "#48484A", textRatio, "the file list's letter index"},
    {"#FFFFFF", "#636366", textRatio, "the file list's letters of the sections in view"},
    {"Link", "@Base", textRatio, "links on the help and about pages"},
    {"Tint", "@Base", largeRatio, "the pages' headings (large)"},
    {"TextEncryptedRed", "@Base", textRatio, "the help page's red sample (bold, small)"},
    {"TextEncryptedBlue", "@Base", textRatio, "the help page's blue sample (bold, small)"},
    // Privacy cover.
    {"PrivacyCoverText", "PrivacyCoverBackground", textRatio, "the cover's texts"},
    {"PrivacyCoverText", "PrivacyCoverBar", textRatio, "the cover's tab titles"},
    {"PrivacyCoverSymbol", "PrivacyCoverBackground", outlineRatio, "the cover's padlock"},
    {"#FFFFFF", "TintButton", textRatio, "the cover's Continue"},
    {"TintButton", "PrivacyCoverBackground", outlineRatio, "the Continue button's shape"},
    // Settings.
    {"@Text", "SettingsCard", textRatio, "settings rows"},
    {"Tint", "SettingsCard", textRatio, "the privacy entry"},
    {"TintButton", "SettingsCard", outlineRatio, "a switch that is on"},
    {"TintButton", "@Window", outlineRatio, "the password screen's toggle when it is on"},
    {"TextFieldBorder", "SettingsCard", outlineRatio, "the album name's field"},
    {"@WindowText", "SettingsBackground", textRatio, "settings section titles"},
    // Sliders and switches: every part at 3:1 against what it lies on.
    {"SliderThumb", "SliderTrack", outlineRatio, "the slider's thumb on its track"},
    {"SliderThumb", "SliderFill", outlineRatio, "the slider's thumb on the filled part of its track"},
    {"SliderTrack", "DialogBackground", outlineRatio, "the slider's track on its card"},
    {"SliderFill", "DialogBackground", outlineRatio, "the filled part of the slider's track on its card"},
    {"ButtonStandardBorder", "DialogBackground", outlineRatio, "the slider thumb's outline on its card"},
    {"#FFFFFF", "ControlTrack", outlineRatio, "a switch's knob on its track when off"},
    {"ControlTrack", "SettingsCard", outlineRatio, "a settings switch's track when off"},
    {"ControlTrack", "@Window", outlineRatio, "the password screen's toggle when off"},
    {"@ButtonText", "ControlTrack", textRatio, "the toggle's letters when off"},
    // Scroll bars: the handle on its groove.
    {"ScrollBarThumb", "@Window", outlineRatio, "scroll bars' handles"},
    // Toasts: white on black at 70 % over the brightest screen.
    {"#FFFFFF", "#4D4D4D", textRatio, "toasts"},
};

// Every colour written as a literal in the screens' code (QColor(r, g, b[, a]), QColor name(r, g,
// b), QColor::fromRgb(r, g, b) or "#RRGGBB"), by
// file, with what it is drawn against: a pair to measure, or why it needs no contrast. A literal
// added to the code without an entry here fails; so does an entry whose literal is gone.
struct Literal {
    const char* file;
    const char* colour;      // #RRGGBB or #AARRGGBB as QColor::name(HexArgb) writes it with alpha
    const char* against;     // the other colour of the pair; nullptr: needs no contrast
    bool isForeground;       // the literal is the text (or outline); else the background
    double minimum;
    const char* where;
    int styles = 3;          // 1: drawn in the light style only, 2: in the dark one only, 3: both
};
const Literal literals[] = {
    {"ui/dialogs/ImageAlertDialog.cpp", "#ff0000", nullptr, true, 0, "the field's red flash, a moment's signal"},
    {"ui/dialogs/OvercardButton.cpp", "#aaaaaa", nullptr, true, 0, "a cancel button's first title colour, replaced by the tint at set-up"},
    {"ui/dialogs/Toasts.cpp", "#b2000000", "#FFFFFF", false, textRatio, "the queued toasts' bubble, under white text"},
    {"ui/dialogs/Toasts.cpp", "#787878", nullptr, true, 0, "the queued toasts' rim, a line beside the bubble"},
    {"ui/platform/NamedColors.cpp", "#66000000", nullptr, false, 0, "the dimming's fallback, for a missing ModalDimming"},
    {"ui/platform/Alert.cpp", "#007aff", nullptr, true, 0, "the light buttons' fallback, for a missing Tint"},
    {"ui/platform/Alert.cpp", "#0a84ff", nullptr, true, 0, "the dark buttons' fallback, for a missing Tint"},
    {"ui/platform/Alert.cpp", "#787880", "#F8F8F8", true, outlineRatio, "the grey spinner on the light card", 1},
    {"ui/platform/Alert.cpp", "#ffffff", "#2C2C2E", true, outlineRatio, "the white spinner on the dark card", 2},
    {"ui/platform/Alert.cpp", "#141414", "#F8F8F8", true, textRatio, "the light card's texts", 1},
    {"ui/platform/Alert.cpp", "#ebebf0", "#2C2C2E", true, textRatio, "the dark card's texts", 2},
    {"ui/platform/Alert.cpp", "#faf8f8f8", "Tint", false, textRatio, "the light card under its buttons' titles", 1},
    {"ui/platform/Alert.cpp", "#fa2c2c2e", "Tint", false, textRatio, "the dark card under its buttons' titles", 2},
    {"ui/platform/Alert.cpp", "#c8c8cc", nullptr, true, 0, "the light card's hairlines between buttons"},
    {"ui/platform/Alert.cpp", "#545458", nullptr, true, 0, "the dark card's hairlines between buttons"},
    {"ui/platform/SchemaSettingsViewController.cpp", "#34c759", nullptr, false, 0, "a switch's fallback, for a missing Tint"},
    {"ui/platform/SchemaSettingsViewController.cpp", "#7c7c82", nullptr, false, 0, "an off switch's track's fallback, for a missing ControlTrack"},
    {"ui/platform/ApplicationStyle.cpp", "#ffffff", nullptr, false, 0, "the slider thumb's fallback, for a missing SliderThumb"},
    {"ui/screens/filelist/LoadFileViewController.cpp", "#48484a", "#FFFFFF", false, textRatio, "the letter index under its white letters"},
    {"ui/screens/filelist/LoadFileViewController.cpp", "#50808080", nullptr, false, 0, "a pressed letter's shade"},
    {"ui/screens/filelist/LoadFileViewController.cpp", "#636366", "#FFFFFF", false, textRatio, "the letter index's band under the letters in view"},
    {"ui/screens/main/FirstViewController.cpp", "#c8c8c8", nullptr, true, 0, "the status line's edge lines"},
    {"ui/screens/main/FirstViewController.cpp", "#ff0000", nullptr, false, 0, "a text area's red blink, a moment's signal"},
    {"ui/screens/password/PasswordControls.cpp", "#28000000", nullptr, true, 0, "the strength meter's faint rim"},
    {"ui/screens/shared/ScreenControls.cpp", "#3c808080", nullptr, false, 0, "a pressed tab's shade"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#c0392b", "#FFFFFF", false, textRatio, "a red button under its white title"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#96281e", "#FFFFFF", false, textRatio, "a pressed red button"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#1e824c", "#FFFFFF", false, textRatio, "a green button under its white title"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#186a3b", "#FFFFFF", false, textRatio, "a pressed green button"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#296caa", "#FFFFFF", false, textRatio, "a blue button under its white title"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#1e558c", "#FFFFFF", false, textRatio, "a pressed blue button"},
    // Qt's own colours and the floating forms.
    {"ui/platform/FocusRing.cpp", "#ffffff", nullptr, true, 0, "the ring's white on a dark mid-tone fill, taken where it reaches 3:1 (focusMarks measures it), and the surface assumed where none is known"},
    {"ui/platform/FocusRing.cpp", "#000000", nullptr, true, 0, "the ring's black on a light mid-tone fill, taken where it reaches 3:1 (focusMarks measures it)"},
    {"ui/platform/Layer.h", "#000000", nullptr, true, 0, "a layer's border and shadow until it is given its own: every border drawn is given one"},
    {"ui/platform/Layer.cpp", "#000000", nullptr, false, 0, "a shadow's shape, of which only the alpha is used"},
    {"ui/platform/SchemaSettingsViewController.cpp", "#ffffff", "TintButton", true, outlineRatio, "the knob of a switch that is on, on its track (one that is off shows by its outlined empty track)"},
    {"ui/dialogs/OvercardButton.cpp", "#4087e8", nullptr, true, 0, "the buttons' fallback title, for a missing Tint, and their first default, replaced by the tint at set-up"},
    {"ui/dialogs/OvercardButton.cpp", "#ff0000", nullptr, true, 0, "a destructive button's first default title, replaced by the tint at set-up"},
    {"ui/dialogs/OvercardContainerView.cpp", "#000000", nullptr, false, 0, "a card's shadow"},
    {"ui/dialogs/OvercardOverlayView.cpp", "#000000", nullptr, false, 0, "the dimming behind a card, laid at a fraction of its alpha"},
    {"ui/dialogs/SteganogramDialog.cpp", "#000000", nullptr, true, 0, "the title's and message's first colour, replaced by DialogTitle and DialogMessage as the dialog is laid out (the pixel pass measures what shows)"},
    {"ui/dialogs/Toasts.cpp", "#ffffff", "#4D4D4D", true, textRatio, "the queued toasts' text on their bubble, 70 % black over white"},
    {"ui/screens/shared/OSLabel.h", "#000000", nullptr, true, 0, "a label's text until it is given its colour: every label is (the pixel pass measures what they show)"},
    {"ui/screens/shared/KvButton.h", "#000000", nullptr, true, 0, "a sheet button's title until its section gives it its colour"},
    {"ui/screens/sheet/Toast.cpp", "#ffffff", "#eb323232", true, textRatio, "a toast's text on its bubble"},
    {"ui/screens/sheet/Toast.cpp", "#eb323232", "#FFFFFF", false, textRatio, "a toast's bubble under its white text"},
    {"ui/screens/sheet/Toast.cpp", "#000000", nullptr, true, 0, "the shadow under a toast's white text"},
    {"ui/screens/sheet/Toast.cpp", "#b4b4b4", nullptr, true, 0, "a toast's rim, a line beside its dark bubble"},
    {"ui/screens/sheet/KvActionSheet.cpp", "#000000", nullptr, false, 0, "the cards' shadow"},
    {"ui/screens/sheet/KvActionSheetView.cpp", "#000000", nullptr, false, 0, "the sheet's shadow"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#000000", nullptr, false, 0, "the buttons' shadow"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#ffffff", "#c0392b", true, textRatio, "a red button's white title"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#ffffff", "#1e824c", true, textRatio, "a green button's white title"},
    {"ui/screens/sheet/KvActionSheetSection.cpp", "#ffffff", "#296caa", true, textRatio, "a blue button's white title"},
    {"ui/screens/filelist/LoadFileViewController.cpp", "#ffffff", "TintButton", true, textRatio, "the selected row's white texts and icons"},
    {"ui/screens/filelist/LoadFileViewController.cpp", "#ffffff", "#48484A", true, textRatio, "the letter index's white letters"},
    {"ui/screens/pages/SecondViewController.cpp", "#ffffff", "TintButton", true, textRatio, "the cover's Continue"},
    {"ui/screens/password/PasswordControls.cpp", "#ffffff", "TintButton", true, textRatio, "the toggle's dots and knob on its track when it is on"},
};

// A number as the code writes it for a colour's channel: "0.25f", "50 / 255.0f".
double channelValue(const QString& number, const QString& divisor)
{
    const auto value = [](QString text) {
        if (text.endsWith(QLatin1Char('f'))) {
            text.chop(1);
        }
        return text.toDouble();
    };
    return divisor.isEmpty() ? value(number) : value(number) / value(divisor);
}

// The Qt::GlobalColor values by the names the code writes. Qt::transparent draws nothing and
// color0 and color1 are a bitmap's bits: none is a colour a person sees.
const std::map<QString, Qt::GlobalColor>& globalColours()
{
    static const std::map<QString, Qt::GlobalColor> colours{
        {QStringLiteral("white"), Qt::white},         {QStringLiteral("black"), Qt::black},
        {QStringLiteral("red"), Qt::red},             {QStringLiteral("darkRed"), Qt::darkRed},
        {QStringLiteral("green"), Qt::green},         {QStringLiteral("darkGreen"), Qt::darkGreen},
        {QStringLiteral("blue"), Qt::blue},           {QStringLiteral("darkBlue"), Qt::darkBlue},
        {QStringLiteral("cyan"), Qt::cyan},           {QStringLiteral("darkCyan"), Qt::darkCyan},
        {QStringLiteral("magenta"), Qt::magenta},     {QStringLiteral("darkMagenta"), Qt::darkMagenta},
        {QStringLiteral("yellow"), Qt::yellow},       {QStringLiteral("darkYellow"), Qt::darkYellow},
        {QStringLiteral("gray"), Qt::gray},           {QStringLiteral("darkGray"), Qt::darkGray},
        {QStringLiteral("lightGray"), Qt::lightGray},
    };
    return colours;
}

QString keyOf(const QString& file, const QColor& colour)
{
    return file + QLatin1Char('|') + colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// The literal colours of the code's text, each as "file|#colour": QColor(r, g, b[, a]) and
// QColor name(r, g, b) or {r, g, b}, QColor::fromRgb(...), the floating forms fromRgbF, fromHsv,
// fromHsvF, fromHsl and fromHslF (a channel may be written as a quotient, "50 / 255.0f"), a
// Qt::GlobalColor (Qt::white), a name QColor knows (QColor("navy")) and "#RRGGBB[AA]".
QSet<QString> literalsIn(const QString& code, const QString& file)
{
    QSet<QString> found;
    static const QRegularExpression rgb(QStringLiteral("QColor(?:\\s+\\w+|::fromRgb)?\\s*[({]\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?[)}]"));
    static const QString channel = QStringLiteral("\\s*([0-9.]+f?)\\s*(?:/\\s*([0-9.]+f?)\\s*)?");
    static const QRegularExpression floating(QStringLiteral("QColor::from(RgbF|HsvF|HslF|Hsv|Hsl)\\s*\\(") + channel +
                                             QLatin1Char(',') + channel + QLatin1Char(',') + channel +
                                             QStringLiteral("(?:,") + channel + QStringLiteral(")?\\)"));
    static const QRegularExpression global(QStringLiteral("\\bQt::(\\w+)\\b"));
    static const QRegularExpression named(QStringLiteral("QColor(?:::fromString)?\\s*\\(\\s*(?:QStringLiteral\\s*\\(\\s*|QLatin1String\\s*\\(\\s*)?\"([A-Za-z]+)\""));
    static const QRegularExpression hex(QStringLiteral("\"(#[0-9A-Fa-f]{6}(?:[0-9A-Fa-f]{2})?)\""));
    for (auto it = rgb.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found << keyOf(file, QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                    m.captured(4).isEmpty() ? 255 : m.captured(4).toInt()));
    }
    for (auto it = floating.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(1);
        const double a = channelValue(m.captured(2), m.captured(3));
        const double b = channelValue(m.captured(4), m.captured(5));
        const double c = channelValue(m.captured(6), m.captured(7));
        const bool integral = !kind.endsWith(QLatin1Char('F'));
        const double alpha = m.captured(8).isEmpty() ? (integral ? 255 : 1) : channelValue(m.captured(8), m.captured(9));
        QColor colour;
        if (kind == QLatin1String("RgbF")) {
            colour = QColor::fromRgbF(float(a), float(b), float(c), float(alpha));
        } else if (kind == QLatin1String("HsvF")) {
            colour = QColor::fromHsvF(float(a), float(b), float(c), float(alpha));
        } else if (kind == QLatin1String("HslF")) {
            colour = QColor::fromHslF(float(a), float(b), float(c), float(alpha));
        } else if (kind == QLatin1String("Hsv")) {
            colour = QColor::fromHsv(int(a), int(b), int(c), int(alpha));
        } else {
            colour = QColor::fromHsl(int(a), int(b), int(c), int(alpha));
        }
        found << keyOf(file, colour.toRgb());
    }
    for (auto it = global.globalMatch(code); it.hasNext();) {
        const auto colour = globalColours().find(it.next().captured(1));
        if (colour != globalColours().end()) {
            found << keyOf(file, QColor(colour->second));
        }
    }
    for (auto it = named.globalMatch(code); it.hasNext();) {
        const QColor colour = QColor::fromString(it.next().captured(1));
        if (colour.isValid()) {
            found << keyOf(file, colour);
        }
    }
    for (auto it = hex.globalMatch(code); it.hasNext();) {
        found << file + QLatin1Char('|') + it.next().captured(1).toLower();
    }
    return found;
}

// The literal colours of the screens' code, each as "file|#colour".
QSet<QString> literalsInTheCode()
{
    const QDir sources(QStringLiteral(VEILTEXT_TEST_DATA_DIR "/../.."));
    QSet<QString> found;
    QDirIterator files(sources.filePath(QStringLiteral("ui")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        found += literalsIn(QString::fromUtf8(file.readAll()), sources.relativeFilePath(path));
    }
    return found;
}

// The keyboard's focus ring against the surfaces controls stand on. The ring takes the value of
// its colour that suits the surface (FocusRing.h); both values are checked on both kinds.
const Pair focusRingPairs[] = {
    {"FocusRing", "@Window", outlineRatio, "the focus ring on the screens"},
    {"FocusRing", "@Base", outlineRatio, "the focus ring on text areas and lists"},
    {"FocusRing", "DialogBackground", outlineRatio, "the focus ring on a dialog's card"},
    {"FocusRing", "ButtonMenuBackground", outlineRatio, "the focus ring on an action sheet's buttons"},
    {"FocusRing", "SettingsCard", outlineRatio, "the focus ring on the settings' cards"},
    {"FocusRing", "TextFieldsBackground", outlineRatio, "the focus ring on a password field"},
};

// Named colours that are lines between parts or the dimming behind a modal (measured by how much
// it takes from what it covers), never text or an outline a control needs.
const QSet<QString> decoration{QStringLiteral("DialogSeparator"), QStringLiteral("DialogDelimiter"),
                               QStringLiteral("ButtonMenuBorder"), QStringLiteral("ModalDimming")};

// The screen's pixels as a person sees them.
QImage screenPixels()
{
    QCoreApplication::processEvents();
    return Screen::main()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect frameOnScreen(const QWidget* widget)
{
    return {widget->mapTo(Screen::main(), QPoint(0, 0)), widget->size()};
}

// What lies behind a control: the commonest colour of a band of 3 pixels just outside its frame.
QColor around(const QImage& shot, const QWidget* widget)
{
    const QRect frame = frameOnScreen(widget);
    return mostFrequent(shot, frame.adjusted(-4, -4, 4, 4), frame.adjusted(-1, -1, 1, 1));
}

using Placeholder = ui::test::PlaceholderScreen;

QString describe(double ratio, double minimum, const QColor& fg, const QColor& bg)
{
    return QStringLiteral("%1 against %2: %3:1, needs %4:1")
        .arg(fg.name(), bg.name())
        .arg(ratio, 0, 'f', 2)
        .arg(minimum, 0, 'f', 1);
}

#define VERIFY_CONTRAST(fg, bg, minimum)                                                                           \
    do {                                                                                                           \
        const QColor f_ = (fg);                                                                                    \
        const QColor b_ = (bg);                                                                                    \
        const double r_ = contrastRatio(f_, b_);                                                                   \
        QVERIFY2(f_.isValid() && b_.isValid(), "colour missing");                                                  \
        QVERIFY2(r_ >= (minimum), qPrintable(describe(r_, (minimum), f_, b_)));                                    \
    } while (false)

// The colour a widget draws its text in, as it paints it.
QColor textColourOf(QWidget* widget)
{
    if (auto* button = qobject_cast<ScreenButton*>(widget)) {
        return button->titleColor().isValid() ? button->titleColor() : button->palette().color(QPalette::ButtonText);
    }
    if (auto* button = qobject_cast<KvButton*>(widget)) {
        return button->titleColor();
    }
    if (auto* button = qobject_cast<ui::dialogs::OvercardButton*>(widget)) {
        return button->titleColor().isValid() ? button->titleColor() : button->palette().color(QPalette::ButtonText);
    }
    if (auto* label = qobject_cast<OSLabel*>(widget)) {
        return label->textColor();
    }
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        return field->palette().color(QPalette::PlaceholderText);  // the text the fit check measures
    }
    if (qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr) {
        return widget->palette().color(QPalette::ButtonText);
    }
    return widget->palette().color(widget->foregroundRole());
}

// Every text a screen shows against the pixels it is drawn on: the colour the widget paints its
// text in, the commonest colour under the text's box on the screen (the glyphs cover less of it
// than what lies behind). Whatever set the colour (a named colour, a palette role or a literal in
// the code) and whatever paints behind (a card, a column, a bar), a pair below 4.5:1 (3:1 for
// large text) is found. Disabled controls are left out, as WCAG leaves them.
QStringList textContrastProblems(const QString& what, QWidget* root)
{
    QStringList problems;
    // The window the texts are in: the screen, or a dialog of its own (the picture picker).
    QWidget* window = root->window();
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const ui::test::TextPlace& place : ui::test::textPlaces(root)) {
        if (!place.widget->isEnabled() || place.drawn.isEmpty()) {
            continue;
        }
        const QRect box(place.drawn.translated(root->mapTo(window, QPoint(0, 0))));
        // Only what shows: a text scrolled out of its view is measured when it is scrolled in.
        const QRect local(place.widget->mapFrom(window, box.topLeft()), box.size());
        if (!shot.rect().contains(box) || !place.widget->visibleRegion().contains(local)) {
            continue;
        }
        const QColor fg = textColourOf(place.widget);
        const QColor bg = mostFrequent(shot, box);
        const bool bold = place.widget->font().bold() || place.widget->font().weight() >= QFont::DemiBold;
        const bool large = place.pixels >= 24 - 1e-6 || (bold && place.pixels >= 18.66);
        const double minimum = large ? largeRatio : textRatio;
        const double ratio = contrastRatio(fg, bg);
        if (ratio < minimum) {
            problems << QStringLiteral("%1: %2 \"%3\": %4").arg(what, place.widget->objectName(), place.text.left(40),
                                                                describe(ratio, minimum, fg, bg));
        }
    }
    // The cells of the lists Qt's own views draw (the picture picker's files and places): the
    // model's colour or the palette's, the selection's on a selected row.
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || view->model() == nullptr || !view->isEnabled() ||
            qobject_cast<LoadFileViewController*>(view->parent()) != nullptr || view->itemDelegate() == nullptr ||
            !view->itemDelegate()->inherits("QStyledItemDelegate")) {
            continue;
        }
        const QAbstractItemModel* model = view->model();
        const QModelIndex parent = view->rootIndex();
        const QRect inView = view->viewport()->rect();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                const QString text = index.data(Qt::DisplayRole).toString();
                const QRect cell = view->visualRect(index).intersected(inView);
                if (text.isEmpty() || cell.height() < 4 || cell.width() < 4) {
                    continue;
                }
                const bool selected = view->selectionModel() != nullptr && view->selectionModel()->isSelected(index);
                const QPalette& palette = view->palette();
                const QVariant brush = index.data(Qt::ForegroundRole);
                const QColor fg = selected ? palette.color(QPalette::HighlightedText)
                                           : (brush.canConvert<QBrush>() && brush.value<QBrush>().style() != Qt::NoBrush
                                                  ? brush.value<QBrush>().color()
                                                  : palette.color(QPalette::Text));
                const QRect box(view->viewport()->mapTo(window, cell.topLeft()), cell.size());
                const QColor bg = mostFrequent(shot, box);
                const double ratio = contrastRatio(fg, bg);
                if (ratio < textRatio) {
                    problems << QStringLiteral("%1: %2 cell \"%3\": %4")
                                    .arg(what, view->objectName().isEmpty() ? QString::fromLatin1(view->metaObject()->className())
                                                                            : view->objectName(),
                                         text.left(40), describe(ratio, textRatio, fg, bg));
                }
            }
        }
    }
    return problems;
}

}  // namespace

class PaletteContrastTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // The lock screen and the password screen as placeholders, the other screens real.
    const ChildScreens standIns = ui::test::placeholderScreens({"LockScreenView", "PasswordView"});
    ViewController* root = nullptr;

    void styleRows()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // A presented screen, the one top controller.
    void show(ViewController* screen)
    {
        root->present(screen, false);
        fixture.settle();
    }

    // The main screen, real, as the root (placeholders for the screens it opens).
    FirstViewController* showMainScreen() { return ui::test::showMainScreen(fixture, root, standIns); }

    // A control of the named kind on its screen, that screen shown.
    QWidget* focusableControl(const QString& control)
    {
        if (control == QLatin1String("main screen button")) {
            return mainWindow(showMainScreen()).encryptButton();
        }
        if (control == QLatin1String("key button")) {
            return mainWindow(showMainScreen()).passwordButton();
        }
        if (control == QLatin1String("text area")) {
            return mainWindow(showMainScreen()).decryptedTextView();
        }
        if (control == QLatin1String("tab bar item")) {
            FirstViewController* main = showMainScreen();
            screenOf(main).showBottomToolbar();
            fixture.settle();
            return mainWindow(main).bottomTabBar()->buttonForTag(2);
        }
        if (control.startsWith(QLatin1String("password"))) {
            auto* screen = new PasswordViewController(nullptr, {QStringLiteral("N")});
            show(screen);
            if (control == QLatin1String("password screen button")) {
                return screen->setButton;
            }
            if (control == QLatin1String("password field")) {
                return screen->passwordATextField->textField;
            }
            screen->showHideSwitch->setChecked(control == QLatin1String("password toggle (on)"));
            fixture.settle();
            return screen->showHideSwitch;
        }
        if (control.startsWith(QLatin1String("dialog"))) {
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            auto* dialog = new ui::dialogs::SteganogramDialog(picture, 0, 3, false);
            dialog->addButtons({new ui::dialogs::CancelButton(QStringLiteral("Cancel"), 40, true, 0, {}),
                                new ui::dialogs::DefaultButton(QStringLiteral("Continue"), 40, true, 1, {})});
            show(dialog);
            auto* view = dialog->dialogViewController()->dialogView();
            if (control == QLatin1String("dialog button")) {
                return dialog->view()->findChildren<ui::dialogs::DefaultButton*>().value(0);
            }
            if (control == QLatin1String("dialog slider")) {
                return view->qualitySlider();
            }
            return view->findChild<TextField*>(QStringLiteral("widthTF"));
        }
        if (control == QLatin1String("action sheet button")) {
            FirstViewController* main = showMainScreen();
            screenOf(main).steganogramFlow().openSteganogramActionSheet();
            fixture.settle();
            auto* sheet = main->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
            return sheet != nullptr ? sheet->sections().value(0)->buttons().value(1) : nullptr;
        }
        if (control == QLatin1String("alert button")) {
            auto* alert = new Alert(QStringLiteral("Edit"), QStringLiteral("Are you sure?"), QStringLiteral("No"),
                                    {QStringLiteral("Yes")});
            alert->show(false);
            fixture.settle();
            return alert->view()->findChild<QWidget*>(QStringLiteral("alertButton0"));
        }
        if (control == QLatin1String("file list")) {
            const QString folder = QDir(fixture.rootPath()).filePath(QStringLiteral("encrypted"));
            QDir().mkpath(folder);
            for (const char* name : {"a.txt", "b.txt"}) {
                QFile file(QDir(folder).filePath(QLatin1String(name)));
                file.open(QIODevice::WriteOnly);
            }
            auto* list = new LoadFileViewController(nullptr, {folder, QStringLiteral("E")});
            show(list);
            return list->tableView;
        }
        if (control == QLatin1String("help page")) {
            auto* viewer = new HtmlViewController(QStringLiteral("help"));
            show(viewer);
            return viewer->webview;
        }
        if (control.startsWith(QLatin1String("privacy cover"))) {
            auto* cover = new SecondViewController;
            cover->setGuard(true);
            show(cover);
            cover->showContinueButtonDelayed();
            fixture.settle();
            if (control == QLatin1String("privacy cover button")) {
                return cover->continueButton;
            }
            cover->bottomTabBar->show();
            fixture.settle();
            return cover->bottomTabBar->buttonForTag(3);
        }
        if (control.startsWith(QLatin1String("settings"))) {
            auto* settings = new SettingsViewController({.showDoneButton = true});
            show(new NavigationController(settings));
            if (control == QLatin1String("settings switch")) {
                return settings->controlForKey(QStringLiteral("compression_key"));
            }
            if (control == QLatin1String("settings choice")) {
                return settings->controlForKey(QStringLiteral("algorithm_key"));
            }
            if (control == QLatin1String("settings text field")) {
                return settings->controlForKey(QStringLiteral("albumname_key"));
            }
            return Presenter::shared().topController()->view()->findChild<QWidget*>(
                QStringLiteral("navigationRightButton"));
        }
        return nullptr;
    }

    // The edges of frame along which the focus leaves no mark: for at least nine in ten places
    // along each edge, a pixel within 3 outside to 5 inside it that changes by 3:1. Empty when
    // the mark runs all round.
    static QString unmarkedEdges(const QImage& with, const QImage& without, const QRect& frame)
    {
        const auto marked = [&](int x, int y) {
            return with.rect().contains(x, y) &&
                   contrastRatio(with.pixelColor(x, y), without.pixelColor(x, y)) >= outlineRatio;
        };
        struct Edge {
            const char* name;
            bool horizontal;
            int line;   // the edge's own row or column
            int inward; // +1 or -1
        };
        const Edge edges[] = {{"the top", true, frame.top(), 1},
                              {"the bottom", true, frame.bottom(), -1},
                              {"the left", false, frame.left(), 1},
                              {"the right", false, frame.right(), -1}};
        QStringList gaps;
        for (const Edge& edge : edges) {
            // Past the corners, which a rounded ring cuts.
            const int from = (edge.horizontal ? frame.left() : frame.top()) + 8;
            const int to = (edge.horizontal ? frame.right() : frame.bottom()) - 8;
            int places = 0;
            int hits = 0;
            for (int along = from; along <= to; ++along) {
                ++places;
                for (int depth = -3; depth <= 5; ++depth) {
                    const int across = edge.line + depth * edge.inward;
                    if (edge.horizontal ? marked(along, across) : marked(across, along)) {
                        ++hits;
                        break;
                    }
                }
            }
            if (places > 0 && hits * 10 < places * 9) {
                gaps << QStringLiteral("%1 (%2 of %3)").arg(QLatin1String(edge.name)).arg(hits).arg(places);
            }
        }
        return gaps.join(QStringLiteral(", "));
    }

private slots:
    void initTestCase()
    {
        QApplication::setStyle(new ApplicationStyle);
        fixture.setUpProgram();
    }
    void init()
    {
        fixture.setUpTest();
        Localization::setLanguage(QStringLiteral("en"));
        root = new ViewController;
        Screen::main()->applicationWindow()->setRootViewController(root);
        fixture.settle();
    }
    void cleanup()
    {
        fixture.tearDownTest();
        ui::test::deleteRoot(root);
        ui::test::useStyle(false);
    }

    // ---- the pairs by name ---------------------------------------------------------------------

    void colourPairs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("foreground");
        QTest::addColumn<QString>("background");
        QTest::addColumn<double>("minimum");
        for (const bool dark : {false, true}) {
            for (const Pair& pair : pairs) {
                QTest::addRow("%s: %s on %s (%s)", dark ? "dark" : "light", pair.foreground, pair.background, pair.where)
                    << dark << QString::fromLatin1(pair.foreground) << QString::fromLatin1(pair.background)
                    << pair.minimum;
            }
        }
    }
    void colourPairs()
    {
        QFETCH(bool, dark);
        QFETCH(QString, foreground);
        QFETCH(QString, background);
        QFETCH(double, minimum);
        VERIFY_CONTRAST(resolve(foreground, dark), resolve(background, dark), minimum);
    }

    // A colour added to the table takes part in a pair above (or is a line between parts).
    void everyNamedColourIsMeasured()
    {
        QSet<QString> measured = decoration;
        for (const Pair& pair : pairs) {
            measured << QString::fromLatin1(pair.foreground) << QString::fromLatin1(pair.background);
        }
        for (const Pair& pair : focusRingPairs) {
            measured << QString::fromLatin1(pair.foreground) << QString::fromLatin1(pair.background);
        }
        for (const QString& name : NamedColors::names()) {
            QVERIFY2(measured.contains(name), qPrintable(name + QStringLiteral(" is in no pair")));
        }
    }

    // ---- the screens -----------------------------------------------------------------------------

    void lockScreenField_data() { styleRows(); }
    // The lock screen's password field stands out from the screen, and its texts read.
    void lockScreenField()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        auto* lock = new LockScreenViewController(QString());
        show(lock);
        TextField* field = lock->passwordATextField->textField;
        field->clearFocus();
        fixture.settle();
        const QImage shot = screenPixels();
        const QColor behind = around(shot, lock->passwordATextField);
        QCOMPARE(field->outlineColor(), NamedColors::namedColor(QStringLiteral("TextFieldBorder"), dark));
        VERIFY_CONTRAST(field->outlineColor(), behind, outlineRatio);
        // The outline is what is drawn at the field's edge.
        const QPoint edge = field->mapTo(Screen::main(), QPoint(field->width() / 2, 0));
        VERIFY_CONTRAST(QColor(shot.pixel(edge)), behind, outlineRatio);
        const QColor inside = field->palette().color(QPalette::Base);
        VERIFY_CONTRAST(field->palette().color(QPalette::PlaceholderText), inside, textRatio);
        VERIFY_CONTRAST(field->palette().color(QPalette::Text), inside, textRatio);
        for (const char* name : {"titleLabel", "hintLabel"}) {
            auto* label = lock->view()->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label != nullptr, name);
            VERIFY_CONTRAST(label->palette().color(label->foregroundRole()), around(shot, label), textRatio);
        }
    }

    void passwordScreen_data() { styleRows(); }
    // Both fields of the password screen have a visible outline; the empty strength meter is the
    // style's own picture.
    void passwordScreen()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        auto* screen = new PasswordViewController(nullptr, {QStringLiteral("N")});
        show(screen);
        screen->view()->setFocus();
        fixture.settle();
        const QImage shot = screenPixels();
        for (QmSecureTextField* field : {screen->passwordATextField, screen->passwordBTextField}) {
            VERIFY_CONTRAST(field->textField->outlineColor(), around(shot, field), outlineRatio);
        }
        const QImage meter = screen->passwordStrengthImageView->currentImage();
        QCOMPARE(meter, NamedImages::namedImage(QStringLiteral("PM_0.png"), dark));
        // An empty segment is a dim grey on a dark screen, a light grey on a light one.
        const QColor segment = meter.pixelColor(meter.width() / 10, meter.height() / 2);
        QCOMPARE(segment.lightness() < 128, dark);
    }

    void keyButton_data() { styleRows(); }
    // The key on the key button reads on the screen in both styles, with and without a session.
    void keyButton()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        FirstViewController* main = showMainScreen();
        const QImage shot = screenPixels();
        const QColor behind = around(shot, mainWindow(main).passwordButton());
        for (int weight : {1, 3}) {
            if (weight == 3) {
                main->sendPassword(nullptr, QStringLiteral("Abcdefgh12!"));
            }
            const QImage face = mainWindow(main).passwordButton()->backgroundImage();
            QVERIFY(!face.isNull());
            QCOMPARE(face, NamedImages::namedImage(QStringLiteral("PasswordButton_%1.png").arg(weight), dark));
            // The key's shaft, left of the middle, a third down.
            const QColor key = face.pixelColor(face.width() / 2, face.height() * 34 / 80);
            VERIFY_CONTRAST(key, behind, outlineRatio);
        }
        VERIFY_CONTRAST(Layer::of(mainWindow(main).passwordButton())->borderColor(), behind, outlineRatio);
    }

    void helpLinks_data() { styleRows(); }
    // Links, headings and the coloured samples on the help and about pages.
    void helpLinks()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        for (const QString& page : {QStringLiteral("help"), QStringLiteral("about")}) {
            auto* viewer = new HtmlViewController(page);
            show(viewer);
            QTextDocument* document = viewer->webview->document();
            const QColor base = viewer->webview->palette().color(QPalette::Base);
            int anchors = 0;
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat format = it.fragment().charFormat();
                    if (it.fragment().text().trimmed().isEmpty()) {
                        continue;
                    }
                    if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                        ++anchors;
                        const QColor link = format.foreground().style() == Qt::NoBrush
                                                ? viewer->webview->palette().color(QPalette::Link)
                                                : format.foreground().color();
                        VERIFY_CONTRAST(link, base, textRatio);
                    } else if (format.foreground().style() != Qt::NoBrush) {
                        const bool large = format.fontPointSize() >= 18 || block.blockFormat().headingLevel() > 0;
                        VERIFY_CONTRAST(format.foreground().color(), base, large ? largeRatio : textRatio);
                    }
                }
            }
            QVERIFY(anchors > 3);
            viewer->dismiss(false);
            fixture.settle();
        }
    }

    void steganogramWarning_data() { styleRows(); }
    // The steganography dialog's warning and texts on its card.
    void steganogramWarning()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        auto* dialog = new ui::dialogs::SteganogramDialog(picture, 0, 3, false);
        show(dialog);
        const QColor card = NamedColors::namedColor(QStringLiteral("DialogBackground"), dark);
        auto* view = dialog->dialogViewController()->dialogView();
        QVERIFY(view != nullptr);
        for (const char* name : {"warningLabel", "titleLabel", "messageLabel", "qualityLabel"}) {
            auto* label = view->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label != nullptr, name);
            VERIFY_CONTRAST(label->palette().color(QPalette::WindowText), card, textRatio);
        }
        for (const char* name : {"widthTF", "heightTF", "percentageTF"}) {
            auto* field = view->findChild<TextField*>(QLatin1String(name));
            QVERIFY2(field != nullptr, name);
            VERIFY_CONTRAST(field->outlineColor(), card, outlineRatio);
            VERIFY_CONTRAST(field->palette().color(QPalette::PlaceholderText), field->palette().color(QPalette::Base),
                            textRatio);
        }
    }

    void fileListTexts_data() { styleRows(); }
    // The file list's rows, letters and its empty state.
    void fileListTexts()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        const QString folder = QDir(fixture.rootPath()).filePath(QStringLiteral("encrypted"));
        QVERIFY(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(QStringLiteral("note.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        auto* list = new LoadFileViewController(nullptr, {folder, QStringLiteral("E")});
        show(list);
        // The detail line, drawn below the title of the first row, on a plain row and on the
        // selected one (the keyboard selects the first row when the list takes the focus).
        QTreeWidgetItem* row = list->itemAt(0, 0);
        QVERIFY(row != nullptr);
        const QRect rowRect = list->tableView->visualItemRect(row);
        const QRect onScreen(list->tableView->viewport()->mapTo(Screen::main(), rowRect.topLeft()), rowRect.size());
        list->tableView->clearSelection();
        QCoreApplication::processEvents();
        QColor base = mostFrequent(screenPixels(), onScreen);
        VERIFY_CONTRAST(NamedColors::namedColor(QStringLiteral("SecondaryText"), dark), base, textRatio);
        VERIFY_CONTRAST(list->tableView->palette().color(QPalette::Text), base, textRatio);
        row->setSelected(true);
        QCoreApplication::processEvents();
        base = mostFrequent(screenPixels(), onScreen);
        QCOMPARE(base, NamedColors::namedColor(QStringLiteral("TintButton"), dark));
        VERIFY_CONTRAST(QColor(Qt::white), base, textRatio);
        VERIFY_CONTRAST(list->sectionIndex->palette().color(QPalette::WindowText),
                        list->sectionIndex->palette().color(QPalette::Window), textRatio);
        VERIFY_CONTRAST(list->emptyLabel->palette().color(list->emptyLabel->foregroundRole()),
                        list->tableView->viewport()->palette().color(QPalette::Base), textRatio);
    }

    void scrollBars_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("screen");
        for (const bool dark : {false, true}) {
            // (The file list has none: its letter index stands in the scroll bar's place.)
            for (const char* screen : {"settings"}) {
                QTest::addRow("%s: %s", dark ? "dark" : "light", screen) << dark << QString::fromLatin1(screen);
            }
        }
    }
    // A scroll bar's handle is where the view is: at the top while the top is shown, at the
    // bottom at the end, and it stands out from its groove. (Fusion's own handle is about as light
    // as its groove, so the long handle of a list a little taller than the window read as the
    // groove and the short rest of the groove as a handle at the bottom, in the settings and in the
    // file list alike.)
    void scrollBars()
    {
        QFETCH(bool, dark);
        QFETCH(QString, screen);
        ui::test::useStyle(dark);
        QVERIFY(screen == QLatin1String("settings"));
        auto* settings = new SettingsViewController({.showDoneButton = true});
        show(new NavigationController(settings));
        auto* area = settings->view()->findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
        QVERIFY(area != nullptr);
        QScrollBar* bar = area->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > 0);
        if (screen == QLatin1String("settings")) {
            // The album name's field on its card.
            auto* album = Presenter::shared().topController()->view()->findChild<TextField*>(QStringLiteral("albumname_key"));
            QVERIFY(album != nullptr);
            album->clearFocus();
            VERIFY_CONTRAST(album->outlineColor(), NamedColors::namedColor(QStringLiteral("SettingsCard"), dark), outlineRatio);
        }
        const QColor thumb = ApplicationStyle::thumbColor(bar->palette());
        const QColor groove = ApplicationStyle::grooveColor(bar->palette());
        VERIFY_CONTRAST(thumb, groove, outlineRatio);
        // The rows of the bar that show the thumb's colour, top and bottom.
        const auto thumbSpan = [&] {
            const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int first = -1;
            int last = -1;
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(image.width() / 2, y);
                if (contrastRatio(c, thumb) < 1.15) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            }
            return std::pair{first, last};
        };
        bar->setValue(bar->minimum());
        auto [top, bottom] = thumbSpan();
        QVERIFY2(top >= 0, "no thumb drawn");
        const int arrows = bar->width();  // Fusion's arrow buttons are square
        QVERIFY2(top <= arrows + 4, qPrintable(QString::number(top)));
        QVERIFY2(bottom < bar->height() - arrows - 4, qPrintable(QString::number(bottom)));
        bar->setValue(bar->maximum());
        std::tie(top, bottom) = thumbSpan();
        QVERIFY2(top > arrows + 4, qPrintable(QString::number(top)));
        QVERIFY2(bottom >= bar->height() - arrows - 5, qPrintable(QString::number(bottom)));
    }

    void coverContinue_data() { styleRows(); }
    void coverContinue()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        auto* cover = new SecondViewController;
        cover->setGuard(true);
        show(cover);
        cover->showContinueButtonDelayed();
        fixture.settle();
        const QColor fill = Layer::of(cover->continueButton)->backgroundColor();
        VERIFY_CONTRAST(cover->continueButton->titleColor(), fill, textRatio);
        VERIFY_CONTRAST(fill, NamedColors::namedColor(QStringLiteral("PrivacyCoverBackground"), dark), outlineRatio);
    }

    void everyTextOnEveryScreen_data() { styleRows(); }
    // Each screen as a person sees it, in both styles and at a phone's and a desktop's width
    // (where the settings' cards stand in a column with the screen around it).
    void everyTextOnEveryScreen()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        QStringList problems;
        const auto top = [] { return Presenter::shared().topController(); };
        const auto closeAll = [&] {
            while (top() != nullptr && top() != root) {
                top()->dismiss(false);
                fixture.settle();
            }
        };
        const auto check = [&](const QString& what, QWidget* view = nullptr) {
            QCoreApplication::sendPostedEvents();
            fixture.settle();
            problems += textContrastProblems(what, view != nullptr ? view : top()->view());
        };
        FirstViewController* main = showMainScreen();
        for (int width : {390, 1600}) {
            Screen::main()->resize(width, 844);
            screenOf(main).showBottomToolbar();
            screenOf(main).screenMessages().printStatusTextRed(localized(QStringLiteral("Session Password is not Set")));
            check(QStringLiteral("main %1").arg(width), main->view());
            main->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
            screenOf(main).screenMessages().printStatusTextWithTime(localized(QStringLiteral("Session Password Set")));
            check(QStringLiteral("main %1, session").arg(width), main->view());

            auto* settings = new SettingsViewController({.showDoneButton = true});
            show(new NavigationController(settings));
            // From the top to the end, a window's height at a time.
            auto* area = settings->view()->findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
            QVERIFY(area != nullptr);
            for (int y = 0;; y += area->viewport()->height() / 2) {
                area->verticalScrollBar()->setValue(y);
                check(QStringLiteral("settings %1 at %2").arg(width).arg(y));
                if (y >= area->verticalScrollBar()->maximum()) {
                    break;
                }
            }
            closeAll();

            auto* cover = new SecondViewController;
            show(cover);
            cover->showContinueButtonDelayed();
            check(QStringLiteral("privacy cover %1").arg(width));
            closeAll();

            const QString folder = QDir(fixture.rootPath()).filePath(QStringLiteral("encrypted"));
            QDir().mkpath(folder);
            QFile file(QDir(folder).filePath(QStringLiteral("note.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            show(new LoadFileViewController(nullptr, {folder, QStringLiteral("E")}));
            check(QStringLiteral("file list %1").arg(width));
            closeAll();

            show(new HtmlViewController(QStringLiteral("help")));
            check(QStringLiteral("help %1").arg(width));
            closeAll();

            screenOf(main).screenMessages().showErrorDialog(localized(QStringLiteral("Incorrect password or corrupted data")));
            fixture.settle();
            check(QStringLiteral("error dialog %1").arg(width));
            closeAll();
            screenOf(main).textFileFlow().openFileNameDialog(localized(QStringLiteral("Save Unencrypted Text to File")), 1);
            fixture.settle();
            check(QStringLiteral("file-name dialog %1").arg(width));
            closeAll();
            QVERIFY(!main->textViewShouldBeginEditing(mainWindow(main).encryptedTextView()));
            check(QStringLiteral("edit alert %1").arg(width));
            closeAll();
            screenOf(main).steganogramFlow().setNoteCounter(true ? 1 : 0);
            screenOf(main).steganogramFlow().openSteganogramActionSheet();
            fixture.settle();
            if (auto* sheet = main->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"))) {
                check(QStringLiteral("steganography menu %1").arg(width), sheet);
                sheet->dismissAnimated(false);
                fixture.settle();
            }
            screenOf(main).screenMessages().showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
            fixture.advance(400);
            check(QStringLiteral("wait dialog %1").arg(width));
            screenOf(main).screenMessages().dismissWaitDialog();
            fixture.settle();

            // The password and lock screens, the real ones.
            show(new PasswordViewController(nullptr, {QStringLiteral("N")}));
            check(QStringLiteral("password screen %1").arg(width));
            closeAll();
            show(new LockScreenViewController(QString()));
            check(QStringLiteral("lock screen %1").arg(width));
            closeAll();

            // The steganogram dialog's card, over a picture.
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            auto* dialog = new ui::dialogs::SteganogramDialog(picture, 0, 3, false);
            dialog->addButtons({new ui::dialogs::CancelButton(localized(QStringLiteral("Cancel")), 40, true, 0, {}),
                                new ui::dialogs::DefaultButton(localized(QStringLiteral("Continue")), 40, true, 1, {})});
            show(dialog);
            check(QStringLiteral("steganogram dialog %1").arg(width));
            closeAll();

            // The toasts over the main screen: a screen's own, and a queued one with the
            // longest text, the too-large message, beside the status line it leaves.
            auto toast = Toast::toastWithMessage(localized(QStringLiteral("warning_passwordsDontMatch")));
            toast->setToastType(ToastType::Error);
            toast->showOnView(main->view(), 5.0f);
            fixture.advance(600);
            // Measured as it shows (check would wait until it has gone).
            problems += textContrastProblems(QStringLiteral("toast %1").arg(width), Screen::main());
            fixture.settle();
            screenOf(main).screenMessages().reportFailure(ui::screens::Failure::TextTooLarge);
            QTRY_VERIFY_WITH_TIMEOUT(ToastCenter::defaultCenter().activeToast() != nullptr &&
                                         ToastCenter::defaultCenter().activeToast()->view() != nullptr &&
                                         ToastCenter::defaultCenter().activeToast()->view()->parentWidget() != nullptr,
                                     5000);
            fixture.advance(600);
            problems += textContrastProblems(QStringLiteral("too-large toast %1").arg(width), Screen::main());
            ToastCenter::defaultCenter().cancelAll();
            fixture.settle();

            // The picture picker, Qt's own dialog, with an album of pictures.
            const QString album = QDir(PhotoLibrary::shared().rootPath()).filePath(QStringLiteral("Album"));
            QDir().mkpath(album);
            picture.save(QDir(album).filePath(QStringLiteral("harbour.jpg")));
            ImagePicker picker;
            picker.pick(Screen::main(), {});
            QFileDialog* chooser = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QLatin1String("imagePickerDialog") && w->isVisible()) {
                    chooser = qobject_cast<QFileDialog*>(w);
                }
            }
            QVERIFY(chooser != nullptr);
            chooser->setDirectory(album);
            auto* files = chooser->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            QTRY_VERIFY_WITH_TIMEOUT(files != nullptr && files->model()->rowCount(files->rootIndex()) > 0, 5000);
            problems += textContrastProblems(QStringLiteral("picture picker %1").arg(width), chooser);
            chooser->reject();
            fixture.settle();
            // The window the dialog stood over takes the keyboard back, as a window manager gives it.
            QApplication::setActiveWindow(Screen::main());
            main->sendRemovePassword(nullptr, true);
        }
        Screen::main()->resize(390, 844);
        for (const QString& problem : std::as_const(problems)) {
            qWarning("%s", qPrintable(problem));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 texts below their contrast").arg(problems.size())));
    }

    void settingsHaveOneBackgroundAndDistinctCards_data() { styleRows(); }
    // Behind the settings' cards one colour from edge to edge, the bar included (a column of the
    // window's colour in a wider screen of another showed as a seam); the cards stand out from it.
    void settingsHaveOneBackgroundAndDistinctCards()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        Screen::main()->resize(1600, 844);
        auto* settings = new SettingsViewController({.showDoneButton = true});
        show(new NavigationController(settings));
        const QImage shot = screenPixels();
        QWidget* card = settings->view()->findChild<QWidget*>(QStringLiteral("settingsGroup"));
        QVERIFY(card != nullptr);
        const QRect cardPlace = frameOnScreen(card);
        const QColor gutter(shot.pixel(10, cardPlace.center().y()));
        const QColor column(shot.pixel(cardPlace.left() + 4, cardPlace.top() - 3));
        auto* navigation = qobject_cast<NavigationController*>(Presenter::shared().topController());
        QVERIFY(navigation != nullptr);
        const QColor bar(shot.pixel(10, frameOnScreen(navigation->navigationBar()).center().y()));
        QCOMPARE(column.name(), gutter.name());
        QCOMPARE(bar.name(), gutter.name());
        const QColor cardColour(shot.pixel(cardPlace.center().x(), cardPlace.top() + 3));
        QVERIFY2(contrastRatio(cardColour, gutter) >= 1.1,
                 qPrintable(QStringLiteral("cards %1 on %2").arg(cardColour.name(), gutter.name())));
        Screen::main()->resize(390, 844);
    }

    // The scan finds a colour in each form the code may write it, and nothing that is no colour.
    void literalsAreFoundInEveryForm_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("colour");  // empty: nothing to find
        QTest::newRow("QColor(r, g, b)") << "p.setPen(QColor(192, 57, 43));" << "#c0392b";
        QTest::newRow("QColor(r, g, b, a)") << "QColor(0, 0, 0, 40)" << "#28000000";
        QTest::newRow("named with braces") << "const QColor shade{128, 128, 128};" << "#808080";
        QTest::newRow("fromRgb") << "QColor::fromRgb(1, 2, 3)" << "#010203";
        QTest::newRow("fromRgbF") << "QColor::fromRgbF(0.25f, 0.53f, 0.91f)" << "#4087e8";
        QTest::newRow("fromRgbF, quotients") << "QColor::fromRgbF(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 0.92f)"
                                             << "#eb323232";
        QTest::newRow("fromRgbF, alpha") << "QColor::fromRgbF(0, 0, 0, 0.3f)" << "#4d000000";
        QTest::newRow("fromHsv") << "QColor::fromHsv(0, 255, 255)" << "#ff0000";
        QTest::newRow("fromHslF") << "QColor::fromHslF(0.0, 0.0, 1.0)" << "#ffffff";
        QTest::newRow("Qt::white") << "label->setTextColor(Qt::white);" << "#ffffff";
        QTest::newRow("Qt::darkGray") << "p.fillRect(r, Qt::darkGray);" << "#808080";
        QTest::newRow("Qt::transparent") << "image.fill(Qt::transparent);" << "";
        QTest::newRow("not a colour") << "setAttribute(Qt::WA_NoSystemBackground);" << "";
        QTest::newRow("QColor(name)") << "QColor(QStringLiteral(\"navy\"))" << "#000080";
        QTest::newRow("hex string") << "QColor(\"#3F87E8\")" << "#3f87e8";
    }
    void literalsAreFoundInEveryForm()
    {
        QFETCH(QString, code);
        QFETCH(QString, colour);
        const QSet<QString> found = literalsIn(code, QStringLiteral("f.cpp"));
        if (colour.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(QStringList(found.begin(), found.end()).join(QLatin1Char(' '))));
        } else {
            QVERIFY2(found.contains(QStringLiteral("f.cpp|") + colour),
                     qPrintable(QStringList(found.begin(), found.end()).join(QLatin1Char(' '))));
        }
    }

    // Every literal colour of the code is accounted for and its pair measured, in both styles
    // where the other colour is a named one. A translucent background is laid over white, where
    // white text reads worst.
    void everyLiteralColourInTheCode()
    {
        const QSet<QString> found = literalsInTheCode();
        QVERIFY2(!found.isEmpty(), "no code found under " VEILTEXT_TEST_DATA_DIR "/../../ui");
        QSet<QString> listed;
        QStringList problems;
        for (const Literal& literal : literals) {
            const QString key = QString::fromLatin1(literal.file) + QLatin1Char('|') + QString::fromLatin1(literal.colour);
            listed << key;
            if (!found.contains(key)) {
                problems << key + QStringLiteral(" is listed but no longer in the code");
            }
            if (literal.against == nullptr) {
                continue;
            }
            for (const bool dark : {false, true}) {
                if ((literal.styles & (dark ? 2 : 1)) == 0) {
                    continue;
                }
                QColor mine(QString::fromLatin1(literal.colour));
                QColor other = resolve(QString::fromLatin1(literal.against), dark);
                QColor& background = literal.isForeground ? other : mine;
                if (background.alpha() < 255) {
                    const double a = background.alphaF();
                    background = QColor::fromRgbF(background.redF() * a + (1 - a), background.greenF() * a + (1 - a),
                                                  background.blueF() * a + (1 - a));
                }
                const double ratio = literal.isForeground ? contrastRatio(mine, other) : contrastRatio(other, mine);
                if (ratio < literal.minimum) {
                    problems << QStringLiteral("%1 (%2, %3): %4").arg(key, QLatin1String(literal.where), dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                                     describe(ratio, literal.minimum, mine, other));
                }
            }
        }
        for (const QString& key : found) {
            if (!listed.contains(key)) {
                problems << key + QStringLiteral(" is in no pair: say what it is drawn against");
            }
        }
        // The fallbacks above draw only without their named colour.
        QVERIFY(NamedColors::names().contains(QStringLiteral("Tint")));
        for (const QString& problem : std::as_const(problems)) {
            qWarning("%s", qPrintable(problem));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 literal colours unaccounted for or too faint").arg(problems.size())));
    }

    // ---- focus marks -----------------------------------------------------------------------------

    void controlPartsStandOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("control");
        for (const bool dark : {false, true}) {
            for (const char* control : {"slider", "settings switch off", "settings switch on", "password toggle off",
                                        "password toggle on"}) {
                QTest::addRow("%s: %s", dark ? "dark" : "light", control) << dark << QString::fromLatin1(control);
            }
        }
    }
    // The parts of a control as drawn: a slider's thumb against both parts of its track, and
    // the track against its card; a switch's knob against its track, and the track against the
    // surface it lies on. (The steganogram dialog's thumb stood at 1.37:1 and 2.30:1.)
    void controlPartsStandOut()
    {
        QFETCH(bool, dark);
        QFETCH(QString, control);
        ui::test::useStyle(dark);
        QWidget* widget = nullptr;
        QColor surface;
        if (control == QLatin1String("slider")) {
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            auto* dialog = new ui::dialogs::SteganogramDialog(picture, 0, 3, false);
            show(dialog);
            widget = dialog->dialogViewController()->dialogView()->qualitySlider();
            surface = NamedColors::namedColor(QStringLiteral("DialogBackground"), dark);
        } else if (control.startsWith(QLatin1String("settings"))) {
            auto* settings = new SettingsViewController({.showDoneButton = true});
            show(new NavigationController(settings));
            auto* button = settings->view()->findChild<SwitchControl*>();
            QVERIFY(button != nullptr);
            button->setChecked(control.endsWith(QLatin1String("on")));
            widget = button;
            surface = NamedColors::namedColor(QStringLiteral("SettingsCard"), dark);
        } else {
            auto* screen = new PasswordViewController(nullptr, {QStringLiteral("N")});
            show(screen);
            screen->showHideSwitch->setChecked(control.endsWith(QLatin1String("on")));
            widget = screen->showHideSwitch;
            surface = widget->parentWidget()->palette().color(QPalette::Window);
        }
        fixture.settle();
        widget->clearFocus();
        QCoreApplication::processEvents();
        const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int row = image.height() / 2;
        // The thumb or knob: the longest run of the row's lightest colour.
        int lightest = 0;
        for (int x = 0; x < image.width(); ++x) {
            lightest = std::max(lightest, image.pixelColor(x, row).lightness());
        }
        int bestStart = 0;
        int bestLength = 0;
        for (int x = 0; x < image.width();) {
            int end = x;
            while (end < image.width() && image.pixelColor(end, row).lightness() >= lightest - 2) {
                ++end;
            }
            if (end - x > bestLength) {
                bestStart = x;
                bestLength = end - x;
            }
            x = std::max(end, x + 1);
        }
        QVERIFY2(bestLength >= 6, "no thumb found");
        const QColor thumb = image.pixelColor(bestStart + bestLength / 2, row);
        // The track beside the thumb, on either side where there is track: a few pixels from the
        // thumb's edge, and a few rows off the middle where a switch writes its mark.
        QList<QColor> track;
        const int offset = control == QLatin1String("slider") ? 0 : 8;
        for (const int x : {bestStart - 5, bestStart + bestLength + 4}) {
            if (x > 8 && x < image.width() - 8) {
                track << image.pixelColor(x, row - offset);
            }
        }
        QVERIFY(!track.isEmpty());
        for (const QColor& part : std::as_const(track)) {
            VERIFY_CONTRAST(thumb, part, outlineRatio);
            VERIFY_CONTRAST(part, surface, outlineRatio);
        }
    }

    void focusRingColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("background");
        for (const bool dark : {false, true}) {
            for (const Pair& pair : focusRingPairs) {
                QTest::addRow("%s: %s (%s)", dark ? "dark" : "light", pair.background, pair.where)
                    << dark << QString::fromLatin1(pair.background);
            }
        }
    }
    // The ring's colour over each surface reaches 3:1 against it: the value the ring takes there,
    // and its named value of that palette.
    void focusRingColours()
    {
        QFETCH(bool, dark);
        QFETCH(QString, background);
        const QColor behind = resolve(background, dark);
        VERIFY_CONTRAST(focusRingColor(behind), behind, outlineRatio);
        VERIFY_CONTRAST(resolve(QStringLiteral("FocusRing"), dark), behind, outlineRatio);
    }

    void focusMarks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("control");
        for (const bool dark : {false, true}) {
            for (const char* control :
                 {"main screen button", "key button", "text area", "tab bar item", "password screen button",
                  "password field", "password toggle (on)", "password toggle (off)", "dialog button",
                  "dialog text field", "dialog slider", "action sheet button", "alert button", "file list",
                  "help page", "privacy cover button", "privacy cover tab item", "settings switch",
                  "settings choice", "settings text field", "settings Done"}) {
                QTest::addRow("%s: %s", dark ? "dark" : "light", control) << dark << QString::fromLatin1(control);
            }
        }
    }
    // Every kind of control the keyboard reaches shows where the focus is: grabbed without and
    // with the focus, the pixels that change by 3:1 or more form a ring along all four of its
    // edges (WCAG 2.2's measure of a focus indicator: the same pixels, focused and not).
    void focusMarks()
    {
        QFETCH(bool, dark);
        QFETCH(QString, control);
        ui::test::useStyle(dark);
        QWidget* widget = focusableControl(control);
        QVERIFY2(widget != nullptr, "control not found");
        QVERIFY(widget->isVisible());
        QVERIFY(widget->focusPolicy() & Qt::TabFocus);
        QWidget* owner = Presenter::shared().inputOwner();
        owner->setFocus(Qt::OtherFocusReason);
        fixture.advance(50);
        const QImage without = screenPixels();
        // Reached as a person reaches it, with Tab: the ring shows once the keyboard is in use.
        for (int i = 0; i < 80 && QApplication::focusWidget() != widget; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused != nullptr ? focused : static_cast<QWidget*>(Screen::main()), Qt::Key_Tab);
            fixture.advance(20);
        }
        fixture.advance(50);
        QCOMPARE(QApplication::focusWidget(), widget);
        const QImage with = screenPixels();
        const QString gaps = unmarkedEdges(with, without, frameOnScreen(widget));
        QVERIFY2(gaps.isEmpty(), qPrintable(QStringLiteral("%1: no mark of 3:1 along %2").arg(control, gaps)));
    }
};

QTEST_MAIN(PaletteContrastTest)
#include "tst_palette_contrast.moc"
