#include "platform/net/Processes.h"

#include <filesystem>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

std::string_view ProgramName(std::string_view path) {
    constexpr std::string_view cExtension = ".exe";
    std::string_view name = ExtractFileName(path);
    if (EndsText(name, cExtension))
        name.remove_suffix(cExtension.size());
    return name;
}

/// The kernel's name for a process covers scripts, but is cut short; the command line has the whole. A process that
/// has ended has no command line.
bool Runs(const std::string& process, std::string_view program) try {
    const std::string commandLine = ReadFile(process + "/cmdline");
    const std::string_view command = std::string_view(commandLine).substr(0, commandLine.find('\0'));
    return !commandLine.empty() && (CvSameText(ProgramName(command), program) ||
                                    CvSameText(ProgramName(CvTrim(ReadFile(process + "/comm"))), program));
} catch (const Exception&) {  // it has just gone, or is hidden from this user
    return false;
}

}  // namespace

bool CvProcessExists(std::string_view name) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; entry != end; entry.increment(error))
        if (IsDigit(ExtractFileName(entry->path().native()).front()) && Runs(entry->path(), ProgramName(name)))
            return true;
    return false;
}

}  // namespace corvane
