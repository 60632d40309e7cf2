/*
 * Wraps mailbox entries and single message files in objects whose properties can be read and, when
 * opened for writing, changed. WrapEntry picks a store, folder or message object by the entry's
 * type, and a writable folder can start a new message, which has no id yet. SetPropValue collects
 * edits in a TMessageChanges and shows them in the loaded values, but the stored message stays as
 * it was until SaveChanges composes or revises it and then reads the values back. Mailbox objects
 * reach stored data through the session's mailbox by entry id, while file messages go to their
 * path.
 */
#include "platform/mapi/internal/Entries.h"

#include <algorithm>

#include "platform/mapi/Wrapper.h"
#include "platform/mapi/internal/Table.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SystemError.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

// What stores, folders and messages of a mailbox share: the entry id, the write permission and the
// loading of all values by that id. `Interface` is the interface that the object is there for, and
// must have an IID.
template <class Interface>
class TEntry : public TCvMAPIProp, public virtual Interface {
public:
    TEntry(TSession& session, TMailEntry entry, bool writable)
        : TCvMAPIProp(session, std::move(entry.Values)),
          FOwner(session),
          FID(std::move(entry.ID)),
          FWritable(writable) {}

    HRESULT Get_EntryID(TCvMAPIEntryID& id) override {
        return MAPICall([&] {
            // A message from CreateMessage has an empty id until its first SaveChanges, so there
            // is nothing to hand out before that.
            if (FID.empty())
                throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message has not been saved yet!");
            id = TBlob{FID};
        });
    }

protected:
    TGUID GetMainIntfID() const override { return Interface::IID; }

    // Looks the entry up anew by its id, so the values are those of now, not of when the object
    // was made. The entry may have gone in the meantime, which raises MAPI_E_NOT_FOUND.
    std::vector<TCvMAPIPropValue> LoadAllValues() override {
        auto entry = FOwner.Mailbox("GetPropValues").Find(FID, edAll);
        if (!entry)
            throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The entry no longer exists!");
        return std::move(entry->Values);
    }

    void RequireWritable() const {
        if (!FWritable)
            throw CreateCvMAPIException(MAPI_E_NO_ACCESS, "The object was not opened for writing!");
    }

    // A plain reference is enough, since the TCvMAPIWrapper base holds a counted reference to the
    // same session for as long as this object lives.
    TSession& FOwner;
    std::string FID;
    bool FWritable;
};

class TFolder final : public TEntry<ICvMAPIFolder> {
public:
    using TEntry::TEntry;

    HRESULT GetContentsTable(TComPtr<ICvMAPITable>& table) override {
        return MAPICall([&] {
            table =
                CreateTable({PR_SUBJECT, PR_SENDER_NAME, PR_CLIENT_SUBMIT_TIME, PR_MESSAGE_SIZE, PR_READ, PR_ENTRYID},
                            FOwner.Mailbox("GetContentsTable").Messages(FID));
        });
    }

    HRESULT GetHierarchyTable(TComPtr<ICvMAPITable>& table) override {
        return MAPICall([&] {
            table = CreateTable({PR_DISPLAY_NAME, PR_CONTENT_COUNT, PR_CONTENT_UNREAD, PR_ENTRYID},
                                FOwner.Mailbox("GetHierarchyTable").Subfolders(FID));
        });
    }

    HRESULT CreateMessage(TComPtr<ICvMAPIMessage>& message) override;
    HRESULT DeleteMessage(const TCvMAPIEntryID& entryID) override {
        return MAPICall([&] {
            RequireWritable();
            const TBlob* id = entryID.Blob();
            // A message's id is its folder's id, "/" and a name. The slash belongs to the test:
            // for the folder "Work/.Sent" it accepts "Work/.Sent/a" but rejects
            // "Work/.Sent.Old/a", which a test for the bare folder id would let through.
            if (!id || !id->Bytes.starts_with(FID + "/"))
                throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The folder holds no such message!");
            FOwner.Mailbox("DeleteMessage").DeleteMessage(id->Bytes);
        });
    }
};

constexpr std::int32_t cAttachObject = 7;

std::vector<TCvMAPIPropValue> AttachmentValues(int number, const TMailAttachment& attachment) {
    return {{PR_ATTACH_NUM, number},
            {PR_ATTACH_LONG_FILENAME, attachment.FileName},
            {PR_ATTACH_MIME_TAG, attachment.ContentType},
            {PR_ATTACH_SIZE, attachment.Data.size()}};
}

