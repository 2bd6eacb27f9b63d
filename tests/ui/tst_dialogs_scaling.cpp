// The carrier's Lanczos-3 scaling: target sizes, refusals instead of crashes, flat pictures kept
// exactly, agreement with Pillow's LANCZOS (run as an independent reference), the same pixels
// from every code path, and use from a worker thread.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/ImageScaling.h"

#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <thread>

using namespace ui::dialogs;

namespace {

// Refused-factor cases and the worker-thread test pass these non-finite values to check that the
// scaler returns no image instead of failing.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Smooth gradients with a fine sine pattern on top, and an alpha ramp.
QImage waves(int w, int h)
{
    // Red ramps across the width and blue down the height. Green follows the sine and cosine
    // product. Alpha runs from 64 to 255 along diagonals with a period of 97, so both colour and
    // transparency vary everywhere.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double v = 0.5 + 0.5 * std::sin(x * 0.37) * std::cos(y * 0.23);
            // The std::max keeps one-pixel sides from dividing by zero: for QSize(1, 1000), w - 1
            // is 0, so the red term is 255 * 0 / 1 = 0.
            line[x] = qRgba(255 * x / std::max(1, w - 1), static_cast<int>(255 * v), 255 * y / std::max(1, h - 1),
                            64 + 191 * ((x + y) % 97) / 96);
        }
    }
    return image;
}

// Hard edges: a checkerboard of 7-pixel squares in saturated colours, ringing against the clamp.
QImage checkers(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A square is dark when the sum of its column and row indices is even. Dark squares
            // are always opaque black.
            const bool dark = ((x / 7) + (y / 7)) % 2 == 0;
            // A white square is fully transparent when its column index of squares is divisible by
            // 3 (x in 0..6, 21..27, …), so hard alpha edges sit beside hard colour edges.
            image.setPixel(x, y, dark ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, (x / 7) % 3 == 0 ? 0 : 255));
        }
    }
    return image;
}

// Every channel random: the worst case for any shortcut.
QImage noise(int w, int h, quint32 seed)
{
    // A fixed seed makes each noise picture the same on every run, so a failure can be reproduced.
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Each 32-bit value fills all four channels at once, alpha included.
            line[x] = random.generate();
        }
    }
    return image;
}

// Largest and mean absolute difference per 8-bit channel sample between two pictures.
struct Difference {
    int largest = 0;
    double mean = 0;
};

// Assumes b is at least as large as a, so callers compare sizes first. The mean is taken over
// width × height × 4 samples.
Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The shifts 0, 8, 16 and 24 pick blue, green, red and alpha out of a QRgb.
            for (int shift : {0, 8, 16, 24}) {
                const int delta = std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
                d.largest = std::max(d.largest, delta);
                total += delta;
            }
        }
    }
    d.mean = total / (4.0 * a.width() * a.height());
    return d;
}

