/*
 * Lists the files of one directory that match a kind ("E" or "U" in the message) and shows them in
 * a QTreeWidget: section headers are top-level items and files are their children. The sections
 * are grouped by each name's first character, shown as a capital, and a strip of letters beside
 * the list scrolls to them. viewDidLoad reads the message, loadFileNames fills fileNamesArray,
 * fileNames and sectionTitles, and reloadData rebuilds the tree from them through table-style
 * callbacks. Choosing a row hands the name and kind letter to the delegate and dismisses the
 * screen. Delete buttons, drawn over the visible rows, and the Delete key re-check the directory,
 * ask through an alert, delete and reload.
 */
#include "ui/screens/filelist/LoadFileViewController.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/platform/Alert.h"
#include "ui/platform/BalancedLabel.h"
#include "ui/platform/Font.h"
#include "ui/platform/FileReader.h"
#include "ui/platform/FileSize.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Screen.h"
#include "ui/screens/shared/CurrentAlertView.h"
#include "ui/screens/shared/Tools.h"

#include <QApplication>
#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ui::screens {

using platform::localized;

namespace {

// The role the delegate asks for a file row's detail line; FileItem answers it from the file
// itself rather than from stored item data.
constexpr int detailRole = Qt::UserRole + 1;
// Also used by handleKey to work out how many rows a page key moves.
constexpr int fileRowHeight = 56;
constexpr int headerRowHeight = 26;
// The gap between a delete button's right edge and the viewport's right edge; the row text leaves
// accessoryWidth plus twice this free.
constexpr int accessoryMargin = 6;

// A file row: its detail line is read from the file the first time it is shown, so a long list
// opens without touching every file.
class FileItem : public QTreeWidgetItem {
public:
    // Only the name is stored as display text; the full path is kept so the detail can be read
    // later.
    FileItem(const QString& name, QString path) : path(std::move(path)) { setText(0, name); }

