#include "ui/platform/SchemaSettingsViewController.h"

#include "ui/platform/FocusRing.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ScrollContent.h"
#include "ui/platform/TextField.h"
#include "ui/platform/UrlOpener.h"
#include "ui/platform/UserDefaults.h"
#include "ui/platform/View.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace ui::platform {

namespace {

// Whether the stored text stands for value, read as the main screen reads it: numbers by the
// text-to-integer conversion, booleans by the text-to-boolean one, texts as they are.
bool storedMatches(const QString& stored, const QJsonValue& value)
{
    if (value.isBool()) {
        return UserDefaults::boolFromText(stored) == value.toBool();
    }
    if (value.isDouble()) {
        return UserDefaults::integerFromText(stored) == value.toInteger();
    }
    return stored == value.toString();
}

void store(const QString& key, const QJsonValue& value)
{
    UserDefaults& defaults = UserDefaults::standard();
    if (value.isBool()) {
        defaults.setBool(key, value.toBool());
    } else if (value.isDouble()) {
        defaults.setInteger(key, value.toInteger());
    } else {
        defaults.setString(key, value.toString());
    }
}

// The text of a default as a stored value would read.
QString defaultText(const QJsonValue& value)
{
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (value.isDouble()) {
        return QString::number(value.toInteger());
    }
    return value.toString();
}

QLabel* makeLabel(const QString& text, double points, bool bold, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFont(points, bold));
    label->setWordWrap(true);
    // Its own text colour wherever it lies (inside a button a label would take the button's).
    label->setForegroundRole(QPalette::WindowText);
    if (colour.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    return label;
}

// Footers, headings and the privacy entry's lines: the application's secondary text, which
// reads at 4.5:1 on the cards and on the screen behind them.
QColor secondaryText()
{
    return namedColor(QStringLiteral("SecondaryText"));
}

// Whether a title keeps room for its longest word and at most two lines and a half beside a
// control of that width, in a row of this width.
bool titleFitsBeside(const QLabel* title, int width, int controlWidth, int gap)
{
    const QFontMetrics metrics = title->fontMetrics();
    int longestWord = 0;
    for (const QString& word : title->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    }
    const int room = width - gap - controlWidth;
    if (room < longestWord) {
        return false;
    }
    const int line = metrics.lineSpacing();
    return title->heightForWidth(room) <= 2 * line + line / 2;
}

}  // namespace

// The rows whose controls line up in one column: every list of choices is as wide as the widest
// of them, and at a given width they all stand beside their titles or all under them, so that
// the lists of a page start and end at the same place.
class ControlColumn : public QObject {
public:
    static constexpr int gap = 8;  // between a title and the control beside it

