#include "ui/platform/ImagePicker.h"

#include "ui/platform/FileSize.h"
#include "ui/platform/Localization.h"
#include "ui/platform/MainQueue.h"
#include "ui/platform/PhotoLibrary.h"
#include "ui/platform/PictureBounds.h"
#include "ui/platform/Screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QImageReader>
#include <QListView>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <utility>

namespace ui::platform {

namespace {
ImagePicker* installed = nullptr;

// The file dialog's columns in the program's language: QFileSystemModel writes sizes and dates
// in the system's locale and types in the desktop's, whatever language the program speaks.
class ProgramLanguageColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || index.column() == 0) {
            return QIdentityProxyModel::data(index, role);
        }
        const QFileInfo info = files->fileInfo(mapToSource(index));
        const QLocale locale = Localization::locale();
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : formattedFileSize(info.size(), locale);
        case 2:
            return info.isDir() ? localized(QStringLiteral("picker_typeFolder"))
                                : localized(QStringLiteral("picker_typeFile"))
                                      .replace(QLatin1String("<1>"), info.suffix().toUpper());
        case 3:
            return locale.toString(info.lastModified(), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return QIdentityProxyModel::headerData(section, orientation, role);
        }
        static const char* const keys[] = {"picker_columnName", "picker_columnSize", "picker_columnType", "picker_columnDate"};
        if (section >= 0 && section < 4) {
            return localized(QLatin1String(keys[section]));
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The columns after the name get room at their sides, the last one off the view's edge.
class PaddedColumns : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() > 0) {
            size.rwidth() += columnPadding;
        }
        return size;
    }
    static constexpr int columnPadding = 16;
};

}  // namespace

ImagePicker& ImagePicker::shared()
{
    static ImagePicker fileDialog;
    return installed != nullptr ? *installed : fileDialog;
}

ImagePicker* ImagePicker::install(ImagePicker* picker)
{
    ImagePicker* previous = installed;
    installed = picker;
    return previous;
}

QString ImagePicker::imageNameFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        if (!PictureBounds::knownFormat(format)) {
            continue;  // not decoded: its reader is not known to keep within bounds
        }
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    return localized(QStringLiteral("Images (%1)")).arg(patterns.join(QLatin1Char(' ')));
}

void ImagePicker::fitToProgram(QFileDialog* dialog)
{
    auto* columns = new ProgramLanguageColumns(dialog);
    dialog->setProxyModel(columns);
    // Its words in the program's language, from the program's own tables: Qt has no catalogue
    // for some of the languages (Thai, Hindi), and would leave them English.
    dialog->setLabelText(QFileDialog::LookIn, localized(QStringLiteral("picker_lookIn")));
    dialog->setLabelText(QFileDialog::FileName, localized(QStringLiteral("picker_fileName")));
    dialog->setLabelText(QFileDialog::FileType, localized(QStringLiteral("picker_fileType")));
    dialog->setLabelText(QFileDialog::Accept, localized(QStringLiteral("picker_open")));
    dialog->setLabelText(QFileDialog::Reject, localized(QStringLiteral("Cancel")));
    const std::pair<const char*, const char*> tips[] = {
        {"backButton", "Back"},
        {"forwardButton", "picker_forward"},
        {"toParentButton", "picker_parentFolder"},
        {"newFolderButton", "picker_newFolder"},
        {"listModeButton", "picker_listView"},
        {"detailModeButton", "picker_detailView"}};
    for (const auto& [name, key] : tips) {
        if (auto* button = dialog->findChild<QWidget*>(QLatin1String(name))) {
            button->setToolTip(localized(QLatin1String(key)));
            button->setAccessibleName(button->toolTip());
        }
    }
    // The type list shows the filter's name; the patterns behind it would not fit.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    // The name takes the room the other columns leave; those are as wide as what they show.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
        details->setItemDelegate(new PaddedColumns(details));
    }
    // The places beside the list as wide as their longest name; the computer's place named in
    // the program's language too.
    auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    if (places != nullptr && places->model() != nullptr) {
        QAbstractItemModel* model = places->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex place = model->index(row, 0);
            // The place of the whole computer: a file URL without a path.
            const QUrl url = place.data(Qt::UserRole + 1).toUrl();
            if (url.toLocalFile().isEmpty() && (url.isEmpty() || url.scheme() == QLatin1String("file"))) {
                model->setData(place, localized(QStringLiteral("picker_computer")), Qt::DisplayRole);
            }
        }
    }
    auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"));
    if (places != nullptr && splitter != nullptr && splitter->count() == 2) {
        places->ensurePolished();
        const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                           places->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
        const int total = std::max(splitter->width(), dialog->width() - 24);
        splitter->setSizes({wanted, std::max(0, total - wanted)});
    }
}

QRect ImagePicker::pickerGeometry(const QWidget* owner, const QSize& minimum)
{
    // Over a window wide and tall enough the picker fits inside it, with a margin; a phone-sized
    // window cannot hold a file dialog's columns, so there the picker is a window of its own, of
    // the size a desktop's file dialog has, centred on the window and kept on its screen.
    const QRect frame = owner != nullptr ? owner->frameGeometry() : QRect(0, 0, 800, 600);
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QSize inside = frame.size() - QSize(32, 64);
    // Room for the places, the name, size and date columns and the buttons side by side.
    const QSize comfortable = QSize(600, 400).expandedTo(minimum);
    QSize size;
    if (inside.width() >= comfortable.width() && inside.height() >= comfortable.height()) {
        size = inside.boundedTo(QSize(900, 700));
    } else {
        size = QSize(640, 480).expandedTo(minimum).boundedTo(available.size());
    }
    QRect place(QPoint(0, 0), size);
    place.moveCenter(frame.center());
    place.moveLeft(std::clamp(place.left(), available.left(), std::max(available.left(), available.right() - size.width() + 1)));
    place.moveTop(std::clamp(place.top(), available.top(), std::max(available.top(), available.bottom() - size.height() + 1)));
    return place;
}

void ImagePicker::pick(QWidget* parent, Completion completion)
{
    const QString root = PhotoLibrary::shared().rootPath();
    QDir().mkpath(root);
    QWidget* owner = parent != nullptr ? parent->window() : Screen::main();
    auto* dialog = new QFileDialog(owner, localized(QStringLiteral("Choose a Picture")), root,
                                   imageNameFilter());
    dialog->setObjectName(QStringLiteral("imagePickerDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setGeometry(pickerGeometry(owner, dialog->minimumSizeHint()));
    fitToProgram(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        QList<PickedAsset> picked;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty()) {
            picked.append(PickedAsset{QFileInfo(files.first()).fileName(), files.first()});
        }
        dialog->deleteLater();
        if (completion) {
            MainQueue::async([completion, picked] { completion(picked); });
        }
    });
    dialog->open();
}

}  // namespace ui::platform