/// One attachment, as it was when it was opened.
class TAttachment final : public TCvMAPIProp {
public:
    // The base is initialized first and must get a copy: moving `values` into it would leave
    // nothing for the member. The member keeps the full list for LoadAllValues, which thus needs
    // neither the mailbox nor the file again.
    TAttachment(TSession& session, std::vector<TCvMAPIPropValue> values)
        : TCvMAPIProp(session, values), FValues(std::move(values)) {}

    HRESULT Get_EntryID(TCvMAPIEntryID&) override { return NoSupport("The entry id of an attachment"); }

protected:
    TGUID GetMainIntfID() const override { return ICvMAPIProp::IID; }
    std::vector<TCvMAPIPropValue> LoadAllValues() override { return FValues; }

private:
    std::vector<TCvMAPIPropValue> FValues;
};

/// The changes of a message that a message file can keep, until they are saved.
struct TMessageChanges {
    // Records one edit, or raises MAPI_E_NO_SUPPORT for a property that has no place in a saved
    // message. Both kinds of message call it before they change the values they show, so a refused
    // edit leaves those untouched.
    void Take(const TCvMAPIPropDef& definition, const OleVariant& value) {
        // An empty variant counts as empty text, so a caller can blank a field with it.
        const auto text = [&] { return value.IsEmpty() ? std::string() : value.As<std::string>(); };
        switch (definition.Tag) {
            case PR_SUBJECT.Tag: Draft.Subject = text(); return;
            case PR_BODY.Tag: Draft.Body = text(); return;
            case PR_SENDER_EMAIL_ADDRESS.Tag: Draft.From = text(); return;
            case PR_DISPLAY_TO.Tag: Draft.To = text(); return;
            case PR_DISPLAY_CC.Tag: Draft.Cc = text(); return;
            case PR_READ.Tag: Seen = value.As<bool>(); return;
            case PR_CLIENT_SUBMIT_TIME.Tag:
                // Only a single date value is taken, not text that looks like a date. It is read
                // as local time and kept as whole seconds of Unix time in UTC: 01:00 on 1 January
                // 1970 in a zone one hour ahead of UTC becomes 0.
                if (const Variant* scalar = value.Scalar(); scalar && scalar->VarType() == varDate) {
                    Draft.Date = static_cast<std::int64_t>(DateTimeToUnix(CvLocalToUTC(scalar->AsDateTime())));
                    return;
                }
                throw CreateCvMAPIException(MAPI_E_NO_SUPPORT, "PR_CLIENT_SUBMIT_TIME takes a date and a time!");
            default:
                throw CreateCvMAPIException(MAPI_E_NO_SUPPORT, "A message file cannot keep the property %s!",
                                            {definition.Name});
        }
    }

    TMessageDraft Draft;
    // Apart from the draft, because a mailbox may keep it outside the message's text, as a Maildir
    // does in the file name. Unset means that nobody changed it: a saved revision then keeps its
    // state, and a new message starts as unread.
    std::optional<bool> Seen;
};

TComPtr<ICvMAPITable> AttachmentTable(const TMessageContent& content, std::string_view messageID) {
    std::vector<TMailEntry> rows;
    rows.reserve(content.Attachments.size());
    int number = 0;
    // The braces evaluate from left to right, so the row's id takes the number before `number++`
    // raises it. Two attachments of the message "m" become "m#0" with number 0 and "m#1" with
    // number 1.
    for (const TMailAttachment& attachment : content.Attachments)
        rows.push_back(
            {otUnknown, Concat(messageID, "#", std::to_string(number)), AttachmentValues(number++, attachment)});
    return CreateTable({PR_ATTACH_NUM, PR_ATTACH_LONG_FILENAME, PR_ATTACH_MIME_TAG, PR_ATTACH_SIZE}, std::move(rows));
}

TComPtr<ICvMAPIProp> OpenAttachment(TSession& session, TMessageContent content, int number) {
    // The numbers are those of AttachmentTable: with two attachments, 0 and 1 are valid and 2
    // raises. std::cmp_greater_equal compares the signed number with the unsigned size without
    // converting either.
    if (number < 0 || std::cmp_greater_equal(number, content.Attachments.size()))
        throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message has no attachment %s!", {std::to_string(number)});
    TMailAttachment& found = content.Attachments[static_cast<size_t>(number)];
    // Has to come before the data is moved out below, since PR_ATTACH_SIZE is taken from the
    // length of that data.
    std::vector<TCvMAPIPropValue> values = AttachmentValues(number, found);
    values.insert(values.end(), {{PR_OBJECT_TYPE, cAttachObject}, {PR_ATTACH_DATA_BIN, TBlob{std::move(found.Data)}}});
    return MakeCom<TAttachment>(session, std::move(values));
}

