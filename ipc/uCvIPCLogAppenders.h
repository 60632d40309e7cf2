#pragma once

// Two appenders that forward the log to the Tracelens viewer, one XML record for each entry. A logging configuration
// can name either. Neither reports a failure, and both drop what they cannot deliver; neither holds up the thread that
// logs for longer than 100 ms.
//
// Both try again when the viewer broadcasts WM_TRACELENS_STARTED, provided that the thread that first initialized them
// processes its messages.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/common/Logging.h"
#include "platform/net/Broadcast.h"

namespace corvane {

class TCvHttpWriter;
class TCvPipeWriter;

extern const std::uint32_t WM_TRACELENS_STARTED;

/// Forwards over the viewer's named pipe, while a process of its name runs. All of them share one connection, and a
/// thread that sends on it. While the viewer does not read, up to 1,000 records wait; the next one waits up to 100 ms
/// for room, and after that records are dropped at once until the viewer reads again. It is then told how many were
/// dropped.
class TCvTracelensAppenderClient : public TCvBaseAppender {
public:
    explicit TCvTracelensAppenderClient(std::string name = "Tracelens") : TCvBaseAppender(std::move(name)) {}

    void Initialize() override;
    void Write(const TCvLogEntry& entry) override;

private:
    std::shared_ptr<TCvPipeWriter> GetWriter();

    std::shared_ptr<TCvPipeWriter> FWriter;
    std::optional<TBroadcastWindow> FWindow;
};

/// Posts to the setting "URL", by default http://localhost:44488/tracelens, and stops at the first post that is not
/// answered with 200 within 100 ms. All of them share one client, which keeps the URL of the first.
class TCvTracelensAppenderHttpClient : public TCvBaseAppender {
public:
    explicit TCvTracelensAppenderHttpClient(std::string name = "Tracelens") : TCvBaseAppender(std::move(name)) {}

    void SetConfig(const ICvLogConfigurator& config) override;
    void Initialize() override;
    void Write(const TCvLogEntry& entry) override;

private:
    void AttachWriter();
    std::shared_ptr<TCvHttpWriter> GetWriter();

    std::string FURL;
    std::shared_ptr<TCvHttpWriter> FWriter;
    std::optional<TBroadcastWindow> FWindow;
};

}  // namespace corvane
