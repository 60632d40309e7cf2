#include "network/uCvHTTPClient/Lifetime.h"

#include <map>

namespace corvane {

int CountLeasesOfThisThread(const void* object, int change) {
    thread_local std::map<const void*, int> leases;
    const auto found = leases.find(object);
    const int count = (found != leases.end() ? found->second : 0) + change;
    if (count == 0 && found != leases.end())
        leases.erase(found);
    else if (count != 0)
        leases[object] = count;
    return count;
}

}  // namespace corvane
