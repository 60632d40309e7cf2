#include "platform/mapi/internal/Entries.h"

#include "platform/mapi/Wrapper.h"
#include "platform/mapi/internal/Table.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

template <class Interface>
class TEntry : public TCvMAPIProp, public virtual Interface {
public:
    TEntry(TSession& session, TMailEntry entry)
        : TCvMAPIProp(session, std::move(entry.Values)), FOwner(session), FID(std::move(entry.ID)) {}

    HRESULT Get_EntryID(TCvMAPIEntryID& id) override { return SafeAssign(id, TBlob{FID}); }

protected:
    TGUID GetMainIntfID() const override { return Interface::IID; }

    std::vector<TCvMAPIPropValue> LoadAllValues() override {
        auto entry = FOwner.Mailbox("GetPropValues").Find(FID, edAll);
        if (!entry)
            throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The entry no longer exists!");
        return std::move(entry->Values);
    }

    TSession& FOwner;
    std::string FID;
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

    HRESULT CreateMessage(TComPtr<ICvMAPIMessage>&) override { return NoSupport("CreateMessage"); }
    HRESULT DeleteMessage(const TCvMAPIEntryID&) override { return NoSupport("DeleteMessage"); }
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

class TMailMessage final : public TEntry<ICvMAPIMessage> {
public:
    using TEntry::TEntry;

    HRESULT GetAttachmentTable(TComPtr<ICvMAPITable>& table) override {
        return MAPICall([&] {
            std::vector<TMailEntry> rows;
            int number = 0;
            for (const TMailAttachment& attachment : FOwner.Mailbox("GetAttachmentTable").Content(FID).Attachments)
                rows.push_back(
                    {otUnknown, Concat(FID, "#", std::to_string(number)), AttachmentValues(number++, attachment)});
            table = CreateTable({PR_ATTACH_NUM, PR_ATTACH_LONG_FILENAME, PR_ATTACH_MIME_TAG, PR_ATTACH_SIZE},
                                std::move(rows));
        });
    }

    HRESULT OpenAttach(int number, TComPtr<ICvMAPIProp>& attachment) override {
        return MAPICall([&] {
            TMessageContent content = FOwner.Mailbox("OpenAttach").Content(FID);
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
};

class TMsgStore final : public TEntry<ICvMAPIMsgStore> {
public:
    using TEntry::TEntry;

    HRESULT OpenDefaultFolder(TCvMAPIFolderType type, TComPtr<ICvMAPIFolder>& folder) override {
        return MAPICall([&] {
            auto entry = FOwner.Mailbox("OpenDefaultFolder").DefaultFolder(FID, type);
            if (!entry)
                throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The store has no such folder!");
            folder = MakeCom<TFolder>(FOwner, std::move(*entry));
        });
    }
};

}  // namespace

TComPtr<ICvMAPIProp> WrapEntry(TSession& session, TMailEntry entry) {
    switch (entry.Type) {
        case otMsgStore: return MakeCom<TMsgStore>(session, std::move(entry));
        case otFolder: return MakeCom<TFolder>(session, std::move(entry));
        default: return MakeCom<TMailMessage>(session, std::move(entry));
    }
}

}  // namespace corvane
