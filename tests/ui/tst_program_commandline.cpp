// The program's command line: -h and --help print the usage (the options, the nine language
// codes, the data root variable), --version the version the about page shows, and both end with
// 0; an unknown option, --lang without its value, or an argument that is no option is said on
// stderr and ends with 2; Qt's own options (-platform NAME, ...) are Qt's. All of it before any
// window or display is needed. Checked on the parser and on the built program itself, started
// without a display and without a platform named.

#include "ui/platform/Localization.h"
#include "ui/screens/application/Program.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace ui::screens;

class ProgramCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row: usageText switches the process language to the --lang code it is
    // given (checked in usageInEveryLanguage), so English is put back for the rows that expect
    // English messages.
    void cleanup() { ui::platform::Localization::setLanguage(QStringLiteral("en")); }

    // The first element is the program's own name and is never read as an option, so {"--help"}
    // alone asks for nothing. A "--" ends the options. A word that fills the value of --lang or of
    // a Qt option such as -title is a value, not a request.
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
        QTest::newRow("a Qt option's value") << QStringList{"veiltext", "-title", "--help"} << false;
        // Asking for the version does not hide a request for the usage: both present still give
        // the usage.
        QTest::newRow("with --version") << QStringList{"veiltext", "--version", "--help"} << true;
    }
    void asksForUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, usage);
        // Qualified because the slot has the same name as the function it tests and would
        // otherwise hide it.
        QCOMPARE(ui::screens::asksForUsage(arguments), usage);
    }

    void asksForVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("version");
        QTest::newRow("--version") << QStringList{"veiltext", "--version"} << true;
        QTest::newRow("after Qt's options") << QStringList{"veiltext", "-style", "fusion", "--version"} << true;
        QTest::newRow("none") << QStringList{"veiltext"} << false;
        // With both present, asksForVersion answers false, so only the usage is printed.
        QTest::newRow("the usage wins") << QStringList{"veiltext", "--version", "-h"} << false;
        QTest::newRow("after --") << QStringList{"veiltext", "--", "--version"} << false;
        QTest::newRow("--lang's value") << QStringList{"veiltext", "--lang", "--version"} << false;
        // Only the double-dash form is ours; the single-dash spelling is not taken as a request
        // for the version.
        QTest::newRow("-version is no option of ours") << QStringList{"veiltext", "-version"} << false;
    }
    void asksForVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, version);
        QCOMPARE(ui::screens::asksForVersion(arguments), version);
    }

    // The raw arguments: Qt's options and their values are passed over by name.
    void commandLineError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        // An empty expected text means no error at all: the slot then requires a null string and
        // skips the hint check.
        QTest::newRow("none") << QStringList{"veiltext"} << "";
        QTest::newRow("a language") << QStringList{"veiltext", "--lang", "th"} << "";
        QTest::newRow("a language, joined") << QStringList{"veiltext", "--lang=pt"} << "";
        // The row checks only that an unknown code is no command-line error; the English fallback
        // and its warning are not looked at here.
        QTest::newRow("a code Veiltext lacks: English, with a warning") << QStringList{"veiltext", "--lang", "xx"} << "";
        QTest::newRow("unknown long option") << QStringList{"veiltext", "--bogus"} << "veiltext: unknown option --bogus";
        // The message names the program by its base name: "/usr/bin/veiltext" still yields
        // "veiltext: unknown option -x".
        QTest::newRow("unknown short option") << QStringList{"/usr/bin/veiltext", "-x"} << "veiltext: unknown option -x";
        QTest::newRow("after a language") << QStringList{"veiltext", "--lang", "en", "--nope"} << "veiltext: unknown option --nope";
        QTest::newRow("--lang without a value") << QStringList{"veiltext", "--lang"} << "veiltext: the option --lang needs a value";
        QTest::newRow("--lang= without a value") << QStringList{"veiltext", "--lang="} << "veiltext: the option --lang needs a value";
        QTest::newRow("a file name") << QStringList{"veiltext", "notes.txt"} << "veiltext: unexpected argument notes.txt";
        // After "--" even "-x" is a plain argument, so it is reported as unexpected rather than as
        // an unknown option.
        QTest::newRow("after --") << QStringList{"veiltext", "--", "-x"} << "veiltext: unexpected argument -x";
        QTest::newRow("a lone dash") << QStringList{"veiltext", "-"} << "veiltext: unexpected argument -";
        // Qt options with values swallow the next word: "-qwindowtitle notes.txt" and "-display
        // :0" leave nothing unexpected. The double-dash "--style" and the joined
        // "-stylesheet=a.qss" are Qt's too.
        QTest::newRow("Qt's options and their values")
            << QStringList{"veiltext", "-platform", "offscreen", "--style", "fusion", "-reverse", "-stylesheet=a.qss",
                           "-qwindowtitle", "notes.txt", "-display", ":0", "-name", "vt", "--lang", "ja"}
            << "";
        QTest::newRow("an unknown option among Qt's")
            << QStringList{"veiltext", "-platform", "xcb", "--frobnicate"} << "veiltext: unknown option --frobnicate";
        QTest::newRow("a Qt option without its value") << QStringList{"veiltext", "-platform"}
                                                       << "veiltext: the option -platform needs a value";
        // -reverse takes no value, so the word after it is left over and counts as an unexpected
        // argument.
        QTest::newRow("an argument after a Qt flag") << QStringList{"veiltext", "-reverse", "notes.txt"}
                                                     << "veiltext: unexpected argument notes.txt";
        QTest::newRow("--version") << QStringList{"veiltext", "--version"} << "";
    }
    void commandLineError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        // The error has two parts: the message on its first line, then the hint. For "--bogus"
        // that is "veiltext: unknown option --bogus" followed by the hint line.
        const QString error = ui::screens::commandLineError(arguments);
        if (said.isEmpty()) {
            QCOMPARE(error, QString());
            return;
        }
        QCOMPARE(error.section(QLatin1Char('\n'), 0, 0), said);
        // section(..., 1) returns everything from the second line on, so any third line would make
        // this comparison fail.
        QCOMPARE(error.section(QLatin1Char('\n'), 1), QStringLiteral("Try \"veiltext --help\" for the options."));
    }

    // Every language has the usage with the options, the codes and the variable, and the errors.
    void usageInEveryLanguage_data()
    {
        QTest::addColumn<QString>("code");
        // One row per supported language, named by its code.
        for (const QString& code : ui::platform::Localization::supportedLanguages()) {
            QTest::newRow(qPrintable(code)) << code;
        }
    }
    void usageInEveryLanguage()
    {
        QFETCH(QString, code);
        // The --lang code among the arguments switches the process language before the usage is
        // built, which the next line confirms.
        const QString usage = usageText({QStringLiteral("veiltext"), QStringLiteral("--lang"), code});
        QCOMPARE(ui::platform::Localization::languageCode(), code);
        // These parts stay untranslated in every language: the command form, the option names, the
        // data root variable, Qt's -platform, and the nine codes in this order.
        for (const QString& part : {QStringLiteral("veiltext [--lang "), QStringLiteral("-h, --help"),
                                    QStringLiteral("--version"),
                                    QStringLiteral("VEILTEXT_ROOT"), QStringLiteral("-platform"),
                                    QStringLiteral("en, zh, ja, ko, hi, es, ru, pt, th")}) {
            QVERIFY2(usage.contains(part), qPrintable(code + QLatin1String(": ") + part));
        }
        // A '{' left in the text would be a placeholder that was never filled in.
        QVERIFY(!usage.contains(QLatin1Char('{')));
        // The unknown option comes after a language, so the error is translated; it must still
        // name the option and give the untranslated "veiltext --help".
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
        // out and err are texts to find in each stream. Empty means that stream must stay entirely
        // empty.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: veiltext [--lang CODE]" << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "VEILTEXT_ROOT" << "";
        QTest::newRow("in Japanese") << QStringList{"--lang", "ja", "--help"} << 0 << "使い方: veiltext" << "";
        QTest::newRow("the xcb platform named") << QStringList{"-platform", "xcb", "--help"} << 0 << "--lang CODE" << "";
        // Because the text includes its newline, the version line must end with "\n" on stdout.
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Veiltext 3.6 PRO\n" << "";
        QTest::newRow("--version after Qt's options")
            << QStringList{"-platform", "xcb", "-style", "fusion", "--version"} << 0 << "Veiltext 3.6 PRO\n" << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << "veiltext: unknown option --bogus";
        QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << "" << "veiltext: unknown option -x";
        // Here stderr must hold both lines, the message and the hint, exactly as the parser tests
        // expect them.
        QTest::newRow("Qt's options are Qt's")
            << QStringList{"-platform", "offscreen", "-style", "fusion", "--frobnicate"} << 2 << ""
            << "veiltext: unknown option --frobnicate\nTry \"veiltext --help\" for the options.";
        QTest::newRow("a Qt option without its value") << QStringList{"-style"} << 2 << "" << "needs a value";
        QTest::newRow("--lang without its value") << QStringList{"--lang"} << 2 << "" << "needs a value";
        QTest::newRow("a file name") << QStringList{"notes.txt"} << 2 << "" << "unexpected argument notes.txt";
        // Only the file name is checked, because with --lang=ru the rest of the message is in
        // Russian.
        QTest::newRow("a file name after a language") << QStringList{"--lang=ru", "notes.txt"} << 2 << ""
                                                      << "notes.txt";
    }
    void theProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // English unless asked otherwise; no display to find and no platform named, as in a
        // terminal without a desktop: Qt would look for an X server.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // LANGUAGE is removed so that only LC_ALL sets the locale the program starts in.
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // With no display and no platform named, a row only passes if the program answers and
        // exits before Qt needs a display.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(environment);
        // VEILTEXT_PROGRAM is a macro naming the built program's path; the arguments go to it
        // without the program name.
        program.start(QStringLiteral(VEILTEXT_PROGRAM), arguments);
        // Up to 60 s; a timeout fails the row before any output is read.
        QVERIFY(program.waitForFinished(60000));
        const QString stdoutText = QString::fromUtf8(program.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(program.readAllStandardError());
        // A crash fails here, before the exit code is compared.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // On a wrong exit code, the message shows the actual code followed by both streams, so the
        // failure can be read from the log.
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

// Only a QCoreApplication is created, so the parser functions and the child program are all tested
// without a GUI application in the test process.
QTEST_GUILESS_MAIN(ProgramCommandLineTest)
#include "tst_program_commandline.moc"
