#include "platform/rtl/Thread.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>

#include "platform/rtl/Application.h"
#include "platform/rtl/SystemError.h"
#include "platform/rtl/internal/PerThread.h"

namespace corvane {
namespace {

thread_local const TThread* currentThread = nullptr;

struct TThreadName {
    std::string Text;
};

/// A process here may have thousands of threads asleep, one for each session. Newer kernels give a process a futex
/// table of its own, sized for a few threads a processor, and then every wake-up searches a long chain of sleepers.
/// The kernel's shared table is sized for the machine. Older kernels know neither, and ignore the request.
void UseTheSharedFutexTable() {
    constexpr int PR_FUTEX_HASH = 78;
    constexpr unsigned long PR_FUTEX_HASH_SET_SLOTS = 1;
    prctl(PR_FUTEX_HASH, PR_FUTEX_HASH_SET_SLOTS, 0UL, 0UL, 0UL);
}

pthread_t StartThread(std::function<void()> body, size_t stackSize) {
    [[maybe_unused]] static const bool sharedFutexTable = (UseTheSharedFutexTable(), true);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);

    sigset_t blocked;
    sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPROF})
        sigdelset(&blocked, fault);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);

    const auto run = [](void* argument) -> void* {
        (*std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(argument)))();
        return nullptr;
    };
    auto argument = std::make_unique<std::function<void()>>(std::move(body));
    pthread_t thread{};
    const int error = pthread_create(&thread, &attributes, run, argument.get());
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        errno = error;
        RaiseLastOSError("Cannot start a thread");
    }
    argument.release();  // NOLINT(bugprone-unused-return-value): the thread owns it now
    return thread;
}

}  // namespace

TThread::~TThread() {
    FTerminated = true;
    WaitFor();
}

void TThread::Start() {
    CvAssert(FHandle == 0 && !FFinished.IsSet(), "A thread can be started only once!");
    const auto body = [this] {
        currentThread = this;
        try {
            Execute();
        } catch (...) {
            FFatalException = std::current_exception();
        }
        FFinished.SetEvent();
    };
    FHandle = StartThread(body, 0);
}

void TThread::WaitFor() {
    CvAssert(!IsCurrentThread(), "A thread cannot wait for itself!");
    if (FHandle != 0)
        pthread_join(std::exchange(FHandle, 0), nullptr);
}

bool TThread::IsCurrentThread() const {
    return currentThread == this;
}

void CvRunThreaded(std::function<void()> procedure, size_t stackSize) {
    auto body = [run = std::move(procedure)] {
        try {
            run();
        } catch (const std::exception& error) {
            Application().HandleException(error);
        }
    };
    pthread_detach(StartThread(std::move(body), stackSize));
}

std::uint32_t GetCurrentThreadId() {
    thread_local const auto id = static_cast<std::uint32_t>(gettid());
    return id;
}

std::uint32_t GetCurrentProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

bool IsMainThread() {
    return gettid() == getpid();
}

void CvSetThreadName(std::string_view name) {
    CvThreadName() = name;
}

std::string& CvThreadName() {
    return OfThisThread<TThreadName>().Text;
}

const std::string& CvGetThreadName() {
    std::string& threadName = CvThreadName();
    if (threadName.empty())
        threadName = std::to_string(GetCurrentThreadId());
    return threadName;
}

}  // namespace corvane
