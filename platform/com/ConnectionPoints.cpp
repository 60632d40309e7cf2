/*
 * Connects sinks to a source and delivers events to them. The free functions look up the source's
 * point for an interface and call it; the point files each sink under a rising cookie, which is
 * also the order of delivery.
 */
#include "platform/com/ConnectionPoints.h"

#include <vector>

namespace corvane {
namespace {

std::atomic<bool> silentServerExceptions = true;

TComPtr<IConnectionPoint> ConnectionPointOf(IUnknown& source, const TGUID& iid) {
    return OleCall(Query<IConnectionPointContainer>(source), &IConnectionPointContainer::FindConnectionPoint, iid);
}

}  // namespace

void CvInterfaceConnect(IUnknown& source, const TGUID& iid, IUnknown& sink, int& cookie) {
    cookie = OleCall(ConnectionPointOf(source, iid), &IConnectionPoint::Advise, sink);
}

void CvInterfaceDisconnect(IUnknown& source, const TGUID& iid, int& cookie) {
    // The cookie is cleared once the point is found but before Unadvise runs, so it stays 0 even
    // when that fails.
    if (cookie != 0)
        OleCheck(ConnectionPointOf(source, iid)->Unadvise(std::exchange(cookie, 0)));
}

void CvDisableSilentServerExceptions() {
    silentServerExceptions = false;
}

HRESULT TConnectionPoint::Advise(IUnknown& sink, int& cookie) {
    return SafeCall([&] {
        // The callback comes first: if it raises, no sink is stored and no cookie is used up.
        if (FOnConnect)
            FOnConnect(sink, true);
        FSinks.emplace(++FLastCookie, &sink);
        cookie = FLastCookie;
    });
}

HRESULT TConnectionPoint::Unadvise(int cookie) {
    // Taking the entry out first means that the callback no longer finds the sink connected, while
    // the extracted node still keeps it alive.
    const auto connection = FSinks.extract(cookie);
    if (!connection)
        return CONNECT_E_NOCONNECTION;
    return FOnConnect ? SafeCall([&] { FOnConnect(*connection.mapped(), false); }) : S_OK;
}

void TConnectionPoint::Broadcast(TDispID dispId, std::initializer_list<OleVariant> args) {
    const std::vector<OleVariant> lastFirst(std::rbegin(args), std::rend(args));
    ForEachSink([&](IUnknown& sink) {
        const HRESULT result =
            SafeCall([&] { OleCall(Query<IDispatch>(sink), &IDispatch::Invoke, dispId, lastFirst); });
        if (!silentServerExceptions)
            ReportFailure(result);
    });
}

void TConnectionPoint::ForEachSink(const std::function<void(IUnknown&)>& visit) {
    // A visit may release the last outside reference to the owner, and this point with it.
    const TComPtr<IUnknown> keepAlive(&FOwner);
    // Sinks that connect during the round get higher cookies and wait for the next one.
    const int newest = FLastCookie;
    for (auto next = FSinks.begin(); next != FSinks.end() && next->first <= newest;) {
        // The copy holds the sink even if its visit disconnects it. Searching by cookie then finds
        // the next entry: after 2, it is 5 if 3 and 4 have gone.
        const auto [cookie, sink] = *next;
        visit(*sink);
        next = FSinks.upper_bound(cookie);
    }
}

}  // namespace corvane
