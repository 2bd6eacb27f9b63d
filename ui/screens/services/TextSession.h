#pragma once
// The session: the encryptor made from the session password, and the text jobs run with it.
// Encrypt and Decrypt run as jobs on the job queue it is given (one at a time with whatever else
// runs there); each job owns copies of its inputs and the session, so nothing the window does
// meanwhile reaches it. Results and failures come back as signals on the GUI thread, after
// jobEnded(). The session also keeps the record of decryptions that the review request reads.

#include "ui/platform/JobRunner.h"
#include "ui/screens/services/EngineMessage.h"

#include "encengine/textengine/Encryptor.h"

#include <QObject>
#include <QString>

#include <memory>

namespace ui::screens {

class TextSession : public QObject {
    Q_OBJECT
public:
    // Jobs go on jobs, which must outlive every job started here.
    explicit TextSession(platform::JobQueue& jobs, QObject* parent = nullptr);
    ~TextSession() override;

    // A new encryptor for password with the algorithm of that code; the previous one is let go
    // (running jobs keep theirs). Emits passwordSet with the password's strength weight.
    void setPassword(const QString& password, int algorithm);
    // Wipes the encryptor's keys and forgets it. Emits passwordRemoved.
    void removePassword();
    // Takes an encryptor made elsewhere as it is (none forgets the current one, unwiped).
    void adoptEncryptor(std::shared_ptr<encengine::Encryptor> encryptor);
    bool hasPassword() const { return session != nullptr; }
    // The encryptor, shared with the jobs running on it; none without a password.
    const std::shared_ptr<encengine::Encryptor>& encryptor() const { return session; }
    // A live encryptor takes the algorithm of that code for its next encryption.
    void followAlgorithm(int algorithm);

    struct EncryptionOptions {
        int finalEncoding = 0;
        int spacing = 0;
        bool compress = true;
    };
    // Starts encrypting plain; false (and nothing runs) without a password or while a text job
    // runs. Ends with encrypted or encryptionFailed.
    bool encrypt(const QString& plain, EncryptionOptions options);
    // Starts decrypting an encrypted text; false as for encrypt. Ends with decrypted or
    // decryptionFailed.
    bool decrypt(const QString& encrypted);
    // An Encrypt or Decrypt job is running.
    bool isRunning() const { return running; }

    // The decryptions whose text reached the screen, and whether the last one failed (the
    // review request reads both).
    int decryptionCounter() const { return decryptions; }
    bool lastDecryptionFailed() const { return lastFailed; }
    void setDecryptionCounter(int count) { decryptions = count; }
    void setLastDecryptionFailed(bool failed) { lastFailed = failed; }
    // One more decryption shown, or one that failed.
    void countDecryption(bool succeeded);

    // Wipes a working copy of a text before it is freed; a string still shared (with a text area,
    // say) is only let go. Every copy of a plain text the session or the screen makes goes so.
    static void wipeCopy(QString& text);

signals:
    void passwordSet(int strengthWeight);
    void passwordRemoved();
    // A text job ended; its result signal follows.
    void jobEnded();
    // The engine's text for plain, and the comment of the algorithm that made it.
    void encrypted(const QString& plain, const QString& encryptedText,
                   const QString& algorithmComment);
    // Every encryption failure is the same to the person at the window.
    void encryptionFailed();
    // The engine's plain text for encryptedText, exactly as it came out.
    void decrypted(const QString& encryptedText, const QString& plain,
                   const QString& algorithmComment);
    void decryptionFailed(const ui::screens::EngineMessage& message);
    // The result of a text job has been handled.
    void jobFinished();

private:
    struct JobValue {
        std::u16string text;
        std::u16string algorithmComment;
    };

    platform::JobQueue& jobs;
    std::shared_ptr<encengine::Encryptor> session;
    int decryptions = 0;
    bool lastFailed = false;
    bool running = false;
};

}  // namespace ui::screens
