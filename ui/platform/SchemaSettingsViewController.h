#pragma once
// A settings screen drawn from a JSON schema: groups of choices, toggles and text fields, each
// bound to a key of the user defaults. A stored value is shown where there is one, the schema's
// default otherwise, and nothing is written until the user changes something; then the change is
// written at once. The screen follows changes that others make to the defaults while it is
// shown. It can offer a Done button (in its navigation bar) and a privacy entry that opens the
// folder where the application keeps its files.
//
// The schema (":/settings/schema.json" unless another is given):
//   { "title": KEY, "groups": [ { "title": KEY, "items": [ ITEM, ... ] }, ... ],
//     "privacy": { "heading": KEY, "title": KEY, "footer": KEY } }
//   ITEM: { "type": "choice", "key": K, "title": KEY, "footer": KEY, "default": V,
//           "choices": [ { "value": V, "title": KEY } or { "value": V, "text": "shown as is" } ] }
//       | { "type": "toggle", "key": K, "title": KEY, "footer": KEY, "default": B or V,
//           "on": V, "off": V }          (on/off: the values stored; true and false when absent)
//       | { "type": "text", "key": K, "title": KEY, "footer": KEY, "default": "text" }
// KEY is a key of the string tables; V a number or a text; "footer" is optional. A stored value
// that is none of a choice's values shows as its default, the value a program uses in its place.

#include "ui/platform/ViewController.h"

#include <QAbstractButton>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ui::platform {

class SchemaSettingsViewController;
class ControlColumn;

class SchemaSettingsViewControllerDelegate {
public:
    virtual ~SchemaSettingsViewControllerDelegate() = default;
    // The user is done (the Done button).
    virtual void settingsViewControllerDidEnd(SchemaSettingsViewController* sender) = 0;
};

// An on/off switch: a rounded track with a knob, tinted while on.
class SwitchControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchControl(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class SchemaSettingsViewController : public ViewController {
    Q_OBJECT
public:
    struct Choice {
        QJsonValue value;
        QString title;  // as shown
    };
    struct Item {
        enum class Type { Choice, Toggle, Text };
        Type type = Type::Choice;
        QString key;
        QString title;
        QString footer;
        QJsonValue defaultValue;
        QList<Choice> choices;
        QJsonValue on = true;
        QJsonValue off = false;
    };
    struct Group {
        QString title;
        QList<Item> items;
    };

    explicit SchemaSettingsViewController(QString schemaPath = QStringLiteral(":/settings/schema.json"),
                                          QObject* parent = nullptr);
    ~SchemaSettingsViewController() override;

    // Not owned.
    void setDelegate(SchemaSettingsViewControllerDelegate* delegate) { settingsDelegate = delegate; }
    SchemaSettingsViewControllerDelegate* delegate() const { return settingsDelegate; }

    bool showDoneButton() const { return doneShown; }
    void setShowDoneButton(bool value);
    bool neverShowPrivacySettings() const { return privacyHidden; }
    void setNeverShowPrivacySettings(bool value);

    // The schema as read; empty when it could not be read.
    const QList<Group>& groups() const { return schemaGroups; }
    static QList<Group> readSchema(const QString& path, QString* title = nullptr, QString* privacyTitle = nullptr,
                                   QString* privacyFooter = nullptr, QString* privacyHeading = nullptr);

    // The control of a key (QComboBox, SwitchControl or QLineEdit), for tests and screenshots.
    QWidget* controlForKey(const QString& key) const;
    QWidget* privacyEntry() const { return privacyRow; }
    // Shows the stored value of key again, or of every key for none (called when the defaults
    // change).
    void refresh(const QString& key = {});
    // Writes a text field's edit that is still pending, then tells the delegate.
    void done();
    // Escape does what Done does, where the screen shows Done.
    bool handleKey(QKeyEvent* event) override;
    // The folder the privacy entry opens.
    static QString dataFolder();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGroups(QVBoxLayout* layout);
    QWidget* makeRow(const Item& item, QWidget* parent);
    void showValue(const Item& item);
    void commitText(const Item& item);
    void applyDoneButton();
    void openDataFolder();

    QString path;
    QList<Group> schemaGroups;
    QString privacyHeadingText;
    QString privacyTitle;
    QString privacyFooter;
    SchemaSettingsViewControllerDelegate* settingsDelegate = nullptr;
    bool doneShown = false;
    bool privacyHidden = false;
    QWidget* privacyRow = nullptr;
    QWidget* privacyHeading = nullptr;
    // The lists of choices, one width and one placement.
    std::shared_ptr<ControlColumn> choiceColumn;
    QWidget* ownBar = nullptr;  // the Done button's place outside a navigation controller
    QList<QPair<QString, QPointer<QWidget>>> controls;
};

}  // namespace ui::platform
