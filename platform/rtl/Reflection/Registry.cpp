/*
 * Keeps the process-wide table of described types and answers lookups by C++ type and by name.
 * RegisterType enters a finished description, after which it is neither changed nor removed, so
 * references to it stay valid for good. Lookup by C++ type runs without a lock over hash chains,
 * while adding and lookup by name share one mutex. Objects find their description through
 * ClassInfo, which falls back to the nearest described ancestor.
 */
#include "platform/rtl/Reflection/internal/Registry.h"

#include <cxxabi.h>

#include <atomic>
#include <mutex>

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

namespace corvane {
namespace {

class TRegistry {
public:
    static TRegistry& Instance() {
        static auto& registry = *new TRegistry;  // never destroyed: static objects hold values of its types
        return registry;
    }

    /// Takes no lock: entries are only ever added, at the head of their chain.
    const TCvTypeInfo* Find(const std::type_info& cppType) {
        // The acquire here pairs with the release in Add: whoever sees an entry also sees its
        // completed contents.
        for (const TEntry* entry = Bucket(cppType).load(std::memory_order_acquire); entry; entry = entry->Next)
            if (*entry->CppType == cppType)
                return entry->Type.get();
        return nullptr;
    }

    const TCvTypeInfo& Add(const std::type_info& cppType, std::unique_ptr<TCvTypeInfo> type) {
        const std::scoped_lock lock(FMutex);
        // Two threads may have described the same type at once. The check under the lock lets the
        // first one win; the later description is destroyed with the parameter.
        if (const TCvTypeInfo* known = Find(cppType))
            return *known;
        // Taken before the move below, which empties the pointer but leaves the description at its
        // address.
        const TCvTypeInfo& added = *type;
        // The entry must be complete, including its link to the present head, before the store
        // makes it visible to readers. Each entry is allocated separately, so its address holds
        // when FEntries grows.
        FEntries.push_back(std::make_unique<TEntry>(TEntry{&cppType, std::move(type), Bucket(cppType).load()}));
        Bucket(cppType).store(FEntries.back().get(), std::memory_order_release);
        // emplace leaves an existing name alone, so the type registered first keeps it.
        FByQualifiedName.emplace(added.GetQualifiedName(), &added);
        FByName.emplace(added.GetName(), &added);
        // A nullable type carries the schema name of its element. Entered here, an optional Int32
        // could claim "int" for itself.
        if (!added.IsNullable())
            FByName.emplace(added.SchemaName(), &added);
        return added;
    }

    const TCvTypeInfo* Find(std::string_view name) {
        // Has to come before the lock, because it takes the same mutex, which is not recursive.
        DescribeAllReachable();
        const std::scoped_lock lock(FMutex);
        // Qualified names go first, so a plain name cannot hide a type whose qualified name
        // matches exactly.
        for (const auto* names : {&FByQualifiedName, &FByName})
            if (const auto found = names->find(name); found != names->end())
                return found->second;
        return nullptr;
    }

private:
    struct TEntry {
        const std::type_info* CppType;
        std::unique_ptr<TCvTypeInfo> Type;
        const TEntry* Next;
    };

    // The size is fixed, as readers without a lock could not follow a rehash. Types that share a
    // bucket are told apart by comparing type_info in Find.
    std::atomic<const TEntry*>& Bucket(const std::type_info& cppType) {
        return FBuckets[cppType.hash_code() % FBuckets.size()];
    }

    /// Whether a name is known must not depend on which calls happen to have been made.
    void DescribeAllReachable() {
        std::unique_lock lock(FMutex);
        // The size is read anew in each round, so types that are registered on the way are
        // followed too. Several threads can be in this loop; max keeps one that is behind, say at
        // 4, from setting back a mark that already stands at 9.
        for (size_t i = FFollowed; i < FEntries.size(); FFollowed = std::max(FFollowed, ++i)) {
            const TCvTypeInfo& type = *FEntries[i]->Type;
            // Describing a type can register others through Add, which needs the mutex. The
            // reference stays valid meanwhile because entries are never removed.
            lock.unlock();
            DescribeUsedTypes(type);
            lock.lock();
        }
    }

    static void DescribeUsedTypes(const TCvTypeInfo& type) {
        const auto describeParameters = [](std::span<const TRttiParameter> parameters) {
            for (const TRttiParameter& parameter : parameters)
                parameter.GetParamType();
        };
        // The results are dropped here and below: asking for a type is what gets it described.
        type.GetElementType();
        for (const auto members : {type.GetProperties(), type.GetFields()})
            for (const TRttiProperty* member : members)
                describeParameters(member->GetPropertyType().GetParameters());
        for (const TRttiMethod* method : type.GetMethods()) {
            method->GetReturnType();
            describeParameters(method->GetParameters());
        }
    }

