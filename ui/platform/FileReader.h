#pragma once
// The one way the program opens a file that a person chose (in the file list, in the picture
// picker) or that sits in its folders.
//
// Only a regular file is opened, after following links: a link to a device (/dev/zero never
// ends), to a named pipe (it waits for a writer), to a folder or a socket is refused by the
// file's status before it is opened, so that a device is never opened at all, and again on what
// was opened (O_NONBLOCK: a pipe put in its place meanwhile opens at once and is refused, never
// waited on). A file larger than the bound its caller gives is refused before it is read, and so
// is one that grew beyond it while it was read.
//
// read() and open() are for the platform's queues and the job runner: a slow disk then holds a
// job, never the window. examine() and nameTaken() look at a name's status only and may run
// anywhere.

#include <QByteArray>
#include <QString>

#include <functional>
#include <limits>

class QFile;

namespace ui::platform {

class FileReader {
public:
    // Why a file was not read.
    enum class Refusal {
        None,            // it was read (or, for examine, it would be)
        Missing,         // nothing at the name, or a link that leads nowhere
        NotRegularFile,  // after following links: a folder, a device, a named pipe, a socket
        TooLarge,        // larger than the bound
        Unreadable,      // the system refused to open or to read it (reason says why)
    };

    // The largest picture file opened (a carrier photograph or a steganogram), in bytes.
    static constexpr qint64 maxPictureFileBytes = 250'000'000;
    static constexpr qint64 unbounded = std::numeric_limits<qint64>::max();

    struct Examined {
        Refusal refusal = Refusal::None;
        // The file's size, when it is a regular file.
        qint64 size = 0;
        // The system's error, when its status could not be read.
        int error = 0;
    };
    // What path names after following links, from its status alone: nothing is opened.
    static Examined examine(const QString& path, qint64 maxBytes = unbounded);

    // Whether anything at all has that name: a link that leads nowhere, a pipe or a folder take
    // a name as a file does.
    static bool nameTaken(const QString& path);

    struct Contents {
        Refusal refusal = Refusal::Unreadable;
        QByteArray bytes;
        // The system's words for an unreadable file; empty otherwise.
        QString reason;
        bool succeeded() const { return refusal == Refusal::None; }
    };
    // The whole file, at most maxBytes.
    static Contents read(const QString& path, qint64 maxBytes);

    // Opens path read-only in file, for reading in pieces, under the same checks. None when file
    // is open; otherwise it stays closed.
    static Refusal open(QFile& file, const QString& path, qint64 maxBytes, QString* reason = nullptr);

    // Called with the path just before every open, on the thread that opens (tests see where
    // files are opened). Returns the observer it replaces; none removes it.
    using OpenObserver = std::function<void(const QString& path)>;
    static OpenObserver setOpenObserver(OpenObserver observer);
};

}  // namespace ui::platform
