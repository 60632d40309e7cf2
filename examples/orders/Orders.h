#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ipc/uCvAppServer.h"

namespace example {

using namespace corvane;

enum class TOrderStatus { Open, Shipped, Cancelled };

inline void Describe(TCvTypeBuilder<TOrderStatus>& type) {
    using enum TOrderStatus;
    type.Value("Open", Open).Value("Shipped", Shipped).Value("Cancelled", Cancelled);
}

struct TOrder {
    int Id = 0;
    std::string Customer;
    double Total = 0;
    TOrderStatus Status = TOrderStatus::Open;

    static void Describe(TCvTypeBuilder<TOrder>& type) {
        type.Field("Id", &TOrder::Id);
        type.Field("Customer", &TOrder::Customer);
        type.Field("Total", &TOrder::Total);
        type.Field("Status", &TOrder::Status);
    }
};

/// The server calls its methods on many threads at once.
class TOrders : public TDataModule {
public:
    TOrder GetOrder(int id) {
        const std::scoped_lock lock(FMutex);
        return Find(id);
    }

    std::vector<TOrder> GetOrders() {
        const std::scoped_lock lock(FMutex);
        std::vector<TOrder> orders;
        orders.reserve(FOrders.size());
        for (const auto& [id, order] : FOrders)
            orders.push_back(order);
        return orders;
    }

    TOrder CreateOrder(const std::string& customer, double total) {
        TOrder order{.Customer = customer, .Total = total};
        {
            const std::scoped_lock lock(FMutex);
            order.Id = ++FLastId;
            FOrders[order.Id] = order;
        }
        OnOrderChanged(order.Id, order.Status);
        return order;
    }

    void UpdateOrder(int id, TOrderStatus status) {
        {
            const std::scoped_lock lock(FMutex);
            Find(id).Status = status;
        }
        OnOrderChanged(id, status);
    }

    void DeleteOrder(int id) {
        {
            const std::scoped_lock lock(FMutex);
            Find(id);
            FOrders.erase(id);
        }
        OnOrderChanged(id, TOrderStatus::Cancelled);
    }

    /// Goes to every session that has subscribed to it. Call-backs may be slow, so it is fired outside the lock.
    std::function<void(int id, TOrderStatus status)> OnOrderChanged = [this](int id, TOrderStatus status) {
        FModule.TriggerEvent("OnOrderChanged", {id, status}, "**");
    };

    static void Describe(TCvTypeBuilder<TOrders, TDataModule>& type) {
        const CvInvokableMethod authenticated(invAuthenticated, false);
        const CvDocumentation notFound("Exception:404", "There is no such order.");
        type.With(CvDocumentation("Summary", "Orders that everybody may read, and users may change."));
        type.Published("GetOrder", &TOrders::GetOrder, "id").With(notFound);
        type.Published("GetOrders", &TOrders::GetOrders);
        type.Published("CreateOrder", &TOrders::CreateOrder, "customer", "total").With(authenticated);
        type.Published("UpdateOrder", &TOrders::UpdateOrder, "id", "status").With(authenticated, notFound);
        type.Published("DeleteOrder", &TOrders::DeleteOrder, "id").With(authenticated, notFound);
        type.Event("OnOrderChanged", &TOrders::OnOrderChanged, "id", "status")
            .With(CvDocumentation("Summary", "An order was created, updated or deleted."));
    }

private:
    TOrder& Find(int id) {
        const auto found = FOrders.find(id);
        if (found == FOrders.end())
            throw ECvHTTPNotFound("There is no order " + std::to_string(id) + "!", 404);
        return found->second;
    }

    std::mutex FMutex;
    std::map<int, TOrder> FOrders;
    int FLastId = 0;
    TCvAppServerModule FModule{this, "Orders"};
};

}  // namespace example