/// A change of a value that the object shows at once.
std::vector<TCvMAPIPropValue> WithValue(std::vector<TCvMAPIPropValue> values, const TCvMAPIPropDef& definition,
                                        const OleVariant& value) {
    // Dropping the old value first keeps one value for each tag; otherwise a search from the front
    // would still find the old one.
    std::erase_if(values, [&](const auto& each) { return each.Definition.Tag == definition.Tag; });
    values.push_back({definition, value});
    return values;
}

/// A message of a folder. One that is opened for writing keeps its changes until SaveChanges.
class TMailMessage final : public TEntry<ICvMAPIMessage> {
public:
    TMailMessage(TSession& session, TMailEntry entry, bool writable, std::string folderID)
        : TEntry(session, std::move(entry), writable), FFolderID(std::move(folderID)) {}

    HRESULT GetAttachmentTable(TComPtr<ICvMAPITable>& table) override {
        return MAPICall([&] { table = AttachmentTable(Content("GetAttachmentTable"), FID); });
    }

    HRESULT OpenAttach(int number, TComPtr<ICvMAPIProp>& attachment) override {
        return MAPICall([&] { attachment = OpenAttachment(FOwner, Content("OpenAttach"), number); });
    }

    HRESULT SetPropValue(const TCvMAPIPropDef& definition, const OleVariant& value) override {
        return MAPICall([&] {
            RequireWritable();
            // Has to come first, as it raises for a property that cannot be saved, and the object
            // must not show such a value.
            FChanges.Take(definition, value);
            SetValues(WithValue(Values(), definition, value));
        });
    }

    HRESULT SaveChanges() override {
        return MAPICall([&] {
            RequireWritable();
            IMailbox& mailbox = FOwner.Mailbox("SaveChanges");
            // A new message is composed from the draft alone. An existing one is revised from its
            // current source, so the draft is applied to what the mailbox holds now and not to
            // what was loaded earlier.
            const std::string content =
                FID.empty() ? ComposeMessage(FChanges.Draft) : ReviseMessage(mailbox.Source(FID), FChanges.Draft);
            // From here on the message has an id, so the next save revises it instead of adding a
            // second one, and LoadAllValues below can find it. When the save raises, the id and
            // the collected changes stay, and SaveChanges can be called again.
            FID = mailbox.SaveMessage(FFolderID, FID, content, FChanges.Seen);
            FChanges = {};
            SetValues(LoadAllValues());
        });
    }

private:
    // A message that has not been saved has no content to ask for: its attachment table is empty,
    // and OpenAttach raises MAPI_E_NOT_FOUND for any number.
    TMessageContent Content(std::string_view operation) const {
        return FID.empty() ? TMessageContent() : FOwner.Mailbox(operation).Content(FID);
    }

    std::string FFolderID;
    TMessageChanges FChanges;
};

/// A message in a file of its own, which SaveChanges replaces atomically.
class TFileMessage final : public TCvMAPIProp, public virtual ICvMAPIMessage {
public:
    TFileMessage(TSession& session, std::string path, bool writable, std::vector<TCvMAPIPropValue> values)
        : TCvMAPIProp(session, std::move(values)), FOwner(session), FPath(std::move(path)), FWritable(writable) {}

    HRESULT Get_EntryID(TCvMAPIEntryID&) override { return NoSupport("The entry id of a message file"); }
    HRESULT GetAttachmentTable(TComPtr<ICvMAPITable>& table) override {
        return MAPICall([&] { table = AttachmentTable(Content(), FPath); });
    }
    HRESULT OpenAttach(int number, TComPtr<ICvMAPIProp>& attachment) override {
        return MAPICall([&] { attachment = OpenAttachment(FOwner, Content(), number); });
    }

    HRESULT SetPropValue(const TCvMAPIPropDef& definition, const OleVariant& value) override {
        return MAPICall([&] {
            RequireWritable();
            FChanges.Take(definition, value);
            SetValues(WithValue(Values(), definition, value));
        });
    }

