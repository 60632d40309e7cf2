/*
 * Reads, writes and changes MIME messages through GMime, and hands out plain strings and structs
 * so that no GMime type leaves these functions. Reading and revising both go through ParseMessage,
 * which parses, drops repeated structure fields and parses again until none are left or a limit is
 * reached. Composing and revising share Apply, which writes the draft's present values into a
 * message, and ToText, which turns the result into bytes. GMime has to be initialized before its
 * first use, so the entry points do that themselves or through ParseOnce.
 */
#include "platform/mapi/internal/Mime.h"

#include <gmime/gmime.h>

#include <ctime>
#include <memory>
#include <mutex>

#include "platform/mapi/Types.h"

namespace corvane {
namespace {

template <class T>
struct TUnref {
    // Gives back one reference, so a TGObject may hold only a reference that it owns, not one
    // borrowed from a GMime getter.
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using TGObject = std::unique_ptr<T, TUnref<T>>;

struct TGFree {
    // GLib allocated these strings, so they must go back through g_free and not through delete.
    void operator()(char* text) const { g_free(text); }
};
using TGString = std::unique_ptr<char, TGFree>;

// Copies a string whose ownership GMime passes to the caller, and frees it even if the copy
// throws. Null becomes an empty string. Borrowed strings, such as a part's file name, must not
// come here.
std::string TakeString(char* text) {
    const TGString owned(text);
    return text ? std::string(text) : std::string();
}

/// The first issue that leaves no way to read the structure. Mail as it arrives has repeated fields, lines without a
/// colon and contradicting parameters; those the parser takes as mail readers do, and they are not issues here.
struct TIssues {
    std::string First;
};

// Null means that the warning is tolerated. A code added here makes ParseOnce reject messages that
// raise it.
const char* DescribeIssue(GMimeParserWarning code) {
    switch (code) {
        case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY: return "a multipart has no boundary";
        case GMIME_CRIT_NESTING_OVERFLOW: return "the parts are nested too deeply";
        default: return nullptr;
    }
}

// GMime calls this while ParseOnce builds the message, and issues points to the TIssues of that
// call.
void NoteIssue(gint64, GMimeParserWarning code, const gchar*, gpointer issues) {
    const char* text = DescribeIssue(code);
    if (auto& first = static_cast<TIssues*>(issues)->First; text && first.empty())
        first = text;
}

/// The fields that say how to read a part. The parser lets the last of several hold, and mail readers the first.
constexpr const char* cStructureFields[] = {"Content-Type", "Content-Transfer-Encoding", "Content-Disposition"};

/// Removes every repetition of those fields in the object and the parts below it, and says whether there was one.
bool DropRepeatedFields(GMimeObject* object) {
    // A container may hold nothing, and the recursion below then passes null.
    if (!object)
        return false;
    bool dropped = false;
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    for (const char* name : cStructureFields) {
        bool seen = false;
        // The index stays put after a removal, because the next field moves into the freed place,
        // and the count is asked for anew each time.
        for (int i = 0; i < g_mime_header_list_get_count(headers);) {
            if (g_ascii_strcasecmp(g_mime_header_get_name(g_mime_header_list_get_header_at(headers, i)), name) != 0) {
                ++i;
            } else if (!std::exchange(seen, true)) {
                // The exchange returns the old value, so the first match is kept and later ones
                // fall through to the removal.
                ++i;
            } else {
                g_mime_header_list_remove_at(headers, i);
                dropped = true;
            }
        }
    }
    // Each kind of container is entered in its own way. `|=` does not short-circuit, so the
    // remaining parts are cleaned even after one has reported a repetition.
    if (GMIME_IS_MESSAGE(object))
        dropped |= DropRepeatedFields(g_mime_message_get_mime_part(GMIME_MESSAGE(object)));
    if (GMIME_IS_MESSAGE_PART(object))
        dropped |= DropRepeatedFields(GMIME_OBJECT(g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))));
    if (GMIME_IS_MULTIPART(object))
        for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(object)); ++i)
            dropped |= DropRepeatedFields(g_mime_multipart_get_part(GMIME_MULTIPART(object), i));
    return dropped;
}

