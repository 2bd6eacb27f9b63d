// The text session on its own: the password makes and forgets the encryptor, Encrypt and Decrypt
// run as jobs and end as one typed signal each, one text job at a time, a failure is read into
// its kind, and a session gone before its result takes the result with it.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/JobRunner.h"
#include "ui/screens/services/EngineMessage.h"
#include "ui/screens/services/TextSession.h"

#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/ZinBase64.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ui::platform;
using namespace ui::screens;

// Registers the kind enum so the data tables can hold it in a column and QFETCH can read it.
Q_DECLARE_METATYPE(ui::screens::EngineMessage::Kind)

namespace {
// A 30-second upper bound for each QTRY wait on a text job.
constexpr int waitMs = 30000;

// An envelope of format version 7, which this program does not read.
QString futureEnvelope() {
    // A different password, so this envelope is one the session's own keys could not open even
    // without the version change.
    encengine::Encryptor other(u"another password entirely", 6);
    encengine::ByteArray bytes = other.encryptStringToBytesVer3(u"text");
    // Keeps bit 7 and the low four bits of the last byte and writes 7 into bits 4 to 6; for
    // example 0x31 becomes 0x01 | 0x70 = 0x71.
    bytes.back() = static_cast<std::int8_t>((bytes.back() & 0x8F) | (7 << 4));
    return QString::fromStdU16String(
               encengine::Strings::fromByteArray(encengine::ZinBase64::encode(bytes))) +
           QStringLiteral("!");
}
}  // namespace

class ScreensTextSessionTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    void passwordMakesAndForgetsTheEncryptor() {
        JobQueue jobs;
        // Each test builds its own queue and session, so no job or signal carries over between
        // tests.
        TextSession session(jobs);
        QSignalSpy set(&session, &TextSession::passwordSet);
        QSignalSpy removed(&session, &TextSession::passwordRemoved);
        QVERIFY(!session.hasPassword());
        session.setPassword(QStringLiteral("correct horse battery staple"), 6);
        QVERIFY(session.hasPassword());
        QCOMPARE(set.count(), 1);
        // passwordSet carries a strength value first, and this passphrase must give at least 2.
        QVERIFY(set.at(0).at(0).toInt() >= 2);  // a long passphrase is no weak password
        QCOMPARE(session.encryptor()->getEncryptAlgorithmCode(), 6);
        // followAlgorithm changes the encryptor's encrypt algorithm from the code given at
        // setPassword.
        session.followAlgorithm(2);
        QCOMPARE(session.encryptor()->getEncryptAlgorithmCode(), 2);

