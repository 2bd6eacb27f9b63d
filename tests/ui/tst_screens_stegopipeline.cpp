// The steganogram pipeline on its own: a text made into a JPEG and read back (with the real
// engine), the album move and its refusal, what each failure of the engine becomes in the make
// report, a read that cannot read, and the size bound.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Paths.h"
#include "ui/platform/PhotoLibrary.h"
#include "ui/screens/services/SteganogramPipeline.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/Encryptor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <new>

using namespace ui::platform;
using namespace ui::screens;
using Report = SteganogramPipeline::MakeReport;

// Registers the callable type with Qt's meta-type system so the engineFailuresInTheReport data
// table can hold the throwing lambdas in a column and QFETCH can read them back.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {
// Two minutes is the upper bound for every QTRY wait here, because make and read run the real
// engine on a full 800x600 photograph.
constexpr int waitMs = 120000;

// Decodes the test photograph again on each call, so each request built with the default argument
// gets its own carrier image.
QImage photograph() {
    return SteganogramPipeline::decodeImage(
        QStringLiteral(VEILTEXT_TEST_DATA_DIR "/photos/autumn-800x600.jpg"));
}
}  // namespace

class ScreensStegoPipelineTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // One Encryptor, made once in initTestCase, goes into every request and every read, so a
    // steganogram made in a test reads back with the same keys; its algorithm comments are what
    // the reports are compared against.
    std::shared_ptr<encengine::Encryptor> session;

    QString documentsFile(const QString& name) { return QDir(Paths::documents()).filePath(name); }

    // Runs one make and hands back its report.
    Report make(SteganogramPipeline& pipeline, SteganogramPipeline::MakeRequest request) {
        // Stays empty until `made` fires; the lambda writes it by reference, so the connection is
        // undone before returning, or a later emission would write into a finished stack frame.
        std::optional<Report> report;
        connect(&pipeline, &SteganogramPipeline::made, this,
                [&report](const Report& r) { report = r; });
        pipeline.make(std::move(request));
        // QTRY_VERIFY returns from the function it sits in when it fails; wrapping it in a lambda
        // makes that return leave only the lambda, so the disconnect below still runs.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(report.has_value(), waitMs); }();
        disconnect(&pipeline, &SteganogramPipeline::made, this, nullptr);
        // After a timeout a default Report comes back instead of throwing, and the caller's checks
        // then fail on its empty fields.
        return report.value_or(Report{});
    }
    // Same wait-and-disconnect pattern as make, for readFinished; deleteSource and the album name
    // go straight to the pipeline together with the shared session.
    SteganogramPipeline::ReadReport read(SteganogramPipeline& pipeline, const QString& path,
                                         bool deleteSource, const std::optional<QString>& name) {
        std::optional<SteganogramPipeline::ReadReport> report;
        connect(&pipeline, &SteganogramPipeline::readFinished, this,
                [&report](const SteganogramPipeline::ReadReport& r) { report = r; });
        pipeline.read(path, deleteSource, name, session);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(report.has_value(), waitMs); }();
        disconnect(&pipeline, &SteganogramPipeline::readFinished, this, nullptr);
        return report.value_or(SteganogramPipeline::ReadReport{});
    }
    // The default carrier is evaluated per call; a test that wants the job to decode a file passes
    // an empty QImage and sets carrierFile itself.
    SteganogramPipeline::MakeRequest request(const QString& path, QImage carrier = photograph()) {
        SteganogramPipeline::MakeRequest r;
        r.text = QStringLiteral("meet at noon by the river");
        r.carrier = std::move(carrier);
        r.path = path;
        r.session = session;
        return r;
    }

