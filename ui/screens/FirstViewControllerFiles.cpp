// The main screen's text files and the file list's return.

#include "ui/screens/FirstViewController.h"

namespace ui::screens {

void FirstViewController::saveDecryptedToFileButton()
{
    qWarning("veiltext: saving the plain text is not wired yet");
}

void FirstViewController::saveEncryptedToFileButton()
{
    qWarning("veiltext: saving the encrypted text is not wired yet");
}

void FirstViewController::saveEncryptedToFileButtonExe()
{
}

void FirstViewController::addItemViewController(QObject*, const QStringList&)
{
    qWarning("veiltext: the file list's return is not wired yet");
}

void FirstViewController::didRecieveDataFromDialogWithDialog(dialogs::ImageAlertDialog*, QVariantList data)
{
    if (data.value(0).toLongLong() == 10) {
        steganogramFileNameEntered(data.value(1).toString());
    }
}

}  // namespace ui::screens
