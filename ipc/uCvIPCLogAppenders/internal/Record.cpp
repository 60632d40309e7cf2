#include <fmt/core.h>

#include "ipc/uCvIPCLogAppenders/internal/Record.h"
#include "platform/common/System.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Thread.h"
#include "platform/xml/Serializer.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

std::string Element(std::string_view name, std::string_view text) {
    return Concat("<", name, ">", CvStrToXML(text), "</", name, ">");
}

std::string Element(std::string_view name, std::uint32_t number) {
    return Element(name, std::to_string(number));
}

std::string Timestamp() {
    const TDateTimeParts now = DecodeDateTime(Now());
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}:{:03}", now.Year, now.Month, now.Day, now.Hour, now.Minute,
                       now.Second, now.MilliSecond);
}

std::string_view CategoryOf(std::string_view loggerName) {
    constexpr std::string_view cRoot = "root.";
    return StartsText(loggerName, cRoot) ? loggerName.substr(cRoot.size()) : loggerName;
}

/// Looked up once, since a user's name may have to come over the network.
const std::string& Origin() {
    static TImmortal<std::string> origin(
        [] { return Element("computername", CvGetComputerName()) + Element("username", CvGetUserName()); });
    return *origin;
}

std::string ValuePart(const TCvDataRec& data) {
    if (data.Error)
        return Element("exceptionclass", ClassNameOf(*data.Error)) + Element("exceptionmsg", data.Error->what());
    if (!data.Value)
        return {};
    const bool isObject = data.Value->IsObject() && data.Value->AsObject();
    return Element("value", isObject ? CvSerialize(sfXML, *data.Value) : CvDataRecToString(data));
}

}  // namespace

std::string LogRecordToXML(const TCvLogEntry& entry) {
    return Concat("<log>", Element("indent", entry.Indent), Element("timestamp", Timestamp()),
                  Element("loglevel", entry.Level), Element("logger", entry.Sender),
                  Element("appname", ExecutablePath()), Element("category", CategoryOf(entry.LoggerName)),
                  Element("message", entry.Message), Element("threadid", GetCurrentThreadId()),
                  Element("processid", GetCurrentProcessId()), Origin(), ValuePart(entry.Data), "</log>");
}

}  // namespace corvane
