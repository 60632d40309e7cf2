#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"

namespace corvane {

class EZipException : public Exception {
public:
    using Exception::Exception;
};

/// Reads a zip archive. Thread-safe.
class TZipFile {
public:
    /// Both raise EZipException for anything but a sound archive.
    static std::unique_ptr<TZipFile> OpenFile(const std::string& fileName);
    /// The bytes are not copied, and must outlive the object.
    static std::unique_ptr<TZipFile> OpenMemory(std::string_view bytes);

    virtual ~TZipFile() = default;

    /// The entries' names as the archive has them, which is not to be trusted; those of folders end in "/".
    virtual const std::vector<std::string>& GetFileNames() const = 0;
    /// The content of the entry at that place in `GetFileNames`. Raises EZipException when it is damaged.
    virtual std::string Read(size_t index) const = 0;
};

}  // namespace corvane
