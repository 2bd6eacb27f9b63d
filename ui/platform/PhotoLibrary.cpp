#include "ui/platform/PhotoLibrary.h"

#include "ui/platform/FileReader.h"
#include "ui/platform/LocalFiles.h"
#include "ui/platform/Paths.h"

#include "system/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <future>
#include <sys/stat.h>

namespace ui::platform {

namespace {

class DesktopPhotoAccess : public PhotoAccess {
public:
    PhotoAuthorizationStatus status() const override { return PhotoAuthorizationStatus::Authorized; }
    void request(std::function<void(PhotoAuthorizationStatus)> answer) override
    {
        answer(PhotoAuthorizationStatus::Authorized);
    }
};

bool existsAtAll(const QFileInfo& info)
{
    // A dangling symbolic link does not "exist", yet its name is taken.
    return info.exists() || info.isSymLink();
}

// "IMG.JPG", then "IMG (1).JPG", "IMG (2).JPG", ...
QString numberedName(const QString& name, int number)
{
    if (number == 0) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(suffix);
}

constexpr int maxNumberedNames = 100000;
constexpr qint64 copyChunk = 1 << 20;

}  // namespace

// ---- changes ------------------------------------------------------------------------------------

void PhotoChanges::fail(PhotoError error)
{
    if (firstError == PhotoError::None) {
        firstError = error;
    }
}

std::optional<PhotoAlbum> PhotoChanges::createAlbum(const QString& title)
{
    if (!PhotoLibrary::isValidAlbumTitle(title)) {
        fail(PhotoError::InvalidAlbumTitle);
        return std::nullopt;
    }
    QDir rootDir(root);
    const QString path = rootDir.filePath(title);
    const QFileInfo info(path);
    if (info.isDir()) {
        return PhotoAlbum{title, path};
    }
    if (existsAtAll(info)) {
        fail(PhotoError::NameTaken);  // never replace a file by an album
        return std::nullopt;
    }
    // The album is the user's alone (0700); the pictures folder around it is the user's own.
    if (!rootDir.mkpath(QStringLiteral(".")) || !LocalFiles::makePrivateDirectory(path)) {
        fail(PhotoError::WriteFailed);
        return std::nullopt;
    }
    return PhotoAlbum{title, path};
}

std::optional<PhotoAsset> PhotoChanges::addFile(const QString& sourcePath, const PhotoAlbum& album)
{
    if (!QFileInfo(album.path).isDir()) {
        fail(PhotoError::AlbumMissing);
        return std::nullopt;
    }
    const QString name = QFileInfo(sourcePath).fileName();
    // The source sits in the documents folder, where anything may have taken its name: only a
    // regular file is copied, never a pipe or a device. It is copied in pieces, so any size.
    QFile in;
    if (name.isEmpty() || FileReader::open(in, sourcePath, FileReader::unbounded) != FileReader::Refusal::None) {
        fail(PhotoError::ReadFailed);
        return std::nullopt;
    }
    const QDir dir(album.path);
    // Copied aside (without a name where the file system allows) and given its name only once
    // complete: a program ended meanwhile leaves no half picture in the album. The picture
    // holds a secret: 0600, narrowed by the umask.
    const auto encoded = [&dir](const QString& fileName) {
        return QFile::encodeName(dir.filePath(fileName)).toStdString();
    };
    ::platform::StagedFile out(encoded(name), S_IRUSR | S_IWUSR);
    if (!out.ok()) {
        fail(PhotoError::WriteFailed);
        return std::nullopt;
    }
    while (true) {
        const QByteArray chunk = in.read(copyChunk);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                fail(PhotoError::ReadFailed);
                return std::nullopt;
            }
            break;
        }
        if (out.write(chunk.constData(), static_cast<std::size_t>(chunk.size())) != 0) {
            fail(PhotoError::WriteFailed);
            return std::nullopt;
        }
    }
    // Only a free name is taken: a picture already there is never overwritten.
    for (int number = 0; number < maxNumberedNames; ++number) {
        const QString fileName = numberedName(name, number);
        const int placed = out.place(encoded(fileName), false);
        if (placed == 0) {
            return PhotoAsset{dir.filePath(fileName), name};
        }
        if (placed != EEXIST) {
            break;
        }
    }
    fail(PhotoError::WriteFailed);
    return std::nullopt;
}

