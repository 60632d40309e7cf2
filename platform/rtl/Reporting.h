#pragma once

#include <exception>

#include "platform/rtl/Application.h"

namespace corvane {

/// Runs an action whose failure must not stop the caller, and hands that to the application's exception handler.
template <class Action>
void ReportingFailure(Action&& action) {
    try {
        action();
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
}

}  // namespace corvane
