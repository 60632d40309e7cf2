#include "platform/rtl/Component.h"

#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;
using TJournal = std::vector<std::string>;

class TWatcher : public TComponent {
public:
    TWatcher(TComponent* owner, std::string_view name, TJournal& journal) : TComponent(owner), FJournal(journal) {
        TComponent::SetName(name);
    }
    ~TWatcher() override { FJournal.push_back("~" + GetName()); }

    std::function<void()> OnRemove;

protected:
    void Notification(TComponent& component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation != opRemove)
            return;
        FJournal.push_back(GetName() + " lost " + component.GetName());
        if (const auto handler = std::exchange(OnRemove, nullptr))
            handler();
    }

private:
    TJournal& FJournal;
};

TEST(Component, AnOwnerDestroysWhatItMadeAndLetsGoOfTheRest) {
    TJournal journal;
    auto owner = std::make_unique<TComponent>();
    owner->CreateComponent<TWatcher>("A", journal);
    owner->CreateComponent<TWatcher>("B", journal);
    TComponent local(owner.get());
    owner->FreeComponent(local);
    EXPECT_EQ(owner->GetComponents().size(), 3u);

    owner.reset();
    EXPECT_THAT(journal, ElementsAre("~B", "A lost B", "~A"));
    EXPECT_EQ(local.GetOwner(), nullptr);
}

TEST(Component, NamesAreIdentifiersThatNoSiblingHas) {
    TComponent owner;
    TComponent first(&owner);
    TComponent second(&owner);
    first.SetName("Server_1");
    first.SetName("SERVER_1");
    for (const char* name : {"server_1", "1st", "a b", "a.b"})
        EXPECT_THROW(second.SetName(name), EComponentError) << name;
    EXPECT_EQ(owner.FindComponent("server_1"), &first);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
}

TEST(Component, FreeNotificationWorksInBothDirectionsUntilRemoved) {
    TJournal journal;
    TWatcher stays(nullptr, "Stays", journal);
    {
        TWatcher asked(nullptr, "Asked", journal);
        TWatcher asker(nullptr, "Asker", journal);
        TWatcher removed(nullptr, "Removed", journal);
        stays.FreeNotification(asked);
        stays.FreeNotification(asked);
        asker.FreeNotification(stays);
        removed.FreeNotification(stays);
        stays.RemoveFreeNotification(removed);
    }
    EXPECT_THAT(journal, ElementsAre("~Removed", "~Asker", "Stays lost Asker", "~Asked", "Stays lost Asked"));
}

TEST(Component, ANotifiedComponentMayDestroyItsSiblings) {
    TJournal journal;
    TComponent owner;
    auto& first = owner.CreateComponent<TWatcher>("First", journal);
    auto& second = owner.CreateComponent<TWatcher>("Second", journal);
    auto& last = owner.CreateComponent<TWatcher>("Last", journal);
    last.OnRemove = [&] { owner.FreeComponent(second); };
    owner.FreeComponent(first);
    EXPECT_THAT(owner.GetComponents(), ElementsAre(&last));
}

}  // namespace
}  // namespace corvane::test
