// Asserting a failure's exact class and message, for the tables of error cases.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "encengine/foundation/Exceptions.h"

namespace encengine::test {

// Runs fn and expects it to raise exactly the class E (not a subclass) with the given message.
template <typename E, typename Fn>
::testing::AssertionResult raises(Fn&& fn, const std::string& message) {
    try {
        fn();
    } catch (const Exception& e) {
        if (typeid(e) != typeid(E)) {
            return ::testing::AssertionFailure()
                   << "raised " << typeid(e).name() << " (\"" << e.getMessage() << "\"), expected "
                   << typeid(E).name();
        }
        if (e.getMessage() != message) {
            return ::testing::AssertionFailure()
                   << "message \"" << e.getMessage() << "\", expected \"" << message << "\"";
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "nothing raised, expected " << typeid(E).name();
}

// The same, when only the class matters.
template <typename E, typename Fn>
::testing::AssertionResult raises(Fn&& fn) {
    try {
        fn();
    } catch (const Exception& e) {
        if (typeid(e) != typeid(E)) {
            return ::testing::AssertionFailure()
                   << "raised " << typeid(e).name() << " (\"" << e.getMessage() << "\"), expected "
                   << typeid(E).name();
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "nothing raised, expected " << typeid(E).name();
}

}  // namespace encengine::test
