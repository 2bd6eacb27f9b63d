// The one exception hierarchy of the program.
//
//   std::exception
//    +- Exception                      the general (checked) exception; catches everything below
//    |   +- CryptoException -> InvalidCipherTextException
//    |   +- IOError -> CipherIOException -> InvalidCipherTextIOException
//    |   +- DataFormatError, UnknownAlgorithmError
//    |   +- RuntimeError               the run-time family
//    |       +- RuntimeCryptoException -> DataLengthException -> OutputLengthException
//    |       |                         -> MaxBytesExceededException
//    |       +- InvalidArgumentError, InvalidStateError, IndexError, NullReferenceError,
//    |          ClassCastError -> MemoableResetException, ArithmeticError,
//    |          NegativeArraySizeError, UnsupportedOperationError, NoSuchElementError
//    +- FatalError                     outside the family: no handler of Exception catches it
//
// Engine code catches Exception or narrower, never std::exception or `...`.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace encengine {

class Exception : public std::exception {
public:
    Exception() = default;
    explicit Exception(std::string message) : message(std::move(message)), hasMessage_(true) {}
    Exception(std::string message, std::exception_ptr cause)
        : message(std::move(message)), hasMessage_(true), cause(std::move(cause)) {}

    const char* what() const noexcept override { return message.c_str(); }
    // The message text; empty when the exception was built without one.
    const std::string& getMessage() const noexcept { return message; }
    bool hasMessage() const noexcept { return hasMessage_; }
    // The exception this one was raised for, or null.
    const std::exception_ptr& getCause() const noexcept { return cause; }

private:
    std::string message;
    bool hasMessage_ = false;
    std::exception_ptr cause;
};

// Declares an exception class that takes its base's constructors.
#define ENCENGINE_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {                  \
    public:                                     \
        using Base::Base;                       \
    }

// Checked failures of data or of the outside world.
ENCENGINE_DECLARE_EXCEPTION(CryptoException, Exception);
ENCENGINE_DECLARE_EXCEPTION(InvalidCipherTextException, CryptoException);
ENCENGINE_DECLARE_EXCEPTION(IOError, Exception);
ENCENGINE_DECLARE_EXCEPTION(DataFormatError, Exception);
ENCENGINE_DECLARE_EXCEPTION(UnknownAlgorithmError, Exception);

class CipherIOException : public IOError {
public:
    CipherIOException(std::string message, std::exception_ptr cause)
        : IOError(std::move(message), std::move(cause)) {}
};

class InvalidCipherTextIOException : public CipherIOException {
public:
    using CipherIOException::CipherIOException;
};

// Errors of the caller.
ENCENGINE_DECLARE_EXCEPTION(RuntimeError, Exception);
ENCENGINE_DECLARE_EXCEPTION(RuntimeCryptoException, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(DataLengthException, RuntimeCryptoException);
ENCENGINE_DECLARE_EXCEPTION(MaxBytesExceededException, RuntimeCryptoException);

class OutputLengthException : public DataLengthException {
public:
    explicit OutputLengthException(std::string message) : DataLengthException(std::move(message)) {}
};

ENCENGINE_DECLARE_EXCEPTION(InvalidArgumentError, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(InvalidStateError, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(IndexError, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(NullReferenceError, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(ClassCastError, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(ArithmeticError, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(NegativeArraySizeError, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(UnsupportedOperationError, RuntimeError);
ENCENGINE_DECLARE_EXCEPTION(NoSuchElementError, RuntimeError);

// Restores of a Memoable from an object of another class; declared for completeness.
class MemoableResetException : public ClassCastError {
public:
    explicit MemoableResetException(std::string message) : ClassCastError(std::move(message)) {}
};

// Outside the family: a handler of Exception does not catch it.
class FatalError : public std::exception {
public:
    FatalError() = default;
    explicit FatalError(std::string message) : message(std::move(message)) {}
    const char* what() const noexcept override { return message.c_str(); }
    const std::string& getMessage() const noexcept { return message; }

private:
    std::string message;
};

}  // namespace encengine
