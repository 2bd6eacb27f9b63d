/*
 * Checks which handlers catch which exception types, by throwing each type and seeing whether a
 * given handler stops it. The tests cover the expected subclass relations and the separation of
 * the checked and runtime families. They also show that FatalError is outside Exception but still
 * under std::exception, and check the message and stored cause of constructed exceptions.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "encengine/foundation/Exceptions.h"

namespace encengine {
namespace {

// Whether a handler for Handler catches a thrown Thrown.
template <typename Handler, typename Thrown>
bool caughtBy() {
    // Thrown is built from a message alone, or from a message and a null cause when no
    // single-string constructor exists. The result is true only if catch (const Handler&) stops
    // it; anything else lands in catch (...) and gives false.
    try {
        // if constexpr instantiates only the constructor call that the type supports.
        if constexpr (std::is_constructible_v<Thrown, std::string>) {
            throw Thrown("m");
        } else {
            throw Thrown("m", nullptr);
        }
    } catch (const Handler&) {
        return true;
    } catch (...) {
        return false;
    }
}

TEST(Exceptions, HandlersCatchTheirSubclasses) {
    EXPECT_TRUE((caughtBy<DataLengthException, OutputLengthException>()));
    EXPECT_TRUE((caughtBy<RuntimeCryptoException, OutputLengthException>()));
    EXPECT_TRUE((caughtBy<RuntimeError, OutputLengthException>()));
    EXPECT_TRUE((caughtBy<Exception, OutputLengthException>()));
    EXPECT_TRUE((caughtBy<RuntimeCryptoException, MaxBytesExceededException>()));
    EXPECT_TRUE((caughtBy<CryptoException, InvalidCipherTextException>()));
    EXPECT_TRUE((caughtBy<Exception, InvalidCipherTextException>()));
    EXPECT_TRUE((caughtBy<IOError, InvalidCipherTextIOException>()));
    EXPECT_TRUE((caughtBy<CipherIOException, InvalidCipherTextIOException>()));
    EXPECT_TRUE((caughtBy<ClassCastError, MemoableResetException>()));
    EXPECT_TRUE((caughtBy<RuntimeError, MemoableResetException>()));
    EXPECT_TRUE((caughtBy<RuntimeError, InvalidArgumentError>()));
    EXPECT_TRUE((caughtBy<RuntimeError, IndexError>()));
    EXPECT_TRUE((caughtBy<RuntimeError, NullReferenceError>()));
    EXPECT_TRUE((caughtBy<RuntimeError, NoSuchElementError>()));
    EXPECT_TRUE((caughtBy<Exception, DataFormatError>()));
    EXPECT_TRUE((caughtBy<Exception, UnknownAlgorithmError>()));
}

// Each pair shows that neither family's handler catches the other family's types.
TEST(Exceptions, CheckedAndRuntimeFamiliesStayApart) {
    EXPECT_FALSE((caughtBy<CryptoException, RuntimeCryptoException>()));
    EXPECT_FALSE((caughtBy<RuntimeCryptoException, CryptoException>()));
    EXPECT_FALSE((caughtBy<RuntimeError, InvalidCipherTextException>()));
    EXPECT_FALSE((caughtBy<CryptoException, InvalidCipherTextIOException>()));
    EXPECT_FALSE((caughtBy<DataLengthException, MaxBytesExceededException>()));
    EXPECT_FALSE((caughtBy<InvalidArgumentError, InvalidStateError>()));
    EXPECT_FALSE((caughtBy<RuntimeError, DataFormatError>()));
}

TEST(Exceptions, FatalErrorEscapesTheGeneralHandler) {
    EXPECT_FALSE((caughtBy<Exception, FatalError>()));
    // FatalError is still caught as a std::exception.
    EXPECT_TRUE((caughtBy<std::exception, FatalError>()));
}

TEST(Exceptions, MessageAndCause) {
    // A default-constructed exception has no message and a null cause.
    const CryptoException bare;
    EXPECT_FALSE(bare.hasMessage());
    EXPECT_EQ(bare.getCause(), nullptr);

    const InvalidCipherTextException noCause("mac check in EAX failed");
    EXPECT_STREQ(noCause.what(), "mac check in EAX failed");
    EXPECT_EQ(noCause.getCause(), nullptr);

    // std::current_exception inside the handler keeps the thrown IndexError as an exception_ptr.
    // Catching it as Exception relies on IndexError deriving from Exception.
    std::exception_ptr cause;
    try {
        throw IndexError("inner");
    } catch (const Exception&) {
        cause = std::current_exception();
    }
    const InvalidCipherTextException withCause("outer", cause);
    ASSERT_NE(withCause.getCause(), nullptr);
    try {
        // Rethrowing the stored cause must recover the original type and message.
        std::rethrow_exception(withCause.getCause());
    } catch (const IndexError& e) {
        EXPECT_EQ(e.getMessage(), "inner");
    }
}

}  // namespace
}  // namespace encengine