    HRESULT SaveChanges() override {
        return MAPICall([&] {
            RequireWritable();
            // Decided anew at each save: the first one of a new file composes the message, and
            // later ones revise what is in the file by then.
            const bool exists = FileExists(FPath);
            const std::string content =
                exists ? ReviseMessage(ReadFile(FPath), FChanges.Draft) : ComposeMessage(FChanges.Draft);
            try {
                WriteFileAtomically(FPath, content);
            } catch (const EOSError& error) {
                throw CreateCvMAPIException(MAPI_E_DISK_ERROR, error.GetMessage());
            }
            // Reached only once the file is written, so a failed write keeps the changes for
            // another try.
            FChanges = {};
            SetValues(LoadAllValues());
        });
    }

protected:
    TGUID GetMainIntfID() const override { return ICvMAPIMessage::IID; }
    // Until the first save there may be no file, and the values held in memory are then all there
    // is.
    std::vector<TCvMAPIPropValue> LoadAllValues() override {
        return FileExists(FPath) ? ReadMessageFile(FPath) : Values();
    }

private:
    void RequireWritable() const {
        if (!FWritable)
            throw CreateCvMAPIException(MAPI_E_NO_ACCESS, "The message file was opened to read!");
    }
    TMessageContent Content() const { return FileExists(FPath) ? ReadMessageFileContent(FPath) : TMessageContent(); }

    TSession& FOwner;
    std::string FPath;
    bool FWritable;
    TMessageChanges FChanges;
};

// Defined down here because it needs the complete TMailMessage. The mailbox is not touched: the
// object starts with an empty id and this folder's id, and SaveChanges puts the message there.
HRESULT TFolder::CreateMessage(TComPtr<ICvMAPIMessage>& message) {
    return MAPICall([&] {
        RequireWritable();
        message = MakeCom<TMailMessage>(FOwner, TMailEntry{otMessage, "", {{PR_MESSAGE_CLASS, "IPM.Note"}}}, true, FID);
    });
}

class TMsgStore final : public TEntry<ICvMAPIMsgStore> {
public:
    using TEntry::TEntry;

    // The folder inherits the store's write permission. A type for which the mailbox has no folder
    // raises MAPI_E_NOT_FOUND.
    HRESULT OpenDefaultFolder(TCvMAPIFolderType type, TComPtr<ICvMAPIFolder>& folder) override {
        return MAPICall([&] {
            auto entry = FOwner.Mailbox("OpenDefaultFolder").DefaultFolder(FID, type);
            if (!entry)
                throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The store has no such folder!");
            folder = MakeCom<TFolder>(FOwner, std::move(*entry), FWritable);
        });
    }
};

}  // namespace

TComPtr<ICvMAPIMessage> OpenMessageFile(TSession& session, std::string path, bool create,
                                        std::string_view messageClass) {
    // Finds a missing folder now rather than at SaveChanges. A bare file name such as "a.eml" has
    // no folder part, so the current directory is tested instead.
    if (const std::string folder(ExtractFilePath(path)); create && !DirectoryExists(folder.empty() ? "." : folder))
        throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The folder of the message file \"%s\" does not exist!", {path});
    // A created message starts with its class as the only value and writes nothing yet; an opened
    // one is read at once, so a missing file raises here. `path` is still needed for that, and is
    // moved only afterwards.
    std::vector<TCvMAPIPropValue> values =
        create ? std::vector<TCvMAPIPropValue>{{PR_MESSAGE_CLASS, std::string(messageClass)}} : ReadMessageFile(path);
    return MakeCom<TFileMessage>(session, std::move(path), create, std::move(values));
}

TComPtr<ICvMAPIProp> WrapEntry(TSession& session, TMailEntry entry, bool writable) {
    switch (entry.Type) {
        case otMsgStore: return MakeCom<TMsgStore>(session, std::move(entry), writable);
        case otFolder: return MakeCom<TFolder>(session, std::move(entry), writable);
        default: {
            // The part before the last slash is the folder's id: "Work/.Sent/a" gives
            // "Work/.Sent", where SaveChanges will store the message. It must be cut out before
            // `entry` is moved from.
            std::string folder = entry.ID.substr(0, entry.ID.rfind('/'));
            return MakeCom<TMailMessage>(session, std::move(entry), writable, std::move(folder));
        }
    }
}

}  // namespace corvane