// ---- library ------------------------------------------------------------------------------------

// A thread of the library's own with a plain job list: it runs without an event loop, so it keeps
// working (and drains what is left at destruction) whether or not the application object exists.
struct PhotoLibrary::Worker : QThread {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;

    Worker()
    {
        setObjectName(QStringLiteral("PhotoLibrary"));
        start();
    }
    ~Worker() override
    {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        wake.notify_one();
        wait();
    }
    void post(std::function<void()> job)
    {
        {
            std::lock_guard guard(lock);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
    void run() override
    {
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty()) {
                    return;  // stopping, and nothing posted is left undone
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }
};

PhotoLibrary& PhotoLibrary::shared()
{
    static PhotoLibrary library;
    return library;
}

PhotoLibrary::PhotoLibrary(QString rootPath) : fixedRoot(std::move(rootPath)), worker(std::make_unique<Worker>())
{
}

PhotoLibrary::~PhotoLibrary() = default;

QString PhotoLibrary::rootPath() const
{
    return fixedRoot.isEmpty() ? Paths::pictures() : fixedRoot;
}

bool PhotoLibrary::isValidAlbumTitle(const QString& title)
{
    return !title.isEmpty() && title != QLatin1String(".") && title != QLatin1String("..") &&
           !title.contains(QLatin1Char('/')) && !title.contains(QChar(u'\0'));
}

void PhotoLibrary::setAccess(std::shared_ptr<PhotoAccess> access)
{
    std::lock_guard guard(accessLock);
    installedAccess = std::move(access);
}

std::shared_ptr<PhotoAccess> PhotoLibrary::access() const
{
    static const auto desktop = std::make_shared<DesktopPhotoAccess>();
    std::lock_guard guard(accessLock);
    return installedAccess ? installedAccess : desktop;
}

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    return access()->status();
}

void PhotoLibrary::requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler)
{
    const std::shared_ptr<PhotoAccess> granter = access();
    const PhotoAuthorizationStatus status = granter->status();
    if (status != PhotoAuthorizationStatus::NotDetermined) {
        post([handler = std::move(handler), status] { handler(status); });
        return;
    }
    granter->request([this, handler = std::move(handler)](PhotoAuthorizationStatus answer) {
        post([handler, answer] { handler(answer); });
    });
}

std::optional<PhotoAlbum> PhotoLibrary::findAlbum(const QString& title) const
{
    if (!isValidAlbumTitle(title)) {
        return std::nullopt;  // "", "." and ".." would name the pictures folder or its parent
    }
    const QString path = QDir(rootPath()).filePath(title);
    if (!QFileInfo(path).isDir()) {
        return std::nullopt;
    }
    return PhotoAlbum{title, path};
}

void PhotoLibrary::performChanges(Changes changes, Completion completion)
{
    post([this, root = rootPath(), changes = std::move(changes), completion = std::move(completion)] {
        if (authorizationStatus() != PhotoAuthorizationStatus::Authorized) {
            if (completion) {
                completion(PhotoError::AccessDenied);
            }
            return;
        }
        PhotoChanges request(root);
        if (changes) {
            changes(request);
        }
        if (completion) {
            completion(request.error());
        }
    });
}

QThread* PhotoLibrary::thread() const
{
    return worker.get();
}

void PhotoLibrary::waitUntilIdle()
{
    if (QThread::currentThread() == worker.get()) {
        return;
    }
    std::promise<void> reached;
    std::future<void> done = reached.get_future();
    worker->post([&reached] { reached.set_value(); });
    done.wait();
}

void PhotoLibrary::post(std::function<void()> work)
{
    worker->post(std::move(work));
}

}  // namespace ui::platform
