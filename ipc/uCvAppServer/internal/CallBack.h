#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "platform/xml/Formats.h"

namespace corvane {

/// Sends events to an address that a client has named.
class TCallBack {
public:
    /// Raises Exception for a scheme other than tcp, http and https, and for a format other than JSON and XML.
    static std::shared_ptr<TCallBack> Create(std::string_view address, TCvSerializeFormat format);
    virtual ~TCallBack() = default;

    /// Returns when the listener has answered, and raises when it has not. Threads take turns.
    void Deliver(std::string_view eventData, TCvSerializeFormat format) {
        const std::scoped_lock lock(FLock);
        Send(eventData, format);
    }

private:
    virtual void Send(std::string_view eventData, TCvSerializeFormat format) = 0;

    std::mutex FLock;
};

}  // namespace corvane
