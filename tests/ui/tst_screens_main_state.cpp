// The main screen's state without a window: one table of (state, event) -> (state, answer), a
// row a transition from a state where it matters.

#include "ui/screens/main/MainScreenState.h"

#include <QTest>

#include <functional>
#include <vector>

using ui::screens::MainScreenState;
using Values = MainScreenState::Values;
using EditAnswer = MainScreenState::EditAnswer;

namespace {

// The answer a transition gives, as words ("" for none).
QString words(EditAnswer a)
{
    // Maps each of the three EditAnswer values to the word the table's answer column expects; a
    // value outside them falls through to the empty string below.
    switch (a) {
    case EditAnswer::Begin:
        return QStringLiteral("begin");
    case EditAnswer::Refuse:
        return QStringLiteral("refuse");
    case EditAnswer::Ask:
        return QStringLiteral("ask");
    }
    return {};
}
// Names the result of screenMoveWished: an engaged optional becomes "move" plus its amount (for
// example -216 gives "move -216"), and an empty one becomes "stay".
QString words(std::optional<double> move)
{
    return move ? QStringLiteral("move %1").arg(*move) : QStringLiteral("stay");
}
// Names the result of steganogramJobBegan and steganogramJobEnded, which the table expects to be
// true only for the first job to begin and the last job to end.
QString words(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

// One transition: the state is built from before, event runs once on it, and the test then expects
// the returned words to equal answer and the resulting values to equal after.
struct Row {
    const char* name;
    Values before;
    // Calls exactly one MainScreenState method and turns its result into words; events whose
    // method returns nothing give an empty QString, matching the "" answers.
    std::function<QString(MainScreenState&)> event;
    Values after;
    QString answer;
};

// Starts from default-constructed Values and applies one change, so each named state below differs
// from the default only in the fields its lambda sets.
template <class F>
Values with(F change)
{
    Values v;
    change(v);
    return v;
}

// The default values, the baseline every other state and most expected results are measured
// against.
const Values start;
const Values fresh = with([](Values& v) { v.encryptedTextIsFresh = true; });
const Values freshStale = with([](Values& v) {
    v.encryptedTextIsFresh = true;
    v.encryptedTextStale = true;
});
const Values stale = with([](Values& v) { v.encryptedTextStale = true; });
const Values asking = with([](Values& v) { v.editAlertShowing = true; });
const Values confirmed = with([](Values& v) { v.encryptedEditConfirmed = true; });
// The sign of screenShift matters: from shifted, any move wish moves back by -216 and clears the
// shift, while shiftedDown stays without a shown keyboard and moves back by 216 with one.
const Values shifted = with([](Values& v) { v.screenShift = 216.0; });
const Values shiftedDown = with([](Values& v) { v.screenShift = -216.0; });
const Values loading = with([](Values& v) { v.textFileLoading = true; });
const Values locked = with([](Values& v) { v.inputsLocked = true; });
Values jobs(int n)
{
    return with([n](Values& v) { v.steganogramJobs = n; });
}
Values offset(double o)
{
    return with([o](Values& v) { v.keyboardOffset = o; });
}

// Rebuilt on every call, by both transitions_data and transitions, so only the row's index has to
// pass through QTest's data table and Row with its std::function never becomes a column type.
std::vector<Row> rows()
{
    // Expected keyboard offsets are not the raw heights passed in: from the start, 318 gives an
    // offset of 300, and from 300, a rise of 117 gives 216.
    return {
        // Appearance.
        {"first appearance", start, [](MainScreenState& s) { s.firstAppearanceDone(); return QString(); },
         with([](Values& v) { v.firstAppearancePending = false; }), ""},
        // The encrypted text's colour and freshness.
        {"encryption lands", start, [](MainScreenState& s) { s.encryptionLanded(); return QString(); }, fresh, ""},
        {"encryption lands on a red text", stale, [](MainScreenState& s) { s.encryptionLanded(); return QString(); },
         freshStale, ""},
        {"fresh text copied", fresh, [](MainScreenState& s) { s.encryptedTextUsed(); return QString(); }, start, ""},
        {"red fresh text copied", freshStale, [](MainScreenState& s) { s.encryptedTextUsed(); return QString(); },
         stale, ""},
        {"painted red", fresh, [](MainScreenState& s) { s.paintedStale(); return QString(); }, freshStale, ""},
        {"painted in its colour", freshStale, [](MainScreenState& s) { s.paintedCurrent(); return QString(); }, fresh,
         ""},
        {"cleaned", freshStale, [](MainScreenState& s) { s.cleaned(); return QString(); }, start, ""},
        {"cleaned keeps the rest", with([](Values& v) { v.encryptedTextIsFresh = v.inputsLocked = true; }),
         [](MainScreenState& s) { s.cleaned(); return QString(); }, locked, ""},
        // The question before the encrypted text is edited.
        {"edit wished", start, [](MainScreenState& s) { return words(s.encryptedEditWished()); }, asking, "ask"},
        {"edit wished while asking", asking, [](MainScreenState& s) { return words(s.encryptedEditWished()); }, asking,
         "refuse"},
        {"edit wished when confirmed", confirmed, [](MainScreenState& s) { return words(s.encryptedEditWished()); },
         confirmed, "begin"},
        {"question answered yes", asking, [](MainScreenState& s) { s.editAlertAnswered(true); return QString(); },
         confirmed, ""},
        {"question answered no", asking, [](MainScreenState& s) { s.editAlertAnswered(false); return QString(); },
         start, ""},
        {"editing began", confirmed, [](MainScreenState& s) { s.editingBegan(); return QString(); }, start, ""},
        {"edit confirmed", start, [](MainScreenState& s) { s.encryptedEditConfirmed(); return QString(); }, confirmed,
         ""},
        // The keyboard.
        {"keyboard rose", start, [](MainScreenState& s) { s.keyboardRose(318); return QString(); }, offset(300), ""},
        {"keyboard rose a little", offset(300), [](MainScreenState& s) { s.keyboardRose(117); return QString(); },
         offset(216), ""},
        {"screen moves up for a shown keyboard", start,
         [](MainScreenState& s) { return words(s.screenMoveWished(216, true)); }, shifted, "move 216"},
        {"screen stays for a desktop keyboard", start,
         [](MainScreenState& s) { return words(s.screenMoveWished(216, false)); }, start, "stay"},
        {"screen moves back", shifted, [](MainScreenState& s) { return words(s.screenMoveWished(-216, false)); },
         start, "move -216"},
        {"screen moves back whatever asked", shifted,
         [](MainScreenState& s) { return words(s.screenMoveWished(100, true)); }, start, "move -216"},
        {"screen moved down stays without a keyboard", shiftedDown,
         [](MainScreenState& s) { return words(s.screenMoveWished(216, false)); }, shiftedDown, "stay"},
        {"screen moved down moves back for a keyboard", shiftedDown,
         [](MainScreenState& s) { return words(s.screenMoveWished(216, true)); }, start, "move 216"},
        // Jobs.
        {"text file load began", start, [](MainScreenState& s) { s.textFileLoadBegan(); return QString(); }, loading,
         ""},
        {"text file load ended", loading, [](MainScreenState& s) { s.textFileLoadEnded(); return QString(); }, start,
         ""},
        {"text job began", start, [](MainScreenState& s) { s.textJobBegan(); return QString(); }, locked, ""},
        {"text job ended", locked, [](MainScreenState& s) { s.textJobEnded(); return QString(); }, start, ""},
        {"first steganogram job", start, [](MainScreenState& s) { return words(s.steganogramJobBegan()); }, jobs(1),
         "yes"},
        {"second steganogram job", jobs(1), [](MainScreenState& s) { return words(s.steganogramJobBegan()); },
         jobs(2), "no"},
        {"one of two steganogram jobs ends", jobs(2),
         [](MainScreenState& s) { return words(s.steganogramJobEnded()); }, jobs(1), "no"},
        {"last steganogram job ends", jobs(1), [](MainScreenState& s) { return words(s.steganogramJobEnded()); },
         start, "yes"},
    };
}

// Prints every field so that a failing comparison shows which one differs; the bools print as 1 or
// 0 through the int overload of arg, and an empty screenShift prints as "none".
QString describe(const Values& v)
{
    return QStringLiteral("first=%1 fresh=%2 stale=%3 confirmed=%4 asking=%5 loading=%6 locked=%7 jobs=%8 "
                          "offset=%9 shift=%10")
        .arg(v.firstAppearancePending)
        .arg(v.encryptedTextIsFresh)
        .arg(v.encryptedTextStale)
        .arg(v.encryptedEditConfirmed)
        .arg(v.editAlertShowing)
        .arg(v.textFileLoading)
        .arg(v.inputsLocked)
        .arg(v.steganogramJobs)
        .arg(v.keyboardOffset)
        .arg(v.screenShift ? QString::number(*v.screenShift) : QStringLiteral("none"));
}

}  // namespace

class MainScreenStateTest : public QObject {
    Q_OBJECT
private slots:
    // Adds one data row per table row, named by Row::name, carrying only its index.
    void transitions_data()
    {
        QTest::addColumn<int>("row");
        const std::vector<Row> table = rows();
        for (int i = 0; i < static_cast<int>(table.size()); ++i) {
            QTest::newRow(table[i].name) << i;
        }
    }
    void transitions()
    {
        QFETCH(int, row);
        // Takes a copy of the row, because the vector returned by rows() is a temporary.
        const Row r = rows()[row];
        MainScreenState state(r.before);
        // The event both changes the state and gives the answer, so it must run exactly once
        // before either comparison.
        const QString answer = r.event(state);
        QCOMPARE(answer, r.answer);
        // The readable comparison comes first so a mismatch reports field by field; the equality
        // check after it still catches differences the text hides, such as doubles that print
        // alike.
        QCOMPARE(describe(state.values()), describe(r.after));
        QVERIFY(state.values() == r.after);
    }

    // The readings follow the values.
    void readings()
    {
        // freshStale sets both freshness flags and nothing else, so the other readings must stay
        // false.
        MainScreenState state(freshStale);
        QVERIFY(state.isEncryptedTextFresh() && state.isEncryptedTextStale());
        QVERIFY(!state.isScreenShifted() && !state.isSteganogramRunning() && !state.areInputsLocked());
        QVERIFY(MainScreenState(shifted).isScreenShifted());
        QVERIFY(MainScreenState(jobs(1)).isSteganogramRunning());
        QVERIFY(MainScreenState(locked).areInputsLocked());
        QVERIFY(MainScreenState(loading).isTextFileLoading());
        QVERIFY(MainScreenState(asking).isEditAlertShowing());
        // The offset reading returns the stored value unchanged, without the adjustment
        // keyboardRose applies.
        QCOMPARE(MainScreenState(offset(300)).keyboardOffset(), 300.0);
    }
};

// A GUI-less main suffices, since MainScreenState is exercised here without any window or widget.
QTEST_GUILESS_MAIN(MainScreenStateTest)
#include "tst_screens_main_state.moc"
