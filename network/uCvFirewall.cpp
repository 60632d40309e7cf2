#include "network/uCvFirewall.h"

#include <algorithm>
#include <utility>

#include "platform/common/Logging.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SystemError.h"

namespace corvane {
namespace {

auto Find(TFirewallSettings& settings, std::string_view path) {
    return std::ranges::find(settings.Applications, FirewallImageName(path),
                             &TFirewallApplication::ProcessImageFileName);
}

class TNetFwMgr final : public INetFwMgr {
public:
    bool GetFirewallEnabled() const override { return ReadFirewallSettings().Enabled; }

    void SetFirewallEnabled(bool enabled) override {
        ChangeFirewallSettings([&](TFirewallSettings& settings) { settings.Enabled = enabled; });
    }

    std::vector<TFirewallApplication> GetAuthorizedApplications() const override {
        return ReadFirewallSettings().Applications;
    }

    std::optional<TFirewallApplication> Item(std::string_view path) const override {
        TFirewallSettings settings = ReadFirewallSettings();
        const auto found = Find(settings, path);
        return found != settings.Applications.end() ? std::optional(*found) : std::nullopt;
    }

    void Add(TFirewallApplication application) override {
        if (application.ProcessImageFileName.empty())
            throw EInvalidArgument("A program must have a path!");
        application.ProcessImageFileName = FirewallImageName(application.ProcessImageFileName);
        ChangeFirewallSettings([&](TFirewallSettings& settings) {
            const auto found = Find(settings, application.ProcessImageFileName);
            (found != settings.Applications.end() ? *found : settings.Applications.emplace_back()) = application;
        });
    }

    void Remove(std::string_view path) override {
        ChangeFirewallSettings([&](TFirewallSettings& settings) {
            if (const auto found = Find(settings, path); found != settings.Applications.end())
                settings.Applications.erase(found);
        });
    }
};

}  // namespace

std::shared_ptr<INetFwMgr> CvWindowsFirewall() {
    return std::make_shared<TNetFwMgr>();
}

bool CvWindowsFirewallEnabled() try {
    return CvWindowsFirewall()->GetFirewallEnabled();
} catch (const EOSError& error) {
    TCvLogger::GetLogger("Firewall").Warning("The firewall counts as off: {}", error.what());
    return false;
}

bool CvWindowsFirewallAppIsEnabled(std::string_view path) try {
    const auto application = CvWindowsFirewall()->Item(path);
    return application && application->Enabled;
} catch (const EOSError&) {
    return false;
}

bool CvWindowsFirewallEnableApp(std::string_view path) {
    const auto firewall = CvWindowsFirewall();
    TFirewallApplication application =
        firewall->Item(path).value_or(TFirewallApplication{std::string(ExtractFileName(path)), std::string(path),
                                                           NET_FW_SCOPE_LOCAL_SUBNET, NET_FW_IP_VERSION_ANY, false});
    if (!std::exchange(application.Enabled, true))
        firewall->Add(std::move(application));
    return true;
}

void CvWindowsFirewallRemoveApp(std::string_view path) try {
    CvWindowsFirewall()->Remove(path);
} catch (const EOSError&) {  // an uninstaller goes on all the same
}

}  // namespace corvane