    // The first request for the detail role reads the file and caches the result, even an empty
    // one for a missing file, so later paints never touch the disk again.
    QVariant data(int column, int role) const override
    {
        if (role == detailRole) {
            if (!detailRead) {
                detail = LoadFileViewController::detailForFile(path);
                detailRead = true;
            }
            return detail;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    QString path;
    // Mutable because the cache is filled inside the const data().
    mutable QString detail;
    mutable bool detailRead = false;
};

// Section headers as a grey band with the letter; file rows as a title over a smaller grey
// detail line, leaving room for the delete button on the right.
class FileRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Headers have no parent and get 26 pixels; file rows get 56. The width always follows the
    // view.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {option.rect.width(), index.parent().isValid() ? fileRowHeight : headerRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect r = option.rect;
        const QPalette& palette = option.palette;
        // A top-level index is a section header: only its letter is drawn, and the selection look
        // is never applied to it.
        if (!index.parent().isValid()) {
            painter->fillRect(r, palette.color(QPalette::AlternateBase).darker(104));
            painter->setPen(palette.color(QPalette::Text));
            painter->setFont(platform::systemFont(14, true));
            painter->drawText(r.adjusted(12, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              index.data(Qt::DisplayRole).toString());
            painter->restore();
            return;
        }
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // The selected row in the program's own filled-button colours: the desktop theme's
        // highlight does not always carry small white text.
        const QColor selectedText = Qt::white;
        if (selected) {
            painter->fillRect(r, platform::namedColor(QStringLiteral("TintButton")));
        }
        // Example: a 56-pixel row leaves a text area 44 pixels high, 12 from the left, with room
        // for the button and both margins on the right.
        const QRect text = r.adjusted(12, 6, -(LoadFileViewController::accessoryWidth + 2 * accessoryMargin), -6);
        const QFont titleFont = platform::systemFont(16);
        const QFont detailFont = platform::systemFont(12);
        const int titleHeight = QFontMetrics(titleFont).height();
        painter->setFont(titleFont);
        painter->setPen(selected ? selectedText : palette.color(QPalette::Text));
        // Eliding in the middle keeps both the start of a long name and its extension visible.
        const QString title = QFontMetrics(titleFont).elidedText(index.data(Qt::DisplayRole).toString(),
                                                                 Qt::ElideMiddle, text.width());
        painter->drawText(QRect(text.left(), text.top(), text.width(), titleHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        painter->setFont(detailFont);
        painter->setPen(selected ? selectedText : platform::namedColor(QStringLiteral("SecondaryText")));
        // Reading detailRole here is what triggers FileItem's one-time read, so only rows that are
        // actually painted read their files.
        painter->drawText(QRect(text.left(), text.top() + titleHeight, text.width(), text.height() - titleHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(detailRole).toString());
        painter->restore();
    }
};

// The localised, case-insensitive order of the platform's file browser; names that it cannot
// tell apart keep a fixed order by their code units.
class NameOrder {
public:
    // The collator uses the default locale. Case is ignored, so "apple" and "Banana" sort as a
    // reader expects.
    NameOrder() : collator(QLocale()) { collator.setCaseSensitivity(Qt::CaseInsensitive); }

    void sort(QStringList& names) const
    {
        // Names the collator calls equal fall back to QString's code-unit order, which keeps the
        // sort a strict ordering. For example, "A.txt" comes before "a.txt" because 0x41 is less
        // than 0x61.
        std::sort(names.begin(), names.end(), [this](const QString& a, const QString& b) {
            const int c = collator.compare(a, b);
            return c != 0 ? c < 0 : a < b;
        });
    }

private:
    QCollator collator;
};

}  // namespace

// ---- SectionIndexView ------------------------------------------------------------------------------

SectionIndexView::SectionIndexView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionIndex"));
    // Only the rounded strip behind the letters is painted.
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = palette();
    // A dark grey strip with white letters, the same in either palette.
    p.setColor(QPalette::Window, QColor(72, 72, 74));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setFont(platform::systemFont(11, true));
    // This width of 22 is the one subtracted from the list's maximum width in buildLayout.
    setFixedWidth(22);
    // A vertical Maximum policy keeps the strip no taller than its letters need; buildLayout
    // centres it beside the list.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    setCursor(Qt::PointingHandCursor);
}

void SectionIndexView::setTitles(const QStringList& titles)
{
    // The band and the last chosen letter refer to the old titles, so they are cleared until
    // showSectionsInView sets the band again.
    letters = titles;
    lastChosen = -1;
    firstInView = lastInView = -1;
    // sizeHint depends on the number of letters, so the layout has to ask again.
    updateGeometry();
    update();
}

void SectionIndexView::setSectionsInView(int first, int last)
{
    // This is called on every scroll step, so the strip is repainted only when the range actually
    // changes.
    if (first != firstInView || last != lastInView) {
        firstInView = first;
        lastInView = last;
        update();
    }
}

// Example: five letters give 5 × 16 + 12 = 92 pixels.
QSize SectionIndexView::sizeHint() const
{
    // 16 points a letter and a margin above and below.
    return {22, static_cast<int>(letters.size()) * 16 + 12};
}

QRect SectionIndexView::rectOfTitle(int index) const
{
    // Also covers an empty strip, so the division below never runs with zero letters.
    if (index < 0 || index >= letters.size()) {
        return {};
    }
    // Up to 16 points a letter, squeezed to fit, centred vertically.
    const double step = std::min(16.0, static_cast<double>(height() - 12) / letters.size());
    const double top = (height() - step * letters.size()) / 2.0;
    // toAlignedRect rounds outwards, so fractional steps can make neighbouring rects share a pixel
    // row.
    return QRectF(0, top + step * index, width(), step).toAlignedRect();
}

int SectionIndexView::titleAt(int y) const
{
    // Scanning from the top means the lower index wins on a shared pixel row. A y between or
    // outside the letters gives -1.
    for (int i = 0; i < letters.size(); ++i) {
        const QRect r = rectOfTitle(i);
        if (y >= r.top() && y <= r.bottom()) {
            return i;
        }
    }
    return -1;
}

void SectionIndexView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Window));
    // A corner radius of half the width rounds the strip's ends into a pill.
    p.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
    // The band is drawn only for a range that lies inside the current letters; -1 from
    // showSectionsInView clears it.
    if (firstInView >= 0 && lastInView >= firstInView && lastInView < letters.size()) {
        // Where the list is: a lighter band behind the letters in view (white stays at 4.5:1 on it).
        const QRect band = rectOfTitle(firstInView).united(rectOfTitle(lastInView)).adjusted(3, 0, -3, 0);
        p.setBrush(QColor(99, 99, 102));
        p.drawRoundedRect(QRectF(band), 6, 6);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    for (int i = 0; i < letters.size(); ++i) {
        p.drawText(rectOfTitle(i), Qt::AlignCenter | Qt::TextSingleLine, letters[i]);
    }
}

void SectionIndexView::mousePressEvent(QMouseEvent* event)
{
    // Clearing the last choice lets a press on the letter already chosen scroll to it again.
    lastChosen = -1;
    mouseMoveEvent(event);
}

// With mouse tracking left off, moves arrive only while a button is held. Dragging along the strip
// therefore reports each letter once as the pointer enters it.
void SectionIndexView::mouseMoveEvent(QMouseEvent* event)
{
    const int index = titleAt(static_cast<int>(event->position().y()));
    if (index >= 0 && index != lastChosen) {
        lastChosen = index;
        // The callback may be unset; then the strip only draws.
        if (didSelectTitle) {
            didSelectTitle(index);
        }
    }
}

// ---- AccessoryButton -------------------------------------------------------------------------------

AccessoryButton::AccessoryButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("deleteButton"));
    setFixedSize(LoadFileViewController::accessoryWidth, LoadFileViewController::accessoryHeight);
    // Without focus, a click leaves the keyboard in the list; the Delete key reaches the same
    // question through handleKey.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    const QPixmap trash = platform::namedPixmap(QStringLiteral("Trash.png"));
    // If the image is missing, the button has no icon and keeps only its tooltip.
    if (!trash.isNull()) {
        setIcon(QIcon(trash));
        setIconSize(QSize(24, 24));
    }
    setToolTip(localized(QStringLiteral("Delete")));
}