    // ownWidth: the width the control needs for itself (its size hint when none is given).
    void add(QLabel* title, QWidget* control, std::function<int()> ownWidth = {})
    {
        rows.append({title, control});
        widths.append(ownWidth ? std::move(ownWidth) : [pointer = QPointer<QWidget>(control)] {
            return pointer ? pointer->sizeHint().width() : 0;
        });
        // A control's size changes (its style polished, its list filled, another language) reach
        // its own row; the other rows of the column must follow.
        if (QWidget* row = control->parentWidget()) {
            row->installEventFilter(this);
        }
    }
    int controlWidth(int width) const { return std::min(widest(), width); }
    int widest() const
    {
        int widest = 0;
        for (const std::function<int()>& width : widths) {
            widest = std::max(widest, width());
        }
        return widest;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            const int now = widest();
            if (now != lastWidest) {
                lastWidest = now;
                for (const auto& [title, control] : rows) {
                    QWidget* row = control ? control->parentWidget() : nullptr;
                    if (row != nullptr && row != watched && row->layout() != nullptr) {
                        row->layout()->invalidate();
                        row->updateGeometry();
                    }
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
    bool besideAt(int width) const
    {
        const int cw = controlWidth(width);
        for (const auto& [title, control] : rows) {
            if (title && !titleFitsBeside(title, width, cw, gap)) {
                return false;
            }
        }
        return true;
    }

private:
    QList<QPair<QPointer<QLabel>, QPointer<QWidget>>> rows;
    QList<std::function<int()>> widths;
    int lastWidest = -1;
};

namespace {

// A list of choices of a column: it asks for the column's width, so that whatever lays it out
// makes it as wide as the others.
class ColumnComboBox : public QComboBox {
public:
    ColumnComboBox(std::shared_ptr<ControlColumn> column, QWidget* parent) : QComboBox(parent), column(std::move(column)) {}
    QSize sizeHint() const override
    {
        QSize size = QComboBox::sizeHint();
        if (const std::shared_ptr<ControlColumn> shared = column.lock()) {
            size.setWidth(std::max(size.width(), shared->widest()));
        }
        return size;
    }
    int ownWidth() const { return QComboBox::sizeHint().width(); }

private:
    std::weak_ptr<ControlColumn> column;
};

// A row's title and its control: side by side while the title keeps room for its longest word
// and at most two lines beside the control, else the control goes under the title. Either way
// the row is never wider than the room it is given. Rows of one column share the control's
// width and the placement (see ControlColumn).
class TitleControlLayout : public QLayout {
public:
    TitleControlLayout(QLabel* title, QWidget* control, std::shared_ptr<ControlColumn> column = {})
        : title(title), control(control), column(std::move(column))
    {
        titleItem = new QWidgetItem(title);
        controlItem = new QWidgetItem(control);
        if (!this->column) {
            this->column = std::make_shared<ControlColumn>();
            this->column->add(title, control);
        }
    }
    ~TitleControlLayout() override
    {
        delete titleItem;
        delete controlItem;
    }

    void addItem(QLayoutItem* item) override { delete item; }
    int count() const override { return 2; }
    QLayoutItem* itemAt(int index) const override
    {
        return index == 0 ? titleItem : index == 1 ? controlItem : nullptr;
    }
    QLayoutItem* takeAt(int) override { return nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }

    QSize sizeHint() const override
    {
        const QSize c = control->sizeHint();
        const int w = title->fontMetrics().horizontalAdvance(title->text()) + gap + c.width();
        return {w, heightForWidth(w)};
    }
    QSize minimumSize() const override
    {
        const int w = std::max(longestWord(), control->minimumSizeHint().width());
        return {w, heightForWidth(w)};
    }
    int heightForWidth(int width) const override
    {
        const Place p = place(QRect(0, 0, width, 0));
        return std::max(p.title.bottom(), p.control.bottom()) + 1;
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        const Place p = place(rect);
        title->setGeometry(p.title);
        control->setGeometry(p.control);
    }

    // Whether the title and the control stand side by side at this width.
    bool besideAt(int width) const { return column->besideAt(width); }

private:
    struct Place {
        QRect title;
        QRect control;
    };
    static constexpr int gap = ControlColumn::gap;
    static constexpr int under = 6;    // between the title and the control under it

    int controlWidth(int width) const { return column->controlWidth(width); }
    int longestWord() const
    {
        const QFontMetrics metrics = title->fontMetrics();
        int widest = 0;
        for (const QString& word : title->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            widest = std::max(widest, metrics.horizontalAdvance(word));
        }
        return widest;
    }
    Place place(const QRect& rect) const
    {
        const int width = rect.width();
        const int cw = controlWidth(width);
        const int ch = control->sizeHint().height();
        Place p;
        if (besideAt(width)) {
            const int room = width - gap - cw;
            const int th = title->heightForWidth(room);
            const int h = std::max(th, ch);
            p.title = QRect(rect.left(), rect.top() + (h - th) / 2, room, th);
            p.control = QRect(rect.left() + width - cw, rect.top() + (h - ch) / 2, cw, ch);
        } else {
            const int th = title->heightForWidth(width);
            p.title = QRect(rect.left(), rect.top(), width, th);
            p.control = QRect(rect.left(), rect.top() + th + under, cw, ch);
        }
        return p;
    }

    QLabel* title;
    QWidget* control;
    std::shared_ptr<ControlColumn> column;
    QLayoutItem* titleItem;
    QLayoutItem* controlItem;
};

}  // namespace

// ---- SwitchControl --------------------------------------------------------------------------------

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void SwitchControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Room around the track for the focus ring and a gap of the card's colour.
    const double margin = focusRingWidth + 1;
    const QRectF track = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // The filled-button blue, which carries the white knob at 3:1 in both styles (the tint,
    // lighter in the dark style, does not).
    const QColor on = namedColor(QStringLiteral("TintButton"));
    // Off, a grey track that holds the white knob at 3:1 and stands at 3:1 on the card.
    const QColor off = namedColor(QStringLiteral("ControlTrack"));
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? (on.isValid() ? on : QColor(52, 199, 89)) : (off.isValid() ? off : QColor(124, 124, 130)));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double d = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (showsFocusRing(this)) {
        paintFocusRing(p, QRectF(rect()), track.height() / 2 + margin, surfaceColor(parentWidget()));
    }
}

// ---- schema ---------------------------------------------------------------------------------------

QList<SchemaSettingsViewController::Group> SchemaSettingsViewController::readSchema(const QString& path, QString* title,
                                                                                   QString* privacyTitle,
                                                                                   QString* privacyFooter,
                                                                                   QString* privacyHeading)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("settings: no schema at %s", qPrintable(path));
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qWarning("settings: schema %s unreadable: %s", qPrintable(path), qPrintable(error.errorString()));
        return {};
    }
    const QJsonObject root = document.object();
    if (title != nullptr) {
        *title = root.value(QStringLiteral("title")).toString();
    }
    const QJsonObject privacy = root.value(QStringLiteral("privacy")).toObject();
    if (privacyTitle != nullptr) {
        *privacyTitle = privacy.value(QStringLiteral("title")).toString();
    }
    if (privacyFooter != nullptr) {
        *privacyFooter = privacy.value(QStringLiteral("footer")).toString();
    }
    if (privacyHeading != nullptr) {
        *privacyHeading = privacy.value(QStringLiteral("heading")).toString();
    }
    QList<Group> groups;
    for (const QJsonValue& g : root.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject object = g.toObject();
        Group group;
        group.title = object.value(QStringLiteral("title")).toString();
        for (const QJsonValue& i : object.value(QStringLiteral("items")).toArray()) {
            const QJsonObject o = i.toObject();
            Item item;
            const QString type = o.value(QStringLiteral("type")).toString();
            if (type == QLatin1String("choice")) {
                item.type = Item::Type::Choice;
            } else if (type == QLatin1String("toggle")) {
                item.type = Item::Type::Toggle;
            } else if (type == QLatin1String("text")) {
                item.type = Item::Type::Text;
            } else {
                qWarning("settings: item of unknown type \"%s\" left out", qPrintable(type));
                continue;
            }
            item.key = o.value(QStringLiteral("key")).toString();
            if (item.key.isEmpty()) {
                qWarning("settings: item without a key left out");
                continue;
            }
            item.title = o.value(QStringLiteral("title")).toString();
            item.footer = o.value(QStringLiteral("footer")).toString();
            item.defaultValue = o.value(QStringLiteral("default"));
            if (o.contains(QStringLiteral("on"))) {
                item.on = o.value(QStringLiteral("on"));
            }
            if (o.contains(QStringLiteral("off"))) {
                item.off = o.value(QStringLiteral("off"));
            }
            for (const QJsonValue& c : o.value(QStringLiteral("choices")).toArray()) {
                const QJsonObject choice = c.toObject();
                const QString text = choice.value(QStringLiteral("text")).toString();
                item.choices.append({choice.value(QStringLiteral("value")),
                                     text.isEmpty() ? localized(choice.value(QStringLiteral("title")).toString()) : text});
            }
            group.items.append(item);
        }
        groups.append(group);
    }
    return groups;
}

