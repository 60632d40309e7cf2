#pragma once

#include "platform/rtl/Immortal.h"
#include "platform/rtl/Thread.h"

namespace corvane {

template <class T>
T& OfMainThread() {
    static TImmortal<T> value;
    return *value;
}

/// The calling thread's own T. Unlike a plain thread_local, the main thread's is still there for the destructors of
/// static objects.
template <class T>
T& OfThisThread() {
    thread_local const bool isMain = IsMainThread();
    if (isMain)
        return OfMainThread<T>();
    thread_local T value;
    return value;
}

}  // namespace corvane