// Replaces the tool button's own painting: rounded corners clipped, a pressed look only while held
// down, and the icon centred.
void AccessoryButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), 4, 4);
    p.setClipPath(corners);
    if (isDown()) {
        const QPixmap pressed = platform::namedPixmap(QStringLiteral("BlankButton"));
        if (!pressed.isNull()) {
            p.drawPixmap(rect(), pressed);
        } else {
            p.fillRect(rect(), QColor(128, 128, 128, 80));
        }
    }
    const QSize size = iconSize();
    const QRect place(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    if (!onSelectedRow) {
        icon().paint(&p, place, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        return;
    }
    // The icon's shape in white: its grey does not read on the selected row's blue.
    QPixmap shape = icon().pixmap(size, devicePixelRatioF());
    {
        QPainter tint(&shape);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shape.rect(), Qt::white);
    }
    p.drawPixmap(place, shape);
}

void AccessoryButton::setOnSelectedRow(bool selected)
{
    // layoutAccessoryButtons calls this for every visible button on each scroll, so a repaint is
    // asked for only on a real change.
    if (onSelectedRow != selected) {
        onSelectedRow = selected;
        update();
    }
}

// ---- LoadFileViewController --------------------------------------------------------------------------

LoadFileViewController::LoadFileViewController(LoadFileViewControllerDelegate* delegate, QStringList message,
                                               QObject* parent)
    : ViewController(parent), message(std::move(message)), receiver(delegate)
{
    setObjectName(QStringLiteral("LoadFileViewController"));
}

LoadFileViewController::~LoadFileViewController() = default;

void LoadFileViewController::loadView()
{
    auto* root = new platform::View;
    root->setObjectName(QStringLiteral("loadFileView"));
    // The root view starts at the main screen's size; its layout fits the children to whatever
    // size it later gets.
    root->resize(platform::Screen::main()->size());
    root->setAutoFillBackground(true);
    setView(root);
    buildLayout();
}

void LoadFileViewController::buildLayout()
{
    QWidget* root = view();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A 56-pixel header holding the title and Close. Its two border lines are not in the layout
    // and are placed by layoutBorderLines.
    topContainer = new platform::View(root);
    topContainer->setObjectName(QStringLiteral("topContainer"));
    topContainer->setFixedHeight(56);
    auto* header = new QHBoxLayout(topContainer);
    header->setContentsMargins(12, 6, 8, 6);
    header->setSpacing(8);
    topLable = new FitLabel(topContainer);
    topLable->setObjectName(QStringLiteral("topLable"));
    topLable->setFont(platform::systemFont(17, true));
    topLable->setMinimumScaleFactor(0.5);
    topLable->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    topLable->setMinimumWidth(40);
    // With an Ignored horizontal policy, a long heading never widens the header; the stretch
    // factor of 1 gives the title whatever Close leaves.
    topLable->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    closeButton = new ScreenButton(localized(QStringLiteral("Close")), topContainer);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFont(platform::systemFont(15));
    closeButton->setMinimumWidth(64);
    closeButton->setFixedHeight(34);
    platform::Layer* closeLayer = platform::Layer::of(closeButton);
    closeLayer->setCornerRadius(4);
    closeLayer->setBorderWidth(1);
    closeLayer->setBorderColor(platform::namedColor(QStringLiteral("ButtonStandardBorder")));
    header->addWidget(topLable, 1);
    header->addWidget(closeButton);
    // Index 0 is the top line and index 1 the bottom one; layoutBorderLines relies on that order.
    for (int i = 0; i < 2; ++i) {
        auto* line = new platform::View(topContainer);
        line->setObjectName(i == 0 ? QStringLiteral("topBorderLine") : QStringLiteral("bottomBorderLine"));
        borderLines[i] = line;
    }
    // The header's resizes trigger layoutBorderLines through eventFilter.
    topContainer->installEventFilter(this);
    layout->addWidget(topContainer);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    tableView = new QTreeWidget(root);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setColumnCount(1);
    tableView->setHeaderHidden(true);
    tableView->setRootIsDecorated(false);
    tableView->setIndentation(0);
    tableView->setItemsExpandable(false);
    tableView->setExpandsOnDoubleClick(false);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setItemDelegate(new FileRowDelegate(tableView));
    // Viewport resizes and shows reposition the delete buttons, the empty label, the border lines
    // and the index band.
    tableView->viewport()->installEventFilter(this);
    // On the list itself, Move and FocusIn events are handled in eventFilter.
    tableView->installEventFilter(this);
    // The delete buttons are children of the viewport, not items, so each scroll has to move them
    // to their rows again.
    connect(tableView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &LoadFileViewController::layoutAccessoryButtons);
    connect(tableView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { itemChosen(item); });
    // A selection change recolours the button on the selected row.
    connect(tableView, &QTreeWidget::itemSelectionChanged, this, &LoadFileViewController::layoutAccessoryButtons);
    // On a wide window the list keeps a phone's width in the middle, its delete buttons beside
    // the names.
    tableView->setMaximumWidth(platform::widestColumn - 22);  // the letter index is 22 wide
    // With stretches of 0 on both sides and 1 on the list, the list takes the extra width up to
    // its maximum, and any space beyond that is split evenly so the list stays centred.
    body->addStretch(0);
    body->addWidget(tableView, 1);
    // As a child of the viewport, the label covers exactly the list's area; reloadData shows it
    // only when there are no sections.
    emptyLabel = new platform::BalancedLabel(localized(QStringLiteral("Directory is Empty")), tableView->viewport());
    emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    emptyLabel->setFont(platform::systemFont(17));
    // The list's own text colour on the list's own background, in either palette.
    emptyLabel->setForegroundRole(QPalette::Text);
    // Clicks pass through the label to the list underneath.
    emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyLabel->hide();
    sectionIndex = new SectionIndexView(root);
    // Choosing a letter scrolls its section header to the top of the list.
    sectionIndex->didSelectTitle = [this](int section) { scrollToSection(section); };
    // Filtered so a wheel over the strip can be forwarded to the list.
    sectionIndex->installEventFilter(this);
    // The index stands in the scroll bar's place: one strip at the list's side, not two.
    tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hidden scroll bar still holds the scroll position, so its valueChanged still reports
    // every scroll.
    connect(tableView->verticalScrollBar(), &QScrollBar::valueChanged, this, &LoadFileViewController::showSectionsInView);
    body->addWidget(sectionIndex, 0, Qt::AlignVCenter);
    body->addStretch(0);
    layout->addLayout(body, 1);

    connect(closeButton, &QAbstractButton::clicked, this, &LoadFileViewController::goBackToView);
}

