#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Set.h"
#include "platform/rtl/Strings.h"

namespace corvane {

struct TCvHTTPHeader {
    std::string Name;
    std::string Value;
};
using TCvHTTPHeaders = std::vector<TCvHTTPHeader>;

/// Lines of the form "name: value". Searching ignores case.
class TCvHTTPHeaderList : public TPersistent {
public:
    size_t Count() const { return FHeaders.Count(); }
    const std::string& operator[](size_t index) const { return FHeaders[index]; }
    void Add(std::string_view name, std::string_view value);
    void Delete(size_t index) { FHeaders.Delete(index); }

    /// Both are trimmed. A line without a colon, such as a status line, is all name.
    std::string_view GetName(size_t index) const;
    std::string_view GetValue(size_t index) const;
    void SetValue(size_t index, std::string_view value);

    /// -1 when there is no such header.
    int IndexOfName(std::string_view name) const;
    /// All that follows the colon, not trimmed; empty when there is no such header.
    std::string_view ValueOfName(std::string_view name) const;

    /// The lines, each followed by CR LF.
    std::string GetText() const { return FHeaders.GetText(); }
    void SetText(std::string_view text);

protected:
    void AssignTo(TPersistent& destination) const override;

private:
    TStringList FHeaders;
};

enum TCvHTTPCacheControlField : std::uint8_t {
    ccfType,
    ccfNoCache,
    ccfNoStore,
    ccfMaxAge,
    ccfMaxStale,
    ccfMinFresh,
    ccfNoTransform,
    ccfOnlyIfCached,
    ccfExtensions
};
using TCvHTTPCacheControlFields = TCvSet<TCvHTTPCacheControlField>;
enum TCvHTTPCacheControlType : std::uint8_t { ccPrivate, ccPublic };
void Describe(TCvTypeBuilder<TCvHTTPCacheControlField>& type);
void Describe(TCvTypeBuilder<TCvHTTPCacheControlType>& type);

/// The directives of a Cache-Control header. Only those that have been set count.
class TCvHTTPCacheControl : public TPersistent {
public:
    TCvHTTPCacheControlFields GetAssignedValues() const { return FAssignedValues; }
    /// Resets the directives that are not in the set.
    void SetAssignedValues(TCvHTTPCacheControlFields fields);

    TCvHTTPCacheControlType GetCacheControlType() const { return FCacheControlType; }
    void SetCacheControlType(TCvHTTPCacheControlType value) { Store(ccfType, FCacheControlType, value); }
    bool GetNoCache() const { return FNoCache; }
    void SetNoCache(bool value) { Store(ccfNoCache, FNoCache, value); }
    bool GetNoStore() const { return FNoStore; }
    void SetNoStore(bool value) { Store(ccfNoStore, FNoStore, value); }
    int GetMaxAge() const { return FMaxAge; }
    void SetMaxAge(int value) { Store(ccfMaxAge, FMaxAge, value); }
    int GetMaxStale() const { return FMaxStale; }
    void SetMaxStale(int value) { Store(ccfMaxStale, FMaxStale, value); }
    int GetMinFresh() const { return FMinFresh; }
    void SetMinFresh(int value) { Store(ccfMinFresh, FMinFresh, value); }
    bool GetNoTransform() const { return FNoTransform; }
    void SetNoTransform(bool value) { Store(ccfNoTransform, FNoTransform, value); }
    bool GetOnlyIfCached() const { return FOnlyIfCached; }
    void SetOnlyIfCached(bool value) { Store(ccfOnlyIfCached, FOnlyIfCached, value); }
    const std::string& GetExtensions() const { return FExtensions; }
    void SetExtensions(std::string_view value) { Store(ccfExtensions, FExtensions, std::string(value)); }

    std::string AsString() const;

    static void Describe(TCvTypeBuilder<TCvHTTPCacheControl, TPersistent>& type);

protected:
    void AssignTo(TPersistent& destination) const override;

private:
    template <class T>
    void Store(TCvHTTPCacheControlField field, T& member, T value) {
        member = std::move(value);
        FAssignedValues.Include(field);
    }

    TCvHTTPCacheControlFields FAssignedValues;
    TCvHTTPCacheControlType FCacheControlType = ccPublic;
    bool FNoCache = false;
    bool FNoStore = false;
    int FMaxAge = 0;
    int FMaxStale = 0;
    int FMinFresh = 0;
    bool FNoTransform = false;
    bool FOnlyIfCached = false;
    std::string FExtensions;
};

/// Builds the value of a Range header.
class TCvHTTPByteRange : public TPersistent {
public:
    std::uint32_t GetFirstBytePos() const { return FFirstBytePos; }
    void SetFirstBytePos(std::uint32_t position);
    std::uint32_t GetLastBytePos() const { return FLastBytePos; }
    void SetLastBytePos(std::uint32_t position);

    std::string AsString() const;

