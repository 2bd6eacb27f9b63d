// The program's command line: -h and --help print the usage (the options, the nine language
// codes, the data root variable) and end with 0 before any window or display is needed; an
// unknown option, --lang without its value, or an argument that is no option is said on stderr
// and ends with 2; Qt's own options (-platform NAME, ...) are Qt's. Checked on the parser and on
// the built program itself.

#include "ui/platform/Localization.h"
#include "ui/screens/application/Program.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace ui::screens;

class ProgramCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ui::platform::Localization::setLanguage(QStringLiteral("en")); }

    void asksForUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("usage");
        QTest::newRow("--help") << QStringList{"veiltext", "--help"} << true;
        QTest::newRow("-h") << QStringList{"veiltext", "-h"} << true;
        QTest::newRow("after Qt's options") << QStringList{"veiltext", "-platform", "xcb", "--help"} << true;
        QTest::newRow("after a language") << QStringList{"veiltext", "--lang", "ja", "-h"} << true;
        QTest::newRow("none") << QStringList{"veiltext"} << false;
        QTest::newRow("a language") << QStringList{"veiltext", "--lang=ko"} << false;
        QTest::newRow("the program's own name") << QStringList{"--help"} << false;
        QTest::newRow("after --") << QStringList{"veiltext", "--", "--help"} << false;
        QTest::newRow("--lang's value") << QStringList{"veiltext", "--lang", "--help"} << false;
    }
    void asksForUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, usage);
        QCOMPARE(ui::screens::asksForUsage(arguments), usage);
    }

    // The arguments QApplication leaves: Qt's options are gone by then.
    void commandLineError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("none") << QStringList{"veiltext"} << "";
        QTest::newRow("a language") << QStringList{"veiltext", "--lang", "th"} << "";
        QTest::newRow("a language, joined") << QStringList{"veiltext", "--lang=pt"} << "";
        QTest::newRow("a code Veiltext lacks: English, with a warning") << QStringList{"veiltext", "--lang", "xx"} << "";
        QTest::newRow("unknown long option") << QStringList{"veiltext", "--bogus"} << "veiltext: unknown option --bogus";
        QTest::newRow("unknown short option") << QStringList{"/usr/bin/veiltext", "-x"} << "veiltext: unknown option -x";
        QTest::newRow("after a language") << QStringList{"veiltext", "--lang", "en", "--nope"} << "veiltext: unknown option --nope";
        QTest::newRow("--lang without a value") << QStringList{"veiltext", "--lang"} << "veiltext: the option --lang needs a value";
        QTest::newRow("--lang= without a value") << QStringList{"veiltext", "--lang="} << "veiltext: the option --lang needs a value";
        QTest::newRow("a file name") << QStringList{"veiltext", "notes.txt"} << "veiltext: unexpected argument notes.txt";
        QTest::newRow("after --") << QStringList{"veiltext", "--", "-x"} << "veiltext: unexpected argument -x";
        QTest::newRow("a lone dash") << QStringList{"veiltext", "-"} << "veiltext: unexpected argument -";
    }
    void commandLineError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        const QString error = ui::screens::commandLineError(arguments);
        if (said.isEmpty()) {
            QCOMPARE(error, QString());
            return;
        }
        QCOMPARE(error.section(QLatin1Char('\n'), 0, 0), said);
        QCOMPARE(error.section(QLatin1Char('\n'), 1), QStringLiteral("Try \"veiltext --help\" for the options."));
    }

    // Every language has the usage with the options, the codes and the variable, and the errors.
    void usageInEveryLanguage_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString& code : ui::platform::Localization::supportedLanguages()) {
            QTest::newRow(qPrintable(code)) << code;
        }
    }
    void usageInEveryLanguage()
    {
        QFETCH(QString, code);
        const QString usage = usageText({QStringLiteral("veiltext"), QStringLiteral("--lang"), code});
        QCOMPARE(ui::platform::Localization::languageCode(), code);
        for (const QString& part : {QStringLiteral("veiltext [--lang "), QStringLiteral("-h, --help"),
                                    QStringLiteral("VEILTEXT_ROOT"), QStringLiteral("-platform"),
                                    QStringLiteral("en, zh, ja, ko, hi, es, ru, pt, th")}) {
            QVERIFY2(usage.contains(part), qPrintable(code + QLatin1String(": ") + part));
        }
        QVERIFY(!usage.contains(QLatin1Char('{')));
        const QString error =
            ui::screens::commandLineError({QStringLiteral("veiltext"), QStringLiteral("--lang"), code, QStringLiteral("--x")});
        QVERIFY2(error.contains(QLatin1String("--x")) && error.contains(QLatin1String("veiltext --help")), qPrintable(error));
        QVERIFY(!error.contains(QLatin1Char('{')));
    }

    // The built program, as a person starts it from a terminal.
    void theProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: veiltext [--lang CODE]" << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "VEILTEXT_ROOT" << "";
        QTest::newRow("in Japanese") << QStringList{"--lang", "ja", "--help"} << 0 << "使い方: veiltext" << "";
        // No display is needed for the usage: the xcb platform with no X server.
        QTest::newRow("no display") << QStringList{"-platform", "xcb", "--help"} << 0 << "--lang CODE" << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << "veiltext: unknown option --bogus";
        QTest::newRow("Qt's options are Qt's")
            << QStringList{"-platform", "offscreen", "-style", "fusion", "--frobnicate"} << 2 << ""
            << "veiltext: unknown option --frobnicate\nTry \"veiltext --help\" for the options.";
        QTest::newRow("--lang without its value") << QStringList{"--lang"} << 2 << "" << "needs a value";
        QTest::newRow("a file name") << QStringList{"notes.txt"} << 2 << "" << "unexpected argument notes.txt";
    }
    void theProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // English unless asked otherwise; no X server to find.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VEILTEXT_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(60000));
        const QString stdoutText = QString::fromUtf8(program.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == exitCode, qPrintable(QStringLiteral("exit %1\n%2%3").arg(program.exitCode()).arg(stdoutText, stderrText)));
        if (out.isEmpty()) {
            QCOMPARE(stdoutText, QString());
        } else {
            QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
        }
        if (err.isEmpty()) {
            QCOMPARE(stderrText, QString());
        } else {
            QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
        }
    }
};

QTEST_GUILESS_MAIN(ProgramCommandLineTest)
#include "tst_program_commandline.moc"