void LoadFileViewController::viewDidLoad()
{
    // A missing entry gives an empty string. An empty path or an unknown kind leaves listDirectory
    // with nothing to list, and the header then reads "Directory is Empty".
    dirPath = message.value(0);
    kindLetter = message.value(1);
    QString headerText;
    if (kindLetter == QLatin1String("E")) {
        extensions = {QStringLiteral("jpg"), QStringLiteral("txt")};
        headerText = localized(QStringLiteral("Encrypted files directory:"));
        borderColor = platform::namedColor(QStringLiteral("EncryptedBorder"));
    } else if (kindLetter == QLatin1String("U")) {
        extensions = {QStringLiteral("jpg"), QStringLiteral("txt"), QStringLiteral("png")};
        headerText = localized(QStringLiteral("Unencrypted files directory:"));
        borderColor = platform::namedColor(QStringLiteral("DecryptedBorder"));
    }
    // The names have to be loaded before reloadData builds rows from them, and the header text
    // depends on whether any were found.
    loadFileNames();
    reloadData();
    if (fileNamesArray.isEmpty()) {
        headerText = localized(QStringLiteral("Directory is Empty"));
    }
    topLable->setText(headerText);
    for (QWidget* line : borderLines) {
        static_cast<platform::View*>(line)->setBackgroundColor(borderColor);
    }
    // The lines get their colour above; they still need a position.
    layoutBorderLines();
}

bool LoadFileViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The event is forwarded to the viewport and then consumed, so the strip itself never handles
    // the wheel.
    if (watched == sectionIndex.data() && event->type() == QEvent::Wheel && tableView) {
        // The wheel over the index scrolls the list, as over its scroll bar.
        QCoreApplication::sendEvent(tableView->viewport(), event);
        return true;
    }
    // This block is not part of the chain below, so a viewport Resize runs both it and the button
    // layout further down.
    if ((watched == tableView.data() && event->type() == QEvent::Move) ||
        (tableView && watched == tableView->viewport() && event->type() == QEvent::Resize)) {
        // The header follows the rows (after the viewport has its new size).
        layoutBorderLines();
        showSectionsInView();
    }
    if (watched == topContainer && event->type() == QEvent::Resize) {
        layoutBorderLines();
    } else if (tableView && watched == tableView->viewport() &&
               (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        layoutAccessoryButtons();
        emptyLabel->setGeometry(tableView->viewport()->rect().adjusted(16, 0, -16, 0));
    } else if (tableView && watched == tableView && event->type() == QEvent::FocusIn && selectedFile() == nullptr) {
        // The keyboard arrives at the list: a row is selected, so the focus shows where it is.
        const QList<QTreeWidgetItem*> rows = fileRows();
        if (!rows.isEmpty()) {
            selectFile(rows.first());
        }
    }
    return ViewController::eventFilter(watched, event);
}

