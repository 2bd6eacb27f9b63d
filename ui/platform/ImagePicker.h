#pragma once
// Lets the user pick one picture from the albums: Qt's own (non-native) file dialog, modal for the
// application's window only, opened with open() so the event loop runs on and the application
// stays active. The one picker in use can be replaced, so that tests pick without a dialog.
//
// The picker hands back the name that was picked and never opens it: a name typed into the
// dialog may lead anywhere (a named pipe, a device), so the file is read by whoever takes it, off
// the window's thread, through FileReader.

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace ui::platform {

struct PickedAsset {
    QString originalFileName;
    QString filePath;
};

class ImagePicker {
public:
    using Completion = std::function<void(const QList<PickedAsset>& picked)>;

    virtual ~ImagePicker() = default;

    static ImagePicker& shared();
    // Installs picker (not owned; none restores the file dialog). Returns the one it replaces.
    static ImagePicker* install(ImagePicker* picker);

    // Shows the dialog over parent's window (the screen when none), starting in the albums' root.
    // completion runs later, on the GUI thread: with the picked file, or with no file when the
    // user cancelled.
    virtual void pick(QWidget* parent, Completion completion);

    // Gives a file dialog the program's look: its columns in the program's language, the name
    // column taking the spare width and the others as wide as their contents, the places as
    // wide as their names.
    static void fitToProgram(QFileDialog* dialog);

    // The dialog's name filter: every image format Qt reads.
    static QString imageNameFilter();
    // Where the dialog opens: inside owner's window when that holds a dialog of a desktop file
    // dialog's size (600 x 400, at least minimum), else as a window of its own of a desktop file dialog's size, centred on owner and
    // kept on its screen.
    static QRect pickerGeometry(const QWidget* owner, const QSize& minimum);
};

}  // namespace ui::platform
