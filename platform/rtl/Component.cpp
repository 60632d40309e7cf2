#include "platform/rtl/Component.h"

#include <algorithm>

#include "platform/rtl/Text.h"

namespace corvane {
namespace {

bool IsIdentifier(std::string_view name) {
    return !IsDigit(name.front()) &&
           std::ranges::all_of(name, [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
}

}  // namespace

void TPersistent::AssignTo(TPersistent& destination) const {
    throw EConvertError(Concat("A ", ClassName(), " cannot be assigned to a ", destination.ClassName(), "!"));
}

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
    if (!owner)
        return;
    if (owner->FState.Contains(csDesigning))
        FState.Include(csDesigning);
    owner->Notification(*this, opInsert);
    owner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    FState.Include(csDestroying);
    while (!FFreeNotifies.empty()) {
        TComponent& other = *FFreeNotifies.back();
        RemoveFreeNotification(other);
        other.Notification(*this, opRemove);
    }
    DestroyComponents();
    for (TComponent* survivor : FComponents)
        survivor->FOwner = nullptr;
    if (FOwner) {
        std::erase(FOwner->FComponents, this);
        FOwner->Notification(*this, opRemove);
    }
}

void TComponent::SetName(std::string_view name) {
    if (!name.empty() && !IsIdentifier(name))
        throw EComponentError(Quoted(name) + " is not a valid component name!");
    if (const TComponent* namesake = FOwner ? FOwner->FindComponent(name) : nullptr; namesake && namesake != this)
        throw EComponentError("A component named " + Quoted(name) + " already exists!");
    FName = name;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    const auto found = std::ranges::find_if(FComponents, [&](auto* child) { return CvSameText(child->FName, name); });
    return name.empty() || found == FComponents.end() ? nullptr : *found;
}

TComponent& TComponent::Adopt(std::unique_ptr<TComponent> component) {
    CvAssert(component && component->FOwner == this, "Only its owner can adopt a component!");
    return *FAdopted.emplace_back(std::move(component));
}

void TComponent::FreeComponent(TComponent& component) {
    const auto found = std::ranges::find(FAdopted, &component, &std::unique_ptr<TComponent>::get);
    if (found == FAdopted.end())
        return;
    // Out of the list first: its destructor may come back here.
    const std::unique_ptr<TComponent> doomed = std::move(*found);
    FAdopted.erase(found);
}

void TComponent::DestroyComponents() {
    while (!FAdopted.empty())
        FreeComponent(*FAdopted.back());
}

void TComponent::FreeNotification(TComponent& other) {
    if (&other == this || std::ranges::find(FFreeNotifies, &other) != FFreeNotifies.end())
        return;
    FFreeNotifies.push_back(&other);
    other.FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent& other) {
    std::erase(FFreeNotifies, &other);
    std::erase(other.FFreeNotifies, this);
}

void TComponent::SetDesigning(bool designing) {
    if (designing)
        FState.Include(csDesigning);
    else
        FState.Exclude(csDesigning);
    for (TComponent* child : FComponents)
        child->SetDesigning(designing);
}

void TComponent::EndLoading() {
    FState.Exclude(csLoading);
    Loaded();
}

void TComponent::Notification(TComponent& component, TOperation operation) {
    // By index and with a check, since a handler may destroy its siblings.
    for (size_t i = FComponents.size(); i-- > 0;)
        if (i < FComponents.size())
            FComponents[i]->Notification(component, operation);
}

}  // namespace corvane