private slots:
    void initTestCase() {
        fixture.setUpProgram();
        session = std::make_shared<encengine::Encryptor>(u"correct horse battery staple", 6);
    }
    void init() { fixture.setUpTest(); }
    // Waits for the photo library and for every job tracked by JobMonitor to finish before the
    // fixture tears down, so no job from this test is still running during the teardown.
    void cleanup() {
        PhotoLibrary::shared().waitUntilIdle();
        QTRY_COMPARE_WITH_TIMEOUT(JobMonitor::shared().unfinishedJobs(), 0, waitMs);
        fixture.tearDownTest();
    }

    void madeThenReadBack() {
        JobQueue jobs;
        SteganogramPipeline pipeline(jobs);
        const QString path = documentsFile(QStringLiteral("river.jpg"));
        const Report made = make(pipeline, request(path));
        // A failed make with no failureText is the capacity case (see the engine-failure rows), so
        // "capacity" is printed as the reason.
        QVERIFY2(made.succeeded, qPrintable(made.failureText.value_or(QStringLiteral("capacity"))));
        QCOMPARE(made.outputName, QStringLiteral("river.jpg"));
        QCOMPARE(made.algorithmComment,
                 QString::fromStdU16String(session->getEncryptAlgorithmComment()));
        QVERIFY(!made.album);
        QVERIFY(QFile::exists(path));

        // With deleteSource false and no album name, the file stays and the report names it by its
        // own file name.
        const SteganogramPipeline::ReadReport kept = read(pipeline, path, false, std::nullopt);
        QCOMPARE(kept.text.value_or(QString()), QStringLiteral("meet at noon by the river"));
        QCOMPARE(kept.name, QStringLiteral("river.jpg"));
        QCOMPARE(kept.algorithmComment,
                 QString::fromStdU16String(session->getDecryptAlgorithmComment()));
        QVERIFY(QFile::exists(path));
        // A copy from the albums goes once read, and is reported by the album's name.
        const SteganogramPipeline::ReadReport copy =
            read(pipeline, path, true, QStringLiteral("IMG_0001.JPG"));
        QCOMPARE(copy.text.value_or(QString()), QStringLiteral("meet at noon by the river"));
        QCOMPARE(copy.name, QStringLiteral("IMG_0001.JPG"));
        QVERIFY(!QFile::exists(path));
    }

    // The carrier decoded by the job from its file, and the picture moved into the album.
    void madeFromAFileIntoTheAlbum() {
        JobQueue jobs;
        SteganogramPipeline pipeline(jobs);
        const QString path = documentsFile(QStringLiteral("holiday.JPG"));
        // An empty carrier image makes the job decode the picture from carrierFile instead.
        SteganogramPipeline::MakeRequest r = request(path, QImage());
        r.carrierFile = QStringLiteral(VEILTEXT_TEST_DATA_DIR "/photos/autumn-800x600.jpg");
        // Half scale turns the 800x600 photograph into the 400x300 picture checked at the end.
        r.scale = 0.5;
        r.album = QStringLiteral("Album T");
        const Report made = make(pipeline, std::move(r));
        QVERIFY2(made.succeeded, qPrintable(made.failureText.value_or(QStringLiteral("capacity"))));
        QCOMPARE(made.album.value_or(QString()), QStringLiteral("Album T"));
        QCOMPARE(made.outputName, QStringLiteral("holiday.JPG"));
        // The album lives as a folder of that name under the pictures directory, holding the
        // output under its own name.
        const QString inAlbum = QDir(QDir(Paths::pictures()).filePath(QStringLiteral("Album T")))
                                    .filePath(made.outputName);
        QVERIFY(QFile::exists(inAlbum));
        QVERIFY(!QFile::exists(path));  // moved, not copied
        const SteganogramPipeline::ReadReport back = read(pipeline, inAlbum, false, std::nullopt);
        QCOMPARE(back.text.value_or(QString()), QStringLiteral("meet at noon by the river"));
        QCOMPARE(SteganogramPipeline::decodeImage(inAlbum).size(), QSize(400, 300));
    }

    void anAlbumThatRefusesKeepsThePicture() {
        JobQueue jobs;
        SteganogramPipeline pipeline(jobs);
        // Both the current status and the answer to a request are Denied, so access to the albums
        // cannot be obtained.
        fixture.fakes->photoAccess->current = PhotoAuthorizationStatus::Denied;
        fixture.fakes->photoAccess->answer = PhotoAuthorizationStatus::Denied;
        const QString path = documentsFile(QStringLiteral("refused.JPG"));
        SteganogramPipeline::MakeRequest r = request(path);
        r.album = QStringLiteral("Album T");
        const Report made = make(pipeline, std::move(r));
        QVERIFY(!made.succeeded);
        // When the album refuses, keptPath tells where the made picture was left, and the file is
        // still there.
        QCOMPARE(made.keptPath.value_or(QString()), path);
        QVERIFY(QFile::exists(path));
    }

    // What the engine throws, as the make report says it.
    void engineFailuresInTheReport_data() {
        // Each row is a throw, whether it counts as the capacity case, the failure text expected
        // before localizing, and whether low memory is flagged.
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<bool>("capacity");
        QTest::addColumn<QString>("failureText");
        QTest::addColumn<bool>("lowMemory");
        // An IndexError and an InvalidStateError carrying code 1000 both come out as the capacity
        // case, with no failure text.
        QTest::newRow("too small a carrier")
            << std::function<void()>([] { throw encengine::IndexError("capacity"); }) << true << ""
            << false;
        QTest::newRow("an incomplete read-back") << std::function<void()>([] {
            throw encengine::InvalidStateError("1000::Incomplete file: only 1 of 9");
        }) << true << "" << false;
        // These engine messages pass through into the report as they are, code prefix included.
        QTest::newRow("verification failed") << std::function<void()>([] {
            throw encengine::Exception("2000:: Verification Failed");
        }) << false << "2000:: Verification Failed"
                                             << false;
        QTest::newRow("the engine's fatal error") << std::function<void()>([] {
            throw encengine::FatalError("MKE Error: Master Key is NULL");
        }) << false << "MKE Error: Master Key is NULL"
                                                  << false;
        // bad_alloc alone sets lowMemory, and its what() text becomes the failure text.
        QTest::newRow("out of memory")
            << std::function<void()>([] { throw std::bad_alloc(); }) << false
            << QString::fromUtf8(std::bad_alloc().what()) << true;
        // An empty message and a thrown non-exception both fall back to "Encryption Failed".
        QTest::newRow("an exception with nothing to say")
            << std::function<void()>([] { throw encengine::Exception(""); }) << false
            << "Encryption Failed" << false;
        QTest::newRow("no std::exception")
            << std::function<void()>([] { throw 42; }) << false << "Encryption Failed" << false;
    }
    void engineFailuresInTheReport() {
        QFETCH(std::function<void()>, fail);
        QFETCH(bool, capacity);
        QFETCH(QString, failureText);
        QFETCH(bool, lowMemory);
        JobQueue jobs;
        SteganogramPipeline pipeline(jobs);
        // Replacing the export step with one that only throws reaches each failure path without
        // running the engine.
        pipeline.operations().exportText =
            [fail](encengine::Encryptor&, const std::u16string&, const encengine::RawImage&,
                   const std::filesystem::path&, std::int32_t) { fail(); };
        // A small flat carrier is enough, since the replaced export never reads it.
        QImage carrier(64, 48, QImage::Format_RGB32);
        carrier.fill(QColor(90, 140, 200));
        SteganogramPipeline::MakeRequest r =
            request(documentsFile(QStringLiteral("x.JPG")), carrier);
        r.album = QStringLiteral("Album T");  // never reached by a failed export
        const Report made = make(pipeline, std::move(r));
        QVERIFY(!made.succeeded);
        // The export throws before anything is written, so there is no kept path to report.
        QVERIFY(!made.keptPath);
        QCOMPARE(made.lowMemory, lowMemory);
        if (capacity) {
            QVERIFY(!made.failureText);
        } else {
            // The expected text goes through localized, as the report holds the localized form.
            QCOMPARE(made.failureText.value_or(QStringLiteral("(none)")), localized(failureText));
        }
        // The album folder is never created when the export fails.
        QVERIFY(!QDir(QDir(Paths::pictures()).filePath(QStringLiteral("Album T"))).exists());
    }

    void aCarrierThatCannotBeDecoded() {
        JobQueue jobs;
        SteganogramPipeline pipeline(jobs);
        // A file of plain text bytes with a picture's extension, which cannot be decoded as an
        // image.
        const QString notAPicture = documentsFile(QStringLiteral("notes.png"));
        {
            QFile f(notAPicture);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        SteganogramPipeline::MakeRequest r =
            request(documentsFile(QStringLiteral("out.jpg")), QImage());
        r.carrierFile = notAPicture;
        const Report made = make(pipeline, std::move(r));
        QVERIFY(!made.succeeded);
        QCOMPARE(made.failureText.value_or(QString()), localized(QStringLiteral("Invalid file")));

        // Read back, it is no steganogram either; the copy still goes.
        const SteganogramPipeline::ReadReport back =
            read(pipeline, notAPicture, true, std::nullopt);
        // Reading it gives no text, yet the report carries the file name and, with deleteSource
        // true, the file is still removed.
        QVERIFY(!back.text);
        QCOMPARE(back.name, QStringLiteral("notes.png"));
        QVERIFY(!QFile::exists(notAPicture));
    }

    // Each row is a size, a scale and whether withinBound accepts it: 10000x10000 at 1.0 is in,
    // 10001 wide is out, 20000 halved is 10000 and in, 20001 halved is 10000.5, which the row
    // treats as rounded up past the bound, and 4000x3000 tripled is 12000 wide and out.
    void theSizeBound_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("within");
        QTest::newRow("exactly the bound") << QSizeF(10000, 10000) << 1.0 << true;
        QTest::newRow("one column more") << QSizeF(10001, 10000) << 1.0 << false;
        QTest::newRow("halved into it") << QSizeF(20000, 20000) << 0.5 << true;
        QTest::newRow("rounded up past it") << QSizeF(20001, 20001) << 0.5 << false;
        QTest::newRow("a photograph scaled up past it") << QSizeF(4000, 3000) << 3.0 << false;
    }
    void theSizeBound() {
        QFETCH(QSizeF, size);
        QFETCH(double, scale);
        QFETCH(bool, within);
        QCOMPARE(SteganogramPipeline::withinBound(size, scale), within);
    }
};

// QTEST_MAIN supplies main, creating the application object and running the slots of
// ScreensStegoPipelineTest.
QTEST_MAIN(ScreensStegoPipelineTest)
#include "tst_screens_stegopipeline.moc"
