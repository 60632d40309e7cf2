#include "platform/rtl/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>

#include "platform/rtl/Application.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SystemError.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/internal/PerThread.h"

namespace corvane {
namespace {

thread_local const TThread* currentThread = nullptr;
thread_local bool signalsBlocked = false;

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
        signalsBlocked = true;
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

/// A quota of processor time per period, as processors; nothing for no limit. A limit of 1.5 keeps two busy for part
/// of the time, so it counts as two.
std::optional<unsigned> ProcessorsInQuota(std::string_view quota, std::string_view period) {
    const auto time = TryStrToInt<std::int64_t>(CvTrim(quota));
    const auto length = TryStrToInt<std::int64_t>(CvTrim(period));
    if (!time || !length || *time <= 0 || *length <= 0)
        return std::nullopt;
    return static_cast<unsigned>((*time + *length - 1) / *length);
}

/// A file of the system's, or nothing when it has none of that name.
std::string ReadIfThere(const std::string& path) {
    try {
        return ReadFile(path);
    } catch (const EOSError&) {
        return {};
    }
}

/// The tightest limit that the process's control groups set, each line of /proc/self/cgroup naming one.
std::optional<unsigned> ControlGroupLimit(const std::string& root) {
    std::optional<unsigned> limit;
    const std::string groups = ReadIfThere(root + "proc/self/cgroup");
    for (const std::string_view line : CvTokenize(groups, '\n')) {
        const TCut id = Cut(line, ":");
        const TCut controllers = Cut(id.After, ":");
        std::optional<unsigned> allowed;
        if (controllers.Before.empty() && id.Before == "0") {
            const std::string text = ReadIfThere(Concat(root, "sys/fs/cgroup", controllers.After, "/cpu.max"));
            const TCut fields = Cut(CvTrim(text), " ");
            allowed = ProcessorsInQuota(fields.Before, fields.After);
        } else if (std::ranges::count(CvTokenize(controllers.Before, ','), std::string_view("cpu")) > 0) {
            const std::string folder = Concat(root, "sys/fs/cgroup/", controllers.Before, controllers.After);
            allowed = ProcessorsInQuota(ReadIfThere(folder + "/cpu.cfs_quota_us"),
                                        ReadIfThere(folder + "/cpu.cfs_period_us"));
        }
        if (allowed && (!limit || *allowed < *limit))
            limit = allowed;
    }
    return limit;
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
        } catch (...) {
            Application().HandleException(ENonStandardException());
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

bool ThreadBlocksSignals() {
    return signalsBlocked;
}

unsigned UsableProcessorCount(const std::string& systemRoot) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    unsigned count = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    if (const auto limit = ControlGroupLimit(IncludeTrailingPathDelimiter(systemRoot)))
        count = std::min(count, *limit);
    return std::max(count, 1U);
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
