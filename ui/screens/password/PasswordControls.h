#pragma once
// Two plain controls of the password screens: an on/off switch in the manner of a phone's, and an
// image view showing an application image by name.

#include <QAbstractButton>
#include <QLabel>
#include <QString>

namespace ui::screens {

// A two-state switch, 51 x 31: a rounded track with a round knob, on at the right. A click or
// Space toggles it and emits clicked (a change the user made); setOn from code emits nothing of
// that kind. Bullets in the track mark the on state, letters the off state.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }
    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An image from the application's images, drawn scaled into the view's rectangle.
class NamedImageView : public QLabel {
    Q_OBJECT
public:
    explicit NamedImageView(QWidget* parent = nullptr);

    void setImageName(const QString& name);
    QString imageName() const { return name; }
    // The picture drawn: the named image for the style current when the name was set.
    QImage currentImage() const { return image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name;
    QImage image;
};

}  // namespace ui::screens
