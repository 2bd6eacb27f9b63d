#include "ui/screens/password/QmSecureTextField.h"

#include "ui/platform/Clock.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"

namespace ui::screens {


namespace {
constexpr double hideDelay = 1.0;     // seconds the last typed character stays readable
constexpr double blinkInterval = 0.5;  // seconds per cursor phase

// The UTF-16 units that the last character of text takes (2 for a surrogate pair).
qsizetype lastCharacterUnits(const QString& text, qsizetype end)
{
    if (end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate()) {
        return 2;
    }
    return end >= 1 ? 1 : 0;
}
}  // namespace

QmSecureTextField::QmSecureTextField(const QRect& frame, QWidget* parent)
    : View(parent), textField(new platform::TextField(this)), hideLabel(new QLabel(this))
{
    setGeometry(frame);
    const int w = frame.width();
    const int h = frame.height();

    textField->setObjectName(QStringLiteral("textField"));
    textField->setGeometry(0, 0, w, h);
    textField->setFrame(true);
    textField->setFont(platform::systemFont(14));
    textField->setPlaceholderText(QString());
    // No correction, completion or capitalisation of a password by an input method.
    textField->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    textField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The field's own text and cursor start and end under the cover, never beside it, also when
    // a long echo has scrolled and its first character is cut at the left.
    textField->setTextMargins(5, 0, 3, 0);
    textField->setDelegate(this);
    textField->setSecureTextEntry(secure);
    // The line edit itself cuts what goes past its own limit (32767 units unless set) before any
    // check sees the change. One unit above the bound, a change that would pass the bound still
    // arrives longer than the bound, and is refused whole; none is ever cut to fit.
    textField->setMaxLength(static_cast<int>(maxLength + 1));

    hideLabel->setObjectName(QStringLiteral("hideLabel"));
    hideLabel->setGeometry(6, 4, w - 30, h - 8);
    hideLabel->setTextFormat(Qt::PlainText);
    hideLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A phone's label defaults to the system font at 17 points.
    hideLabel->setFont(platform::systemFont(17));
    // Clicks reach the field beneath.
    hideLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    hideLabel->setAutoFillBackground(true);
    // The field under the cover in the cover's colour from the start: a style's own base colour
    // (a dark one's, say) would frame the cover in another shade.
    paintBackground(platform::namedColor(QStringLiteral("TextFieldsBackground")));
    hideLabel->raise();
    hideLabel->hide();

    platform::NotificationCenter::defaultCenter().observe(this, &platform::NotificationCenter::textFieldTextDidChange,
                                                          [this](const QObject* field) { textFieldDidChange(field); });
}

QmSecureTextField::~QmSecureTextField()
{
    if (hideTimer) {
        hideTimer->invalidate();
    }
    if (blinkTimer) {
        blinkTimer->invalidate();
    }
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    textField->setDelegate(nullptr);
}

void QmSecureTextField::setDelegate(QmSecureTextFieldDelegate* delegate)
{
    fieldDelegate = delegate;
    delegateObject = dynamic_cast<QObject*>(delegate);
    delegateIsObject = !delegateObject.isNull();
}

QmSecureTextFieldDelegate* QmSecureTextField::delegate() const
{
    return delegateIsObject && delegateObject.isNull() ? nullptr : fieldDelegate;
}

QString QmSecureTextField::getText() const
{
    return textField->text();
}

void QmSecureTextField::setText(const QString& text)
{
    textField->setText(text);
    if (secure) {
        setCover(getSubstituteString(getText().size()));
    }
}

void QmSecureTextField::setPlaceHolder(const QString& text)
{
    textField->setPlaceholderText(text);
}

void QmSecureTextField::setSecure(bool value)
{
    secure = value;
    // A masked secret echoes as a password, which keeps it off the clipboard and the selection.
    textField->setSecureTextEntry(value);
    hideLabel->setVisible(value && !getText().isEmpty());
}

bool QmSecureTextField::isEnabled() const
{
    return textField->isEnabled();
}

void QmSecureTextField::setEnabled(bool enabled)
{
    textField->setEnabled(enabled);
    paintBackground(platform::namedColor(enabled ? QStringLiteral("TextFieldsBackground")
                                                 : QStringLiteral("TextFieldsBackgroundDisabled")));
}

void QmSecureTextField::paintBackground(const QColor& color)
{
    QPalette field = textField->palette();
    field.setColor(QPalette::Base, color);  // every colour group, the disabled one included
    textField->setPalette(field);
    QPalette cover = hideLabel->palette();
    cover.setColor(QPalette::Window, color);
    hideLabel->setPalette(cover);
}

bool QmSecureTextField::becomeFirstResponder()
{
    return textField->becomeFirstResponder();
}

bool QmSecureTextField::resignFirstResponder()
{
    return textField->resignFirstResponder();
}

void QmSecureTextField::enableBackwardMessage()
{
    backwardMessage = true;
}

void QmSecureTextField::dropUndoHistory()
{
    // Setting the text from code starts the line edit's history afresh.
    textField->setText(textField->text());
}

void QmSecureTextField::setCover(const QString& text)
{
    hideLabel->setText(text);
    fitCover();
}

void QmSecureTextField::fitCover()
{
    // A cover wider than its label shows its end, where the last character and the cursor are,
    // as the field itself scrolls to its cursor.
    const bool overflows =
        hideLabel->fontMetrics().horizontalAdvance(hideLabel->text()) > hideLabel->contentsRect().width();
    hideLabel->setAlignment((overflows ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

QString QmSecureTextField::getSubstituteString(qsizetype count)
{
    return count > 0 ? QString(count, bullet) : QString();
}

// ---- edits -------------------------------------------------------------------------------------

void QmSecureTextField::textFieldDidChange(const QObject* field)
{
    QPointer<QmSecureTextField> self(this);
    if (field == textField) {
        hideExceptLastCharacter(getText());
    }
    if (secure) {
        hideLabel->setVisible(!getText().isEmpty());
    } else {
        hideLabel->hide();
    }
    if (backwardMessage) {
        if (QmSecureTextFieldDelegate* d = delegate()) {
            d->addItemMessageFromTextField(this, getText());
            if (!self) {
                return;
            }
        }
    }
    if (!textField->isEnabled()) {
        // A disabled field follows the edits made elsewhere with bullets of its own text.
        hideLabel->show();
        setCover(getSubstituteString(getText().size()));
    }
}

void QmSecureTextField::hideExceptLastCharacter(const QString&)
{
    const QString text = getText();
    const qsizetype n = text.size();
    const qsizetype last = lastCharacterUnits(text, n);
    setCover(n == 0 ? QString(cursor) : getSubstituteString(n - last) + text.right(last) + cursor);
    if (hideTimer) {
        hideTimer->invalidate();
    }
    // The timers belong to the field and die with it.
    hideTimer = platform::Timer::scheduled(hideDelay, false, this, [this](platform::Timer*) { hideLastCharacter(); });
}

void QmSecureTextField::hideLastCharacter()
{
    QString cover = hideLabel->text();
    if (cover.size() <= 1) {
        return;
    }
    // The character left of the cursor: the last typed one.
    const qsizetype end = cover.size() - 1;
    const qsizetype units = lastCharacterUnits(cover, end);
    cover.replace(end - units, units, getSubstituteString(units));
    setCover(cover);
}

void QmSecureTextField::blinkCursor()
{
    QString cover = hideLabel->text();
    if (cover.isEmpty()) {
        return;
    }
    cover[cover.size() - 1] = cursorPhase ? QLatin1Char(' ') : cursor;
    cursorPhase = !cursorPhase;
    setCover(cover);
}

QString QmSecureTextField::tooLongMessage()
{
    return platform::localized(QStringLiteral("warning_passwordTooLong"))
        .replace(QLatin1String("<1>"), platform::Localization::number(maxLength));
}

bool QmSecureTextField::textFieldShouldChangeCharacters(platform::TextField*, int, int length,
                                                        const QString& replacement)
{
    if (textField->currentText().size() - length + replacement.size() <= maxLength) {
        return true;
    }
    emit passwordTooLong();
    return false;
}

// ---- editing -----------------------------------------------------------------------------------

void QmSecureTextField::textFieldDidBeginEditing(platform::TextField*)
{
    QRect cover = hideLabel->geometry();
    cover.setWidth(textField->width() - 30);
    hideLabel->setGeometry(cover);
    setCover(hideLabel->text() + cursor);
    textField->setClearButtonEnabled(true);
    if (blinkTimer) {
        blinkTimer->invalidate();
    }
    blinkTimer = platform::Timer::scheduled(blinkInterval, true, this, [this](platform::Timer*) { blinkCursor(); });
}

void QmSecureTextField::textFieldDidEndEditing(platform::TextField*)
{
    QRect cover = hideLabel->geometry();
    cover.setWidth(textField->width() - 12);
    hideLabel->setGeometry(cover);
    fitCover();
    if (blinkTimer) {
        blinkTimer->invalidate();
    }
    textField->setClearButtonEnabled(false);
    setCover(getSubstituteString(getText().size()));
}

}  // namespace ui::screens
