#pragma once
// The file list: the text files and pictures of one of the application's two document
// directories, in sections by first letter, each row with its date and size and a delete button.
// Choosing a row hands [file name, "E" or "U"] to the delegate (the main screen) and closes the
// list; a text file is handed over before the list leaves, a picture once it has left.
//
// Made with its delegate (the main screen) and its message: [the directory's path, "E" for the
// encrypted or "U" for the plain-text directory].

#include "ui/platform/View.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/shared/ScreenControls.h"
#include "ui/screens/shared/WeakDelegate.h"

#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QTreeWidget>

#include <map>
#include <vector>

namespace ui::platform {
class Alert;
}

namespace ui::screens {

// The file list's report: [file name, "E" or "U"].
class LoadFileViewControllerDelegate {
public:
    virtual ~LoadFileViewControllerDelegate() = default;
    virtual void addItemViewController(QObject* sender, const QStringList& message) = 0;
};

// The letters beside the list, white on dark grey, as tall as they need in the middle of the
// list's side; pressing or dragging over a letter scrolls its section to the top. The index takes
// the scroll bar's place: the letters of the sections in view stand on a lighter band, and the
// wheel over the index scrolls the list.
class SectionIndexView : public QWidget {
    Q_OBJECT
public:
    explicit SectionIndexView(QWidget* parent = nullptr);
    void setTitles(const QStringList& titles);
    QStringList titles() const { return letters; }
    // The sections in view, first to last (none: -1).
    void setSectionsInView(int first, int last);
    // The letter's place (tests click it); an empty rectangle when there is none.
    QRect rectOfTitle(int index) const;
    QSize sizeHint() const override;

    std::function<void(int index)> didSelectTitle;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int titleAt(int y) const;
    QStringList letters;
    int lastChosen = -1;
    int firstInView = -1;
    int lastInView = -1;
};

// The delete button of a row: the trash image, the blank button image behind it while pressed,
// corners of radius 4 and clipped to them.
class AccessoryButton : public QToolButton {
    Q_OBJECT
public:
    explicit AccessoryButton(QWidget* parent = nullptr);
    // On the selected row the icon is drawn in the row's white text colour.
    void setOnSelectedRow(bool selected);
    bool isOnSelectedRow() const { return onSelectedRow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool onSelectedRow = false;
};

class LoadFileViewController : public platform::ViewController {
    Q_OBJECT
public:
    LoadFileViewController(LoadFileViewControllerDelegate* delegate, QStringList message, QObject* parent = nullptr);
    ~LoadFileViewController() override;

    // --- outlets and state (objectName = field name) --------------------------------------------
    platform::View* topContainer = nullptr;
    QPointer<FitLabel> topLable;
    std::map<QString, QStringList> fileNames;  // section letter -> the names under it, sorted
    QStringList sectionTitles;
    QStringList fileNamesArray;
    // As made: the directory and the kind.
    const QStringList message;
    QPointer<QTreeWidget> tableView;
    QPointer<SectionIndexView> sectionIndex;
    // Shown in the list's place while it has no row.
    QPointer<QLabel> emptyLabel;
    ScreenButton* closeButton = nullptr;

    // The delegate, or none once it is gone.
    LoadFileViewControllerDelegate* delegate() const { return receiver.get(); }

    // The directory and kind taken from message, and the row awaiting the delete confirmation.
    QString directoryPath() const { return dirPath; }
    QString kind() const { return kindLetter; }
    QString pendingDeletion() const { return awaitingName; }

    // --- table data source ------------------------------------------------------------------------
    int numberOfSectionsInTableView() const;
    QString titleForHeaderInSection(int section) const;
    int numberOfRowsInSection(int section) const;
    QStringList sectionIndexTitlesForTableView() const;
    // The row's title and detail (date and size).
    QTreeWidgetItem* cellForRowAtIndexPath(int section, int row);
    // --- table delegate ---------------------------------------------------------------------------
    void didSelectRowAtIndexPath(int section, int row);

    void loadFileNames();
    // The delete button at a position in the table's viewport.
    void accessoryButtonTapped(QAbstractButton* button, QPoint touch);
    void alertViewClickedButtonAtIndex(platform::Alert* alert, int index);
    // True when the file was removed.
    bool deleteFile(const QString& name, const QString& directory);
    void showOkToast(const QString& text);
    void showErrorToast(const QString& text);
    void goBackToView();

    // The names in the directory that pass the kind's filter, in display order: regular files
    // (and links to them), hidden ones too; an unreadable directory gives none.
    QStringList listDirectory() const;
    // The detail line of a file: short date and time, " | ", its size; empty when the file's
    // attributes cannot be read.
    static QString detailForFile(const QString& path);
    // A name's section: its first character (a whole grapheme: an emoji with its modifiers, a
    // flag), upper-cased.
    static QString sectionKey(const QString& name);

    // The item of (section, row), or none.
    QTreeWidgetItem* itemAt(int section, int row) const;
    // The delete button shown on that row now, or none when the row is out of sight.
    QAbstractButton* accessoryButtonForRow(int section, int row) const;
    // Rebuilds the table from fileNames and sectionTitles.
    void reloadData();

    // Defaults and keys.
    static constexpr int deleteAlertTag = 4000;
    static constexpr int accessoryWidth = 50;
    static constexpr int accessoryHeight = 40;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool handleKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void layoutBorderLines();
    // Tells the index which sections the list shows.
    void showSectionsInView();
    // Puts a delete button on every file row in sight (buttons are reused as rows scroll by).
    void layoutAccessoryButtons();
    void itemChosen(QTreeWidgetItem* item);
    void scrollToSection(int section);
    // The keyboard: the file rows in display order, the selected one, moving the selection.
    QList<QTreeWidgetItem*> fileRows() const;
    QTreeWidgetItem* selectedFile() const;
    void selectFile(QTreeWidgetItem* item);
    // Moves the selection by step file rows (headings are passed over), staying within the list.
    void moveSelection(int step);

    WeakDelegate<LoadFileViewControllerDelegate> receiver;
    QString dirPath;
    QString kindLetter;
    QStringList extensions;
    QString awaitingName;
    QColor borderColor;
    QWidget* borderLines[2] = {nullptr, nullptr};
    std::vector<AccessoryButton*> accessoryPool;
    bool chosen = false;  // a row was chosen: the list is on its way out
};

}  // namespace ui::screens