        // A second owner of the encryptor is kept, to show that removePassword wipes its keys
        // instead of only dropping the session's pointer.
        const std::shared_ptr<encengine::Encryptor> kept = session.encryptor();
        session.removePassword();
        QVERIFY(!session.hasPassword());
        QCOMPARE(removed.count(), 1);
        // The keys are gone from the encryptor that was the session's, for whoever still holds it.
        QVERIFY_THROWS_EXCEPTION(std::exception, kept->encryptString(u"after", 0, 0));
    }

    void encryptThenDecryptComesBackAsTypedSignals() {
        JobQueue jobs;
        TextSession session(jobs);
        session.setPassword(QStringLiteral("correct horse battery staple"), 6);
        QSignalSpy ended(&session, &TextSession::jobEnded);
        QSignalSpy encrypted(&session, &TextSession::encrypted);
        QSignalSpy finished(&session, &TextSession::jobFinished);
        // The job has ended (isRunning false) by the time its result is signalled.
        bool runningAtResult = true;
        connect(&session, &TextSession::encrypted, this,
                [&] { runningAtResult = session.isRunning(); });

        // A newline and a U+2028 line separator in the text check that both survive the round trip
        // unchanged.
        const QString plain = QStringLiteral("meet at noon\nby the\u2028river");
        QVERIFY(session.encrypt(plain, {0, 0, true}));
        QVERIFY(session.isRunning());
        // While one job runs, both a second encrypt and a decrypt are refused with false.
        QVERIFY(!session.encrypt(plain, {0, 0, true}));  // one text job at a time
        QVERIFY(!session.decrypt(QStringLiteral("x")));
        // jobFinished marks the end; by then jobEnded and encrypted have each fired exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, waitMs);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(encrypted.count(), 1);
        QVERIFY(!runningAtResult);
        QCOMPARE(encrypted.at(0).at(0).toString(), plain);
        const QString envelope = encrypted.at(0).at(1).toString();
        // The envelope is not empty and does not show the plain text.
        QVERIFY(!envelope.isEmpty() && !envelope.contains(QStringLiteral("noon")));
        QCOMPARE(encrypted.at(0).at(2).toString(),
                 QString::fromStdU16String(session.encryptor()->getEncryptAlgorithmComment()));

        QSignalSpy decrypted(&session, &TextSession::decrypted);
        QVERIFY(session.decrypt(envelope));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, waitMs);
        QCOMPARE(decrypted.count(), 1);
        QCOMPARE(decrypted.at(0).at(0).toString(), envelope);
        QCOMPARE(decrypted.at(0).at(1).toString(), plain);
        QCOMPARE(JobMonitor::shared().unfinishedJobs(), 0);
    }

    void noPasswordStartsNothing() {
        JobQueue jobs;
        TextSession session(jobs);
        QSignalSpy ended(&session, &TextSession::jobEnded);
        QVERIFY(!session.encrypt(QStringLiteral("text"), {}));
        QVERIFY(!session.decrypt(QStringLiteral("text")));
        QVERIFY(!session.isRunning());
        // Lets any queued signal arrive before counting, so a zero count means none was sent.
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 0);
        QVERIFY(jobs.isIdle());
    }

    void decryptionFailuresAreReadIntoTheirKind_data() {
        QTest::addColumn<QString>("envelope");
        QTest::addColumn<EngineMessage::Kind>("kind");
        QTest::addColumn<QString>("detail");
        // Another password's envelope fails as Other, like text that is no envelope; only the
        // version-7 envelope gets its own kind and detail.
        encengine::Encryptor other(u"another password entirely", 6);
        QTest::newRow("another session")
            << QString::fromStdU16String(other.encryptString(u"text", 0, 0))
            << EngineMessage::Kind::Other << "";
        QTest::newRow("no envelope at all")
            << "not an envelope" << EngineMessage::Kind::Other << "";
        QTest::newRow("format version 7")
            << futureEnvelope() << EngineMessage::Kind::UnsupportedFormatVersion << "7";
    }
    // Each row must end in exactly one decryptionFailed and no decrypted signal.
    void decryptionFailuresAreReadIntoTheirKind() {
        QFETCH(QString, envelope);
        QFETCH(EngineMessage::Kind, kind);
        QFETCH(QString, detail);
        JobQueue jobs;
        TextSession session(jobs);
        session.setPassword(QStringLiteral("correct horse battery staple"), 6);
        EngineMessage failure;
        int failures = 0;
        connect(&session, &TextSession::decryptionFailed, this, [&](const EngineMessage& m) {
            failure = m;
            ++failures;
        });
        QSignalSpy decrypted(&session, &TextSession::decrypted);
        QSignalSpy finished(&session, &TextSession::jobFinished);
        QVERIFY(session.decrypt(envelope));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, waitMs);
        QCOMPARE(failures, 1);
        QCOMPARE(decrypted.count(), 0);
        QCOMPARE(failure.kind, kind);
        // Rows with an empty detail leave the detail unchecked.
        if (!detail.isEmpty()) {
            QCOMPARE(failure.detail, detail);
        }
    }

    void decryptionsAreCounted() {
        JobQueue jobs;
        TextSession session(jobs);
        QCOMPARE(session.decryptionCounter(), 0);
        // Only successful decryptions add to the counter; a failure leaves it unchanged and only
        // sets lastDecryptionFailed until the next success.
        session.countDecryption(true);
        session.countDecryption(true);
        QCOMPARE(session.decryptionCounter(), 2);
        QVERIFY(!session.lastDecryptionFailed());
        session.countDecryption(false);
        QCOMPARE(session.decryptionCounter(), 2);  // a failure counts no decryption
        QVERIFY(session.lastDecryptionFailed());
        session.countDecryption(true);
        QVERIFY(!session.lastDecryptionFailed());
    }

    void aSessionGoneTakesItsResultWithIt() {
        JobQueue jobs;
        // The first job blocks on this semaphore, holding the queue so the session's encrypt job
        // waits behind it.
        auto gate = std::make_shared<QSemaphore>();
        // Holds the queue, so the session's job waits behind it.
        runThenCallback(
            jobs, [gate] { gate->acquire(); }, this, [](JobResult<std::monostate>) {});
        int delivered = 0;
        {
            // The session is destroyed at the end of this block, while its job still waits in the
            // queue.
            TextSession session(jobs);
            session.setPassword(QStringLiteral("correct horse battery staple"), 6);
            connect(&session, &TextSession::jobEnded, this, [&delivered] { ++delivered; });
            QVERIFY(session.encrypt(QStringLiteral("text"), {}));
        }
        // Releasing the gate lets both jobs run; since the session is gone, its jobEnded must
        // never reach the counter.
        gate->release();
        jobs.waitUntilIdle();
        QTRY_COMPARE_WITH_TIMEOUT(JobMonitor::shared().unfinishedJobs(), 0, waitMs);
        QCOMPARE(delivered, 0);
    }

    void engineMessagesAreReadInOnePlace_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<EngineMessage::Kind>("kind");
        QTest::addColumn<QString>("detail");
        // A message starting with exactly 1000, 2000 or 3000 gets that kind, with the detail after
        // "::" kept as is, leading space included, and a bare code gives an empty detail; a longer
        // code, a code later in the text or any other code gives Other with the whole message as
        // detail.
        QTest::newRow("incomplete steganogram")
            << "1000::Incomplete file: only 3 of 9 bytes"
            << EngineMessage::Kind::IncompleteSteganogram << "Incomplete file: only 3 of 9 bytes";
        QTest::newRow("verification")
            << "2000:: Verification Failed" << EngineMessage::Kind::VerificationFailed
            << " Verification Failed";
        QTest::newRow("format version")
            << "3000::12" << EngineMessage::Kind::UnsupportedFormatVersion << "12";
        QTest::newRow("a code alone") << "1000" << EngineMessage::Kind::IncompleteSteganogram << "";
        QTest::newRow("a longer code") << "10000::x" << EngineMessage::Kind::Other << "10000::x";
        QTest::newRow("a code later in the text")
            << "error 1000::x" << EngineMessage::Kind::Other << "error 1000::x";
        QTest::newRow("another code") << "4000::x" << EngineMessage::Kind::Other << "4000::x";
        QTest::newRow("empty") << "" << EngineMessage::Kind::Other << "";
    }
    void engineMessagesAreReadInOnePlace() {
        QFETCH(QString, message);
        QFETCH(EngineMessage::Kind, kind);
        QFETCH(QString, detail);
        // read takes a std::string, and the resulting text always holds the whole original
        // message.
        const EngineMessage read = EngineMessage::read(message.toStdString());
        QCOMPARE(read.kind, kind);
        QCOMPARE(read.detail, detail);
        QCOMPARE(read.text, message);
    }
};

// QTEST_MAIN supplies main, creating the application object and running the slots of
// ScreensTextSessionTest.
QTEST_MAIN(ScreensTextSessionTest)
#include "tst_screens_textsession.moc"
