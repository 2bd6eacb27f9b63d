#pragma once
// The main screen's text files: saving either text under a typed name (asking before a file is
// replaced) and loading the text file the file list hands back into its area. The files
// themselves are Documents' work; a text file is read off the window's thread, through
// FileReader, so only regular files are opened.

#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/screens/main/MainScreenMessages.h"
#include "ui/screens/main/MainScreenState.h"
#include "ui/screens/main/MainScreenTexts.h"
#include "ui/screens/services/Documents.h"
#include "ui/screens/services/MainSettings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ui::screens {

class TextFileFlow : public QObject {
    Q_OBJECT
public:
    // The tags of the name dialogs whose answers come back through the delegate.
    enum DialogTag : long long { saveUnencryptedDialogTag = 1, saveEncryptedDialogTag = 3 };

    // A text file as it is read off the window's thread: its text (UTF-8 checked, without a
    // byte-order mark, Windows line ends made "\n"), or none with whether it was too large for
    // the areas.
    using TextFileContents = Documents::TextFileContents;
    using TextFileReader = std::function<TextFileContents(const QString& path)>;

    // The name dialogs answer delegate; settings are the screen's as last read.
    TextFileFlow(MainScreenState& state, MainScreenMessages& messages, Documents& documents,
                 const MainSettings& settings, MainScreenTexts& texts, QObject* delegate,
                 QObject* parent = nullptr);

    // --- saving -----------------------------------------------------------------------------------
    // Save asks for a name (after the question, for an encrypted text that shows red).
    void saveDecryptedToFileButton();
    void saveEncryptedToFileButton();
    void saveEncryptedToFileButtonExe();
    // The name dialog (its field refuses what no file name holds), prefilled with the last file's
    // name when the setting says so.
    void openFileNameDialog(const QString& title, long long tag);
    // A name dialog's answer under that tag: the file is written (after the question when one of
    // that name is there). False when the tag is none of the flow's.
    bool nameEntered(long long tag, const QString& text);
    // Writes a text file, and says so (or why not); true when the file was written.
    bool saveTextFile(const QString& name, const QString& directory, const QString& text);

    // --- loading ----------------------------------------------------------------------------------
    static TextFileContents readTextFile(const QString& path);
    // What reads a chosen text file, readTextFile unless replaced (tests hold it to see the window
    // meanwhile).
    void setTextFileReader(TextFileReader reader) { textFileReader = std::move(reader); }
    // Loads a text file chosen in the file list into one area, off the window's thread.
    void loadTextFileInto(const QString& name, const QString& directory, bool encrypted);

    // The name of the last text file loaded or saved, without its extension.
    const QString& lastFileName() const { return lastTextFileName; }

signals:
    // A text file's load ended: its text is on screen, or its failure was said, or it was dropped
    // because the area changed meanwhile.
    void loadFinished();

private:
    MainScreenState& state;
    MainScreenMessages& messages;
    Documents& documents;
    const MainSettings& current;
    MainScreenTexts& texts;
    QObject* delegate;
    QString lastTextFileName;
    TextFileReader textFileReader = &TextFileFlow::readTextFile;
};

}  // namespace ui::screens
