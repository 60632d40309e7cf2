#include "platform/mapi/internal/Entries.h"

#include "platform/mapi/Wrapper.h"
#include "platform/mapi/internal/Table.h"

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

class TMailMessage final : public TEntry<ICvMAPIMessage> {
public:
    using TEntry::TEntry;

    HRESULT GetAttachmentTable(TComPtr<ICvMAPITable>&) override { return NoSupport("GetAttachmentTable"); }
    HRESULT OpenAttach(int, TComPtr<ICvMAPIProp>&) override { return NoSupport("OpenAttach"); }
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
