#pragma once

// AKRelaxedValue: a setting that one thread rewrites while others read it,
// such as a copy of a preference that a real-time thread reads once per
// block. Loads and stores are relaxed atomics: a reader never sees a value
// half-written, and on x86-64 they are the plain aligned moves of a bool, a
// u32 or a double, with no lock and no wait. There is no ordering between
// two values: a reader may see a new one beside an old one.
//
// Unlike std::atomic it copies (value by value) and converts to and from
// its type, so a struct of such values keeps its plain use.

#include <atomic>

template <class T>
class AKRelaxedValue
{
public:
    constexpr AKRelaxedValue(T value = T()) noexcept : mValue(value) {}
    AKRelaxedValue(AKRelaxedValue const& other) noexcept : mValue(other.Get()) {}
    AKRelaxedValue& operator=(AKRelaxedValue const& other) noexcept
    {
        Set(other.Get());
        return *this;
    }
    AKRelaxedValue& operator=(T value) noexcept
    {
        Set(value);
        return *this;
    }
    operator T() const noexcept { return Get(); }

    T Get() const noexcept { return mValue.load(std::memory_order_relaxed); }
    void Set(T value) noexcept { mValue.store(value, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<T>::is_always_lock_free, "read by real-time threads");
    std::atomic<T> mValue;
};
