#pragma once

// Named loggers in a tree below "root". A logger without a level of its own has its parent's, and an entry goes to the
// appenders of its logger and of all above it. At first the root has the level llWarning and no appender.
//
//   TCvLogger::Root().SetLevel(llDebug);
//   TCvLogger::Root().AddAppender(std::make_shared<TCvConsoleAppender>());
//   TCvLogger::GetLogger("Orders").Info("Order {} shipped", id);

#include <fmt/core.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Sync.h"

namespace corvane {

class TValue;

enum TCvLogLevel : std::uint8_t { llAll, llDebug, llVerbose, llInfo, llWarning, llError, llOff };

/// The level named "all", "debug", "verbose", "info", "warning", "error" or "off", in any case.
std::optional<TCvLogLevel> CvLogLevelByName(std::string_view name);

/// Whether an entry opens or closes a nested piece of work.
enum TCvLogIndent : std::uint8_t { liNone, liEnter, liLeave };

/// What is attached to an entry: an exception, a value (a text or a described object, say), or neither.
struct TCvDataRec {
    const std::exception* Error = nullptr;
    const TValue* Value = nullptr;
};

std::string CvDataRecToString(const TCvDataRec& data);

/// Valid only during the call that receives it.
struct TCvLogEntry {
    /// The name of the logger that was written to, without those of its parents.
    std::string_view Sender;
    /// Its full name, such as "root.AppServer.Request".
    std::string_view LoggerName;
    TCvLogLevel Level;
    std::string_view Message;
    TCvDataRec Data;
    TCvLogIndent Indent;
};

/// The settings of loggers and appenders.
class ICvLogConfigurator : public virtual IInterface {
public:
    /// `name` is a logger's full name, or an appender's name.
    virtual std::optional<std::string> GetSetting(std::string_view name, std::string_view key) const = 0;
};

/// Settings from INI text, with a section for each logger and appender:
///
///   [root.AppServer]
///   Level=debug
///   Appenders=Screen
///   [Screen]
///   Class=TCvConsoleAppender
class TCvIniLogConfigurator : public ICvLogConfigurator {
public:
    explicit TCvIniLogConfigurator(std::string_view text) : FSettings(text) {}

    std::optional<std::string> GetSetting(std::string_view name, std::string_view key) const override;

private:
    TIniFile FSettings;
};

class ICvLogAppender : public virtual IInterface {
public:
    virtual const std::string& GetName() const = 0;
    virtual void SetConfig(const ICvLogConfigurator& config) = 0;
    /// Called when it is added to a logger, after `SetConfig` and before any `Write`.
    virtual void Initialize() = 0;
    /// Called on the threads that log, possibly several at once. What it throws is ignored, and what it logs itself
    /// is dropped.
    virtual void Write(const TCvLogEntry& entry) = 0;
};

class TCvBaseAppender : public ICvLogAppender {
public:
    explicit TCvBaseAppender(std::string name) : FName(std::move(name)) {}

    const std::string& GetName() const override { return FName; }
    void SetConfig(const ICvLogConfigurator&) override {}
    void Initialize() override {}

protected:
    TCvCriticalSection FLock;

private:
    std::string FName;
};

/// Writes to standard error, a line for each entry. Control characters in a message cannot forge another entry.
class TCvConsoleAppender : public TCvBaseAppender {
public:
    explicit TCvConsoleAppender(std::string name = "Console") : TCvBaseAppender(std::move(name)) {}

    void Write(const TCvLogEntry& entry) override;
};

/// The appender classes that a configuration can name. Thread-safe.
class TCvAppenderRegistry {
public:
    template <class Appender>
    void Add() {
        Add(ClassNameOf(typeid(Appender)), [](std::string name) -> std::shared_ptr<ICvLogAppender> {
            return std::make_shared<Appender>(std::move(name));
        });
    }
    /// Raises EInvalidArgument for a class that is not registered.
    std::shared_ptr<ICvLogAppender> Create(std::string_view className, std::string name) const;

private:
    using TFactory = std::shared_ptr<ICvLogAppender> (*)(std::string name);
    void Add(std::string className, TFactory factory);

