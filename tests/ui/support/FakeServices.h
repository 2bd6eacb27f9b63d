#pragma once
// Stand-ins for what leaves the process: the URL opener, the idle inhibitor, photo access and the
// image picker. The fixture installs a fresh set for every test function.

#include "ui/platform/IdleInhibitor.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/PhotoLibrary.h"
#include "ui/platform/UrlOpener.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <memory>

namespace ui::test {

class FakeUrlOpener : public platform::UrlOpener {
public:
    QList<QUrl> opened;  // every URL open() was given, refused ones too
    bool refuse = false;

    bool canOpen(const QUrl&) const override { return !refuse; }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return !refuse;
    }
};

class FakeIdleInhibitor : public platform::IdleInhibitor {
public:
    QStringList calls;  // "inhibit" and "uninhibit", in order
    QString lastReason;

    void inhibit(const QString& reason) override
    {
        calls << QStringLiteral("inhibit");
        lastReason = reason;
    }
    void uninhibit() override { calls << QStringLiteral("uninhibit"); }
};

class FakePhotoAccess : public platform::PhotoAccess {
public:
    using Status = platform::PhotoAuthorizationStatus;
    std::atomic<Status> current{Status::Authorized};
    std::atomic<Status> answer{Status::Authorized};  // what asking the user gives
    std::atomic<int> requests{0};

    Status status() const override { return current.load(); }
    void request(std::function<void(Status)> reply) override
    {
        ++requests;
        current.store(answer.load());
        reply(current.load());
    }
};

class FakeImagePicker : public platform::ImagePicker {
public:
    QList<platform::PickedAsset> result;  // what the next pick hands back
    int picks = 0;

    void pick(QWidget* parent, Completion completion) override;
};

struct FakeServices {
    FakeUrlOpener urlOpener;
    FakeIdleInhibitor idleInhibitor;
    // Shared with the photo library, which may still be using it when the test ends.
    std::shared_ptr<FakePhotoAccess> photoAccess = std::make_shared<FakePhotoAccess>();
    FakeImagePicker imagePicker;

    void install();
    void uninstall();
};

}  // namespace ui::test
