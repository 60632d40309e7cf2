#pragma once

#include <filesystem>

#include "platform/mapi/Interfaces.h"
#include "platform/rtl/Files.h"
#include "tests/support/Support.h"

namespace corvane::test {

/// A Maildir with two messages in its inbox and one in "Sent", as the default profile "Work".
class TMailFixture {
public:
    explicit TMailFixture(std::string_view clients = "[Client Maildir]\n") {
        AddFolder(".");
        AddFolder(".Sent");
        Maildir.Write("cur/1.a:2,S", "From: Ann <ann@example.org>\nTo: bob@example.org\nSubject: First\n\nHello\n");
        Maildir.Write("new/2.b", "From: Bob <bob@example.org>\nSubject: Second\n\nHello\n");
        Maildir.Write(".Sent/cur/3.c:2,S", "Subject: Third\n\n");
        Install(clients);
    }

    void Install(std::string_view clients) const {
        WriteSettings("mapi.ini", std::string(clients) + "[Profile Broken]\nMaildir=/nowhere\n" +
                                      "[Profile Work]\nDefault=1\nMaildir=" + Maildir.Path() + "\n");
    }

    void AddFolder(const std::string& name) const {
        std::filesystem::create_directories(Maildir.Path(name + "/cur"));
        std::filesystem::create_directories(Maildir.Path(name + "/new"));
    }

    TTempDir Maildir;
};

/// The code of the EOleException that the action raises.
inline HRESULT CodeOf(const std::function<void()>& action) {
    return SafeCall(action);
}

/// The texts of one column, top to bottom.
inline std::vector<std::string> ColumnOf(const TComPtr<ICvMAPITable>& table, int column) {
    std::vector<std::string> texts;
    OleCheck(table->Rewind());
    for (int rows = OleCall(table, &ICvMAPITable::Get_RowCount); rows > 0; --rows) {
        OleCheck(table->Next());
        const auto field = OleCall(OleCall(table, &ICvMAPITable::Get_Fields), &ICvMAPIValueList::Get_Item, column);
        texts.push_back(OleCall(field, &ICvMAPIValue::Get_AsString));
    }
    return texts;
}

}  // namespace corvane::test
