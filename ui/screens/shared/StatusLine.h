#pragma once
// The main screen's status line: at most two lines of text, whatever it holds. A text that does
// not fit one line wraps onto a second at a word boundary; a text longer than two lines is cut at
// the end of the second with "…", afresh at every width. Line breaks and other control characters
// (a file name may hold them) are drawn as spaces. text() stays the text as set. Every line starts
// at the same margin from the edge of the window's column (the window's edge on a phone's width),
// and a wrapped text keeps the room above and below
// that one line has: each further line adds its line spacing to the bar's height.
//
// Its colours are the style's: a plain tone and a warning tone, each a named colour with a light
// and a dark value, applied again when the style changes. A trailing accessory (a busy
// indicator) sits at the right end, centred on the bar, and the text keeps clear of it while it
// shows.

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTime>

namespace ui::screens {

class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    enum class Tone { Plain, Warning };
    void setTone(Tone tone);
    Tone tone() const { return currentTone; }
    // A widget of the bar's own, kept at its right end; the text ends before it while it shows.
    void setTrailingAccessory(QWidget* accessory);

    // The lines as drawn at the current width, joined by "\n".
    QString shownText() const;
    // The same, one entry a line, at the given width of text.
    QStringList shownLines(int width) const;
    // The text on one line, before any wrap or cut.
    static QString oneLine(const QString& text);
    // The time of day as the locale writes it with seconds, without the time zone and without
    // what only surrounded the zone (the brackets and blanks of "22:11:07 (UTC)").
    static QString timeText(const QTime& time, const QLocale& locale);
    // A time format (QLocale's notation) without its time-zone fields and their leftovers.
    static QString withoutTimeZone(const QString& format);
    // The room between the column's edges and the text.
    static constexpr int sideMargin = 8;

    // A long text never widens the window: the line takes the width it is given, and is as tall
    // as the lines it then needs.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int maximumLines = 2;
    void applyTone();
    void placeAccessory();
    // The accessory's side, and the room the text leaves at its right for it (or the margin).
    int accessorySide() const;
    int accessoryRoom() const;
    // The height of the bar with one line of text.
    int singleLineHeight() const;

    Tone currentTone = Tone::Plain;
    QPointer<QWidget> accessory;
};

}  // namespace ui::screens