void LoadFileViewController::showSectionsInView()
{
    if (!tableView || !sectionIndex) {
        return;
    }
    QWidget* port = tableView->viewport();
    // Probes at x 1 hit both header and file rows. A file row counts as its parent header's
    // section.
    const auto sectionAt = [this](int y) {
        QTreeWidgetItem* item = tableView->itemAt(QPoint(1, y));
        if (item == nullptr) {
            return -1;
        }
        return tableView->indexOfTopLevelItem(item->parent() != nullptr ? item->parent() : item);
    };
    int first = sectionAt(0);
    int last = sectionAt(port->height() - 1);
    // A list shorter than the viewport has nothing at its bottom edge; the last section is then
    // taken as the last in view.
    if (last < 0) {
        last = tableView->topLevelItemCount() - 1;
    }
    // If nothing is at the top, the list is empty and -1 on both ends clears the band.
    sectionIndex->setSectionsInView(first, first < 0 ? -1 : last);
}

void LoadFileViewController::layoutBorderLines()
{
    // Along the container's top and bottom edges, as wide as it is.
    const int w = topContainer->width();
    // The title over the names, Close over the delete buttons.
    const int beside = platform::columnInset(w);
    // These fallback margins are used before the list has a width, from an inset computed for the
    // header's width.
    int left = 12 + beside;
    int right = 8 + beside;
    if (tableView && tableView->width() > 0) {
        QWidget* port = tableView->viewport();
        // The title starts 12 pixels into the viewport, the same inset the delegate gives row
        // text.
        const int names = port->mapTo(view(), QPoint(0, 0)).x();
        const int buttons = port->mapTo(view(), QPoint(port->width() - accessoryMargin, 0)).x();
        left = names + 12;
        // Close's right edge lines up with the delete buttons' right edges. Example: header width
        // 1000 and viewport at x 200, 600 wide, give left 212, buttons at 794 and right 206.
        right = std::max(0, w - buttons);
    }
    topContainer->layout()->setContentsMargins(left, 6, right, 6);
    borderLines[0]->setGeometry(0, 0, w, 1);
    // The bottom line sits on the header's last pixel row.
    borderLines[1]->setGeometry(0, topContainer->height() - 1, w, 1);
    for (QWidget* line : borderLines) {
        // Raised so the title and Close never cover the lines.
        line->raise();
    }
}

// ---- listing ---------------------------------------------------------------------------------------

QString LoadFileViewController::sectionKey(const QString& name)
{
    if (name.isEmpty()) {
        return {};
    }
    // The whole first character as a reader sees it: an emoji with its modifiers, a flag's two
    // regional indicators, a letter with its combining marks. A single code unit of these is a
    // broken half that no font can draw.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype length = graphemes.toNextBoundary();
    // Example: "äpfel.txt" gives the key "Ä", and a name starting with a flag keeps both of its
    // regional indicators. The fallback of 1 guards against a non-positive boundary.
    return name.left(length > 0 ? length : 1).toUpper();
}

QStringList LoadFileViewController::listDirectory() const
{
    // An empty path or a kind other than "E" or "U" lists nothing.
    if (dirPath.isEmpty() || extensions.isEmpty()) {
        return {};
    }
    // Regular files and links to them; folders, broken links and special files never are. QDir
    // lets a link to a device or a pipe through as a file, so what a link leads to is looked at
    // (the directory's own entry types tell the links apart without a look at every file).
    QStringList names;
    // Hidden files are included. Without the Subdirectories flag, only the directory's own entries
    // are listed.
    QDirIterator entries(dirPath, QDir::Files | QDir::Hidden);
    while (entries.hasNext()) {
        const QFileInfo info = entries.nextFileInfo();
        const QString name = info.fileName();
        // The extension must be one of the kind's extensions exactly as Tools::fileExtension
        // returns it.
        if (!extensions.contains(Tools::fileExtension(name))) {
            continue;
        }
        // Only links are examined; any refusal from FileReader drops the link from the list.
        if (info.isSymLink() &&
            platform::FileReader::examine(info.filePath()).refusal != platform::FileReader::Refusal::None) {
            continue;
        }
        names.append(name);
    }
    // This order is what accessoryButtonTapped compares a fresh listing against.
    NameOrder().sort(names);
    return names;
}

void LoadFileViewController::loadFileNames()
{
    // The flat list is already sorted, so each section's names keep that order as they are
    // appended.
    fileNamesArray = listDirectory();
    fileNames.clear();
    for (const QString& name : std::as_const(fileNamesArray)) {
        fileNames[sectionKey(name)].append(name);
    }
    QStringList keys;
    // fileNames keeps its keys in code-unit order, so the keys are collected and sorted again to
    // match the list's order.
    for (const auto& [key, names] : fileNames) {
        keys.append(key);
    }
    NameOrder().sort(keys);
    sectionTitles = keys;
}

