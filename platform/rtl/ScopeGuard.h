#pragma once

#include <utility>

namespace corvane {

/// Runs an action when the scope is left, by whatever way. The action must not throw.
template <class Action>
class [[nodiscard]] TScopeGuard {
public:
    explicit TScopeGuard(Action action) : FAction(std::move(action)) {}
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;
    ~TScopeGuard() {
        if (FArmed)
            FAction();
    }

    /// Calls the action off.
    void Dismiss() { FArmed = false; }

private:
    Action FAction;
    bool FArmed = true;
};

}  // namespace corvane
