#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Sync.h"
#include "platform/rtl/Variant.h"

namespace corvane {

/// What a lookup does when there is no such variable.
enum TCvVarGetOption : std::uint8_t { goNone, goCreate, goRaise };

/// A named value, or a named reference to an object that the application owns.
class TCvVarItem {
public:
    TCvVarItem(std::uint32_t threadId, std::string_view name) : FThreadID(threadId), FName(name) {}

    /// 0 for a variable that all threads share.
    std::uint32_t GetThreadID() const { return FThreadID; }
    const std::string& GetName() const { return FName; }

    /// Null at first, and after `SetAsObject`.
    const Variant& GetValue() const { return FValue; }
    /// This and the typed setters turn an object variable into a plain one.
    void SetValue(Variant value);

    /// Null and the unassigned value read as false, zero or the empty text. What does not convert raises EVariantError.
    std::string GetAsString() const { return FValue.AsString(); }
    int GetAsInteger() const { return FValue.AsInteger(); }
    bool GetAsBoolean() const { return FValue.AsBoolean(); }
    double GetAsFloat() const { return FValue.AsFloat(); }
    TDateTime GetAsDateTime() const { return FValue.AsDateTime(); }
    void SetAsString(std::string_view value) { SetValue(value); }
    void SetAsInteger(int value) { SetValue(value); }
    void SetAsBoolean(bool value) { SetValue(value); }
    void SetAsFloat(double value) { SetValue(value); }
    void SetAsDateTime(TDateTime value) { SetValue(value); }

    /// Raises unless this is an object variable.
    TObject* GetAsObject() const;
    void SetAsObject(TObject* object);

    bool IsObject = false;

private:
    std::uint32_t FThreadID;
    std::string FName;
    Variant FValue = Variant::Null();
    TObject* FObject = nullptr;
};

/// Variables by name, ignoring case, and by thread id, where 0 stands for all threads. Using a plain variable as an
/// object variable, or the other way round, raises and changes nothing. Thread-safe.
class TCvVarList {
public:
    /// The item lives until it is removed. Hold the lock while working on one that other threads use.
    TCvVarItem* VarByName(std::string_view name, std::uint32_t threadId, TCvVarGetOption option);
    /// Null when there is no such variable. One that holds the unassigned value counts as missing.
    Variant GetValue(std::string_view name, std::uint32_t threadId, TCvVarGetOption option);
    void SetValue(std::string_view name, Variant value, std::uint32_t threadId = 0);
    TObject* GetObject(std::string_view name, std::uint32_t threadId, TCvVarGetOption option);
    void SetObject(std::string_view name, TObject* object, std::uint32_t threadId = 0);
    void RemoveValue(std::string_view name, std::uint32_t threadId = 0);

    TCvVarItem* VarByName(std::string_view name, TCvVarGetOption option) { return VarByName(name, 0, option); }
    Variant GetValue(std::string_view name, TCvVarGetOption option) { return GetValue(name, 0, option); }
    TObject* GetObject(std::string_view name, TCvVarGetOption option) { return GetObject(name, 0, option); }

    /// Removes the variables of every thread id.
    void Clear();
    void Clear(std::uint32_t threadId);

    /// The items in the order of their creation. Hold the lock while walking them.
    size_t Count() const;
    TCvVarItem& operator[](size_t index) const;

    /// The store's own lock, which is re-entrant. `std::scoped_lock lock(CvGlobalVars());` holds it for a scope.
    void Lock() { FLock.Enter(); }
    void Unlock() { FLock.Leave(); }
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    TCvVarItem* Find(std::string_view name, std::uint32_t threadId) const;
    TCvVarItem* FindOfKind(std::string_view name, std::uint32_t threadId, bool isObject) const;
    TCvVarItem* HandleMissing(std::string_view name, std::uint32_t threadId, TCvVarGetOption option);

    mutable TCvCriticalSection FLock;
    std::vector<std::unique_ptr<TCvVarItem>> FList;
};

/// The store of this process.
TCvVarList& CvGlobalVars();

}  // namespace corvane
