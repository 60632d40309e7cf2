#pragma once

// The one seam between the object model and the place where mail is kept. Failures raise ECvMAPIException.

#include <memory>
#include <optional>
#include <vector>

#include "platform/mapi/Properties.h"
#include "platform/mapi/internal/Mime.h"

namespace corvane {

/// A store, a folder or a message.
struct TMailEntry {
    TCvMAPIObjectType Type = otUnknown;
    std::string ID;
    std::vector<TCvMAPIPropValue> Values;

    /// Empty when the entry has no such value.
    OleVariant ValueOf(const TCvMAPIPropDef& definition) const {
        for (const TCvMAPIPropValue& value : Values)
            if (value.Definition.Tag == definition.Tag)
                return value.Value;
        return {};
    }
};

enum TEntryDetail : std::uint8_t { edSummary, edAll };

/// The mail of one profile, as of the last scan. Ids come from outside, and may be anything.
class IMailbox {
public:
    virtual ~IMailbox() = default;

    /// The default store comes first.
    virtual std::vector<TMailEntry> Stores() = 0;
    virtual std::optional<TMailEntry> Find(std::string_view id, TEntryDetail detail) = 0;
    virtual std::optional<TMailEntry> DefaultFolder(std::string_view storeID, TCvMAPIFolderType type) = 0;
    virtual std::vector<TMailEntry> Subfolders(std::string_view folderID) = 0;
    virtual std::vector<TMailEntry> Messages(std::string_view folderID) = 0;
    /// The bodies and attachments of a message. Raises MAPI_E_NOT_FOUND when it has gone, and MAPI_E_CORRUPT_DATA when
    /// its MIME structure is malformed.
    virtual TMessageContent Content(std::string_view messageID) = 0;
    /// The message as it is kept.
    virtual std::string Source(std::string_view messageID) = 0;
    /// Writes a message into the folder, so that no reader ever sees a part of it, and returns its id. The message
    /// `replacing`, unless that is empty, gives way to it and hands on its flags; `seen` sets or clears one of them,
    /// and without it a new message is unread.
    virtual std::string SaveMessage(std::string_view folderID, std::string_view replacing, std::string_view content,
                                    std::optional<bool> seen) = 0;
    /// Raises MAPI_E_NOT_FOUND when the message has gone already.
    virtual void DeleteMessage(std::string_view messageID) = 0;

    /// Looks for folders that have come or gone, and returns all that hold messages.
    virtual std::vector<TMailEntry> RescanFolders() = 0;
    /// Looks for messages that have come or gone.
    virtual void RescanMessages(std::string_view folderID) = 0;
};

class IMailProvider {
public:
    virtual ~IMailProvider() = default;

    virtual std::vector<std::string> Profiles() const = 0;
    /// Empty when there is none.
    virtual std::string DefaultProfile() const = 0;
    /// Whether the profile asks for a password.
    virtual bool HasPassword(std::string_view profile) const = 0;
    /// A profile without a password takes any.
    virtual std::unique_ptr<IMailbox> Logon(std::string_view profile, std::string_view password) = 0;
};

/// The properties of a message in a file of its own, with all details. Raises MAPI_E_NOT_FOUND without the file.
std::vector<TCvMAPIPropValue> ReadMessageFile(const std::string& path);
/// Its bodies and attachments.
TMessageContent ReadMessageFileContent(const std::string& path);

/// The provider whose profiles name local Maildirs.
std::unique_ptr<IMailProvider> CreateMaildirProvider();

}  // namespace corvane