QString LoadFileViewController::detailForFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    const QDateTime modified = info.lastModified();
    // A file without a valid modification time gets no detail line, and its row then shows the
    // title alone.
    if (!modified.isValid()) {
        return {};
    }
    // Date, time and the size's number in the program's language, whatever the environment says.
    const QLocale locale = platform::Localization::locale();
    // The detail has the form "short date and time | size".
    return locale.toString(modified, QLocale::ShortFormat) + QStringLiteral(" | ") +
           platform::formattedFileSize(info.size(), locale);
}

// ---- table -----------------------------------------------------------------------------------------

int LoadFileViewController::numberOfSectionsInTableView() const
{
    return static_cast<int>(sectionTitles.size());
}

QString LoadFileViewController::titleForHeaderInSection(int section) const
{
    return sectionTitles.value(section);
}

int LoadFileViewController::numberOfRowsInSection(int section) const
{
    // A section outside the titles gives an empty key, and then no rows unless an empty key
    // exists.
    const auto it = fileNames.find(sectionTitles.value(section));
    return it == fileNames.end() ? 0 : static_cast<int>(it->second.size());
}

QStringList LoadFileViewController::sectionIndexTitlesForTableView() const
{
    return sectionTitles;
}

QTreeWidgetItem* LoadFileViewController::cellForRowAtIndexPath(int section, int row)
{
    // The full path goes into the item so that its detail can be read when the row is first
    // painted.
    const QString name = fileNames[sectionTitles.value(section)].value(row);
    auto* item = new FileItem(name, QDir(dirPath).filePath(name));
    // Rows are enabled and selectable only, not editable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

void LoadFileViewController::reloadData()
{
    // Clearing deletes every item. The delete buttons are not items; they survive and are reused
    // by layoutAccessoryButtons.
    tableView->clear();
    const int sections = numberOfSectionsInTableView();
    for (int s = 0; s < sections; ++s) {
        auto* header = new QTreeWidgetItem(tableView);
        header->setText(0, titleForHeaderInSection(s));
        header->setFlags(Qt::ItemIsEnabled);  // a heading, never selected
        QList<QTreeWidgetItem*> rows;
        const int count = numberOfRowsInSection(s);
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            rows.append(cellForRowAtIndexPath(s, r));
        }
        header->addChildren(rows);
        // Expanded here because the user cannot expand or collapse sections.
        header->setExpanded(true);
    }
    // The strip, the band, the empty label and the buttons all depend on the new rows, so they are
    // refreshed after the tree is rebuilt.
    sectionIndex->setTitles(sectionIndexTitlesForTableView());
    // No letters, no strip of index beside an empty list.
    const bool empty = sectionTitles.isEmpty();
    sectionIndex->setVisible(!empty);
    showSectionsInView();
    emptyLabel->setGeometry(tableView->viewport()->rect().adjusted(16, 0, -16, 0));
    emptyLabel->setVisible(empty);
    layoutAccessoryButtons();
}

QTreeWidgetItem* LoadFileViewController::itemAt(int section, int row) const
{
    QTreeWidgetItem* header = tableView->topLevelItem(section);
    // A section or row out of range gives nullptr.
    return header != nullptr ? header->child(row) : nullptr;
}

// The pool only grows. Buttons are handed out in order to the file rows in view, and the rest are
// hidden.
void LoadFileViewController::layoutAccessoryButtons()
{
    if (!tableView) {
        return;
    }
    QWidget* port = tableView->viewport();
    std::size_t used = 0;
    const int x = port->width() - accessoryWidth - accessoryMargin;
    // Walks down from the item at the viewport's top until an item starts below the bottom.
    // Example: a 300-pixel viewport starting at a header has rows starting at 26, 82, 138, 194 and
    // 250, uses 5 buttons and stops at 306. An empty list runs no step.
    for (QTreeWidgetItem* item = tableView->itemAt(QPoint(1, 0)); item != nullptr; item = tableView->itemBelow(item)) {
        const QRect r = tableView->visualItemRect(item);
        if (r.top() >= port->height()) {
            break;
        }
        if (item->parent() == nullptr) {
            continue;
        }
        if (used == accessoryPool.size()) {
            auto* button = new AccessoryButton(port);
            connect(button, &QAbstractButton::clicked, this,
                    [this, button] { accessoryButtonTapped(button, button->geometry().center()); });
            accessoryPool.push_back(button);
        }
        AccessoryButton* button = accessoryPool[used++];
        // The button is centred on the row's middle, one pixel lower.
        button->move(x, r.center().y() - accessoryHeight / 2 + 1);
        button->setOnSelectedRow(item->isSelected());
        button->show();
    }
    for (std::size_t i = used; i < accessoryPool.size(); ++i) {
        accessoryPool[i]->hide();
    }
}

