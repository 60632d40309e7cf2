#pragma once

#include <concepts>

namespace corvane {

/// Holds a static object that is never destroyed, for what other static objects and running threads may still use
/// while the process exits.
template <class T>
class TImmortal {
public:
    TImmortal() : FValue() {}
    /// Holds what the function returns.
    template <std::invocable Make>
    explicit TImmortal(Make make) : FValue(make()) {}
    TImmortal(const TImmortal&) = delete;
    TImmortal& operator=(const TImmortal&) = delete;
    ~TImmortal() {}

    T& operator*() { return FValue; }
    T* operator->() { return &FValue; }

private:
    union {
        T FValue;
    };
};

}  // namespace corvane
