// What a text and a password leave behind: after a marked text is typed, encrypted, decrypted and
// cleaned, and the lock screen has come and gone, no writable memory of the process holds either
// marker in UTF-8, nor in UTF-16 outside the GUI thread's heap (the stacks of the queue's threads,
// ended or idle, included).

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextView.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/password/LockScreenViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;

namespace {

// Scratch memory outside the heap, left out of the scan: the marker's bytes and the scan's
// buffer live here, so the scan does not find its own copies.
class Scratch {
public:
    explicit Scratch(std::size_t size) : size(size)
    {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~Scratch()
    {
        if (base != nullptr) {
            explicit_bzero(base, size);
            munmap(base, size);
        }
    }
    unsigned char* data() const { return base; }
    std::size_t bytes() const { return size; }
    bool contains(std::uintptr_t from, std::uintptr_t to) const
    {
        const auto b = reinterpret_cast<std::uintptr_t>(base);
        return from < b + size && b < to;
    }

private:
    unsigned char* base = nullptr;
    std::size_t size;
};

struct Hit {
    std::string mapping;
    std::uintptr_t address;
    bool utf16;
};

// Every place in the process's writable mappings (but the scratch) where needle8 or needle16
// occurs.
std::vector<Hit> scanWritableMemory(const Scratch& scratch, const unsigned char* needle8, std::size_t length8,
                                    const unsigned char* needle16, std::size_t length16, unsigned char* buffer,
                                    std::size_t bufferSize)
{
    std::vector<Hit> hits;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    const int mem = open("/proc/self/mem", O_RDONLY);
    if (maps == nullptr || mem < 0) {
        if (maps != nullptr) {
            std::fclose(maps);
        }
        if (mem >= 0) {
            close(mem);
        }
        return {{"cannot read /proc/self", 0, false}};
    }
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long from = 0;
        unsigned long to = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%lx-%lx %7s", &from, &to, perms) != 3 || perms[0] != 'r' || perms[1] != 'w') {
            continue;
        }
        if (scratch.contains(from, to)) {
            continue;
        }
        const std::size_t overlap = std::max(length8, length16);
        for (unsigned long at = from; at < to;) {
            const std::size_t want = std::min<std::size_t>(bufferSize, to - at);
            const ssize_t got = pread(mem, buffer, want, static_cast<off_t>(at));
            if (got <= 0) {
                break;
            }
            const auto n = static_cast<std::size_t>(got);
            for (const auto& [needle, length, utf16] : {std::tuple{needle8, length8, false}, std::tuple{needle16, length16, true}}) {
                for (std::size_t i = 0; i + length <= n; ++i) {
                    if (buffer[i] == needle[0] && std::memcmp(buffer + i, needle, length) == 0) {
                        std::string name(line);
                        name.erase(name.find_last_not_of('\n') + 1);
                        hits.push_back({name, at + i, utf16});
                    }
                }
            }
            if (n < want || at + n >= to) {
                break;
            }
            at += n - std::min(n, overlap);  // a marker across two reads is found too
        }
    }
    std::fclose(maps);
    close(mem);
    explicit_bzero(buffer, bufferSize);
    return hits;
}

}  // namespace

class ScreensMemoryTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

    template <typename T>
    static T* find(const char* name)
    {
        T* widget = Screen::main()->findChild<T*>(QLatin1String(name));
        if (widget == nullptr) {
            qWarning("no widget named %s", name);
        }
        return widget;
    }
    // The masked field of the screen on top, by its name.
    static QWidget* fieldOfTopScreen(const char* name)
    {
        QWidget* field = Presenter::shared().topController()->view()->findChild<QWidget*>(QLatin1String(name));
        return field != nullptr ? field->findChild<QWidget*>(QStringLiteral("textField")) : nullptr;
    }
    static void typeInto(QWidget* widget, const QString& text)
    {
        widget->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(widget, text);
    }
    void click(const char* name)
    {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
        fixture.settle();
    }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    // A person's session in the window, all from the keyboard and the mouse: the password typed
    // into the password screen, a marked text typed into the plain area (ending in blanks and a
    // line break, which the engine trims but the screen keeps), Encrypt, the plain area emptied,
    // Decrypt, Clean, and the lock screen opened and unlocked with the typed password.
    void cleanLeavesNoPlainText()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine, unwiped by design, and maps "
              "terabytes of shadow memory: the scan means something in the plain build only");
