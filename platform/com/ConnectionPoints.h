#pragma once

// Events: an object offers a connection point for each interface that it calls, and listeners connect sinks to it.

#include <functional>
#include <map>

#include "platform/com/Dispatch.h"

namespace corvane {

struct IConnectionPoint : virtual IUnknown {
    static constexpr TGUID IID = StringToGUID("{B196B286-BAB4-101A-B69C-00AA00341D07}");

    /// The cookie is never 0.
    virtual HRESULT Advise(IUnknown& sink, int& cookie) = 0;
    virtual HRESULT Unadvise(int cookie) = 0;
};

struct IConnectionPointContainer : virtual IUnknown {
    static constexpr TGUID IID = StringToGUID("{B196B284-BAB4-101A-B69C-00AA00341D07}");

    virtual HRESULT FindConnectionPoint(const TGUID& iid, TComPtr<IConnectionPoint>& point) = 0;
};

/// Connects a sink to the source's events of that interface, and sets the cookie. Raises EOleException.
void CvInterfaceConnect(IUnknown& source, const TGUID& iid, IUnknown& sink, int& cookie);
/// Ends the connection and clears the cookie. Does nothing when that is 0.
void CvInterfaceDisconnect(IUnknown& source, const TGUID& iid, int& cookie);

/// From now on, the failure of a sink whose event has no caller goes to the application's exception handler instead
/// of being dropped.
void CvDisableSilentServerExceptions();

/// Holds any number of sinks. It is part of its owner, and a reference to it keeps the owner alive.
class TConnectionPoint final : public TImplements<TUncountedObject, IConnectionPoint> {
public:
    /// Told of each sink that comes or goes. It refuses one that comes by raising.
    using TConnectEvent = std::function<void(IUnknown& sink, bool connecting)>;

    TConnectionPoint(IUnknown& owner, TConnectEvent onConnect) : FOwner(owner), FOnConnect(std::move(onConnect)) {}

    std::uint32_t AddRef() override { return FOwner.AddRef(); }
    std::uint32_t Release() override { return FOwner.Release(); }
    HRESULT Advise(IUnknown& sink, int& cookie) override;
    HRESULT Unadvise(int cookie) override;

    /// Calls the method of each sink that has the interface, oldest first, and raises the first failure.
    template <class Events, class... Params, class... Args>
    void Notify(HRESULT (Events::*method)(Params...), Args&&... args) {
        ForEachSink([&](IUnknown& sink) {
            if (const auto events = Supports<Events>(sink))
                OleCheck((*events.*method)(args...));
        });
    }
    bool HasSinks() const { return !FSinks.empty(); }
    /// Sends a late-bound event to every sink, whatever the others answer.
    void Broadcast(TDispID dispId, std::initializer_list<OleVariant> args = {});

private:
    /// A visit may connect and disconnect sinks.
    void ForEachSink(const std::function<void(IUnknown&)>& visit);

    IUnknown& FOwner;
    TConnectEvent FOnConnect;
    std::map<int, TComPtr<IUnknown>> FSinks;
    int FLastCookie = 0;
};

}  // namespace corvane