// ---- the screen -----------------------------------------------------------------------------------

SchemaSettingsViewController::SchemaSettingsViewController(QString schemaPath, QObject* parent)
    : ViewController(parent), path(std::move(schemaPath))
{
    setObjectName(QStringLiteral("SchemaSettingsViewController"));
    QString titleKey;
    schemaGroups = readSchema(path, &titleKey, &privacyTitle, &privacyFooter, &privacyHeadingText);
    setTitle(localized(titleKey));
}

SchemaSettingsViewController::~SchemaSettingsViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

QString SchemaSettingsViewController::dataFolder()
{
    return Paths::documents();
}

void SchemaSettingsViewController::setShowDoneButton(bool value)
{
    doneShown = value;
    if (isViewLoaded()) {
        applyDoneButton();
    }
}

void SchemaSettingsViewController::setNeverShowPrivacySettings(bool value)
{
    privacyHidden = value;
    if (privacyRow != nullptr) {
        privacyRow->setVisible(!privacyHidden);
    }
    if (privacyHeading != nullptr) {
        privacyHeading->setVisible(!privacyHidden);
    }
}

void SchemaSettingsViewController::loadView()
{
    auto* root = new View;
    root->setObjectName(QStringLiteral("settingsView"));
    root->resize(Screen::main()->size());
    root->setBackgroundColor(namedColor(QStringLiteral("SettingsBackground")));
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ownBar = new QWidget(root);
    ownBar->setObjectName(QStringLiteral("settingsBar"));
    ownBar->setFixedHeight(44);
    auto* barLayout = new QHBoxLayout(ownBar);
    barLayout->setContentsMargins(12, 0, 8, 0);
    barLayout->addStretch(1);
    auto* ownDone = new QPushButton(localized(QStringLiteral("settings_done")), ownBar);
    ownDone->setObjectName(QStringLiteral("settingsDoneButton"));
    ownDone->setFlat(true);
    ownDone->setFont(systemFont(17, true));
    connect(ownDone, &QPushButton::clicked, this, &SchemaSettingsViewController::done);
    barLayout->addWidget(ownDone);
    ownBar->hide();
    outer->addWidget(ownBar);
    ownBar->installEventFilter(this);

    auto* scroll = new QScrollArea(root);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows' controls are the stops; the area scrolls to each as Tab reaches it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new ScrollContent;
    content->setObjectName(QStringLiteral("settingsContent"));
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 12, 16, 24);
    layout->setSpacing(6);
    buildGroups(layout);
    layout->addStretch(1);
    scroll->setWidget(content);
    // One background behind the cards, the screen's: the scroll area would paint the column of
    // its content in the window's colour (setWidget turns the content's own filling on).
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // On a wide window the rows keep a phone's width, in the middle, so that a switch or a list
    // stays beside its title.
    content->setMaximumWidth(widestColumn);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    outer->addWidget(scroll, 1);
    setView(root);

    refresh();
    // Values written elsewhere (the main screen puts a blank album name back) show at once; a
    // notice names its key, and only that row is shown again.
    QPointer<SchemaSettingsViewController> self(this);
    // Delivered on the screen's thread, whichever thread wrote.
    NotificationCenter::defaultCenter().observe(this, &NotificationCenter::userDefaultsDidChange,
                                                [self](const QObject*, const SettingKey& key) {
                                                    if (self) {
                                                        self->refresh(key.name());
                                                    }
                                                });
}