    /// Setting a position sets its flag.
    bool FirstByteSet = false;
    bool LastByteSet = false;

    static void Describe(TCvTypeBuilder<TCvHTTPByteRange, TPersistent>& type);

protected:
    void AssignTo(TPersistent& destination) const override;

private:
    std::uint32_t FFirstBytePos = 0;
    std::uint32_t FLastBytePos = 0;
};

enum TCvHTTPConnectionHeader : std::uint8_t { ctKeepAlive, ctClose };
void Describe(TCvTypeBuilder<TCvHTTPConnectionHeader>& type);
inline constexpr std::array<std::string_view, ctClose + 1> CvHTTPConnectionHeader = {"keep-alive", "close"};

enum TCvHTTPRequestHeaderField : std::uint8_t {
    rhfMaxForwards,
    rhfAcceptEncoding,
    rhfPragma,
    rhfReferer,
    rhfUserAgent,
    rhfAccept,
    rhfAcceptLanguage,
    rhfAcceptCharset,
    rhfExpect,
    rhfCookie,
    rhfFrom,
    rhfAcceptDatetime,
    rhfOrigin,
    rhfConnection
};
using TCvHTTPRequestHeaderFields = TCvSet<TCvHTTPRequestHeaderField>;

/// The headers that a client sends with every request: those that have been set, unless to an empty text.
/// Assigning it to a TCvHTTPHeaderList appends them.
class TCvHTTPRequestHeaders : public TPersistent {
public:
    TCvHTTPRequestHeaderFields GetAssignedValues() const { return FAssignedValues; }
    /// Resets the headers that are not in the set.
    void SetAssignedValues(TCvHTTPRequestHeaderFields fields);

    /// A negative number is not sent.
    int GetMaxForwards() const { return FMaxForwards; }
    void SetMaxForwards(int value);
    const std::string& GetAcceptEncoding() const { return FTexts[rhfAcceptEncoding]; }
    void SetAcceptEncoding(std::string_view value) { SetText(rhfAcceptEncoding, value); }
    const std::string& GetPragma() const { return FTexts[rhfPragma]; }
    void SetPragma(std::string_view value) { SetText(rhfPragma, value); }
    const std::string& GetReferer() const { return FTexts[rhfReferer]; }
    void SetReferer(std::string_view value) { SetText(rhfReferer, value); }
    const std::string& GetUserAgent() const { return FTexts[rhfUserAgent]; }
    void SetUserAgent(std::string_view value) { SetText(rhfUserAgent, value); }
    const std::string& GetAccept() const { return FTexts[rhfAccept]; }
    void SetAccept(std::string_view value) { SetText(rhfAccept, value); }
    const std::string& GetAcceptLanguage() const { return FTexts[rhfAcceptLanguage]; }
    void SetAcceptLanguage(std::string_view value) { SetText(rhfAcceptLanguage, value); }
    const std::string& GetAcceptCharset() const { return FTexts[rhfAcceptCharset]; }
    void SetAcceptCharset(std::string_view value) { SetText(rhfAcceptCharset, value); }
    const std::string& GetExpect() const { return FTexts[rhfExpect]; }
    void SetExpect(std::string_view value) { SetText(rhfExpect, value); }
    const std::string& GetCookie() const { return FTexts[rhfCookie]; }
    void SetCookie(std::string_view value) { SetText(rhfCookie, value); }
    const std::string& GetFrom() const { return FTexts[rhfFrom]; }
    void SetFrom(std::string_view value) { SetText(rhfFrom, value); }
    const std::string& GetAcceptDatetime() const { return FTexts[rhfAcceptDatetime]; }
    void SetAcceptDatetime(std::string_view value) { SetText(rhfAcceptDatetime, value); }
    const std::string& GetOrigin() const { return FTexts[rhfOrigin]; }
    void SetOrigin(std::string_view value) { SetText(rhfOrigin, value); }
    TCvHTTPConnectionHeader GetConnection() const { return FConnection; }
    void SetConnection(TCvHTTPConnectionHeader value);

    /// Makes the list a copy of the custom headers, and sets the others in it as "name=value".
    virtual void GetHTTPHeaders(TStringList& list) const;

    TCvHTTPCacheControl CacheControl;
    /// Lines of the form "name=value".
    TStringList CustomHeaders;

    static void Describe(TCvTypeBuilder<TCvHTTPRequestHeaders, TPersistent>& type);

protected:
    void AssignTo(TPersistent& destination) const override;

private:
    void SetText(TCvHTTPRequestHeaderField field, std::string_view value);
    TCvHTTPHeaders GetStandardHeaders() const;

    TCvHTTPRequestHeaderFields FAssignedValues;
    int FMaxForwards = -1;
    /// By field.
    std::array<std::string, rhfOrigin + 1> FTexts;
    TCvHTTPConnectionHeader FConnection = ctKeepAlive;
};

}  // namespace corvane