// Writing a data wrapper undoes its transfer encoding, so base64 content comes out as the original
// bytes. The charset is left alone.
std::string BytesOf(GMimeDataWrapper* content) {
    if (!content)
        return {};
    const TGObject<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    // The byte array belongs to the stream, so it is copied before the stream goes.
    return {reinterpret_cast<const char*>(bytes->data), bytes->len};
}

/// The message as it would be sent.
std::string ToText(GMimeMessage* message) {
    if (!message)
        return {};
    const TGObject<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, stream.get());
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return {reinterpret_cast<const char*>(bytes->data), bytes->len};
}

// A file name is enough to make a part an attachment, even one whose disposition is inline or
// missing.
bool IsAttachment(GMimeObject* part) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(part);
    return (disposition && g_mime_content_disposition_is_attachment(disposition)) ||
           (GMIME_IS_PART(part) && g_mime_part_get_filename(GMIME_PART(part)));
}

// Called by g_mime_message_foreach for the parts in order. Multiparts are skipped because their
// children get calls of their own.
void Collect(GMimeObject*, GMimeObject* part, gpointer target) {
    auto& content = *static_cast<TMessageContent*>(target);
    if (GMIME_IS_MULTIPART(part))
        return;
    const std::string type = TakeString(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part)));
    if (GMIME_IS_TEXT_PART(part) && !IsAttachment(part)) {
        const bool html = type == "text/html";
        // Text counts as unfilled while it is empty, whereas Html is optional, so even an empty
        // HTML part fills it. Further texts of either type drop through to the attachments.
        if (type == "text/plain" && content.Text.empty()) {
            content.Text = ToUTF8(TakeString(g_mime_text_part_get_text(GMIME_TEXT_PART(part))));
            return;
        }
        if (html && !content.Html) {
            content.Html = ToUTF8(TakeString(g_mime_text_part_get_text(GMIME_TEXT_PART(part))));
            return;
        }
    }
    TMailAttachment attachment{"", type, ""};
    if (GMIME_IS_PART(part)) {
        // This name is borrowed from the part, so it is copied and not freed, unlike the type
        // above.
        const char* name = g_mime_part_get_filename(GMIME_PART(part));
        attachment.FileName = name ? name : "";
        attachment.Data = BytesOf(g_mime_part_get_content(GMIME_PART(part)));
    } else if (GMIME_IS_MESSAGE_PART(part)) {
        // An enclosed message is kept whole as one attachment, with its own header.
        attachment.Data = ToText(g_mime_message_part_get_message(GMIME_MESSAGE_PART(part)));
    }
    content.Attachments.push_back(std::move(attachment));
}

// Threads that arrive together wait here until the one initialization is done.
void InitializeGMime() {
    static std::once_flag initialized;
    std::call_once(initialized, [] { g_mime_init(); });
}

/// Raises for one that cannot be read.
TGObject<GMimeMessage> ParseOnce(std::string_view message) {
    InitializeGMime();
    // The stream copies the bytes, so the caller's buffer, which may be a temporary as in
    // ParseMessage, need not outlive this call.
    const TGObject<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(message.data(), message.size()));
    const TGObject<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const std::unique_ptr<GMimeParserOptions, decltype(&g_mime_parser_options_free)> options(
        g_mime_parser_options_new(), g_mime_parser_options_free);
    TIssues issues;
    g_mime_parser_options_set_warning_callback(options.get(), NoteIssue, &issues);
    TGObject<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), options.get()));
    // GMime can return no message without a warning that NoteIssue keeps, and the exception still
    // needs a reason.
    if (!parsed && issues.First.empty())
        issues.First = "it has no header";
    if (!issues.First.empty())
        throw CreateCvMAPIException(MAPI_E_CORRUPT_DATA, "The message's MIME structure is malformed: %s!",
                                    {issues.First});
    return parsed;
}

/// Raises for one that cannot be read. Where a part says twice how it is to be read, the first holds: the message is
/// read again without the repetitions, which may bring parts to light that have some of their own.
TGObject<GMimeMessage> ParseMessage(std::string_view message) {
    // Bounds the work on a message whose rereadings keep revealing new repetitions. At the limit
    // the last reading is returned as it is.
    constexpr int cMostRereadings = 16;
    TGObject<GMimeMessage> parsed = ParseOnce(message);
    // Removing a field does not change parts already built, hence the new parse. If a first
    // Content-Type says multipart and a second says plain text, the first reading sees one text
    // and the next sees the parts.
    for (int reread = 0; reread < cMostRereadings && DropRepeatedFields(GMIME_OBJECT(parsed.get())); ++reread)
        parsed = ParseOnce(ToText(parsed.get()));
    return parsed;
}

