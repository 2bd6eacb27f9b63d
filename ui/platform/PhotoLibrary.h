#pragma once
// The photo library on the desktop: every album is a folder under the pictures folder, named by
// the album's title, and every asset a file in it, its bytes exactly those it was made from.
//
// Changes run in blocks, one block at a time, on the library's own worker thread; a block's
// completion runs there too, after the block. Access can be refused (PhotoAccess, replaceable in
// tests); without it no change runs.

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace ui::platform {

// Raw values as on a phone.
enum class PhotoAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

enum class PhotoError {
    None,
    AccessDenied,
    // The title cannot name a folder: empty, "." or "..", or holding "/" or NUL.
    InvalidAlbumTitle,
    // Something other than a folder has the album's name.
    NameTaken,
    AlbumMissing,
    ReadFailed,
    WriteFailed,
};

struct PhotoAlbum {
    QString title;
    QString path;
};

struct PhotoAsset {
    QString filePath;
    // The name of the file the asset was made from (the stored file may carry a number more).
    QString originalFileName;
};

// Who grants access to the pictures. The desktop's folders are the user's own: always authorised.
class PhotoAccess {
public:
    virtual ~PhotoAccess() = default;
    virtual PhotoAuthorizationStatus status() const = 0;
    // Asks the user (when not determined yet); answer runs once, on any thread.
    virtual void request(std::function<void(PhotoAuthorizationStatus)> answer) = 0;
};

// What a change block may do. Each call returns what it made, or none and records the error.
class PhotoChanges {
public:
    // The album of that exact title, made when missing.
    std::optional<PhotoAlbum> createAlbum(const QString& title);
    // Copies the file at sourcePath into album, byte for byte; never replaces a file there.
    std::optional<PhotoAsset> addFile(const QString& sourcePath, const PhotoAlbum& album);

    // The first failure of the block, None when all went well.
    PhotoError error() const { return firstError; }

private:
    friend class PhotoLibrary;
    explicit PhotoChanges(QString root) : root(std::move(root)) {}
    void fail(PhotoError error);

    QString root;
    PhotoError firstError = PhotoError::None;
};

class PhotoLibrary {
public:
    using Changes = std::function<void(PhotoChanges&)>;
    using Completion = std::function<void(PhotoError error)>;

    static PhotoLibrary& shared();
    // rootPath empty: the pictures folder, looked up at each use.
    explicit PhotoLibrary(QString rootPath = {});
    ~PhotoLibrary();
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

    QString rootPath() const;
    // Whether title can name an album's folder.
    static bool isValidAlbumTitle(const QString& title);

    // None restores the desktop's (always authorised). Shared: a change in flight keeps the one
    // it started with.
    void setAccess(std::shared_ptr<PhotoAccess> access);
    PhotoAuthorizationStatus authorizationStatus() const;
    // Asks for access when not determined yet; handler gets the status on the library's thread.
    void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler);

    // The album of exactly that title, if its folder exists. Any thread.
    std::optional<PhotoAlbum> findAlbum(const QString& title) const;

    // Runs changes on the library's thread after the blocks before it, then completion there with
    // the block's first error (None: every change was made). Without access, changes do not run
    // and completion gets AccessDenied.
    void performChanges(Changes changes, Completion completion);

    // The library's worker thread.
    QThread* thread() const;
    // Blocks until what was posted to the library so far has run. Not from the library's thread,
    // nor while a completion waits for the calling thread.
    void waitUntilIdle();

private:
    struct Worker;
    void post(std::function<void()> work);
    std::shared_ptr<PhotoAccess> access() const;

    QString fixedRoot;
    mutable std::mutex accessLock;
    std::shared_ptr<PhotoAccess> installedAccess;
    std::unique_ptr<Worker> worker;
};

}  // namespace ui::platform