// Pillow's LANCZOS resize of image to w x h, channel by channel (tests/ui/tools/pillow_lanczos.py).
QImage pillowResize(const QImage& image, int w, int h, QString* failure)
{
    // The temporary directory and both PNGs are removed when this function returns, after the
    // result has been read.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.png"));
    const QString out = dir.filePath(QStringLiteral("out.png"));
    // On any failure, failure must point to a writable string; it gets a message and a null image
    // is returned.
    if (!image.save(in, "PNG")) {
        *failure = QStringLiteral("cannot write the source picture");
        return {};
    }
    const QString script = QFileInfo(QStringLiteral(VEILTEXT_TEST_DATA_DIR "/../ui/tools/pillow_lanczos.py"))
                               .absoluteFilePath();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {script, in, out, QString::number(w), QString::number(h)});
    // Waits at most 60 seconds. A crash, a timeout or a non-zero exit all count as failure, with
    // the script's stderr attached.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *failure = QStringLiteral("Pillow (python3-pil for /usr/bin/python3) did not run: ") +
                   QString::fromLocal8Bit(python.readAllStandardError());
        return {};
    }
    // Converting to ARGB32 gives the result the same format as the scaler's output, so compare
    // reads both pictures alike.
    return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class DialogsScalingTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    // The program-wide fixture set-up runs once. Per-test set-up and tear-down wrap every test
    // slot below.
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    void targetSizeRoundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QSize>("target");
        // 1001 × 0.5 = 500.5 rounds up to 501; 600 × 0.5 = 300 exactly.
        QTest::newRow("500.5 rounds up") << QSize(1001, 600) << 0.5 << QSize(501, 300);
        // 3 × 0.5 = 1.5 rounds to 2 on both sides.
        QTest::newRow("1.5 rounds up") << QSize(3, 3) << 0.5 << QSize(2, 2);
        QTest::newRow("0.5 keeps one pixel") << QSize(1, 1000) << 0.5 << QSize(1, 500);
        // 4032 × 1000 / 4032 = 1000; 3024 × 0.248… = 750.
        QTest::newRow("longer side to 1000") << QSize(4032, 3024) << 1000.0 / 4032 << QSize(1000, 750);
        // 10 × 2.5 = 25; 7 × 2.5 = 17.5 rounds up to 18.
        QTest::newRow("enlarging") << QSize(10, 7) << 2.5 << QSize(25, 18);
        QTest::newRow("factor 1") << QSize(13, 5) << 1.0 << QSize(13, 5);
    }
    void targetSizeRoundsHalvesAwayFromZero()
    {
        QFETCH(QSize, source);
        QFETCH(double, factor);
        const QImage image = waves(source.width(), source.height());
        const std::optional<QImage> scaled = extResizeVIWithScalingFactor(image, factor);
        QVERIFY(scaled.has_value());
        QTEST(scaled->size(), "target");
        QCOMPARE(scaled->format(), QImage::Format_ARGB32);
        // The QImage-returning helper must give exactly the pixels of the optional-returning
        // function.
        QCOMPARE(CommonHelpers::resizeImageLanczos(image, factor), *scaled);
    }

    void unusableFactorsAndTargetsGiveNoImage_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<double>("factor");
        QTest::newRow("zero") << QSize(100, 60) << 0.0;
        QTest::newRow("negative") << QSize(100, 60) << -0.5;
        // Minus zero compares equal to zero, so it must be refused like zero.
        QTest::newRow("minus zero") << QSize(100, 60) << -0.0;
        QTest::newRow("NaN") << QSize(100, 60) << notANumber;
        QTest::newRow("infinite") << QSize(100, 60) << infinity;
        QTest::newRow("minus infinite") << QSize(100, 60) << -infinity;
        // 100 × 0.008 = 0.8 rounds to 1, but 60 × 0.008 = 0.48 rounds to 0, so the height would be
        // empty.
        QTest::newRow("rounds to an empty side") << QSize(100, 60) << 0.008;
        QTest::newRow("beyond 32-bit sides") << QSize(100, 60) << 1e300;
        // 2 × 3e5 = 600000 per side gives 3.6e11 pixels, about 1.44e12 bytes at four bytes a
        // pixel.
        QTest::newRow("more bytes than the machine has") << QSize(2, 2) << 3e5;
        // The width becomes 1e8 and the height 1e6 from a single row.
        QTest::newRow("a long thin line") << QSize(100, 1) << 1e6;
        // 1000 × 2.1e6 = 2.1e9 per side still fits a signed 32-bit int (limit 2147483647), yet the
        // picture is refused.
        QTest::newRow("sides at the 32-bit limit") << QSize(1000, 1000) << 2.1e6;
        QTest::newRow("null image") << QSize() << 0.5;
    }
    void unusableFactorsAndTargetsGiveNoImage()
    {
        QFETCH(QSize, source);
        QFETCH(double, factor);
        // An invalid QSize stands for the null-image case. A null QImage must also give no result.
        const QImage image = source.isValid() ? waves(source.width(), source.height()) : QImage();
        QVERIFY(!extResizeVIWithScalingFactor(image, factor).has_value());
        // Where the optional is empty, the QImage helper returns a null image.
        QVERIFY(CommonHelpers::resizeImageLanczos(image, factor).isNull());
    }

    void flatPicturesStayExactlyFlat_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<double>("factor");
        QTest::newRow("half") << qRgba(12, 200, 255, 255) << 0.5;
        QTest::newRow("strong shrink") << qRgba(0, 1, 254, 128) << 0.037;
        QTest::newRow("odd ratio") << qRgba(255, 255, 255, 0) << 0.613;
        QTest::newRow("enlarging") << qRgba(77, 0, 255, 3) << 2.7;
        QTest::newRow("white, opaque") << qRgba(255, 255, 255, 255) << 1.3;
    }
    void flatPicturesStayExactlyFlat()
    {
        QFETCH(QRgb, colour);
        QFETCH(double, factor);
        QImage image(173, 91, QImage::Format_ARGB32);
        image.fill(colour);
        // Both the vectorised and the plain path must keep a flat colour bit for bit, alpha
        // included. Any drift in the weights or in alpha handling would show here as a one-step
        // error.
        for (bool vectorised : {true, false}) {
            const std::optional<QImage> scaled = detail::resampleLanczos3(image, factor, {vectorised, 0});
            QVERIFY(scaled.has_value());
            for (int y = 0; y < scaled->height(); ++y) {
                for (int x = 0; x < scaled->width(); ++x) {
                    if (scaled->pixel(x, y) != colour) {
                        // The first differing pixel is reported as 8 hex digits (AARRGGBB) with
                        // its position.
                        QFAIL(qPrintable(QStringLiteral("%1 at (%2, %3)").arg(scaled->pixel(x, y), 8, 16).arg(x).arg(y)));
                    }
                }
            }
        }
    }

    void closeToPillowsLanczos_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<double>("factor");
        QTest::newRow("waves, half") << waves(1001, 600) << 0.5;
        QTest::newRow("waves, to 1000 of 4032") << waves(403, 302) << 1000.0 / 4032;
        QTest::newRow("waves, enlarged") << waves(61, 43) << 2.3;
        QTest::newRow("checkers, 0.37") << checkers(300, 200) << 0.37;
        QTest::newRow("checkers, enlarged") << checkers(50, 40) << 3.0;
        QTest::newRow("noise, 0.61") << noise(240, 160, 7) << 0.61;
        QTest::newRow("noise, 0.05") << noise(400, 300, 8) << 0.05;
        QTest::newRow("noise, 1.5") << noise(80, 60, 9) << 1.5;
        // 3 × 0.3 = 0.9 rounds to a single output row.
        QTest::newRow("to one row") << noise(200, 3, 10) << 0.3;
    }
    void closeToPillowsLanczos()
    {
        QFETCH(QImage, image);
        QFETCH(double, factor);
        const std::optional<QImage> ours = extResizeVIWithScalingFactor(image, factor);
        QVERIFY(ours.has_value());
        QString failure;
        // Pillow is asked for the size the scaler chose, so only the pixels are compared, never
        // the rounding of the size.
        const QImage pillow = pillowResize(image, ours->width(), ours->height(), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(pillow.size(), ours->size());
        // Both run the same separable filter on 8-bit samples; the fixed-point precision of the
        // coefficients differs, so a sample may land one step away, rarely two after both passes.
        const Difference d = compare(*ours, pillow);
        // The limits allow a sample to be at most two steps off, with an average error under 0.05
        // steps.
        QVERIFY2(d.largest <= 2 && d.mean < 0.05,
                 qPrintable(QStringLiteral("largest %1, mean %2").arg(d.largest).arg(d.mean)));
    }

    void everyPathGivesTheSamePixels_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<double>("factor");
        QTest::newRow("noise, half") << noise(517, 301, 1) << 0.5;
        // 61 pixels × 4 bytes = 244 bytes a row, which leaves 4 bytes after 15 blocks of 16.
        QTest::newRow("noise, odd width rows") << noise(61, 203, 2) << 0.77;  // row bytes not a multiple of 16
        QTest::newRow("noise, enlarged") << noise(33, 29, 3) << 3.3;
        // 100 × 1.004 = 100.4 and 80 × 1.004 = 80.32 both round back to the source size.
        QTest::newRow("noise, one axis kept") << noise(100, 80, 4) << 1.004;  // 100 stays, 80 -> 80
        // 900 × 0.021 = 18.9 rounds to 19 and 700 × 0.021 = 14.7 rounds to 15, so each output
        // pixel draws on a wide stretch of source.
        QTest::newRow("checkers, strong shrink") << checkers(900, 700) << 0.021;
    }
    void everyPathGivesTheSamePixels()
    {
        QFETCH(QImage, image);
        QFETCH(double, factor);
        // The non-vectorised settings with second value 1 are the reference. Every other
        // combination must match it exactly, not just closely.
        const std::optional<QImage> reference = detail::resampleLanczos3(image, factor, {false, 1});
        QVERIFY(reference.has_value());
        for (const detail::ResampleSettings settings :
             {detail::ResampleSettings{true, 1}, detail::ResampleSettings{true, 5}, detail::ResampleSettings{false, 3},
              detail::ResampleSettings{true, 0}}) {
            const std::optional<QImage> other = detail::resampleLanczos3(image, factor, settings);
            QVERIFY(other.has_value());
            QCOMPARE(*other, *reference);
        }
    }

    void otherFormatsAreReadUnpremultiplied()
    {
        const QImage straight = waves(120, 80);
        const std::optional<QImage> expected = extResizeVIWithScalingFactor(straight, 0.4);
        QVERIFY(expected.has_value());
        // Opaque pictures lose nothing to premultiplication: the same pixels from every format.
        const QImage opaque = straight.convertToFormat(QImage::Format_RGB32);
        const std::optional<QImage> fromRgb32 = extResizeVIWithScalingFactor(opaque, 0.4);
        const std::optional<QImage> fromRgb888 =
            extResizeVIWithScalingFactor(opaque.convertToFormat(QImage::Format_RGB888), 0.4);
        QVERIFY(fromRgb32 && fromRgb888);
        // RGB888 carries no alpha, so after the scaler reads it, its result must be identical to
        // that from RGB32.
        QCOMPARE(*fromRgb888, *fromRgb32);
        for (int y = 0; y < fromRgb32->height(); ++y) {
            for (int x = 0; x < fromRgb32->width(); ++x) {
                // An opaque source must give an opaque result in every output pixel.
                QCOMPARE(qAlpha(fromRgb32->pixel(x, y)), 255);
            }
        }
        // A premultiplied picture is scaled as its straight form.
        const QImage premultiplied = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const std::optional<QImage> fromPremultiplied = extResizeVIWithScalingFactor(premultiplied, 0.4);
        const std::optional<QImage> fromItsStraightForm =
            extResizeVIWithScalingFactor(premultiplied.convertToFormat(QImage::Format_ARGB32), 0.4);
        QVERIFY(fromPremultiplied && fromItsStraightForm);
        // Qt converts the premultiplied picture back to straight ARGB32, and scaling that
        // conversion must give the same image as scaling the premultiplied picture directly.
        QCOMPARE(*fromPremultiplied, *fromItsStraightForm);
    }

    void colourSpaceIsKept()
    {
        QImage image = waves(50, 50);
        image.setColorSpace(QColorSpace::DisplayP3);
        const std::optional<QImage> scaled = extResizeVIWithScalingFactor(image, 0.5);
        QVERIFY(scaled.has_value());
        // The output must carry the source's colour space, not a default one.
        QCOMPARE(scaled->colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

    void runsOnAWorkerThread()
    {
        const QImage image = noise(1001, 600, 11);
        const std::optional<QImage> here = extResizeVIWithScalingFactor(image, 0.5);
        std::optional<QImage> there;
        // Seeded with an image, so the check that refused is empty only passes if the worker
        // actually assigned an empty result.
        std::optional<QImage> refused = QImage();
        std::thread worker([&] {
            there = extResizeVIWithScalingFactor(image, 0.5);
            refused = extResizeVIWithScalingFactor(image, notANumber);
        });
        // join() makes the worker's writes visible here before the results are read.
        worker.join();
        QVERIFY(here && there);
        // A worker thread must give the same pixels as the test thread.
        QCOMPARE(*there, *here);
        QVERIFY(!refused.has_value());
    }
};

// QTEST_MAIN supplies main(): it creates the application and runs the private slots in order, with
// init and cleanup around each test.
QTEST_MAIN(DialogsScalingTest)
#include "tst_dialogs_scaling.moc"
