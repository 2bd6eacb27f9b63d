// The program's end over the objects made with ProgramEnd::untilEnd: each made once, deleted the
// latest first, the owner's own step before its deletion, the slot holding the object while it
// goes (emptied first where a lock guards it), an object gone earlier skipped, and a use after the
// end met by a new object that the next round deletes.

#include "ui/platform/ProgramEnd.h"

#include <QObject>
#include <QPointer>
#include <QTest>

#include <functional>
#include <mutex>

using ui::platform::ProgramEnd;

namespace {

QStringList events;

void record(const QString& name, const char* what, bool inSlot)
{
    events << name + QLatin1Char(' ') + QLatin1String(what) +
                  (inSlot ? QStringLiteral(", in its slot") : QStringLiteral(", out of its slot"));
}

// Says in the events when it goes whether its slot still held it then.
class Piece : public QObject {
public:
    Piece(QString name, std::function<const QObject*()> inSlot)
        : name(std::move(name)), inSlot(std::move(inSlot))
    {
    }
    ~Piece() override { record(name, "deleted", inSlot() == this); }

    const QString name;

private:
    std::function<const QObject*()> inSlot;
};

Piece* plain = nullptr;
QPointer<Piece> guarded;
std::mutex lock;
Piece* locked = nullptr;
int made = 0;

Piece& plainPiece()
{
    return ProgramEnd::untilEnd(plain, [] {
        ++made;
        return new Piece(QStringLiteral("plain"), [] { return plain; });
    });
}
Piece& guardedPiece()
{
    return ProgramEnd::untilEnd(
        guarded,
        [] {
            ++made;
            return new Piece(QStringLiteral("guarded"), [] { return guarded.data(); });
        },
        [](Piece& going) { record(going.name, "stopped", guarded == &going); });
}
Piece& lockedPiece()
{
    return ProgramEnd::untilEnd(
        lock, locked,
        [] {
            ++made;
            return new Piece(QStringLiteral("locked"), [] {
                std::lock_guard guard(lock);
                return locked;
            });
        },
        [](Piece& going) {
            std::lock_guard guard(lock);
            record(going.name, "stopped", locked == &going);
        });
}

}  // namespace

class PlatformProgramEndTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        events.clear();
        made = 0;
    }
    void cleanup() { ProgramEnd::run(); }

    // However often it is asked for, each object is made once, until the end.
    void eachObjectIsMadeOnce()
    {
        for (const auto& shared : {plainPiece, guardedPiece, lockedPiece}) {
            Piece* first = &shared();
            QCOMPARE(&shared(), first);
        }
        QCOMPARE(made, 3);
        QVERIFY(events.isEmpty());
    }

    // The end deletes the latest made first, each after its owner's own step; a plain slot holds
    // its object until it has gone, a locked one gives it up before anything else.
    void theEndDeletesTheLatestMadeFirst()
    {
        plainPiece();
        lockedPiece();
        guardedPiece();
        ProgramEnd::run();
        const QStringList expected{
            QStringLiteral("guarded stopped, in its slot"), QStringLiteral("guarded deleted, in its slot"),
            QStringLiteral("locked stopped, out of its slot"), QStringLiteral("locked deleted, out of its slot"),
            QStringLiteral("plain deleted, in its slot"),
        };
        QCOMPARE(events, expected);
        QVERIFY(plain == nullptr);
        QVERIFY(guarded.isNull());
        QVERIFY(locked == nullptr);
    }

    // An object that went before the end (its slot emptied with it) is not deleted again.
    void anObjectGoneEarlierIsSkipped()
    {
        delete &guardedPiece();
        QCOMPARE(events, QStringList{QStringLiteral("guarded deleted, in its slot")});
        ProgramEnd::run();
        QCOMPARE(events.size(), 1);
    }

    // A use after the end meets a new object, and the end's next round deletes that one too; an
    // object made by another's step on the end's way goes in the same round.
    void laterObjectsGoInTheNextRound()
    {
        plainPiece();
        ProgramEnd::run();
        Piece* again = &plainPiece();
        QVERIFY(again == plain);
        QCOMPARE(made, 2);
        ProgramEnd::atEnd([] { guardedPiece(); });
        ProgramEnd::run();
        const QStringList expected{
            QStringLiteral("plain deleted, in its slot"),
            QStringLiteral("guarded stopped, in its slot"), QStringLiteral("guarded deleted, in its slot"),
            QStringLiteral("plain deleted, in its slot"),
        };
        QCOMPARE(events, expected);
        QVERIFY(plain == nullptr);
        QVERIFY(guarded.isNull());
    }
};

QTEST_GUILESS_MAIN(PlatformProgramEndTest)
#include "tst_platform_programend.moc"
