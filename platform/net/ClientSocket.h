#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/rtl/Component.h"
#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Sync.h"

namespace corvane {

class ESocketError : public Exception {
public:
    ESocketError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}

    /// As WSAGetLastError gives it.
    int ErrorCode;
};

/// A blocking TCP connection, for one thread at a time. What fails raises ESocketError.
class TClientSocket : public TComponent {
public:
    using TComponent::TComponent;

    bool GetActive() const { return static_cast<bool>(FSocket); }
    /// Connects to the first of the host's addresses that answers, or closes the connection.
    void SetActive(bool active);

    /// A name or an address. When it is empty, `Address` counts.
    std::string Host;
    std::string Address;
    int Port = 0;

    static void Describe(TCvTypeBuilder<TClientSocket, TComponent>& type);

protected:
    void Loaded() override;

    /// Sends all of the bytes. The time-out applies to each wait for the peer to take more.
    void Write(std::string_view bytes, TMilliSeconds timeOut);
    /// Whether `Read` has something to tell, be it the end of the connection.
    bool WaitForData(TMilliSeconds timeOut);
    /// Returns 0 when nothing came in time, and when the peer has closed the connection, which makes it inactive.
    size_t Read(std::span<char> buffer, TMilliSeconds timeOut);

private:
    void Open();

    TFileDescriptor FSocket;
    bool FActiveWhenLoaded = false;
};

}  // namespace corvane
