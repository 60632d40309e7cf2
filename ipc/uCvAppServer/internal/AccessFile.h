#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ipc/uCvAppServer/StaticContent.h"

namespace corvane {

/// The ".access" file of a folder, which says who may fetch the files in it. One that cannot be read admits nobody.
class TAccessFile {
public:
    static constexpr std::string_view cName = ".access";

    /// Nothing when the folder, given with its final slash, has none.
    static std::optional<TAccessFile> OnDisk(std::string_view folder);
    static std::optional<TAccessFile> InArchive(const TCvAppServerResource& archive, std::string_view folder);

    TCvAppServerPermission Judge(const TCvHTTPServerRequest& request) const;

    /// Makes it the access file of a folder on disk. False when that has another one. Raises EOSError.
    bool InstallIn(std::string_view folder) const;

private:
    template <class Read>
    explicit TAccessFile(Read read);

    std::optional<std::string> FText;
};

}  // namespace corvane
