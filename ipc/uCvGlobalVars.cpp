#include "ipc/uCvGlobalVars.h"

#include <algorithm>

#include "platform/rtl/Immortal.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

auto IsVariable(std::string_view name, std::uint32_t threadId) {
    return [=](const auto& item) { return item->GetThreadID() == threadId && CvSameText(item->GetName(), name); };
}

[[noreturn]] void RaiseWrongKind(std::string_view name, std::string_view complaint) {
    throw Exception(Concat("The global variable \"", name, "\" ", complaint, "!"));
}

}  // namespace

void TCvVarItem::SetValue(Variant value) {
    FValue = std::move(value);
    FObject = nullptr;
    IsObject = false;
}

TObject* TCvVarItem::GetAsObject() const {
    if (!IsObject)
        RaiseWrongKind(FName, "does not reference an object");
    return FObject;
}

void TCvVarItem::SetAsObject(TObject* object) {
    FValue = Variant::Null();
    FObject = object;
    IsObject = true;
}

TCvVarItem* TCvVarList::VarByName(std::string_view name, std::uint32_t threadId, TCvVarGetOption option) {
    const std::scoped_lock lock(FLock);
    TCvVarItem* item = Find(name, threadId);
    return item ? item : HandleMissing(name, threadId, option);
}

Variant TCvVarList::GetValue(std::string_view name, std::uint32_t threadId, TCvVarGetOption option) {
    const std::scoped_lock lock(FLock);
    if (const TCvVarItem* item = FindOfKind(name, threadId, false); item && !item->GetValue().IsEmpty())
        return item->GetValue();
    HandleMissing(name, threadId, option);
    return Variant::Null();
}

void TCvVarList::SetValue(std::string_view name, Variant value, std::uint32_t threadId) {
    const std::scoped_lock lock(FLock);
    TCvVarItem* item = FindOfKind(name, threadId, false);
    (item ? item : HandleMissing(name, threadId, goCreate))->SetValue(std::move(value));
}

TObject* TCvVarList::GetObject(std::string_view name, std::uint32_t threadId, TCvVarGetOption option) {
    const std::scoped_lock lock(FLock);
    if (const TCvVarItem* item = FindOfKind(name, threadId, true))
        return item->GetAsObject();
    if (TCvVarItem* created = HandleMissing(name, threadId, option))
        created->SetAsObject(nullptr);
    return nullptr;
}

void TCvVarList::SetObject(std::string_view name, TObject* object, std::uint32_t threadId) {
    const std::scoped_lock lock(FLock);
    TCvVarItem* item = FindOfKind(name, threadId, true);
    (item ? item : HandleMissing(name, threadId, goCreate))->SetAsObject(object);
}

void TCvVarList::RemoveValue(std::string_view name, std::uint32_t threadId) {
    const std::scoped_lock lock(FLock);
    // A copy, since the name may be that of an item that is about to go.
    const std::string doomed(name);
    std::erase_if(FList, IsVariable(doomed, threadId));
}

void TCvVarList::Clear() {
    const std::scoped_lock lock(FLock);
    FList.clear();
}

void TCvVarList::Clear(std::uint32_t threadId) {
    const std::scoped_lock lock(FLock);
    std::erase_if(FList, [&](const auto& item) { return item->GetThreadID() == threadId; });
}

size_t TCvVarList::Count() const {
    const std::scoped_lock lock(FLock);
    return FList.size();
}

TCvVarItem& TCvVarList::operator[](size_t index) const {
    const std::scoped_lock lock(FLock);
    return *FList.at(index);
}

TCvVarItem* TCvVarList::Find(std::string_view name, std::uint32_t threadId) const {
    const auto found = std::find_if(FList.rbegin(), FList.rend(), IsVariable(name, threadId));
    return found == FList.rend() ? nullptr : found->get();
}

TCvVarItem* TCvVarList::FindOfKind(std::string_view name, std::uint32_t threadId, bool isObject) const {
    TCvVarItem* item = Find(name, threadId);
    if (item && item->IsObject != isObject)
        RaiseWrongKind(name, isObject ? "is not an object variable" : "is an object variable");
    return item;
}

TCvVarItem* TCvVarList::HandleMissing(std::string_view name, std::uint32_t threadId, TCvVarGetOption option) {
    if (option == goRaise)
        throw Exception(Concat("There is no global value \"", name, "\"."));
    return option == goCreate ? FList.emplace_back(std::make_unique<TCvVarItem>(threadId, name)).get() : nullptr;
}

TCvVarList& CvGlobalVars() {
    static TImmortal<TCvVarList> store;
    return *store;
}

}  // namespace corvane