void SchemaSettingsViewController::buildGroups(QVBoxLayout* layout)
{
    QWidget* content = layout->parentWidget();
    const QColor card = namedColor(QStringLiteral("SettingsCard"));
    choiceColumn = std::make_shared<ControlColumn>();
    QWidget* lastHeading = nullptr;
    const auto addCard = [&](const QString& groupTitle, const QList<QWidget*>& rows, const QString& objectName) {
        lastHeading = nullptr;
        if (!groupTitle.isEmpty()) {
            QLabel* heading = makeLabel(groupTitle.toUpper(), 12, false, secondaryText(), content);
            heading->setObjectName(QStringLiteral("settingsHeading"));
            heading->setContentsMargins(12, 14, 0, 2);
            layout->addWidget(heading);
            lastHeading = heading;
        }
        auto* box = new View(content);
        box->setObjectName(objectName);
        box->setBackgroundColor(card);
        box->layer()->setCornerRadius(10);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(0);
        for (int i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                auto* line = new View(box);
                line->setFixedHeight(1);
                line->setBackgroundColor(namedColor(QStringLiteral("DialogSeparator")));
                boxLayout->addWidget(line);
            }
            rows[i]->setParent(box);
            boxLayout->addWidget(rows[i]);
        }
        layout->addWidget(box);
        return box;
    };
    for (const Group& group : std::as_const(schemaGroups)) {
        QList<QWidget*> rows;
        for (const Item& item : group.items) {
            rows.append(makeRow(item, content));
        }
        addCard(localized(group.title), rows, QStringLiteral("settingsGroup"));
    }

    // The privacy entry: where the application keeps its files. A row as every other: its
    // title, the disclosure mark where the other rows have their controls, its description and
    // the folder in the footers' style, under a heading of its own.
    auto* entry = new QPushButton(content);
    entry->setObjectName(QStringLiteral("privacyEntry"));
    entry->setFlat(true);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setMinimumHeight(64);
    // As high as its labels need at the width (a button's own policy fixes its height).
    entry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* entryLayout = new QVBoxLayout(entry);
    entryLayout->setContentsMargins(12, 8, 12, 8);
    entryLayout->setSpacing(4);
    QLabel* entryTitle = makeLabel(localized(privacyTitle), 16, false, QColor(), entry);
    entryTitle->setObjectName(QStringLiteral("rowTitle"));
    QLabel* chevron = makeLabel(QStringLiteral("\u203A"), 22, false, secondaryText(), entry);
    chevron->setObjectName(QStringLiteral("privacyChevron"));
    chevron->setWordWrap(false);
    QLabel* entryFooter = makeLabel(localized(privacyFooter), 12, false, secondaryText(), entry);
    entryFooter->setObjectName(QStringLiteral("rowFooter"));
    QLabel* entryPath = makeLabel(dataFolder(), 12, false, secondaryText(), entry);
    entryPath->setObjectName(QStringLiteral("privacyPath"));
    // A folder's name has no spaces to wrap at: it may break anywhere rather than widen the row.
    entryPath->setTextInteractionFlags(Qt::NoTextInteraction);
    entryPath->setText(QString(dataFolder()).replace(QLatin1Char('/'), QStringLiteral("/\u200B")));
    entryLayout->addLayout(new TitleControlLayout(entryTitle, chevron));
    for (QLabel* label : {entryTitle, chevron, entryFooter, entryPath}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    entryLayout->addWidget(entryFooter);
    entryLayout->addWidget(entryPath);
    // The labels draw on the card: the button's own palette (its text roles) must not reach them.
    for (QLabel* label : {entryTitle, entryFooter, entryPath, chevron}) {
        label->setAutoFillBackground(false);
    }
    connect(entry, &QPushButton::clicked, this, &SchemaSettingsViewController::openDataFolder);
    privacyRow = addCard(localized(privacyHeadingText.isEmpty() ? privacyTitle : privacyHeadingText), {entry},
                         QStringLiteral("privacyGroup"));
    privacyHeading = lastHeading;
    privacyRow->setVisible(!privacyHidden);
    if (privacyHeading != nullptr) {
        privacyHeading->setVisible(!privacyHidden);
    }
}

