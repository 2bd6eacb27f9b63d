#pragma once
// What the main screen remembers between a person's steps, without any widget: whether the
// encrypted text is the envelope just made (blue) or no longer matches the texts (red), the
// question before the encrypted text is edited, a text file being read, a text job or
// steganogram jobs running (the inputs locked meanwhile), and how far the screen moved up for an
// on-screen keyboard. Each change is one named transition; the screen calls them as things
// happen and reads the result to enable and colour its controls.

#include <optional>

namespace ui::screens {

class MainScreenState {
public:
    // The answer to a wish to edit the encrypted text.
    enum class EditAnswer {
        Begin,   // confirmed: editing begins
        Refuse,  // the question is already on screen
        Ask,     // put the question (it is now showing)
    };

    // The values, compared as one (the state table's rows).
    struct Values {
        bool firstAppearancePending = true;
        bool encryptedTextIsFresh = false;
        bool encryptedTextStale = false;
        bool encryptedEditConfirmed = false;
        bool editAlertShowing = false;
        bool textFileLoading = false;
        bool inputsLocked = false;
        int steganogramJobs = 0;
        double keyboardOffset = 216.0;
        // How far the screen moved for the keyboard; none while it is where it belongs.
        std::optional<double> screenShift;

        friend bool operator==(const Values&, const Values&) = default;
    };

    MainScreenState() = default;
    explicit MainScreenState(const Values& values) : v(values) {}
    const Values& values() const { return v; }

    // --- reading --------------------------------------------------------------------------------
    bool isFirstAppearancePending() const { return v.firstAppearancePending; }
    // The encrypted text is the envelope of the last encryption (it shows blue until it leaves
    // the screen by a copy or a save, or is replaced).
    bool isEncryptedTextFresh() const { return v.encryptedTextIsFresh; }
    // The texts no longer are the pair last encrypted or decrypted (the encrypted text shows red).
    bool isEncryptedTextStale() const { return v.encryptedTextStale; }
    bool isEditAlertShowing() const { return v.editAlertShowing; }
    bool isTextFileLoading() const { return v.textFileLoading; }
    // While a text job runs nothing that would change its inputs acts.
    bool areInputsLocked() const { return v.inputsLocked; }
    bool isSteganogramRunning() const { return v.steganogramJobs > 0; }
    double keyboardOffset() const { return v.keyboardOffset; }
    bool isScreenShifted() const { return v.screenShift.has_value(); }

    // --- appearance -----------------------------------------------------------------------------
    // The screen appeared for the first time (or is told to appear as it does later on).
    void firstAppearanceDone() { v.firstAppearancePending = false; }

    // --- the texts' colour ------------------------------------------------------------------------
    // An encryption's envelope is on screen.
    void encryptionLanded() { v.encryptedTextIsFresh = true; }
    // The encrypted text left the screen (copied, shared or saved) or was replaced by a paste or a
    // file: it is no longer the fresh envelope.
    void encryptedTextUsed() { v.encryptedTextIsFresh = false; }
    // The encrypted text was painted red (the texts changed) or in its usual colour.
    void paintedStale() { v.encryptedTextStale = true; }
    void paintedCurrent() { v.encryptedTextStale = false; }
    // Both texts wiped (painted in the usual colour first).
    void cleaned()
    {
        v.encryptedTextStale = false;
        v.encryptedTextIsFresh = false;
    }

    // --- editing ----------------------------------------------------------------------------------
    // A wish to edit the encrypted text: begin, refuse or ask (the question then shows).
    EditAnswer encryptedEditWished();
    // The question was answered: Yes confirms the next edit.
    void editAlertAnswered(bool yes);
    // Editing began in either area: a later edit of the encrypted text asks again.
    void editingBegan() { v.encryptedEditConfirmed = false; }
    // The edit of the encrypted text may begin without the question.
    void encryptedEditConfirmed() { v.encryptedEditConfirmed = true; }

    // --- the keyboard -----------------------------------------------------------------------------
    // The keyboard rose by that much (its frames' difference).
    void keyboardRose(double offset);
    // The screen is to move by amount for the keyboard, shown or not: how far it moves (none when
    // it stays, as for a desktop keyboard while it is where it belongs). It moves up by amount
    // from its place, or back by what it moved.
    std::optional<double> screenMoveWished(double amount, bool keyboardShown);

    // --- jobs -------------------------------------------------------------------------------------
    void textFileLoadBegan() { v.textFileLoading = true; }
    void textFileLoadEnded() { v.textFileLoading = false; }
    void textJobBegan() { v.inputsLocked = true; }
    void textJobEnded() { v.inputsLocked = false; }
    // A steganogram job began (true for the first of them: the wait dialog shows) or ended (true
    // for the last: the wait dialog goes).
    bool steganogramJobBegan() { return v.steganogramJobs++ == 0; }
    bool steganogramJobEnded() { return --v.steganogramJobs <= 0; }

private:
    Values v;
};

}  // namespace ui::screens