#endif
        Scratch scratch(1 << 20);
        QVERIFY(scratch.data() != nullptr);
        // The markers: ASCII, random, so that nothing else in the process holds them by chance.
        constexpr std::size_t length = 40;
        unsigned char* marker8 = scratch.data();
        unsigned char* marker16 = scratch.data() + 64;
        unsigned char* password8 = scratch.data() + 256;
        unsigned char* password16 = scratch.data() + 320;
        unsigned char* buffer = scratch.data() + 4096;
        const std::size_t bufferSize = scratch.bytes() - 4096;
        std::random_device seed;
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
        std::memcpy(marker8, "VEILTEXT-MARK-", 14);
        std::memcpy(password8, "VEILTEXT-PASS-", 14);
        for (std::size_t i = 14; i < length; ++i) {
            marker8[i] = static_cast<unsigned char>(digits[seed() % 32]);
            password8[i] = static_cast<unsigned char>(digits[seed() % 32]);
        }
        for (std::size_t i = 0; i < length; ++i) {
            marker16[2 * i] = marker8[i];
            marker16[2 * i + 1] = 0;
            password16[2 * i] = password8[i];
            password16[2 * i + 1] = 0;
        }
        const auto asText = [](const unsigned char* ascii) {
            QString text;
            for (std::size_t i = 0; i < length; ++i) {
                text += QChar(ascii[i]);
            }
            return text;
        };

        auto* screen = new FirstViewController;
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
        // The first appearance asks for the session password.
        {
            QString password = asText(password8);
            typeInto(fieldOfTopScreen("passwordATextField"), password);
            typeInto(fieldOfTopScreen("passwordBTextField"), password);
            std::fill(password.begin(), password.end(), QChar(u'.'));
        }
        click("setButton");
        QVERIFY(screen->textSession().hasPassword());

        auto* plain = find<TextView>("decryptedTextView");
        auto* envelope = find<TextView>("encryptedTextView");
        QVERIFY(plain != nullptr && envelope != nullptr);
        {
            // The text as a person's would be: the marker in every line, blanks and a line
            // break after the last (a text of some 550 bytes).
            QString text = QStringLiteral("Dear friend, ");
            const QString marker = asText(marker8);
            for (int line = 0; line < 12; ++line) {
                text += QStringLiteral("code ") + marker + QLatin1Char(' ');
            }
            text += QStringLiteral("   ");
            typeInto(plain, text);
            std::fill(text.begin(), text.end(), QChar(u'.'));
            // A CRLF, as one key press delivers it: the area takes it as a line break.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r\n"));
            QApplication::sendEvent(plain, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r\n"));
            QApplication::sendEvent(plain, &release);
        }
        QVERIFY(plain->text().endsWith(QStringLiteral("   \n")));
        QVERIFY(plain->document()->characterCount() > 500);
        click("encryptButton");
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).textSession().isRunning(), 60000);
        fixture.settle();
        QVERIFY(!envelope->document()->isEmpty());
        plain->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(plain, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(plain, Qt::Key_Backspace);
        QVERIFY(plain->document()->isEmpty());
        QTest::keyClick(plain, Qt::Key_Escape);  // done editing: Clean shows again
        fixture.settle();
        click("decryptButton");
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).textSession().isRunning(), 60000);
        fixture.settle();
        QVERIFY(plain->document()->characterCount() > 500);
        click("cleanButton");
        QVERIFY(plain->document()->isEmpty());

        // Leaving with the lock screen on, and coming back through it.
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
        screen->resolveOnLeave();
        fixture.settle();
        QVERIFY(qobject_cast<LockScreenViewController*>(Presenter::shared().topController()) != nullptr);
        {
            QString password = asText(password8);
            typeInto(fieldOfTopScreen("passwordATextField"), password);
            std::fill(password.begin(), password.end(), QChar(u'.'));
        }
        QTest::keyClick(fieldOfTopScreen("passwordATextField"), Qt::Key_Return);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), screen);

        screenOf(screen).jobs().waitUntilIdle();
        fixture.settle();
        QCoreApplication::processEvents();

        QStringList found;
        for (const auto& [name, needle8, needle16] :
             {std::tuple{"the text", marker8, marker16}, std::tuple{"the password", password8, password16}}) {
            for (const Hit& hit : scanWritableMemory(scratch, needle8, length, needle16, 2 * length, buffer,
                                                     bufferSize)) {
                // Qt's text document, its layouts and its line edits free their UTF-16 copies of
                // a text unwiped, in the GUI thread's heap, out of this program's reach;
                // everywhere else (the threads' stacks, the workers' heaps) and in UTF-8 nothing
                // may be left.
                if (hit.utf16 && hit.mapping.find("[heap]") != std::string::npos) {
                    continue;
                }
                found << QStringLiteral("%1 in %2 at 0x%3 in %4")
                             .arg(QLatin1String(name))
                             .arg(hit.utf16 ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8"))
                             .arg(hit.address, 0, 16)
                             .arg(QString::fromStdString(hit.mapping));
            }
        }
        Screen::main()->applicationWindow()->setRootViewController(nullptr);
        delete screen;
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ScreensMemoryTest)
#include "tst_screens_memory.moc"
