#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Object.h"

namespace corvane {

/// The level of the platform's services, on the scale on which 515 brings the HTTP service and 601 its version 2.
/// This platform has them all.
std::uint16_t CvGetWindowsVersion();
/// Whether this is a 32-bit process on a 64-bit system.
bool IsWow64();
bool IsCPU64();
/// 1 for root, 0 for everybody else.
int CvGetElevationLevel();

std::string CvGetComputerName();
std::string CvGetUserName();

/// Shows an http or https address in the user's browser ($BROWSER, or else xdg-open), without a shell and without
/// waiting for it. Raises EInvalidArgument for any other address, and EOSError when no browser starts.
void CvShellExecOpenWebSite(std::string_view url);

/// What the CMake function corvane_add_version_info links into a program.
struct TCvFileVersionInfo {
    std::string CompanyName;
    std::string FileDescription;
    std::string ProductName;
    /// Such as "1.2.0.0".
    std::string FileVersion;
    std::string ProductVersion;
    std::string LegalCopyright;

    static void Describe(TCvTypeBuilder<TCvFileVersionInfo>& type);
};

/// The running program's version record. Without one, both versions are "0.0.0.0" and the other texts empty.
const TCvFileVersionInfo& CvFileVersionInfo();

}  // namespace corvane
