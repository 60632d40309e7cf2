#pragma once

#include <filesystem>
#include <vector>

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

/// A message with a plain and an HTML body, in Latin-1 and quoted-printable, and a PDF attachment in Base64.
inline constexpr char cRichMessage[] =
    "From: Ann <ann@example.org>\nSubject: Report\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\n\n"
    "--outer\nContent-Type: multipart/alternative; boundary=\"inner\"\n\n"
    "--inner\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
    "Gr=FC=DFe\n--inner\nContent-Type: text/html; charset=utf-8\n\n<p>Gr\xC3\xBC\xC3\x9F"
    "e</p>\n--inner--\n"
    "--outer\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\"report.pdf\"\n"
    "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--outer--\n";

/// Messages as they arrive from real mail programs, each with what a reader is to find in it.
struct TArrivedMessage {
    const char* Source;
    const char* Subject;
    const char* SenderName;
    const char* Body;
    std::vector<const char*> Attachments;
};

inline const TArrivedMessage cArrivedMessages[] = {
    // Two Subject and two Content-Type lines, and a line without a colon, in the message and in a part.
    {"Subject: First one\nFrom: Ann <ann@example.org>\nSubject: Second one\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=\"b\"\nX-Mailer the colon is missing\n"
     "Content-Type: text/plain\n\n"
     "--b\nContent-Type: text/plain; charset=utf-8\nContent-Type: text/html\n\nGr\xC3\xBC\xC3\x9F"
     "e\n--b\nContent-Type: application/pdf; name=\"a.pdf\"\nbroken line\nContent-Type: text/plain\n"
     "Content-Disposition: attachment; filename=\"a.pdf\"\nContent-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--b--\n",
     "First one",
     "Ann",
     "Grüße",
     {"a.pdf"}},
    // Japanese mail is still sent in ISO-2022-JP, in the header as in the body.
    {"Subject: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=\nFrom: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <yamada@example.jp>\n"
     "MIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n\n"
     "\x1B$BF|K\\8l\x1B(B\n",
     "日本語",
     "山田",
     "日本語\n",
     {}},
    {"Subject: =?TIS-620?B?wdLp?=\nFrom: somchai@example.th\n\nok\n", "มา้", "somchai@example.th", "ok\n", {}},
    // Old programs send Latin-1 and say nothing about it.
    {"Subject: Caf\xE9\nFrom: Ren\xE9 <rene@example.fr>\n\nna\xEFve caf\xE9\n", "Café", "René", "naïve café\n", {}},
};

/// All that is left of a stream.
inline std::string ReadAll(IStream& stream) {
    std::string bytes;
    std::byte block[7];  // small, so that a read ends in the middle
    for (size_t read = 0; OleCheck(stream.Read(block, read)), read > 0;)
        bytes.append(reinterpret_cast<const char*>(block), read);
    return bytes;
}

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