QWidget* SchemaSettingsViewController::makeRow(const Item& item, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(item.key + QStringLiteral("_row"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    QLabel* title = makeLabel(localized(item.title), 16, false, QColor(), row);
    title->setObjectName(QStringLiteral("rowTitle"));

    QWidget* control = nullptr;
    const QString key = item.key;
    switch (item.type) {
    case Item::Type::Choice: {
        auto* combo = new ColumnComboBox(choiceColumn, row);
        for (const Choice& choice : item.choices) {
            combo->addItem(choice.title);
        }
        combo->setFont(systemFont(15));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Only the user's choice is written (a value shown from the defaults is not).
        connect(combo, &QComboBox::activated, this, [key, choices = item.choices, fallback = item.defaultValue](int index) {
            if (index < 0 || index >= choices.size()) {
                return;
            }
            // Picking the value already in force writes nothing.
            const QString stored = UserDefaults::standard().stringForKey(key);
            if (!storedMatches(stored.isNull() ? defaultText(fallback) : stored, choices[index].value)) {
                store(key, choices[index].value);
            }
        });
        control = combo;
        break;
    }
    case Item::Type::Toggle: {
        auto* toggle = new SwitchControl(row);
        const QJsonValue on = item.on;
        const QJsonValue off = item.off;
        connect(toggle, &QAbstractButton::clicked, this, [key, on, off](bool checked) { store(key, checked ? on : off); });
        control = toggle;
        break;
    }
    case Item::Type::Text: {
        // The application's text field: an outline that shows on the card in either style.
        auto* field = new TextField(row);
        field->setFont(systemFont(16));
        field->setMinimumWidth(160);
        layout->addWidget(title);
        layout->addWidget(field);
        control = field;
        connect(field, &QLineEdit::editingFinished, this, [this, item] { commitText(item); });
        break;
    }
    }
    control->setObjectName(item.key);
    if (item.type == Item::Type::Choice) {
        auto* combo = static_cast<ColumnComboBox*>(control);
        choiceColumn->add(title, control, [combo = QPointer<ColumnComboBox>(combo)] { return combo ? combo->ownWidth() : 0; });
        layout->addLayout(new TitleControlLayout(title, control, choiceColumn));
    } else if (item.type == Item::Type::Toggle) {
        layout->addLayout(new TitleControlLayout(title, control));
    }
    if (!item.footer.isEmpty()) {
        QLabel* footer = makeLabel(localized(item.footer), 12, false, secondaryText(), row);
        footer->setObjectName(QStringLiteral("rowFooter"));
        layout->addWidget(footer);
    }
    controls.append({item.key, control});
    return row;
}

QWidget* SchemaSettingsViewController::controlForKey(const QString& key) const
{
    for (const auto& [k, control] : controls) {
        if (k == key) {
            return control.data();
        }
    }
    return nullptr;
}

void SchemaSettingsViewController::refresh(const QString& key)
{
    for (const Group& group : std::as_const(schemaGroups)) {
        for (const Item& item : group.items) {
            if (key.isEmpty() || item.key == key) {
                showValue(item);
            }
        }
    }
}

void SchemaSettingsViewController::showValue(const Item& item)
{
    QWidget* control = controlForKey(item.key);
    if (control == nullptr) {
        return;
    }
    const QString stored = UserDefaults::standard().stringForKey(item.key);
    const QString value = stored.isNull() ? defaultText(item.defaultValue) : stored;
    const QSignalBlocker quiet(control);
    switch (item.type) {
    case Item::Type::Choice: {
        const auto find = [&item](const QString& text) {
            for (int i = 0; i < item.choices.size(); ++i) {
                if (storedMatches(text, item.choices[i].value)) {
                    return i;
                }
            }
            return -1;
        };
        // A stored value that is none of the choices (an edited settings file) is used as the
        // default: the list shows that, not an empty choice.
        int index = find(value);
        if (index < 0) {
            index = find(defaultText(item.defaultValue));
        }
        static_cast<QComboBox*>(control)->setCurrentIndex(index);
        break;
    }
    case Item::Type::Toggle:
        static_cast<QAbstractButton*>(control)->setChecked(storedMatches(value, item.on));
        break;
    case Item::Type::Text: {
        auto* field = static_cast<QLineEdit*>(control);
        // An edit in progress is the user's: it is written when it ends.
        if (!field->isModified() && field->text() != value) {
            field->setText(value);
        }
        break;
    }
    }
}

void SchemaSettingsViewController::commitText(const Item& item)
{
    auto* field = qobject_cast<QLineEdit*>(controlForKey(item.key));
    if (field == nullptr || !field->isModified()) {
        return;
    }
    field->setModified(false);
    const QString stored = UserDefaults::standard().stringForKey(item.key);
    const QString shown = stored.isNull() ? defaultText(item.defaultValue) : stored;
    if (field->text() != shown) {
        UserDefaults::standard().setString(item.key, field->text());
    }
    showValue(item);
}

void SchemaSettingsViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    applyDoneButton();
    refresh();
}

bool SchemaSettingsViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ownBar && event->type() == QEvent::Resize && ownBar->layout() != nullptr) {
        // Done at the right edge of the cards' column.
        const int beside = columnInset(ownBar->width());
        ownBar->layout()->setContentsMargins(12 + beside, 0, 8 + beside, 0);
    }
    return ViewController::eventFilter(watched, event);
}

