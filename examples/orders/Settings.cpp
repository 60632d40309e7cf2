#include "examples/orders/Settings.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"

namespace example {
namespace {

TUsers ReadUsers(const std::string& fileName) {
    TUsers users;
    const std::string text = ReadFile(fileName);
    int number = 0;
    for (const std::string_view line : CvTokenize(text, '\n')) {
        ++number;
        const auto fields = CvTokenize(CvTrim(line), ':');
        if (fields.size() == 3)
            users.emplace(fields[0], TCvStoredPassword{std::string(fields[2]), std::string(fields[1])});
        else if (!fields.empty())
            throw EInvalidArgument(fmt::format("Line {} of \"{}\" is not name:role:hash!", number, fileName));
    }
    return users;
}

std::string ExistingFolder(std::string path) {
    if (!DirectoryExists(path))
        throw EInvalidArgument("There is no folder " + Quoted(path) + "!");
    return path;
}

TCvLogLevel LevelNamed(std::string_view name) {
    if (const auto level = CvLogLevelByName(name))
        return *level;
    throw EInvalidArgument("There is no log level " + Quoted(name) + "!");
}

}  // namespace

TSettings::TSettings(std::span<char* const> arguments) {
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string_view option = *next++;
        const auto value = [&]() -> std::string {
            if (next == arguments.end())
                throw EInvalidArgument(Concat("The option ", option, " needs a value!"));
            return *next++;
        };
        if (option == "--bind")
            Bindings.Add(value());
        else if (option == "--users")
            Users = ReadUsers(value());
        else if (option == "--web-root")
            WebRoot = ExistingFolder(value());
        else if (option == "--resource-dir")
            ResourceDir = ExistingFolder(value());
        else if (option == "--log-level")
            LogLevel = LevelNamed(value());
        else if (option == "--help")
            Help = true;
        else
            throw EInvalidArgument("There is no option " + Quoted(option) + "! Try --help.");
    }
}

}  // namespace example