QAbstractButton* LoadFileViewController::accessoryButtonForRow(int section, int row) const
{
    QTreeWidgetItem* item = itemAt(section, row);
    if (item == nullptr) {
        return nullptr;
    }
    for (AccessoryButton* button : accessoryPool) {
        // The row is matched by which item lies under a shown button's centre; a row scrolled out
        // of view has no button and gives nullptr.
        if (button->isVisibleTo(tableView->viewport()) && tableView->itemAt(button->geometry().center()) == item) {
            return button;
        }
    }
    return nullptr;
}

void LoadFileViewController::scrollToSection(int section)
{
    if (QTreeWidgetItem* header = tableView->topLevelItem(section)) {
        tableView->scrollToItem(header, QAbstractItemView::PositionAtTop);
    }
}

// ---- choosing ----------------------------------------------------------------------------------------

void LoadFileViewController::itemChosen(QTreeWidgetItem* item)
{
    // Header rows and empty clicks choose nothing.
    if (item == nullptr || item->parent() == nullptr) {
        return;
    }
    QTreeWidgetItem* header = item->parent();
    didSelectRowAtIndexPath(tableView->indexOfTopLevelItem(header), header->indexOfChild(item));
}

void LoadFileViewController::didSelectRowAtIndexPath(int section, int row)
{
    // One choice per list: a second click while the list leaves hands nothing more over.
    if (chosen) {
        return;
    }
    const auto it = fileNames.find(sectionTitles.value(section));
    // This bounds check keeps a stale section or row from reaching at().
    if (it == fileNames.end() || row < 0 || row >= it->second.size()) {
        return;
    }
    chosen = true;
    // The delegate receives the file's name and the kind letter.
    const QStringList chosenMessage{it->second.at(row), kindLetter};
    QPointer<LoadFileViewController> self(this);
    // A text file is handed over before the dismissal; a picture only in the dismissal's
    // completion.
    if (Tools::fileExtension(chosenMessage[0]) == QLatin1String("txt")) {
        if (LoadFileViewControllerDelegate* d = delegate()) {
            d->addItemViewController(this, chosenMessage);
        }
        dismiss(true);
        return;
    }
    // A picture starts a flow that presents its own screens: only once the list has gone.
    dismiss(true, [receiver = receiver, self, chosenMessage] {
        if (LoadFileViewControllerDelegate* d = receiver.get()) {
            d->addItemViewController(self.data(), chosenMessage);
        }
    });
}

void LoadFileViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The keyboard starts in the list when there is something to choose.
    if (!fileRows().isEmpty() && !tableView->hasFocus()) {
        tableView->setFocus(Qt::OtherFocusReason);
    }
}

QList<QTreeWidgetItem*> LoadFileViewController::fileRows() const
{
    // Header by header, this is the same top-to-bottom order the list shows.
    QList<QTreeWidgetItem*> rows;
    for (int s = 0; s < tableView->topLevelItemCount(); ++s) {
        QTreeWidgetItem* header = tableView->topLevelItem(s);
        for (int r = 0; r < header->childCount(); ++r) {
            rows.append(header->child(r));
        }
    }
    return rows;
}

QTreeWidgetItem* LoadFileViewController::selectedFile() const
{
    QTreeWidgetItem* item = tableView->currentItem();
    // A header or an unselected current item counts as no selection.
    return item != nullptr && item->parent() != nullptr && item->isSelected() ? item : nullptr;
}

void LoadFileViewController::selectFile(QTreeWidgetItem* item)
{
    // Current item and selection are set together so that selectedFile sees the row; the buttons
    // are laid out again for the scroll.
    tableView->setCurrentItem(item);
    item->setSelected(true);
    tableView->scrollToItem(item);
    layoutAccessoryButtons();
}

void LoadFileViewController::moveSelection(int step)
{
    const QList<QTreeWidgetItem*> rows = fileRows();
    if (rows.isEmpty()) {
        return;
    }
    // With no selection, indexOf(nullptr) gives -1.
    const qsizetype at = rows.indexOf(selectedFile());
    // Example: with 10 rows and none selected, Up gives row 9. From row 8, a PageDown of 4 clamps
    // 12 to 9.
    const qsizetype next = at < 0 ? (step > 0 ? 0 : rows.size() - 1)
                                  : std::clamp<qsizetype>(at + step, 0, rows.size() - 1);
    selectFile(rows.at(next));
}

