#pragma once

// Two appenders that forward the log to the Tracelens viewer, one XML record for each entry. A logging configuration
// can name either. Neither reports a failure to the application, and neither holds up the thread that logs for longer
// than 100 ms.
//
// Both try again when the viewer announces itself, provided that the thread that first initialized them processes its
// messages. The setting "Instance" names another viewer than the one that users run, such as a test's own: its pipe,
// its announcement and its process are told apart by that name.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/common/Logging.h"
#include "platform/net/Broadcast.h"

namespace corvane {

class TCvHttpWriter;
class TCvPipeWriter;

/// What the viewer that users run broadcasts when it starts.
extern const std::uint32_t WM_TRACELENS_STARTED;
/// The pipe of the viewer instance, and what it broadcasts when it starts; the viewer that users run has the empty
/// name. A viewer instance of another name is a Tracelens process with that name among its arguments.
std::string TracelensPipeName(std::string_view instance);
std::uint32_t TracelensStartedMessage(std::string_view instance);

/// What the two appenders share: the setting "Instance", and a window that hears that viewer announce itself.
class TCvTracelensAppender : public TCvBaseAppender {
public:
    using TCvBaseAppender::TCvBaseAppender;

    void SetConfig(const ICvLogConfigurator& config) override;

protected:
    /// Has `reconnect` called whenever the viewer announces itself. Call it with the lock held.
    void ListenForViewer(std::function<void()> reconnect);

    std::string FInstance;

private:
    std::optional<TBroadcastWindow> FWindow;
};

/// Forwards over the viewer's named pipe, while a process of its name runs. All of them that follow one viewer share
/// one connection, and a thread that sends on it. Records wait while it connects, and while the viewer does not read:
/// up to 1,000 of them; the next one waits up to 100 ms for room, and after that records are dropped at once until the
/// viewer reads again. What is dropped then, and what is logged while there is no viewer or its connection has gone,
/// is counted, and the viewer is told the count before the next record.
class TCvTracelensAppenderClient : public TCvTracelensAppender {
public:
    explicit TCvTracelensAppenderClient(std::string name = "Tracelens") : TCvTracelensAppender(std::move(name)) {}

    void Initialize() override;
    void Write(const TCvLogEntry& entry) override;

private:
    std::shared_ptr<TCvPipeWriter> GetWriter();

    std::shared_ptr<TCvPipeWriter> FWriter;
};

/// Posts to the setting "URL", by default http://localhost:44488/tracelens, and stops at the first post that is not
/// answered with 200 within 100 ms, until the viewer announces itself. All of them share one client, which keeps the
/// URL of the first. What it drops is not counted.
class TCvTracelensAppenderHttpClient : public TCvTracelensAppender {
public:
    explicit TCvTracelensAppenderHttpClient(std::string name = "Tracelens") : TCvTracelensAppender(std::move(name)) {}

    void SetConfig(const ICvLogConfigurator& config) override;
    void Initialize() override;
    void Write(const TCvLogEntry& entry) override;

private:
    void AttachWriter();
    std::shared_ptr<TCvHttpWriter> GetWriter();

    std::string FURL;
    std::shared_ptr<TCvHttpWriter> FWriter;
};

}  // namespace corvane
