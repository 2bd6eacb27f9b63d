// The desktop application's screens on the real widgets (offscreen), beside Qt's own plain
// ways of doing the same work, measured in the same run:
//   opening the file list over a directory of 10 000 files (listing, filtering, sorting in the
//   user's collation, building the table, the first picture of the window) against a sorted
//   QDir listing that also reads every file's attributes;
//   loading the largest text file the main screen takes (FirstViewController::maxTextFileBytes,
//   1 MB) as its reader does (only a regular file opened, UTF-8 checked, byte-order mark and
//   Windows line ends handled, the areas' bounds) against QFile::readAll and QString::fromUtf8;
//   saving it as the main screen does (written aside and moved in place, the toast and the
//   status line) against QFile::write of the UTF-8 bytes.
// After the runs the ratios ours/peer are printed (medians when repetitions are asked for).
#include "bench/RatioReporter.h"
#include "bench/ui/UiBench.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Screen.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/application/Program.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui;

namespace {

// 10 000 names of one to three words with an extension, some capitalised, some accented.
QString fileDirectory()
{
    static const QString path = [] {
        const QString dir = QDir(ui::bench::scratchRoot().path()).filePath(QStringLiteral("list"));
        QDir().mkpath(dir);
        static const char* const words[] = {"note", "Letter", "draft", "caf\xc3\xa9", "plan", "Photo", "receipt",
                                            "\xc3\xa9t\xc3\xa9", "Zeta", "alpha", "budget", "key", "trip", "Memo"};
        static const char* const endings[] = {".txt", ".jpg", ".TXT", ".png", ".gif"};
        std::mt19937 random(7);
        for (int i = 0; i < 10000; ++i) {
            QString name;
            const int count = 1 + static_cast<int>(random() % 3);
            for (int w = 0; w < count; ++w) {
                name += QString::fromUtf8(words[random() % std::size(words)]) + QLatin1Char(w + 1 < count ? ' ' : '-');
            }
            name += QString::number(i) + QLatin1String(endings[random() % std::size(endings)]);
            QFile file(QDir(dir).filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        return dir;
    }();
    return path;
}

void FileList_ours(benchmark::State& state)
{
    const QString dir = fileDirectory();
    qsizetype rows = 0;
    for (auto _ : state) {
        auto list = std::make_unique<screens::LoadFileViewController>(nullptr, QStringList{dir, QStringLiteral("U")});
        QWidget* view = list->view();
        view->resize(390, 844);
        const QPixmap shown = view->grab();
        benchmark::DoNotOptimize(shown.cacheKey());
        rows = list->fileNamesArray.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(FileList_ours)->Unit(benchmark::kMillisecond);

void FileList_qdir(benchmark::State& state)
{
    const QString dir = fileDirectory();
    for (auto _ : state) {
        const QFileInfoList infos = QDir(dir).entryInfoList({QStringLiteral("*.txt"), QStringLiteral("*.TXT"),
                                                             QStringLiteral("*.jpg"), QStringLiteral("*.png")},
                                                            QDir::Files | QDir::Hidden,
                                                            QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
        qint64 total = 0;
        for (const QFileInfo& info : infos) {
            total += info.size() + info.lastModified().toMSecsSinceEpoch();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(FileList_qdir)->Unit(benchmark::kMillisecond);

// The largest text file the screen loads: prose with accented letters, CRLF line ends every 70
// characters or so.
const QByteArray& largestTextFile()
{
    static const QByteArray bytes = [] {
        static const char* const words[] = {"the ", "envelope ", "caf\xc3\xa9 ", "salt ", "\xc3\xa9t\xc3\xa9 ",
                                            "text ", "\xe6\x97\xa5\xe6\x9c\xac ", "of ", "keys "};
        std::mt19937 random(11);
        QByteArray out;
        out.reserve(screens::FirstViewController::maxTextFileBytes + 100);
        int column = 0;
        while (out.size() < screens::FirstViewController::maxTextFileBytes - 100) {
            const char* w = words[random() % std::size(words)];
            out += w;
            column += static_cast<int>(std::strlen(w));
            if (column > 70) {
                out += "\r\n";
                column = 0;
            }
        }
        return out;
    }();
    return bytes;
}

screens::FirstViewController& mainScreen()
{
    static screens::FirstViewController* screen = [] {
        auto* s = new screens::FirstViewController;
        screenOf(s).screenState().firstAppearanceDone();
        s->view();
        return s;
    }();
    return *screen;
}

QString textDirectory()
{
    static const QString dir = [] {
        const QString path = QDir(ui::bench::scratchRoot().path()).filePath(QStringLiteral("texts"));
        QDir().mkpath(path);
        QFile file(QDir(path).filePath(QStringLiteral("big.txt")));
        file.open(QIODevice::WriteOnly);
        file.write(largestTextFile());
        return path;
    }();
    return dir;
}

void TextLoad_ours(benchmark::State& state)
{
    const QString path = QDir(textDirectory()).filePath(QStringLiteral("big.txt"));
    for (auto _ : state) {
        // What the screen's load runs off the window's thread.
        const std::optional<QString> text = ui::screens::TextFileFlow::readTextFile(path).text;
        benchmark::DoNotOptimize(text->size());
    }
    state.SetBytesProcessed(state.iterations() * largestTextFile().size());
}
BENCHMARK(TextLoad_ours)->Unit(benchmark::kMillisecond);

void TextLoad_qfile(benchmark::State& state)
{
    const QString path = QDir(textDirectory()).filePath(QStringLiteral("big.txt"));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(state.iterations() * largestTextFile().size());
}
BENCHMARK(TextLoad_qfile)->Unit(benchmark::kMillisecond);

const QString& largestText()
{
    static const QString text = QString::fromUtf8(largestTextFile()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

void TextSave_ours(benchmark::State& state)
{
    const QString dir = textDirectory();
    const QString& text = largestText();
    screens::FirstViewController& screen = mainScreen();
    for (auto _ : state) {
        benchmark::DoNotOptimize(screenOf(screen).textFileFlow().saveTextFile(QStringLiteral("saved.txt"), dir, text));
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(TextSave_ours)->Unit(benchmark::kMillisecond);

void TextSave_qfile(benchmark::State& state)
{
    const QString path = QDir(textDirectory()).filePath(QStringLiteral("plain.txt"));
    const QString& text = largestText();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        benchmark::DoNotOptimize(file.write(text.toUtf8()));
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(TextSave_qfile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const auto app = ui::bench::makeOffscreenApplication(argc, argv);
    screens::setGlobalLocaleFromEnvironment();
    // Sorted as a person expects, by the collation of a real locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    encengine::bench::RatioReporter reporter({"_ours"}, {"_qdir", "_qfile"},
                                             encengine::bench::RatioReporter::Clock::real,
                                             "ratio ours / Qt's plain way (below 1: faster)");
    return encengine::bench::runWithRatios(argc, argv, reporter);
}
