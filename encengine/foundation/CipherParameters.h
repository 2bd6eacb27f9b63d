#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace encengine {

// Marker of every key or parameter object handed to the init of a cipher, mode or MAC.
class CipherParameters {
public:
    virtual ~CipherParameters() = default;
    // The class name that init failures append to their message.
    virtual std::string getClassName() const = 0;
};

using CipherParametersPtr = std::shared_ptr<CipherParameters>;

// params as the parameter class T, or null when it is absent or of another class. T is final, so
// the exact class decides: one comparison of type identities where a dynamic_cast would search
// the class tree, on every init of an engine or mode.
template <typename T>
const T* parametersAs(const CipherParametersPtr& params) noexcept {
    static_assert(std::is_final_v<T> && std::is_base_of_v<CipherParameters, T>);
    const CipherParameters* p = params.get();
    return p != nullptr && typeid(*p) == typeid(T) ? static_cast<const T*>(p) : nullptr;
}

// Marker of the object handed to a DerivationFunction's init.
class DerivationParameters {
public:
    virtual ~DerivationParameters() = default;
};

using DerivationParametersPtr = std::shared_ptr<DerivationParameters>;

}  // namespace encengine