    TCvThreadSafeObject<std::vector<std::pair<std::string, TFactory>>> FClasses;
};

TCvAppenderRegistry& RegisteredAppenders();

/// Thread-safe, and alive until the process ends. A call below the level costs one comparison and formats nothing.
class TCvLogger {
public:
    static TCvLogger& Root();
    /// The one logger of that name below the root, ignoring case; dots separate generations. The root for "".
    static TCvLogger& GetLogger(std::string_view name);
    TCvLogger& GetChild(std::string_view name);

    const std::string& GetFullName() const { return FFullName; }
    TCvLogLevel GetLevel() const { return FLevel.load(std::memory_order_relaxed); }
    /// Nothing makes it follow its parent again.
    void SetLevel(std::optional<TCvLogLevel> level);
    bool IsEnabled(TCvLogLevel level) const { return level >= GetLevel(); }

    /// An appender is released when it is removed, or as the process exits.
    void AddAppender(std::shared_ptr<ICvLogAppender> appender);
    void RemoveAppender(const ICvLogAppender& appender);
    /// Applies the settings "Level" and "Appenders" to this logger and to those below it, present and future.
    /// Raises EInvalidArgument for an unknown level or appender class.
    void SetConfig(const std::shared_ptr<const ICvLogConfigurator>& config);

    void Log(TCvLogLevel level, std::string_view message, TCvDataRec data = {}, TCvLogIndent indent = liNone) {
        if (IsEnabled(level))
            Write(level, message, data, indent);
    }
    /// An entry with a text attached.
    void Log(TCvLogLevel level, std::string_view message, std::string_view text);
    /// An entry at llError with the exception attached.
    void LogException(const std::exception& error, std::string_view message = {}) { Log(llError, message, {&error}); }

    template <class... Args>
    void Debug(fmt::format_string<Args...> format, Args&&... args) {
        LogFormatted(llDebug, format, args...);
    }
    template <class... Args>
    void Info(fmt::format_string<Args...> format, Args&&... args) {
        LogFormatted(llInfo, format, args...);
    }
    template <class... Args>
    void Warning(fmt::format_string<Args...> format, Args&&... args) {
        LogFormatted(llWarning, format, args...);
    }
    template <class... Args>
    void Error(fmt::format_string<Args...> format, Args&&... args) {
        LogFormatted(llError, format, args...);
    }

private:
    struct TNode;
    class TConfiguration;

    TCvLogger(TCvLogger* parent, std::string_view name);

    TCvLogger& GetOwnChild(std::string_view name);
    void Configure(const std::shared_ptr<TConfiguration>& configuration);
    void Inherit();
    std::vector<TCvLogger*> GetFamily();
    static void ReleaseAtExit(const ICvLogAppender& appender);

    template <class... Args>
    void LogFormatted(TCvLogLevel level, fmt::string_view format, const Args&... args) {
        if (IsEnabled(level))
            Write(level, fmt::vformat(format, fmt::make_format_args(args...)), {}, liNone);
    }
    void Write(TCvLogLevel level, std::string_view message, TCvDataRec data, TCvLogIndent indent) noexcept;

    std::string FFullName;
    std::atomic<TCvLogLevel> FLevel;
    std::shared_ptr<TNode> FNode;
};

using ICvLogger = TCvLogger;

/// Writes an enter line at llDebug now, and the same text as a leave line at the end of the scope.
class [[nodiscard]] TCvLogScope {
public:
    /// Without a logger it does nothing.
    template <class... Args>
    TCvLogScope(ICvLogger* logger, fmt::format_string<Args...> format, Args&&... args) {
        if (!logger || !logger->IsEnabled(llDebug))
            return;
        FLogger = logger;
        FMessage = fmt::format(format, std::forward<Args>(args)...);
        FLogger->Log(llDebug, FMessage, {}, liEnter);
    }
    TCvLogScope(const TCvLogScope&) = delete;
    TCvLogScope& operator=(const TCvLogScope&) = delete;
    ~TCvLogScope() {
        if (FLogger)
            FLogger->Log(llDebug, FMessage, {}, liLeave);
    }

private:
    ICvLogger* FLogger = nullptr;
    std::string FMessage;
};

}  // namespace corvane
