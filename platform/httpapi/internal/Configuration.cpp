/*
 * Keeps the listen addresses, certificate bindings and URL reservations in three text files, and
 * answers questions from them. `AddRecord` and `DeleteRecord` check a record and then go through
 * `Change`, which rewrites the whole file under a lock. Records are the same when their keys are,
 * whatever their other fields say. `ReadRecords` takes no lock and throws at a line without a
 * valid key, so its callers can use `value()` on what they parse again.
 */
#include "platform/httpapi/internal/Configuration.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/common/Codings.h"
#include "platform/httpapi/internal/Certificates.h"
#include "platform/httpapi/internal/SecurityDescriptor.h"
#include "platform/httpapi/internal/Syntax.h"
#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Files.h"

namespace corvane::httpapi {
namespace {

using TRecord = THTTP_SERVICE_CONFIG_RECORD;
using TListen = THTTP_SERVICE_CONFIG_IP_LISTEN_PARAM;
using TBinding = THTTP_SERVICE_CONFIG_SSL_SET;
using TReservation = THTTP_SERVICE_CONFIG_URLACL_SET;
using TFields = std::vector<std::string>;

/// By THTTP_SERVICE_CONFIG_ID. A file has a line for each record, with tabs between the fields.
constexpr std::string_view cFiles[] = {"http/listen", "http/bindings", "http/reservations"};

// The key of a record, spelled in one way; nothing when it is malformed.

std::optional<std::string> Key(const TListen& record) {
    const auto address = ParseAddress(record.Address);
    // Formatting the parsed address makes different spellings of one address compare equal.
    return address ? std::optional(AddressText(*address)) : std::nullopt;
}

std::optional<std::string> Key(const TBinding& record) {
    const auto address = Key(TListen{record.Address});
    // Port 0 marks a port that `ParseRecord` could not accept, so it makes the record malformed.
    return address && record.Port != 0 ? std::optional(fmt::format("{} {}", *address, record.Port)) : std::nullopt;
}

std::optional<std::string> Key(const TReservation& record) {
    const auto prefix = TUrlPrefix::Parse(record.UrlPrefix);
    // The security descriptor is no part of the key: a second reservation for the same prefix
    // counts as a duplicate even if it grants other rights.
    return prefix ? std::optional(fmt::format("{}:{}{}", prefix->Host, prefix->Port, prefix->Path)) : std::nullopt;
}

std::optional<std::string> KeyOf(const TRecord& record) {
    return std::visit([](const auto& typed) { return Key(typed); }, record);
}

TFields Fields(const TListen& record) {
    return {Key(record).value()};
}

TFields Fields(const TBinding& record) {
    return {record.Address, std::to_string(record.Port), CvHexEncode(record.SslHash), record.SslCertStoreName,
            record.AppId};
}

TFields Fields(const TReservation& record) {
    return {record.UrlPrefix, record.SecurityDescriptor};
}

TFields FieldsOf(const TRecord& record) {
    return std::visit([](const auto& typed) { return Fields(typed); }, record);
}

TRecord ParseRecord(THTTP_SERVICE_CONFIG_ID list, std::string_view line) {
    const auto pieces = CvTokenize(line, '\t');
    // A missing field reads as empty; whether the record can do without it is left to its key.
    const auto field = [&](size_t index) { return std::string(index < pieces.size() ? CvTrim(pieces[index]) : ""); };
    if (list == HttpServiceConfigIPListenList)
        return TListen{field(0)};
    if (list == HttpServiceConfigUrlAclInfo)
        return TReservation{field(0), field(1)};
    // A port out of range becomes 0 and is not cut to 16 bits, which would turn 70000 into 4464.
    const int port = TryStrToInt(field(1)).value_or(0);
    // The line has the store before the application id, as `Fields` writes it, but the record
    // takes them the other way round.
    return TBinding{field(0), static_cast<std::uint16_t>(port > 0 && port <= 0xFFFF ? port : 0), CvHexDecode(field(2)),
                    field(4), field(3)};
}

TErrorCode Validate(const TRecord& record) {
    const auto hasControl = [](const std::string& field) { return std::ranges::any_of(field, IsControl); };
    // The key comes first, because `Fields` of a listen record throws without one. A tab or line
    // break inside a field would be read back as another field or record.
    if (!KeyOf(record) || std::ranges::any_of(FieldsOf(record), hasControl))
        return ERROR_INVALID_PARAMETER;
    if (const auto* reservation = std::get_if<TReservation>(&record))
        return TSecurityDescriptor::Parse(reservation->SecurityDescriptor) ? NO_ERROR : ERROR_INVALID_PARAMETER;
    // Loads the certificate and key as a trial and drops them again, so a binding that could not
    // serve is not added.
    if (const auto* binding = std::get_if<TBinding>(&record))
        return LoadTlsContext(*binding) ? NO_ERROR : ERROR_NO_SUCH_LOGON_SESSION;
    return NO_ERROR;
}

/// Keeps other threads and processes from changing the lists. Only those who may write the settings can take it.
TFileDescriptor LockLists() {
    const std::string path = SettingsPath("http/.lock");
    ForceDirectories(std::string(ExtractFilePath(path)));
    // Each call opens the file anew, so the lock also holds between threads of one process. It
    // lasts until the returned descriptor is closed.
    TFileDescriptor lock(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0220));
    if (!lock || TEMP_FAILURE_RETRY(flock(lock.Get(), LOCK_EX)) != 0)
        RaiseLastOSError("Cannot lock \"" + path + '"');
    return lock;
}

/// Adds the record, or deletes the one with its key.
TErrorCode Change(const TRecord& record, bool add) {
    // Relies on the record's alternatives standing in the order of the list ids.
    const auto list = static_cast<THTTP_SERVICE_CONFIG_ID>(record.index());
    // Held from before the reading until after the writing; otherwise two changes at once could
    // each write a list that lacks the other's.
    const TFileDescriptor lock = LockLists();
    std::vector<TRecord> records = ReadRecords(list);
    const bool existed = std::erase_if(records, [key = KeyOf(record)](auto& other) { return KeyOf(other) == key; }) > 0;
    // Covers both failures, adding what is there and deleting what is not, and leaves before the
    // file is touched.
    if (existed == add)
        return add ? ERROR_ALREADY_EXISTS : ERROR_FILE_NOT_FOUND;
    if (add)
        records.push_back(record);
    std::string text;
    // Only records are written back, so comments and blank lines do not outlast a change.
    for (const TRecord& kept : records)
        text += Join(FieldsOf(kept), "\t") + '\n';
    WriteSettings(cFiles[list], text);
    return NO_ERROR;
}

bool Covers(const TUrlPrefix& reserved, const TUrlPrefix& prefix) {
    // A wildcard on either side matches: a registration for all hosts also falls under a
    // reservation for a single one.
    return reserved.Port == prefix.Port && reserved.CoversPath(prefix.Path) &&
           (reserved.HasWildcardHost() || prefix.HasWildcardHost() || reserved.Host == prefix.Host);
}

}  // namespace

