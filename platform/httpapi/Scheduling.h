#pragma once

// When the HTTP service and the server above it wake a thread ahead of its work, and when they look for work again
// before they sleep. Waking a thread that sleeps takes about as long as answering a small request, so on a quiet
// server it pays to have the thread up before the work is there, and on a busy one to wake as few as possible.
//
// Every rule of that kind is a value here, which both layers read; a change to one is made in this file alone.
//
// The locks that those rules touch are taken in this order, and never the other way round:
//   1. the service's lock, held while the polling thread turns events into requests;
//   2. the server's worker lock, which guards its idle list: the hint that a lone request is coming takes it under (1);
//   3. a connection's lock, which guards its loan and the news that arrives meanwhile, and is taken under (1) as well;
//   4. a worker's own events, which any of the above may set;
//   5. the list of connections that wait for their TLS handshake, which the polling thread fills under (1).
// A handler runs with none of them held. A thread that shakes hands holds (3) or (5), never both.

#include <chrono>
#include <cstddef>

namespace corvane {

struct TSchedulingPolicy {
    /// How many processors the process may keep busy at once.
    unsigned Processors = 1;
    /// Without a second processor, a thread that is woken early or that looks again takes the processor from the thread
    /// that works, so none of the rules below applies.
    bool SparesProcessors() const { return Processors > 1; }

    /// The polling thread looks for events again, before it sleeps, for this long, while the last wait ended within
    /// that time and at most `LookAgainWhileAnswering` requests are being answered.
    std::chrono::microseconds LookAgainFor{50};
    std::size_t LookAgainWhileAnswering = 1;

    /// A worker woken ahead of its request waits this long for it awake: about twice what the listen thread takes from
    /// the first byte of a small request to handing it over.
    std::chrono::microseconds WatchFor{40};
    /// Requests that follow one another this closely make the worker that has served one wake the next ahead.
    std::chrono::microseconds Soon{100};

    /// This many requests behind the one in hand make a burst, in which the listen thread links workers into chains
    /// and wakes only the first of each.
    std::size_t BurstBacklog = 8;
    /// Each link of a chain adds the time a worker takes to wake to the wait of those behind it.
    std::size_t MaxChainLength = 16;
    /// How long the listen thread waits for a worker to come back when all are taken but some have finished serving,
    /// before it refuses the request.
    std::chrono::milliseconds IdleGrace{50};

    /// TLS handshakes run on threads of their own, as a key exchange takes the processor for a millisecond, and the
    /// polling thread would keep every connected client waiting meanwhile. They leave it one processor.
    unsigned HandshakeThreads() const { return Processors > 1 ? Processors - 1 : 1; }
};

/// The policy of this process, read once. Thread-safe.
const TSchedulingPolicy& SchedulingPolicy();

}  // namespace corvane
