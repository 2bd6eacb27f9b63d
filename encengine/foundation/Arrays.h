// Comparison, constant-time comparison, clearing, copying, hashing and joining of arrays.
// The reference forms are the everyday ones; the pointer forms give the rules for absent (null)
// arrays where those rules are part of the contract.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Arrays final {
public:
    Arrays() = delete;

    // --- equality ---------------------------------------------------------------------------

    template <typename T>
    static bool areEqual(const std::vector<T>& a, const std::vector<T>& b) {
        return &a == &b || a == b;
    }
    static bool areEqual(const std::u16string& a, const std::u16string& b) { return a == b; }

    // Both null: true; one null: false.
    template <typename T>
    static bool areEqual(const std::vector<T>* a, const std::vector<T>* b) {
        if (a == b) return true;
        if (a == nullptr || b == nullptr) return false;
        return *a == *b;
    }

    // Visits every byte of equal-length arrays: the time does not depend on where they differ.
    static bool constantTimeAreEqual(const ByteArray& a, const ByteArray& b) noexcept;
    static bool constantTimeAreEqual(const ByteArray* a, const ByteArray* b) noexcept;

    static bool contains(const ShortArray& a, std::int16_t n) {
        return std::find(a.begin(), a.end(), n) != a.end();
    }
    static bool contains(const IntArray& a, std::int32_t n) {
        return std::find(a.begin(), a.end(), n) != a.end();
    }

    // Writes every element; the engine zeroes key material in place with it.
    template <typename T>
    static void fill(std::vector<T>& a, const T& value) {
        std::fill(a.begin(), a.end(), value);
    }
    static void fill(std::u16string& a, char16_t value) { std::fill(a.begin(), a.end(), value); }

    // --- hashing ----------------------------------------------------------------------------
    // h = len + 1; then from the last element to the first: h = (h * 257) ^ v, in 32 bits.

    static std::int32_t hashCode(const ByteArray& data) {
        return hashCode(data, 0, static_cast<int>(data.size()));
    }
    static std::int32_t hashCode(const ByteArray& data, int off, int len);
    static std::int32_t hashCode(const std::u16string& data);
    static std::int32_t hashCode(const IntArray& data) {
        return hashCode(data, 0, static_cast<int>(data.size()));
    }
    static std::int32_t hashCode(const IntArray& data, int off, int len);
    static std::int32_t hashCode(const LongArray& data) {
        return hashCode(data, 0, static_cast<int>(data.size()));
    }
    static std::int32_t hashCode(const LongArray& data, int off, int len);
    // A short contributes its low 8 bits only.
    static std::int32_t hashCode(const ShortArray& data);
    // Null hashes as 0.
    template <typename T>
    static std::int32_t hashCode(const std::vector<T>* data) {
        return data == nullptr ? 0 : hashCode(*data);
    }
    // Nested arrays: h = h * 257 + hash of each inner array, starting from 0.
    static std::int32_t hashCode(const std::vector<IntArray>& data);
    static std::int32_t hashCode(const std::vector<ShortArray>& data);
    static std::int32_t hashCode(const std::vector<std::vector<ShortArray>>& data);

    // Arrays of objects: each element contributes its own hash (std::hash or a given one).
    template <typename T, typename Hash = std::hash<T>>
    static std::int32_t hashObjects(const std::vector<T>& data, Hash hash = Hash()) {
        std::uint32_t h = static_cast<std::uint32_t>(data.size()) + 1;
        for (std::size_t i = data.size(); i-- > 0;) {
            h = (h * 257u) ^ static_cast<std::uint32_t>(hash(data[i]));
        }
        return static_cast<std::int32_t>(h);
    }

    // --- copying ----------------------------------------------------------------------------

    template <typename T>
    static std::vector<T> clone(const std::vector<T>& data) {
        return data;
    }
    // Copies data into existing and returns existing when it is present and has data's length;
    // otherwise returns a new copy and leaves existing as it was. Absent data gives absent.
    template <typename T>
    static std::shared_ptr<std::vector<T>> clone(const std::vector<T>* data,
                                                 const std::shared_ptr<std::vector<T>>& existing) {
        if (data == nullptr) return nullptr;
        if (existing && existing->size() == data->size()) {
            std::copy(data->begin(), data->end(), existing->begin());
            return existing;
        }
        return std::make_shared<std::vector<T>>(*data);
    }
    template <typename T>
    static std::shared_ptr<std::vector<T>> clone(const std::vector<T>& data,
                                                 const std::shared_ptr<std::vector<T>>& existing) {
        return clone(&data, existing);
    }
    template <typename T>
    static std::optional<std::vector<T>> clone(const std::vector<T>* data) {
        if (data == nullptr) return std::nullopt;
        return *data;
    }

    // The first min(newLength, length) elements; the rest are value-initialised.
    template <typename T>
    static std::vector<T> copyOf(const std::vector<T>& data, int newLength) {
        checkArrayLength(newLength);
        std::vector<T> out(static_cast<std::size_t>(newLength));
        std::copy_n(data.begin(), std::min(data.size(), out.size()), out.begin());
        return out;
    }

    // to - from elements starting at from; elements past the end stay value-initialised.
    template <typename T>
    static std::vector<T> copyOfRange(const std::vector<T>& data, int from, int to) {
        const std::int64_t newLength = getLength(from, to);
        if (from < 0 || static_cast<std::size_t>(from) > data.size()) {
            throw IndexError("Index " + std::to_string(from) + " out of bounds for length " +
                             std::to_string(data.size()));
        }
        std::vector<T> out(static_cast<std::size_t>(newLength));
        std::copy_n(data.begin() + from,
                    std::min(data.size() - static_cast<std::size_t>(from), out.size()),
                    out.begin());
        return out;
    }

    // --- joining ----------------------------------------------------------------------------

    template <typename T>
    static std::vector<T> append(const std::vector<T>& a, const T& b) {
        std::vector<T> out;
        out.reserve(a.size() + 1);
        out.insert(out.end(), a.begin(), a.end());
        out.push_back(b);
        return out;
    }
    template <typename T>
    static std::vector<T> append(const std::vector<T>* a, const T& b) {
        return a == nullptr ? std::vector<T>{b} : append(*a, b);
    }
    template <typename T>
    static std::vector<T> prepend(const std::vector<T>& a, const T& b) {
        std::vector<T> out;
        out.reserve(a.size() + 1);
        out.push_back(b);
        out.insert(out.end(), a.begin(), a.end());
        return out;
    }
    template <typename T>
    static std::vector<T> prepend(const std::vector<T>* a, const T& b) {
        return a == nullptr ? std::vector<T>{b} : prepend(*a, b);
    }

    template <typename T, typename... Rest>
    static std::vector<T> concatenate(const std::vector<T>& first, const Rest&... rest) {
        std::vector<T> out;
        out.reserve(first.size() + (rest.size() + ... + 0));
        out.insert(out.end(), first.begin(), first.end());
        (out.insert(out.end(), rest.begin(), rest.end()), ...);
        return out;
    }
    // Absent arguments are skipped; all absent gives null; a single present one is copied.
    template <typename T, typename... Rest>
    static std::optional<std::vector<T>> concatenate(const std::vector<T>* first,
                                                     const Rest*... rest) {
        if (first == nullptr && ((rest == nullptr) && ...)) return std::nullopt;
        std::vector<T> out;
        auto add = [&out](const std::vector<T>* part) {
            if (part != nullptr) out.insert(out.end(), part->begin(), part->end());
        };
        add(first);
        (add(rest), ...);
        return out;
    }

    template <typename T>
    static std::vector<T> reverse(const std::vector<T>& a) {
        return std::vector<T>(a.rbegin(), a.rend());
    }

    // An iterator over a shared array of objects.
    template <typename T>
    class Iterator {
    public:
        explicit Iterator(std::shared_ptr<const std::vector<T>> dataArray)
            : dataArray(std::move(dataArray)) {}

        bool hasNext() const {
            if (!dataArray) throw NullReferenceError("array is null");
            return static_cast<std::size_t>(position) < dataArray->size();
        }
        const T& next() {
            if (!hasNext())
                throw NoSuchElementError("Out of elements: " + std::to_string(position));
            return (*dataArray)[static_cast<std::size_t>(position++)];
        }
        [[noreturn]] void remove() {
            throw UnsupportedOperationError("Cannot remove element from an Array.");
        }

    private:
        const std::shared_ptr<const std::vector<T>> dataArray;
        int position = 0;
    };

private:
    // In 64 bits: the difference of two ints need not fit in one. Past the index check that
    // follows (0 <= from), it does.
    static std::int64_t getLength(int from, int to) {
        const std::int64_t newLength = static_cast<std::int64_t>(to) - from;
        if (newLength < 0) {
            throw InvalidArgumentError(std::to_string(from) + " > " + std::to_string(to));
        }
        return newLength;
    }
};

}  // namespace encengine