std::vector<TRecord> ReadRecords(THTTP_SERVICE_CONFIG_ID list) {
    std::vector<TRecord> records;
    const std::string text = ReadSettings(cFiles[list]).value_or("");
    for (const std::string_view line : CvTokenize(text, '\n')) {
        if (CvTrim(line).empty() || line.starts_with('#'))
            continue;
        // Skipping a damaged line could open what it was meant to close.
        if (!KeyOf(records.emplace_back(ParseRecord(list, line))))
            throw EOSError(Concat("Malformed line in ", SettingsPath(cFiles[list]), ": ", Quoted(line)),
                           ERROR_INVALID_DATA);
    }
    return records;
}

std::string RecordsPath(THTTP_SERVICE_CONFIG_ID list) {
    return SettingsPath(cFiles[list]);
}

TErrorCode AddRecord(const TRecord& record) {
    const TErrorCode error = Validate(record);
    return error != NO_ERROR ? error : Change(record, true);
}

TErrorCode DeleteRecord(const TRecord& record) {
    // Needs only a valid key, so a binding whose certificate has gone can still be deleted.
    return KeyOf(record) ? Change(record, false) : ERROR_INVALID_PARAMETER;
}

std::vector<TSockAddr> ListenAddresses() {
    std::vector<TSockAddr> addresses;
    for (const TRecord& record : ReadRecords(HttpServiceConfigIPListenList))
        addresses.push_back(ParseAddress(std::get<TListen>(record).Address).value());
    return addresses;
}

// The closest covering reservation decides: the one with the longest path, then one for the very
// same host. If "/" refuses this process and "/app/" admits it, "/app/x/" is allowed in whichever
// order the two are listed. Without a covering reservation anyone may register.
bool MayRegister(const TUrlPrefix& prefix) {
    std::optional<std::pair<size_t, bool>> closest;
    bool allowed = true;
    for (const TRecord& record : ReadRecords(HttpServiceConfigUrlAclInfo)) {
        const auto& reservation = std::get<TReservation>(record);
        const TUrlPrefix reserved = TUrlPrefix::Parse(reservation.UrlPrefix).value();
        const std::pair closeness(reserved.Path.size(), reserved.Host == prefix.Host);
        // An empty `closest` ranks below every value, so the first covering reservation is always
        // taken.
        if (!Covers(reserved, prefix) || closeness < closest)
            continue;
        const auto descriptor = TSecurityDescriptor::Parse(reservation.SecurityDescriptor);
        // A closer reservation overrides the earlier verdict, while equally close ones must all
        // allow. A descriptor that does not parse refuses.
        allowed = (allowed || closeness > closest) && descriptor && descriptor->AllowsThisProcess();
        closest = closeness;
    }
    return allowed;
}

}  // namespace corvane::httpapi