bool LoadFileViewController::handleKey(QKeyEvent* event)
{
    // Returns true when the key was used.
    const bool inList = QApplication::focusWidget() == tableView.data();
    // Example: a 400-pixel viewport gives 400/56 − 1 = 6 rows; a tiny viewport still moves 1.
    const int page = std::max(1, tableView->viewport()->height() / fileRowHeight - 1);
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape closes the screen wherever the focus is.
        goBackToView();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter chooses the selected file even when the focus is outside the list.
        if (QTreeWidgetItem* item = selectedFile()) {
            itemChosen(item);
            return true;
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Outside the list these keys are left for the widget that has the focus.
        if (!inList) {
            return false;
        }
        switch (event->key()) {
        case Qt::Key_Up:
            moveSelection(-1);
            break;
        case Qt::Key_Down:
            moveSelection(1);
            break;
        case Qt::Key_PageUp:
            moveSelection(-page);
            break;
        case Qt::Key_PageDown:
            moveSelection(page);
            break;
        case Qt::Key_Home:
            // A step as large as the file count always clamps to the first or last row.
            moveSelection(-static_cast<int>(fileNamesArray.size()));
            break;
        default:
            moveSelection(static_cast<int>(fileNamesArray.size()));
            break;
        }
        return true;
    case Qt::Key_Delete:
        // The question the row's delete button asks, about the selected file.
        if (QTreeWidgetItem* item = inList ? selectedFile() : nullptr) {
            // Scrolled into view first, so that the row is under the point handed on.
            tableView->scrollToItem(item);
            accessoryButtonTapped(nullptr, tableView->visualItemRect(item).center());
            return true;
        }
        return false;
    default:
        return false;
    }
}

void LoadFileViewController::goBackToView()
{
    dismiss(true);
}

// ---- deleting ------------------------------------------------------------------------------------------

void LoadFileViewController::accessoryButtonTapped(QAbstractButton*, QPoint touch)
{
    // A list that no longer matches the directory is read again first: the row under the
    // finger may name another file by now.
    if (listDirectory() != fileNamesArray) {
        showErrorToast(localized(QStringLiteral("File list refresh externally - reloading.")));
        loadFileNames();
        reloadData();
        return;
    }
    QTreeWidgetItem* item = tableView->itemAt(touch);
    // A point over a header or over nothing asks no question.
    if (item == nullptr || item->parent() == nullptr) {
        return;
    }
    QTreeWidgetItem* header = item->parent();
    const QString key = sectionTitles.value(tableView->indexOfTopLevelItem(header));
    const auto it = fileNames.find(key);
    const int row = header->indexOfChild(item);
    if (it == fileNames.end() || row < 0 || row >= it->second.size()) {
        return;
    }
    // The name is held until the alert is answered, because the answer arrives later.
    awaitingName = it->second.at(row);
    // The alert shows its texts as plain text: the name appears as it is spelt.
    QString question = localized(QStringLiteral("Do you want to delete file {0}?"));
    question.replace(QLatin1String("{0}"), awaitingName);
    auto* alert = new platform::Alert(localized(QStringLiteral("Delete File")), question,
                                      localized(QStringLiteral("Cancel")), {localized(QStringLiteral("Delete"))});
    alert->setObjectName(QStringLiteral("deleteAlert"));
    // The tag is checked when the answer arrives, so only this alert can delete.
    alert->setTag(deleteAlertTag);
    QPointer<LoadFileViewController> self(this);
    // A QPointer drops the answer if the controller has been destroyed in the meantime.
    alert->onButton = [self](platform::Alert* answered, int index) {
        if (self) {
            self->alertViewClickedButtonAtIndex(answered, index);
        }
    };
    currentAlertView() = alert;
    alert->show(true);
}

void LoadFileViewController::alertViewClickedButtonAtIndex(platform::Alert* alert, int index)
{
    // The name is cleared before anything else, so every answer, Cancel included, uses it up; a
    // second answer finds it empty and does nothing.
    const QString name = awaitingName;
    awaitingName.clear();
    if (alert == nullptr || index == alert->cancelButtonIndex() || alert->tag() != deleteAlertTag || name.isEmpty()) {
        return;
    }
    // The list is read again whether or not the removal succeeded.
    deleteFile(name, dirPath);
    loadFileNames();
    reloadData();
}

bool LoadFileViewController::deleteFile(const QString& name, const QString& directory)
{
    // Unlinks the one entry: a link goes without its target, and a folder that has taken the
    // file's name meanwhile is never emptied (removing it fails).
    const bool removed = QFile::remove(QDir(directory).filePath(name));
    // Both texts receive the name in place of {0}.
    QString text = removed ? localized(QStringLiteral("common_text_fileDeleted"))
                           : localized(QStringLiteral("Could not delete file {0}"));
    text.replace(QLatin1String("{0}"), name);
    if (removed) {
        showOkToast(text);
    } else {
        showErrorToast(text);
    }
    return removed;
}

void LoadFileViewController::showOkToast(const QString& text)
{
    dialogs::CommonHelpers::showOKToast(text);
}

void LoadFileViewController::showErrorToast(const QString& text)
{
    dialogs::CommonHelpers::showErrorToast(text);
}

}  // namespace ui::screens
