#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace corvane {

/// The base of every exception that Corvane raises. A new class needs only `using Exception::Exception;`.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::make_shared<const std::string>(std::move(message))) {}

    const std::string& GetMessage() const noexcept { return *FMessage; }
    const char* what() const noexcept override { return FMessage->c_str(); }
    /// The name of the most derived class, without its namespace.
    std::string ClassName() const;

    /// Rewords an exception that is about to be thrown on with `throw;`.
    void SetMessage(std::string message) { FMessage = std::make_shared<const std::string>(std::move(message)); }

private:
    std::shared_ptr<const std::string> FMessage;  // shared, so that copying an exception cannot throw
};

/// An operation was given up on purpose; not an error to show.
class EAbort : public Exception {
public:
    explicit EAbort(std::string message = "Operation aborted") : Exception(std::move(message)) {}
};

class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

class EInvalidArgument : public Exception {
public:
    using Exception::Exception;
};

class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class ENotSupportedException : public Exception {
public:
    using Exception::Exception;
};

/// Stands for something thrown that is no std::exception, such as `throw 42`, so that it is answered like any other
/// fault. Made within a `catch (...)`, it names the type of what is being handled.
class ENonStandardException : public Exception {
public:
    ENonStandardException();
};

/// Raises EAssertionFailed with the message, in every build type, when the condition does not hold.
inline void CvAssert(bool condition, std::string_view message = "Assertion failure") {
    if (!condition) [[unlikely]]
        throw EAssertionFailed(std::string(message));
}

/// The name of a C++ type as it is written in source, with its namespace.
std::string QualifiedNameOf(const std::type_info& type);
/// The same without the namespace.
std::string ClassNameOf(const std::type_info& type);

/// The class name of any exception, the standard library's included.
inline std::string ClassNameOf(const std::exception& error) {
    return ClassNameOf(typeid(error));
}

}  // namespace corvane
