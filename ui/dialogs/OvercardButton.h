/*
 * Declares the dialog button and three variants that differ only in setup. The defaults are kept
 * apart from the live font, title colour and fill that paintEvent uses. setupView copies the
 * defaults into the live values, while the title and button colour setters change the live values
 * directly.
 */
#pragma once
// A dialog button with an integer identifier (0 cancels, 1 confirms), a fixed height, a line
// across its top and one down its left edge (shown beside another button), its title in the
// application's tint. Pressing it fades it to half opacity; releasing fades it back.

#include "ui/platform/View.h"

#include <QAbstractButton>
#include <QFont>

#include <functional>

namespace ui::dialogs {

class OvercardButton : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // height becomes the fixed widget height; id is what buttonID() returns.
    OvercardButton(const QString& title, long long height, bool dismissOnTap, long long id, Action action,
                   QWidget* parent = nullptr);

    long long buttonHeight() const { return heightPoints; }
    void setButtonHeight(long long value);
    long long buttonID() const { return identifier; }
    void setButtonID(long long value) { identifier = value; }

    // setupView reads these through virtual calls, so an override takes effect only from the
    // subclass's own setupView call on.
    virtual QFont defaultTitleFont() const { return titleFontDefault; }
    virtual void setDefaultTitleFont(const QFont& font) { titleFontDefault = font; }
    virtual QColor defaultTitleColor() const { return titleColorDefault; }
    virtual void setDefaultTitleColor(const QColor& color) { titleColorDefault = color; }
    virtual QColor defaultButtonColor() const { return buttonColorDefault; }
    virtual void setDefaultButtonColor(const QColor& color) { buttonColorDefault = color; }
    virtual QColor defaultSeparatorColor() const { return separatorColorDefault; }
    virtual void setDefaultSeparatorColor(const QColor& color) { separatorColorDefault = color; }
    virtual bool dismissOnTap() const { return dismisses; }
    virtual void setDismissOnTap(bool value) { dismisses = value; }
    virtual const Action& buttonAction() const { return action; }
    // Created on first call, so it never returns null.
    virtual platform::View* separator();
    virtual platform::View* leftSeparator();
    virtual bool needsLeftSeparator() const { return leftLine; }
    virtual void setNeedsLeftSeparator(bool value);

    // The title font is the widget's own font, so setFont changes it too.
    QFont titleFont() const { return font(); }
    void setTitleFont(const QFont& f) { setFont(f); }
    // The live title colour, which setupView sets from tint() and not from defaultTitleColor().
    QColor titleColor() const { return titleTint; }
    void setTitleColor(const QColor& color);
    QColor buttonColor() const { return fill; }
    void setButtonColor(const QColor& color);
    QColor separatorColor() const;
    void setSeparatorColor(const QColor& color);

    QSize sizeHint() const override;
    // Same as sizeHint, so layouts keep the button at least as wide as its title.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Once, from the constructor of every button.
    virtual void setupView();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

    // Sets up the title font and colours from the defaults; subclasses change the defaults first.
    void initialise(const QString& title, long long height, bool dismissOnTap, long long id, Action action);

private:
    void highlightChanged();

    // Narrowed to int when applied to the widget.
    long long heightPoints = 0;
    long long identifier = 0;
    QFont titleFontDefault;
    QColor titleColorDefault;
    QColor buttonColorDefault = Qt::transparent;
    QColor separatorColorDefault;
    bool dismisses = true;
    Action action;
    // Both lines start null; separator() and leftSeparator() create them.
    platform::View* topLine = nullptr;
    platform::View* leftLineView = nullptr;
    // The requested visibility of the left line; the line's opacity shows it on screen.
    bool leftLine = false;
    QColor titleTint;
    QColor fill = Qt::transparent;
    // The last isDown() seen, so each change triggers one fade.
    bool highlighted = false;
};

// Uses the base setup unchanged.
class DefaultButton : public OvercardButton {
    Q_OBJECT
public:
    DefaultButton(const QString& title, long long height, bool dismissOnTap, long long id, Action action,
                  QWidget* parent = nullptr);
};

// Overrides setupView to change the default title colour before the shared setup; its constructor
// calls setupView again.
class CancelButton : public OvercardButton {
    Q_OBJECT
public:
    CancelButton(const QString& title, long long height, bool dismissOnTap, long long id, Action action,
                 QWidget* parent = nullptr);

protected:
    void setupView() override;
};

class DestructiveButton : public OvercardButton {
    Q_OBJECT
public:
    DestructiveButton(const QString& title, long long height, bool dismissOnTap, long long id, Action action,
                      QWidget* parent = nullptr);

protected:
    void setupView() override;
};

}  // namespace ui::dialogs