// An absent value leaves the list alone, while an empty string clears it, since the parse then
// yields no list.
void SetAddresses(GMimeMessage* message, GMimeAddressType type, const std::optional<std::string>& addresses) {
    if (!addresses)
        return;
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    internet_address_list_clear(list);
    if (InternetAddressList* parsed = internet_address_list_parse(nullptr, addresses->c_str())) {
        // The list takes its own references to the addresses, so the parsed list can be released.
        // The list being filled belongs to the message and is not released here.
        internet_address_list_append(list, parsed);
        g_object_unref(parsed);
    }
}

void SetBodyText(GMimeMessage* message, const std::string& text) {
    const TGObject<GMimeTextPart> part(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_text(part.get(), text.c_str());
    // The message takes its own reference and replaces its former body, so the local one may go.
    g_mime_message_set_mime_part(message, GMIME_OBJECT(part.get()));
}

void Apply(GMimeMessage* message, const TMessageDraft& draft) {
    if (draft.Subject)
        g_mime_message_set_subject(message, draft.Subject->c_str(), "utf-8");
    SetAddresses(message, GMIME_ADDRESS_TYPE_FROM, draft.From);
    SetAddresses(message, GMIME_ADDRESS_TYPE_TO, draft.To);
    SetAddresses(message, GMIME_ADDRESS_TYPE_CC, draft.Cc);
    if (draft.Date) {
        GDateTime* date = g_date_time_new_from_unix_utc(*draft.Date);
        g_mime_message_set_date(message, date);
        g_date_time_unref(date);
    }
    if (draft.Body) {
        GMimeObject* body = g_mime_message_get_mime_part(message);
        // Replacing anything but a single plain text would lose the other parts or the HTML. A
        // message with no body passes. This throws after other fields may have changed, so the
        // caller must discard the message then.
        if (body && !(GMIME_IS_TEXT_PART(body) && !IsAttachment(body) &&
                      g_mime_content_type_is_type(g_mime_object_get_content_type(body), "text", "plain")))
            throw CreateCvMAPIException(MAPI_E_NO_SUPPORT,
                                        "Only the body of a message that is one plain text can be replaced!");
        SetBodyText(message, *draft.Body);
    }
}

}  // namespace

std::string ToUTF8(std::string_view bytes) {
    InitializeGMime();
    return TakeString(g_mime_utils_decode_8bit(nullptr, bytes.data(), bytes.size()));
}

std::string DecodeHeaderText(std::string_view field) {
    InitializeGMime();
    // GMime expects a terminated string, which a view does not promise.
    const std::string text(field);
    return TakeString(g_mime_utils_header_decode_text(nullptr, text.c_str()));
}

TMessageContent ReadMessageContent(std::string_view message) {
    const TGObject<GMimeMessage> parsed = ParseMessage(message);
    TMessageContent content;
    g_mime_message_foreach(parsed.get(), Collect, &content);
    return content;
}

std::string ComposeMessage(const TMessageDraft& draft) {
    InitializeGMime();
    const TGObject<GMimeMessage> message(g_mime_message_new(TRUE));
    // Gives the message a body part even when the draft has no Body.
    SetBodyText(message.get(), "");
    // The draft is const, so the current time goes into a copy.
    TMessageDraft complete = draft;
    if (!complete.Date)
        complete.Date = static_cast<std::int64_t>(std::time(nullptr));
    Apply(message.get(), complete);
    const TGString id(g_mime_utils_generate_message_id("localhost"));
    g_mime_message_set_message_id(message.get(), id.get());
    return ToText(message.get());
}

std::string ReviseMessage(std::string_view original, const TMessageDraft& draft) {
    const TGObject<GMimeMessage> message = ParseMessage(original);
    Apply(message.get(), draft);
    // The whole message is written anew from the parsed form, so structure fields dropped by
    // ParseMessage are missing from the result too.
    return ToText(message.get());
}

}  // namespace corvane