void SchemaSettingsViewController::applyDoneButton()
{
    if (NavigationController* navigation = navigationController()) {
        ownBar->hide();
        // The bar over the settings in the settings' own background: one colour behind the cards.
        QWidget* bar = navigation->navigationBar();
        QPalette look = bar->palette();
        look.setColor(QPalette::Window, namedColor(QStringLiteral("SettingsBackground")));
        bar->setPalette(look);
        QPointer<SchemaSettingsViewController> self(this);
        navigation->setRightBarButton(doneShown ? localized(QStringLiteral("settings_done")) : QString(), [self] {
            if (self) {
                self->done();
            }
        });
        return;
    }
    ownBar->setVisible(doneShown);
}

bool SchemaSettingsViewController::handleKey(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    if (doneShown && !event->isAutoRepeat()) {
        done();
    }
    return true;
}

void SchemaSettingsViewController::done()
{
    for (const Group& group : std::as_const(schemaGroups)) {
        for (const Item& item : group.items) {
            if (item.type == Item::Type::Text) {
                commitText(item);
            }
        }
    }
    if (settingsDelegate != nullptr) {
        settingsDelegate->settingsViewControllerDidEnd(this);
    }
}

void SchemaSettingsViewController::openDataFolder()
{
    UrlOpener::shared().open(QUrl::fromLocalFile(dataFolder()));
}

}  // namespace ui::platform
