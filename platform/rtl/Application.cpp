#include "platform/rtl/Application.h"

#include <fmt/core.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Thread.h"

namespace corvane {
namespace {

// Posting a semaphore is one of the few things that a signal handler may do.
sem_t stopRequested;

#ifdef __SANITIZE_THREAD__
// ThreadSanitizer holds a signal's handler back for as long as the thread sleeps on a futex.
constexpr TMilliSeconds cLongestSleep = 100;
#else
constexpr TMilliSeconds cLongestSleep = INFINITE;
#endif

}  // namespace

void TApplication::Initialize() {
    std::call_once(FInitialized, [this] {
        sem_init(&stopRequested, 0, 0);
        CvRunThreaded([this] {
            TEMP_FAILURE_RETRY(sem_wait(&stopRequested));
            Terminate();
        });
        struct sigaction action {};
        action.sa_handler = [](int) {
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            sem_post(&stopRequested);
        };
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    });
}

void TApplication::Run() {
    Initialize();
    do
        MsgWaitFor(FTerminated, cLongestSleep, mfAll);
    while (!GetTerminated());
}

void TApplication::HandleException(const std::exception& error) const {
    if (dynamic_cast<const EAbort*>(&error))
        return;
    if (OnException)
        OnException(error);
    else
        fmt::print(stderr, "{}: {}\n", ClassNameOf(error), error.what());
}

TApplication& Application() {
    static TImmortal<TApplication> application;
    return *application;
}

}  // namespace corvane
