#pragma once

// AGOwnedCopy: an optional part a value owns alone (a brush's custom
// gradient, a pen's arrow, a context's clip path). Copying the owner copies
// the part, and two owners compare equal when both lack it or both hold
// equal ones. T need only be complete where the part is made, copied,
// compared or destroyed.

#include <memory>
#include <utility>

template <class T>
class AGOwnedCopy
{
public:
    AGOwnedCopy() = default;
    AGOwnedCopy(AGOwnedCopy const& other) : fValue(other.fValue ? std::make_unique<T>(*other.fValue) : nullptr) {}
    AGOwnedCopy(AGOwnedCopy&& other) noexcept = default;
    AGOwnedCopy& operator=(AGOwnedCopy const& other)
    {
        if (this != &other)
            fValue = AGOwnedCopy(other).Release();
        return *this;
    }
    AGOwnedCopy& operator=(AGOwnedCopy&& other) noexcept = default;
    ~AGOwnedCopy() = default;

    explicit operator bool() const { return fValue != nullptr; }
    T const* Get() const { return fValue.get(); }
    T* Get() { return fValue.get(); }
    T const& operator*() const { return *fValue; }
    T const* operator->() const { return fValue.get(); }
    T* operator->() { return fValue.get(); }

    void Set(T const& value) { fValue = std::make_unique<T>(value); }
    // A new part made of nothing (T's default).
    void SetDefault() { fValue = std::make_unique<T>(); }
    void Reset() { fValue.reset(); }

    friend bool operator==(AGOwnedCopy const& a, AGOwnedCopy const& b)
    {
        return a.fValue ? (b.fValue && *a.fValue == *b.fValue) : !b.fValue;
    }
    friend bool operator!=(AGOwnedCopy const& a, AGOwnedCopy const& b) { return !(a == b); }

private:
    std::unique_ptr<T> Release() { return std::move(fValue); }

    std::unique_ptr<T> fValue;
};
