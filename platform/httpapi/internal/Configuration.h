#pragma once

// The service's three machine-wide lists. Every function reads the files afresh, and raises EOSError when it cannot.

#include <vector>

#include "platform/httpapi/HttpTypes.h"
#include "platform/httpapi/internal/Address.h"
#include "platform/httpapi/internal/Url.h"
#include "platform/rtl/SystemError.h"

namespace corvane::httpapi {

std::vector<THTTP_SERVICE_CONFIG_RECORD> ReadRecords(THTTP_SERVICE_CONFIG_ID list);
/// The file that holds the list. A change replaces it.
std::string RecordsPath(THTTP_SERVICE_CONFIG_ID list);
TErrorCode AddRecord(const THTTP_SERVICE_CONFIG_RECORD& record);
TErrorCode DeleteRecord(const THTTP_SERVICE_CONFIG_RECORD& record);

std::vector<TSockAddr> ListenAddresses();

/// False when the prefix lies in a reservation, the closest of which does not allow this process's account.
bool MayRegister(const TUrlPrefix& prefix);

}  // namespace corvane::httpapi
