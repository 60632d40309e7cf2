#pragma once

#include <netlink/cache.h>
#include <netlink/msg.h>
#include <netlink/netlink.h>

#include <memory>

#include "platform/rtl/SystemError.h"

namespace corvane {

struct TNetlinkDeleter {
    void operator()(nl_sock* socket) const { nl_socket_free(socket); }
    void operator()(nl_cache* cache) const { nl_cache_free(cache); }
    void operator()(nl_msg* message) const { nlmsg_free(message); }
};

template <class Object>
using TNetlinkPtr = std::unique_ptr<Object, TNetlinkDeleter>;

/// The result code for what a call of libnl returned.
inline TErrorCode ErrorCodeOfNetlink(int result) {
    if (result >= 0)
        return NO_ERROR;
    switch (-result) {
        case NLE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case NLE_PERM:
        case NLE_NOACCESS: return ERROR_ACCESS_DENIED;
        case NLE_NODEV:
        case NLE_OBJ_NOTFOUND: return ERROR_NOT_FOUND;
        case NLE_INVAL: return ERROR_INVALID_PARAMETER;
        case NLE_OPNOTSUPP: return ERROR_NOT_SUPPORTED;
        default: return ERROR_GEN_FAILURE;
    }
}

inline TErrorCode ConnectNetlink(int protocol, TNetlinkPtr<nl_sock>& socket) {
    socket.reset(nl_socket_alloc());
    return socket ? ErrorCodeOfNetlink(nl_connect(socket.get(), protocol)) : ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace corvane
