/*
 * Keeps a tree of named loggers and passes entries to the appenders that apply to each logger.
 * Changes to levels, appenders or settings are made under treeMutex and end in Inherit, which
 * works out the level and the appender list for the whole branch. Write therefore only picks up a
 * finished list, and holds no lock of the tree while appenders run. Appender code must stay
 * outside treeMutex, so appenders are prepared before it is locked, and replaced ones are let go
 * after it is unlocked.
 */
#include "platform/common/Logging.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <typeindex>

#include "platform/rtl/Application.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Thread.h"

namespace corvane {
namespace {

using TAppenders = std::vector<std::shared_ptr<ICvLogAppender>>;

// In the order of TCvLogLevel, whose values are the indexes in both directions: "info" stands at
// 3, the value of llInfo. A new level needs its name at the same position.
constexpr std::string_view cLevelNames[] = {"all", "debug", "verbose", "info", "warning", "error", "off"};

/// Guards the shape and the settings of the tree. No appender's code runs under it, not even a destructor.
constinit std::mutex treeMutex;

// Bytes from 0x80 up pass unchanged, which keeps UTF-8 text intact; without the cast to unsigned
// char they would be negative where char is signed, and be escaped. The byte 0x1B comes out as the
// four characters \x1B.
void AppendOnOneLine(std::string& line, std::string_view text) {
    for (const char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else if (static_cast<unsigned char>(c) < ' ' || c == '\x7F')
            line += fmt::format("\\x{:02X}", static_cast<int>(c));
        else
            line += c;
    }
}

}  // namespace

std::optional<TCvLogLevel> CvLogLevelByName(std::string_view name) {
    for (size_t level = 0; level < std::size(cLevelNames); ++level)
        if (CvSameText(cLevelNames[level], name))
            return static_cast<TCvLogLevel>(level);
    return std::nullopt;
}

std::string CvDataRecToString(const TCvDataRec& data) {
    if (data.Error)
        return Concat(ClassNameOf(*data.Error), ": ", data.Error->what());
    return data.Value ? data.Value->ToString() : std::string();
}

std::optional<std::string> TCvIniLogConfigurator::GetSetting(std::string_view name, std::string_view key) const {
    return std::optional<std::string>(FSettings.Find(name, key));
}

void TCvConsoleAppender::Write(const TCvLogEntry& entry) {
    constexpr std::string_view cIndentMarks[] = {"", "> ", "< "};
    const TDateTimeParts now = DecodeDateTime(Now());
    std::string text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} {:<7} [{}] {}: {}{}", now.Year, now.Month,
                                   now.Day, now.Hour, now.Minute, now.Second, now.MilliSecond, cLevelNames[entry.Level],
                                   CvGetThreadName(), entry.LoggerName, cIndentMarks[entry.Indent], entry.Message);
    if (const std::string data = CvDataRecToString(entry.Data); !data.empty())
        text += Concat(entry.Message.empty() ? "" : " | ", data);

    std::string line;
    // Escaping waits until the text is complete, so it covers the names and the attached data as
    // well as the message. The real line break is added afterwards, and one call writes it all,
    // because several threads may be here at once and no lock is taken.
    AppendOnOneLine(line, text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void TCvAppenderRegistry::Add(std::string className, TFactory factory) {
    FClasses.Lock()->emplace_back(std::move(className), factory);
}

std::shared_ptr<ICvLogAppender> TCvAppenderRegistry::Create(std::string_view className, std::string name) const {
    // A copy, so that the registry is not locked while a factory runs an appender's constructor.
    // Of two classes with the same name, the one added first is used.
    const auto classes = *FClasses.Lock();
    for (const auto& [known, factory] : classes)
        if (CvSameText(known, className))
            return factory(std::move(name));
    throw EInvalidArgument("The appender class " + Quoted(className) + " is not registered!");
}

TCvAppenderRegistry& RegisteredAppenders() {
    static TImmortal<TCvAppenderRegistry> registry;
    static std::once_flag filled;
    std::call_once(filled, [] { registry->Add<TCvConsoleAppender>(); });
    return *registry;
}

/// Settings, and the appenders made from them: loggers that name the same appender share it.
class TCvLogger::TConfiguration {
public:
    explicit TConfiguration(std::shared_ptr<const ICvLogConfigurator> settings) : FSettings(std::move(settings)) {}

    std::optional<TCvLogLevel> LevelOf(std::string_view logger) const {
        const std::optional<std::string> name = FSettings->GetSetting(logger, "Level");
        if (name && !CvLogLevelByName(*name))
            throw EInvalidArgument(
                Concat("The level ", Quoted(*name), " of the logger ", Quoted(logger), " is unknown!"));
        return name ? CvLogLevelByName(*name) : std::nullopt;
    }

    TAppenders AppendersOf(std::string_view logger) {
        TAppenders appenders;
        const std::string names = FSettings->GetSetting(logger, "Appenders").value_or("");
        for (const std::string_view name : CvTokenize(names, ','))
            if (!CvTrim(name).empty())
                appenders.push_back(Appender(std::string(CvTrim(name))));
        return appenders;
    }

private:
    // Looks for a living appender, makes one if there is none, and looks again before storing it.
    // The map holds weak references and keeps nothing alive: once the last owner lets go, the next
    // request for the name makes a new appender.
    std::shared_ptr<ICvLogAppender> Appender(const std::string& name) {
        if (auto known = (*FAppenders.Lock())[name].lock())
            return known;
        auto appender = RegisteredAppenders().Create(FSettings->GetSetting(name, "Class").value_or(""), name);
        appender->SetConfig(*FSettings);
        appender->Initialize();
        ReleaseAtExit(*appender);

        // Another thread may have stored an appender of this name in the meantime; the stored one
        // wins, so that it stays shared. This lock is declared after the new appender and so is
        // released before a surplus one is destroyed.
        const auto appenders = FAppenders.Lock();
        if (auto rival = (*appenders)[name].lock())
            return rival;
        (*appenders)[name] = appender;
        return appender;
    }

    std::shared_ptr<const ICvLogConfigurator> FSettings;
    TCvThreadSafeObject<std::map<std::string, std::weak_ptr<ICvLogAppender>, TTextLess>> FAppenders;
};

struct TCvLogger::TNode {
    TCvLogger* Parent = nullptr;
    std::string Name;

    // Under treeMutex.
    std::map<std::string, std::unique_ptr<TCvLogger>, TTextLess> Children;
    std::optional<TCvLogLevel> OwnLevel;
    std::shared_ptr<TConfiguration> Configuration;
    TAppenders Added;
    TAppenders Configured;

    /// This logger's appenders and its ancestors'. The list is replaced, never changed, so `Write` walks it unlocked.
    TCvThreadSafeObject<std::shared_ptr<const TAppenders>> Effective;
};

TCvLogger::TCvLogger(TCvLogger* parent, std::string_view name)
    : FFullName(parent ? Concat(parent->FFullName, ".", name) : name), FNode(std::make_shared<TNode>()) {
    FNode->Parent = parent;
    FNode->Name = name;
    if (parent)
        FNode->Configuration = parent->FNode->Configuration;
    // Gives FLevel and Effective their first values. Write and the children's Inherit use the list
    // without a check for null.
    Inherit();
}

TCvLogger& TCvLogger::Root() {
    static TImmortal<TCvLogger> root([] { return TCvLogger(nullptr, "root"); });
    return *root;
}

TCvLogger& TCvLogger::GetLogger(std::string_view name) {
    return Root().GetChild(name);
}

// Makes missing loggers along the way and skips empty parts, so "AppServer..Request" leads to the
// same logger as "AppServer.Request".
TCvLogger& TCvLogger::GetChild(std::string_view name) {
    TCvLogger* logger = this;
    for (const std::string_view generation : CvTokenize(name, '.'))
        if (!generation.empty())
            logger = &logger->GetOwnChild(generation);
    return *logger;
}

TCvLogger& TCvLogger::GetOwnChild(std::string_view name) {
    std::unique_lock lock(treeMutex);
    if (const auto found = FNode->Children.find(name); found != FNode->Children.end())
        return *found->second;
    TCvLogger& child =
        *FNode->Children.emplace(name, std::unique_ptr<TCvLogger>(new TCvLogger(this, name))).first->second;
    const std::shared_ptr<TConfiguration> configuration = FNode->Configuration;
    // Configure locks treeMutex itself and may run appender code, so it has to wait until here. A
    // thread that finds the child before then uses what it inherited.
    lock.unlock();

    try {
        if (configuration)
            child.Configure(configuration);
    } catch (const std::exception& error) {
        // Whoever asks for a logger is not to blame for its settings.
        Application().HandleException(error);
    }
    return child;
}

void TCvLogger::SetLevel(std::optional<TCvLogLevel> level) {
    const std::scoped_lock lock(treeMutex);
    FNode->OwnLevel = level;
    Inherit();
}

void TCvLogger::AddAppender(std::shared_ptr<ICvLogAppender> appender) {
    CvAssert(appender != nullptr, "The appender is missing!");
    appender->Initialize();
    ReleaseAtExit(*appender);
    const std::scoped_lock lock(treeMutex);
    FNode->Added.push_back(std::move(appender));
    Inherit();
}

// Takes the appender out of this logger's own lists only; one that an ancestor also holds still
// gets the entries. A Write under way on another thread may still reach it after this returns.
void TCvLogger::RemoveAppender(const ICvLogAppender& appender) {
    // Declared before the lock and so destroyed after it. The old list may hold the last
    // reference, and the appender's destructor must not run under treeMutex.
    std::shared_ptr<const TAppenders> former;
    const std::scoped_lock lock(treeMutex);
    former = *FNode->Effective.Lock();
    for (TAppenders* list : {&FNode->Added, &FNode->Configured})
        std::erase_if(*list, [&](const auto& listed) { return listed.get() == &appender; });
    Inherit();
}

void TCvLogger::SetConfig(const std::shared_ptr<const ICvLogConfigurator>& config) {
    CvAssert(config != nullptr, "The configuration is missing!");
    // One object for the whole family, because appenders are shared by name only within a
    // TConfiguration. If a logger's settings raise an exception, those configured before it keep
    // the new ones.
    const auto configuration = std::make_shared<TConfiguration>(config);
    for (TCvLogger* logger : GetFamily())
        logger->Configure(configuration);
}

void TCvLogger::Configure(const std::shared_ptr<TConfiguration>& configuration) {
    // This call and the next can raise, and both come before any change, so a bad setting leaves
    // this logger as it was.
    const std::optional<TCvLogLevel> level = configuration->LevelOf(FFullName);
    TAppenders appenders = configuration->AppendersOf(FFullName);
    std::shared_ptr<TConfiguration> former;
    const std::scoped_lock lock(treeMutex);
    former = std::exchange(FNode->Configuration, configuration);
    // Without a "Level" setting the logger's own level stays, even one from SetLevel. Without
    // "Appenders", however, the configured list becomes empty.
    if (level)
        FNode->OwnLevel = level;
    FNode->Configured.swap(appenders);
    Inherit();
}

/// Works out the level and the appenders of this logger and of those below it. Under treeMutex.
void TCvLogger::Inherit() {
    const TCvLogger* parent = FNode->Parent;
    TAppenders appenders = parent ? **parent->FNode->Effective.Lock() : TAppenders();
    // Compared by address, so an appender that both the root and this logger list gets an entry
    // once, not twice.
    for (const TAppenders* own : {&FNode->Configured, &FNode->Added})
        for (const auto& appender : *own)
            if (std::ranges::find(appenders, appender) == appenders.end())
                appenders.push_back(appender);
    *FNode->Effective.Lock() = std::make_shared<const TAppenders>(std::move(appenders));
    // A logger set to llDebug hands that to a child without a level of its own, whatever the root
    // has. Relaxed order is enough, since the appender list is published through its own lock.
    FLevel.store(FNode->OwnLevel.value_or(parent ? parent->GetLevel() : llWarning), std::memory_order_relaxed);
    for (const auto& [name, child] : FNode->Children)
        child->Inherit();
}

/// This logger and those below it, parents first.
std::vector<TCvLogger*> TCvLogger::GetFamily() {
    const std::scoped_lock lock(treeMutex);
    std::vector<TCvLogger*> family{this};
    // Goes by index because the vector grows during the walk, and push_back can invalidate
    // iterators.
    for (size_t i = 0; i < family.size(); ++i)
        for (const auto& [name, child] : family[i]->FNode->Children)
            family.push_back(child.get());
    return family;
}

/// An exit handler runs before the static objects that are older than it are destroyed. So each class of appender gets
/// one of its own, after the first of that class has made whatever it relies on.
void TCvLogger::ReleaseAtExit(const ICvLogAppender& appender) {
    static TImmortal<TCvThreadSafeObject<std::set<std::type_index>>> classes;
    if (!classes->Lock()->emplace(typeid(appender)).second)
        return;
    // Handlers run in reverse order of registration, and each strips all loggers of all appenders,
    // whatever their class. So the newest handler already empties the tree, before older static
    // objects are destroyed.
    std::atexit([] {
        for (TCvLogger* logger : Root().GetFamily()) {
            std::shared_ptr<const TAppenders> former;
            std::shared_ptr<TConfiguration> configuration;
            const std::scoped_lock lock(treeMutex);
            TNode& node = *logger->FNode;
            former = *node.Effective.Lock();
            // With the configuration gone, a logger first asked for later during exit makes no new
            // appenders from it.
            configuration.swap(node.Configuration);
            node.Added.clear();
            node.Configured.clear();
            logger->Inherit();
        }
    });
}

void TCvLogger::Log(TCvLogLevel level, std::string_view message, std::string_view text) {
    if (!IsEnabled(level))
        return;
    const TValue value(text);
    Write(level, message, {.Value = &value}, liNone);
}

void TCvLogger::Write(TCvLogLevel level, std::string_view message, TCvDataRec data, TCvLogIndent indent) noexcept {
    // Shared by all loggers on this thread, so an appender that logs cannot start an endless
    // recursion through another logger either.
    thread_local bool writing = false;
    // An entry at llOff would pass IsEnabled even on a logger that is off, as 6 >= 6, so it is
    // turned away here.
    if (writing || level == llOff)
        return;
    writing = true;
    const TCvLogEntry entry{FNode->Name, FFullName, level, message, data, indent};
    // Copying the pointer keeps the list and its appenders alive through the loop, even if another
    // thread replaces the list.
    const std::shared_ptr<const TAppenders> appenders = *FNode->Effective.Lock();
    for (const auto& appender : *appenders) {
        try {
            appender->Write(entry);
        } catch (...) {
            // A broken log must not break the work that it records.
        }
    }
    // Always reached, because the loop lets no exception out; if the flag stayed set, this thread
    // would log nothing more.
    writing = false;
}

}  // namespace corvane
