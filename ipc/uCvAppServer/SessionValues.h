#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/common/Objects.h"
#include "platform/rtl/Sync.h"
#include "platform/rtl/Value.h"

namespace corvane {

class TCvLogger;

/// Values under names, in which case matters. An object that was stored in a smart pointer is released with its value.
/// Thread-safe.
class TCvAppServerValues : public TCvObject {
public:
    /// Empty for an unknown name.
    TValue GetValue(std::string_view name) const;
    /// False also for a null object or interface, and for an unassigned variant.
    bool HasValue(std::string_view name) const;
    /// The empty value removes the name.
    void SetValue(std::string_view name, TValue value);
    void ClearValue(std::string_view name) { SetValue(name, {}); }
    void ClearValues();

protected:
    explicit TCvAppServerValues(TCvLogger& logger) : FLogger(logger) {}

    /// What log entries call the holder of the values.
    virtual std::string LogName() const = 0;

    TCvLogger& FLogger;

private:
    using TDictionary = std::map<std::string, TValue, std::less<>>;

    TCvThreadSafeObject<TDictionary> FDictionary;
};

/// The values that the sessions of one logon name share.
class TCvAppServerSessionUserValues : public TCvAppServerValues {
public:
    TCvAppServerSessionUserValues(TCvLogger& logger, std::string_view logonName)
        : TCvAppServerValues(logger), FLogonName(logonName) {}

    const std::string& GetLogonName() const { return FLogonName; }

private:
    std::string LogName() const override { return FLogonName; }

    std::string FLogonName;
};

}  // namespace corvane
