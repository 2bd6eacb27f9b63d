// Asserting a failure's exact class and message, for the tables of error cases.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>

#include "encengine/foundation/Exceptions.h"

namespace encengine::test {

// Runs fn and expects it to raise exactly the class E (not a subclass), with the given message
// when one is given.
template <typename E, typename Fn>
::testing::AssertionResult raises(Fn&& fn,
                                  const std::optional<std::string>& message = std::nullopt) {
    try {
        fn();
    } catch (const Exception& e) {
        if (typeid(e) != typeid(E)) {
            return ::testing::AssertionFailure()
                   << "raised " << typeid(e).name() << " (\"" << e.getMessage() << "\"), expected "
                   << typeid(E).name();
        }
        if (message && e.getMessage() != *message) {
            return ::testing::AssertionFailure()
                   << "message \"" << e.getMessage() << "\", expected \"" << *message << "\"";
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "nothing raised, expected " << typeid(E).name();
}

}  // namespace encengine::test
