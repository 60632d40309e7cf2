#include "mapi/FMX.uCvMAPISession.h"

#include <algorithm>

#include "platform/common/System.h"
#include "platform/mapi/Clients.h"
#include "platform/mapi/Session.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Reporting.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Thread.h"
#include "platform/ui/Forms.h"

namespace corvane {
namespace {

constexpr std::string_view cOutlook = "Microsoft Outlook";
constexpr int cHostCheckInterval = 5000;

constexpr std::string_view cVersionError =
    "%s.GetIntSession failed!\r\n"
    "\r\n"
    "The requested version of the Nimb MAPI COM Server (%s) does not match the returned version (%s)!\r\n"
    "Please install and register the correct COM Server to solve this problem!\r\n"
    "\r\n"
    "The Nimb MAPI COM Server is needed to use MAPI in a \"Cross-Bitness\" environment (=where the bitness of the MAPI "
    "dll is different than the bitness of the host application)!\r\n"
    "\r\n"
    "Please contact your software vendor, which can copy the required 'CvNimbMAPI64.exe' and/or 'CvNimbMAPI32.exe' to "
    "this system and register it by executing it once using administrative rights and '/regserver' (without quotes) as "
    "parameter.";

[[maybe_unused]] const bool cHandlesClientExceptions = ModuleContainsClientExceptionHandler = true;

/// Known by name from the start, so that a form that holds the component can be read and written.
[[maybe_unused]] const TCvTypeInfo& cRegistered = RegisterClass<TCvMAPISession>();

using TSessionList = TCvThreadSafeObject<std::vector<TCvMAPISession*>>;

TSessionList& SessionList() {
    static TImmortal<TSessionList> list;  // components may be static objects themselves
    return *list;
}

TCvMAPIClient PickClient(std::string_view wanted) {
    const TCvMAPIClients clients = CvGetMAPIClients();
    for (const std::string_view name : {wanted, cOutlook})
        if (const auto found = std::ranges::find(clients, name, &TCvMAPIClient::Name); found != clients.end())
            return *found;
    if (!wanted.empty())
        throw Exception(Concat("No MAPI info found for ", wanted, "!"));
    if (clients.empty())
        throw Exception("No valid MAPI client specified and no compatible MAPI client has been found!");
    return clients.front();
}

/// Outside double quotes, commas and blanks separate the items; inside, two quotes stand for one.
std::vector<std::string> SplitCommaText(std::string_view text) {
    std::vector<std::string> items(1);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (quoted && text.substr(i, 2) == "\"\"")
            items.back() += text[i++];
        else if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && (text[i] == ',' || text[i] == ' '))
            items.emplace_back();
        else
            items.back() += text[i];
    }
    return items;
}

bool IsInstalled(std::string_view client) {
    return std::ranges::any_of(SplitCommaText(CvGetMAPIInfo().InstalledClients),
                               [&](const std::string& name) { return CvSameText(name, client); });
}

}  // namespace

TCvMAPISession::TCvMAPISession(TComponent* owner)
    : TImplements(owner), FThreadID(GetCurrentThreadId()), FMAPIInfo(MakeCom<TCvMAPIInfo>()) {
    CvDisableSilentServerExceptions();
    SessionList().Lock()->push_back(this);
}

TCvMAPISession::~TCvMAPISession() {
    std::erase(*SessionList().Lock(), this);
    ReportingFailure([this] { ReleaseIntSession(); });
}

HRESULT TCvMAPISession::QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) {
    if (!SameGuid(iid, ICvMAPISession::IID))
        return TImplements::QueryInterface(iid, object);
    object = nullptr;
    return SafeCall([&] { object = GetIntSession(); });
}

TCvMAPIString TCvMAPISession::GetVersion() const {
    return "8.2.3.21 64-bit";
}

bool TCvMAPISession::GetActive() const {
    return FIntSession && OleCall(FIntSession, &ICvMAPISession::Get_Active);
}

TComPtr<ICvMAPISession> TCvMAPISession::GetIntSession() {
    if (FIntSession)
        return FIntSession;

    // Nothing is kept until the new session is complete, so after a failure the next call starts again.
    const bool outOfProcess = PickClient(FMAPIClient).OtherBitness;
    TComPtr<ICvMAPISession> session = CreateIntSession(outOfProcess);
    CheckVersion(session, outOfProcess);
    const auto logonInfo = OleCall(session, &ICvMAPISession::Get_LogonInfo);
    FLogonInfo.PushTo(*logonInfo);
    const auto logoffInfo = OleCall(session, &ICvMAPISession::Get_LogoffInfo);
    FLogoffInfo.PushTo(*logoffInfo);
    OleCheck(session->Set_MAPIClient(FMAPIClient));
    CvInterfaceConnect(*session, ICvMAPISessionDEvents::IID, *this, FDconn);

    FIntSession = session;
    FLogonInfo.FLive = logonInfo;
    FLogoffInfo.FLive = logoffInfo;
    if (outOfProcess)
        OleCall(session, &ICvMAPISession::Get_MAPIInfo);
    return session;
}

