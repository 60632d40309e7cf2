#include "platform/mapi/internal/Entries.h"

#include <algorithm>

#include "platform/mapi/Wrapper.h"
#include "platform/mapi/internal/Table.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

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
            if (FID.empty())
                throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message has not been saved yet!");
            id = TBlob{FID};
        });
    }

protected:
    TGUID GetMainIntfID() const override { return Interface::IID; }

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
    TAttachment(TSession& session, std::vector<TCvMAPIPropValue> values)
        : TCvMAPIProp(session, values), FValues(std::move(values)) {}

    HRESULT Get_EntryID(TCvMAPIEntryID&) override { return NoSupport("The entry id of an attachment"); }

protected:
    TGUID GetMainIntfID() const override { return ICvMAPIProp::IID; }
    std::vector<TCvMAPIPropValue> LoadAllValues() override { return FValues; }

private:
    std::vector<TCvMAPIPropValue> FValues;
};

/// A message of a folder. One that is opened for writing keeps its changes until SaveChanges.
class TMailMessage final : public TEntry<ICvMAPIMessage> {
public:
    TMailMessage(TSession& session, TMailEntry entry, bool writable, std::string folderID)
        : TEntry(session, std::move(entry), writable), FFolderID(std::move(folderID)) {}

    HRESULT GetAttachmentTable(TComPtr<ICvMAPITable>& table) override {
        return MAPICall([&] {
            std::vector<TMailEntry> rows;
            int number = 0;
            for (const TMailAttachment& attachment : Content("GetAttachmentTable").Attachments)
                rows.push_back(
                    {otUnknown, Concat(FID, "#", std::to_string(number)), AttachmentValues(number++, attachment)});
            table = CreateTable({PR_ATTACH_NUM, PR_ATTACH_LONG_FILENAME, PR_ATTACH_MIME_TAG, PR_ATTACH_SIZE},
                                std::move(rows));
        });
    }

    HRESULT OpenAttach(int number, TComPtr<ICvMAPIProp>& attachment) override {
        return MAPICall([&] {
            TMessageContent content = Content("OpenAttach");
            if (number < 0 || std::cmp_greater_equal(number, content.Attachments.size()))
                throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message has no attachment %s!",
                                            {std::to_string(number)});
            TMailAttachment& found = content.Attachments[static_cast<size_t>(number)];
            std::vector<TCvMAPIPropValue> values = AttachmentValues(number, found);
            values.insert(values.end(),
                          {{PR_OBJECT_TYPE, cAttachObject}, {PR_ATTACH_DATA_BIN, TBlob{std::move(found.Data)}}});
            attachment = MakeCom<TAttachment>(FOwner, std::move(values));
        });
    }

    HRESULT SetPropValue(const TCvMAPIPropDef& definition, const OleVariant& value) override {
        return MAPICall([&] {
            RequireWritable();
            TakeChange(definition, value);
            std::vector<TCvMAPIPropValue> values = Values();
            std::erase_if(values, [&](const auto& each) { return each.Definition.Tag == definition.Tag; });
            values.push_back({definition, value});
            SetValues(std::move(values));
        });
    }

    HRESULT SaveChanges() override {
        return MAPICall([&] {
            RequireWritable();
            IMailbox& mailbox = FOwner.Mailbox("SaveChanges");
            const std::string content =
                FID.empty() ? ComposeMessage(FDraft) : ReviseMessage(mailbox.Source(FID), FDraft);
            const bool seen = FSeen.value_or(!FID.empty() && IsSeen());
            FID = mailbox.SaveMessage(FFolderID, FID, content, seen);
            FDraft = {};
            FSeen.reset();
            SetValues(LoadAllValues());
        });
    }

private:
    TMessageContent Content(std::string_view operation) const {
        if (FID.empty())
            return {};
        return FOwner.Mailbox(operation).Content(FID);
    }

    bool IsSeen() const {
        const auto found =
            std::ranges::find(Values(), PR_READ.Tag, [](const auto& value) { return value.Definition.Tag; });
        return found != Values().end() && found->Value.As<bool>();
    }

    /// What a message file can keep.
    void TakeChange(const TCvMAPIPropDef& definition, const OleVariant& value) {
        const auto text = [&] { return value.IsEmpty() ? std::string() : value.As<std::string>(); };
        switch (definition.Tag) {
            case PR_SUBJECT.Tag: FDraft.Subject = text(); return;
            case PR_BODY.Tag: FDraft.Body = text(); return;
            case PR_SENDER_EMAIL_ADDRESS.Tag: FDraft.From = text(); return;
            case PR_DISPLAY_TO.Tag: FDraft.To = text(); return;
            case PR_DISPLAY_CC.Tag: FDraft.Cc = text(); return;
            case PR_READ.Tag: FSeen = value.As<bool>(); return;
            case PR_CLIENT_SUBMIT_TIME.Tag:
                FDraft.Date = static_cast<std::int64_t>(DateTimeToUnix(CvLocalToUTC(value.Scalar()->AsDateTime())));
                return;
            default:
                throw CreateCvMAPIException(MAPI_E_NO_SUPPORT, "A message file cannot keep the property %s!",
                                            {definition.Name});
        }
    }

    std::string FFolderID;
    TMessageDraft FDraft;
    std::optional<bool> FSeen;
};

HRESULT TFolder::CreateMessage(TComPtr<ICvMAPIMessage>& message) {
    return MAPICall([&] {
        RequireWritable();
        message = MakeCom<TMailMessage>(FOwner, TMailEntry{otMessage, "", {{PR_MESSAGE_CLASS, "IPM.Note"}}}, true, FID);
    });
}

class TMsgStore final : public TEntry<ICvMAPIMsgStore> {
public:
    using TEntry::TEntry;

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

TComPtr<ICvMAPIProp> WrapEntry(TSession& session, TMailEntry entry, bool writable) {
    switch (entry.Type) {
        case otMsgStore: return MakeCom<TMsgStore>(session, std::move(entry), writable);
        case otFolder: return MakeCom<TFolder>(session, std::move(entry), writable);
        default: {
            std::string folder = entry.ID.substr(0, entry.ID.rfind('/'));
            return MakeCom<TMailMessage>(session, std::move(entry), writable, std::move(folder));
        }
    }
}

}  // namespace corvane
