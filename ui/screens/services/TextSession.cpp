#include "ui/screens/services/TextSession.h"

#include "ui/screens/services/SecretCopies.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Types.h"

#include <utility>

namespace ui::screens {

namespace {

// The oldest format's key vault is made of the password as code points, as it always was for the
// texts this application wrote (the current master keys take the converted password anyway).
constexpr bool vaultFromCodePoints = true;

}  // namespace

TextSession::TextSession(platform::JobQueue& jobs, QObject* parent) : QObject(parent), jobs(jobs) {
    setObjectName(QStringLiteral("textSession"));
}

TextSession::~TextSession() = default;

void TextSession::setPassword(const QString& password, int algorithm) {
    std::u16string secret = password.toStdU16String();
    // Keys for text encryption: the constructor without a purpose takes that one.
    session = std::make_shared<encengine::Encryptor>(secret, algorithm, vaultFromCodePoints);
    encengine::secureWipe(secret);
    emit passwordSet(session->getCurrentPasswordStrenght());
}

void TextSession::removePassword() {
    if (session) {
        session->wipeMasterKeys();
    }
    session.reset();
    emit passwordRemoved();
}

void TextSession::adoptEncryptor(std::shared_ptr<encengine::Encryptor> encryptor) {
    session = std::move(encryptor);
}

void TextSession::followAlgorithm(int algorithm) {
    if (session && session->getEncryptAlgorithmCode() != algorithm) {
        session->changeCurrentAlgorithm(algorithm);
    }
}

void TextSession::countDecryption(bool succeeded) {
    if (succeeded) {
        ++decryptions;
    }
    lastFailed = !succeeded;
}

bool TextSession::encrypt(const QString& plain, EncryptionOptions options) {
    if (running || !session) {
        return false;
    }
    running = true;
    platform::runThenCallback(
        jobs,
        [s = session, text = plain.toStdU16String(), options]() mutable {
            JobValue value{
                s->encryptString(text, options.finalEncoding, options.spacing, options.compress),
                s->getEncryptAlgorithmComment()};
            encengine::secureWipe(text);
            return value;
        },
        this,
        [this, plain = QString(plain)](platform::JobResult<JobValue> outcome) mutable {
            running = false;
            emit jobEnded();
            if (outcome.succeeded()) {
                emit encrypted(plain, QString::fromStdU16String(outcome.value().text),
                               QString::fromStdU16String(outcome.value().algorithmComment));
            } else {
                // Whatever the job threw ends as the one failure.
                emit encryptionFailed();
            }
            // This copy of the plain text goes wiped (the text area keeps its own).
            wipeCopy(plain);
            emit jobFinished();
        });
    return true;
}

bool TextSession::decrypt(const QString& encrypted) {
    if (running || !session) {
        return false;
    }
    running = true;
    platform::runThenCallback(
        jobs,
        [s = session, text = encrypted.toStdU16String()] {
            return JobValue{s->decryptString(text), s->getDecryptAlgorithmComment()};
        },
        this,
        [this, encrypted](platform::JobResult<JobValue> outcome) {
            running = false;
            emit jobEnded();
            if (outcome.succeeded()) {
                // Made once here, wiped once the screen has taken its own.
                QString plain = QString::fromStdU16String(outcome.value().text);
                encengine::secureWipe(outcome.value().text);
                emit decrypted(encrypted, plain,
                               QString::fromStdU16String(outcome.value().algorithmComment));
                wipeCopy(plain);
            } else {
                emit decryptionFailed(EngineMessage::read(outcome.failure().message));
            }
            emit jobFinished();
        });
    return true;
}

}  // namespace ui::screens
