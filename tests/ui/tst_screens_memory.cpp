// What a text leaves behind: after Encrypt and Decrypt of a marked text, Clean, and the jobs'
// end, no writable memory of the process holds the marker in UTF-8, nor in UTF-16 outside the
// GUI thread's heap (the stacks of the queue's threads, ended or idle, included).

#include "tests/ui/support/MainScreenProbe.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/main/FirstViewController.h"

#include <QTest>

#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using ui::test::probe;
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

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }


    void cleanLeavesNoPlainText()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine, unwiped by design, and maps "
              "terabytes of shadow memory: the scan means something in the plain build only");
#endif
        Scratch scratch(1 << 20);
        QVERIFY(scratch.data() != nullptr);
        // The marker: ASCII, random, so that nothing else in the process holds it by chance.
        constexpr std::size_t length = 40;
        unsigned char* marker8 = scratch.data();
        unsigned char* marker16 = scratch.data() + 64;
        unsigned char* buffer = scratch.data() + 4096;
        const std::size_t bufferSize = scratch.bytes() - 4096;
        std::random_device seed;
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
        std::memcpy(marker8, "VEILTEXT-MARK-", 14);
        for (std::size_t i = 14; i < length; ++i) {
            marker8[i] = static_cast<unsigned char>(digits[seed() % 32]);
        }
        for (std::size_t i = 0; i < length; ++i) {
            marker16[2 * i] = marker8[i];
            marker16[2 * i + 1] = 0;
        }

        auto* screen = new FirstViewController;
        probe(screen).skipFirstAppearance();
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery"));
        {
            // The text as a person's would be: the marker inside some words, over a few lines.
            QString text = QStringLiteral("Dear friend,\nthe code is ");
            for (std::size_t i = 0; i < length; ++i) {
                text += QChar(marker8[i]);
            }
            text += QStringLiteral(" and nothing else.\nYours");
            probe(screen).decryptedTextView()->setText(text);
            std::fill(text.begin(), text.end(), QChar(u'.'));
        }
        screen->encryptOnButtonPressed();
        QTRY_VERIFY_WITH_TIMEOUT(!probe(screen).isTextOperationRunning(), 60000);
        QVERIFY(!probe(screen).encryptedTextView()->document()->isEmpty());
        probe(screen).decryptedTextView()->setText(QString());
        screen->decryptOnButtonPressed();
        QTRY_VERIFY_WITH_TIMEOUT(!probe(screen).isTextOperationRunning(), 60000);
        QVERIFY(probe(screen).decryptedTextView()->document()->characterCount() > int(length));
        screen->cleanOnButtonPressed();
        probe(screen).jobs().waitUntilIdle();
        fixture.settle();
        QCoreApplication::processEvents();

        const std::vector<Hit> hits = scanWritableMemory(scratch, marker8, length, marker16, 2 * length, buffer,
                                                         bufferSize);
        QStringList found;
        for (const Hit& hit : hits) {
            // Qt's text document and its layouts free their UTF-16 copies of a text unwiped, in
            // the GUI thread's heap, out of this program's reach; everywhere else (the threads'
            // stacks, the workers' heaps) and in UTF-8 nothing may be left.
            if (hit.utf16 && hit.mapping.find("[heap]") != std::string::npos) {
                continue;
            }
            found << QStringLiteral("%1 at 0x%2 in %3")
                         .arg(hit.utf16 ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8"))
                         .arg(hit.address, 0, 16)
                         .arg(QString::fromStdString(hit.mapping));
        }
        Screen::main()->applicationWindow()->setRootViewController(nullptr);
        delete screen;
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ScreensMemoryTest)
#include "tst_screens_memory.moc"
