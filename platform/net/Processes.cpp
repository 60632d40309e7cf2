#include "platform/net/Processes.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

bool HasArgument(std::string_view commandLine, std::string_view argument) {
    if (argument.empty())
        return true;
    const std::vector<std::string_view> words = CvTokenize(commandLine, '\0');
    return std::find(words.begin() + std::min<size_t>(words.size(), 1), words.end(), argument) != words.end();
}

/// The kernel's name for a process covers scripts, but is cut short; the command line has the whole. A process that
/// has ended has no command line.
bool Runs(const std::string& process, std::string_view program, std::string_view argument) try {
    const std::string commandLine = ReadFile(process + "/cmdline");
    const std::string_view command = std::string_view(commandLine).substr(0, commandLine.find('\0'));
    return !commandLine.empty() &&
           (CvSameText(ProgramName(command), program) ||
            CvSameText(ProgramName(CvTrim(ReadFile(process + "/comm"))), program)) &&
           HasArgument(commandLine, argument);
} catch (const Exception&) {  // it has just gone, or is hidden from this user
    return false;
}

}  // namespace

bool CvProcessExists(std::string_view name, std::string_view argument) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; entry != end; entry.increment(error))
        if (IsDigit(ExtractFileName(entry->path().native()).front()) &&
            Runs(entry->path(), ProgramName(name), argument))
            return true;
    return false;
}

}  // namespace corvane