TComPtr<ICvMAPISession> TCvMAPISession::CreateIntSession(bool outOfProcess) {
    return outOfProcess ? CoSessionCreate() : MakeCom<TSession>();
}

void TCvMAPISession::CheckVersion(const TComPtr<ICvMAPISession>& session, bool outOfProcess) const {
    std::string expected = GetVersion();
    if (outOfProcess)
        expected = Concat(Cut(expected, " ").Before, IsCPU64() ? " 32-bit" : " 64-bit");
    if (const std::string returned = OleCall(session, &ICvMAPISession::Get_Version); returned != expected)
        throw CreateCvMAPIException(MAPI_E_VERSION, cVersionError, {ClassName(), expected, returned});
}

void TCvMAPISession::ReleaseIntSession() {
    if (!FIntSession)
        return;
    const TScopeGuard release([&] {
        FLogonInfo.FLive = nullptr;
        FLogoffInfo.FLive = nullptr;
        FIntSession = nullptr;
    });
    CvInterfaceDisconnect(*FIntSession, ICvMAPISessionDEvents::IID, FDconn);
    if (OleCall(FIntSession, &ICvMAPISession::Get_Active))
        OleCall(FIntSession, &ICvMAPISession::Logoff);
}

std::string TCvMAPISession::GetMAPIClient() const {
    return FIntSession ? OleCall(FIntSession, &ICvMAPISession::Get_MAPIClient) : FMAPIClient;
}

void TCvMAPISession::SetMAPIClient(std::string value) {
    if (GetActive())
        throw CreateCvMAPIException(
            E_FAIL, "%s.SetMAPIClient failed, because the session is already active. Please logoff first!",
            {ClassName()});
    if (!value.empty() && !IsInstalled(value)) {
        FMAPIClient.clear();
        if (FIntSession)
            OleCheck(FIntSession->Set_MAPIClient(""));
        throw CreateCvMAPIException(E_FAIL, "%s.SetMAPIClient failed. \"%s\" is not installed on this system!",
                                    {ClassName(), value});
    }
    if (FIntSession)
        UnbindFromClient();
    FMAPIClient = std::move(value);

    const std::string client = FMAPIClient.empty() ? OleCall(FMAPIInfo, &ICvMAPIInfo::Get_DefaultClient) : FMAPIClient;
    if (!client.empty())
        FLogonInfo.SetUseExtendedMAPI(SupportsExtendedMAPI(client));
}

void TCvMAPISession::UnbindFromClient() {
    const bool initialized = OleCall(FIntSession, &ICvMAPISession::Get_Initialized);
    if (initialized)
        OleCall(FIntSession, &ICvMAPISession::Uninitialize);
    const bool loaded = OleCall(FIntSession, &ICvMAPISession::Get_ProviderLoaded);
    if (loaded)
        OleCall(FIntSession, &ICvMAPISession::UnloadProvider);
    if (initialized || loaded)
        ReleaseIntSession();
}

bool TCvMAPISession::SupportsExtendedMAPI(std::string_view mapiClient) {
    return CvSameText(mapiClient, cOutlook) || CvSameText(mapiClient, "ExchangeMAPI");
}

HRESULT TCvMAPISession::Fire(const TNotifyEvent& event) {
    return event ? ComponentSafeCall([&] { event(*this); }) : S_OK;
}

HRESULT TCvMAPISession::GetParentWindow(ICvMAPISession&, HWND& window) {
    return ComponentSafeCall([&] {
        const HWND active = GetActiveFormHandle();
        window = active == HWND::None ? GetMainFormHandle() : active;
    });
}

HRESULT TCvMAPISession::GetProcessID(ICvMAPISession&, int& checkInterval, std::uint32_t& processID) {
    checkInterval = cHostCheckInterval;
    processID = GetCurrentProcessId();
    return S_OK;
}

void TCvMAPISession::Describe(TCvTypeBuilder<TCvMAPISession, TComponent>& type) {
    type.Property("Version", &TCvMAPISession::GetVersion).NotStored();
    type.Property("LogonInfo", &TCvMAPISession::FLogonInfo);
    type.Property("LogoffInfo", &TCvMAPISession::FLogoffInfo);
    type.Property("MAPIClient", &TCvMAPISession::GetMAPIClient, &TCvMAPISession::SetMAPIClient).NotStored();
}

TComPtr<ICvMAPISession> CvGetSingletonMAPISession() {
    {
        // Held while the component is asked, since another thread may be about to destroy it.
        const auto list = SessionList().Lock();
        const auto found = std::ranges::find(*list, GetCurrentThreadId(), &TCvMAPISession::FThreadID);
        if (found != list->end())
            return (*found)->GetIntSession();
    }
    return std::make_unique<TCvMAPISession>().release()->GetIntSession();  // it stays in the list for good
}

}  // namespace corvane