    std::array<std::atomic<const TEntry*>, 512> FBuckets{};
    std::mutex FMutex;
    std::vector<std::unique_ptr<TEntry>> FEntries;
    size_t FFollowed = 0;
    detail::TMemberIndex::TMap<const TCvTypeInfo*> FByQualifiedName;
    detail::TMemberIndex::TMap<const TCvTypeInfo*> FByName;
};

/// Follows the compiler's own records of the base classes until it meets a described class.
const TCvTypeInfo* NearestDescribedClass(const std::type_info& cppType) {
    // A described type that is no class ends the search on this path.
    if (const TCvTypeInfo* type = TRegistry::Instance().Find(cppType))
        return type->GetDataKind() == dkClass ? type : nullptr;
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&cppType))
        return NearestDescribedClass(*single->__base_type);
    // Bases are searched in order of declaration, each with its own ancestors before the next. The
    // ABI declares __base_info with one element, and __base_count tells how many there really are.
    if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&cppType))
        for (const auto& base : std::span(+multiple->__base_info, multiple->__base_count))
            if (const TCvTypeInfo* type = NearestDescribedClass(*base.__base_type))
                return type;
    return nullptr;
}

template <class... Types>
bool RegisterAll() {
    (TypeOf<Types>(), ...);
    return true;
}

// First, so that the plain types get the names that they share with others.
const bool cBuiltInTypesRegistered =
    RegisterAll<bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t, std::uint32_t, std::int64_t,
                std::uint64_t, float, double, std::string, char, TDateTime, Variant, TValue, TStream, TMemoryStream,
                TFileStream, TStringList, TDataModule>();

}  // namespace

template const TCvTypeInfo& detail::DescribeType<bool>();
template const TCvTypeInfo& detail::DescribeType<std::int32_t>();
template const TCvTypeInfo& detail::DescribeType<std::int64_t>();
template const TCvTypeInfo& detail::DescribeType<double>();
template const TCvTypeInfo& detail::DescribeType<std::string>();
template const TCvTypeInfo& detail::DescribeType<TDateTime>();
template const TCvTypeInfo& detail::DescribeType<Variant>();
template const TCvTypeInfo& detail::DescribeType<TValue>();
template const TCvTypeInfo& detail::DescribeType<TObject>();
template const TCvTypeInfo& detail::DescribeType<TCustomAttribute>();
template const TCvTypeInfo& detail::DescribeType<TPersistent>();
template const TCvTypeInfo& detail::DescribeType<TComponent>();
template const TCvTypeInfo& detail::DescribeType<TDataModule>();

const TCvTypeInfo& detail::RegisterType(const std::type_info& cppType, std::unique_ptr<TCvTypeInfo> type) {
    return TRegistry::Instance().Add(cppType, std::move(type));
}

const TCvTypeInfo& TObject::ClassInfo() const {
    // One call asks several times about the same object.
    thread_local const std::type_info* lastCppType = nullptr;
    thread_local const TCvTypeInfo* lastType = nullptr;
    const std::type_info& cppType = typeid(*this);
    // Comparing addresses is enough, since a second type_info object for the same class merely
    // causes a normal lookup.
    if (&cppType == lastCppType)
        return *lastType;
    // Only an exact match is remembered. An ancestor is a provisional answer, because the class
    // itself may still be registered later.
    if (const TCvTypeInfo* exact = TRegistry::Instance().Find(cppType)) {
        lastCppType = &cppType;
        return *(lastType = exact);
    }
    const TCvTypeInfo* ancestor = NearestDescribedClass(cppType);
    return ancestor ? *ancestor : TypeOf<TObject>();
}

std::string TObject::ClassName() const {
    // Does not fall back to an ancestor as ClassInfo does: an undescribed class reports its own
    // C++ name.
    const TCvTypeInfo* type = TRegistry::Instance().Find(typeid(*this));
    return type ? type->GetName() : ClassNameOf(typeid(*this));
}

const TCvTypeInfo* TCvTypes::FindTypeInfo(std::string_view name) {
    return TRegistry::Instance().Find(name);
}

const TCvTypeInfo& TCvTypes::GetTypeInfo(std::string_view name) {
    // Same lookup as FindTypeInfo, for callers that cannot go on without the type.
    if (const TCvTypeInfo* type = FindTypeInfo(name))
        return *type;
    throw ECvTypeNotFound("There is no type with the name " + Quoted(name) + "!");
}

}  // namespace corvane
