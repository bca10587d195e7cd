#pragma once
// A host name looked up on a thread of its own that nobody waits for: the
// system's resolver cannot be interrupted, and a name server that does not
// answer must hold up neither the window nor the end of the program.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace sparvel {

class DetachedNameLookup {
public:
    // Whether `host` resolves to at least one address; may block for long.
    using Resolver = std::function<bool(const std::string& host)>;
    // Called on the lookup's thread with the outcome.
    using Done = std::function<void(bool resolved)>;

    // Starts the lookup at once.
    DetachedNameLookup(std::string host, Done done, Resolver resolve = systemResolver());
    // Returns without waiting for the lookup; `done` is not called after it
    // (if it is being called right now, that call ends first).
    ~DetachedNameLookup();
    DetachedNameLookup(const DetachedNameLookup&) = delete;
    DetachedNameLookup& operator=(const DetachedNameLookup&) = delete;

    // getaddrinfo, any address family.
    static Resolver systemResolver();

private:
    struct Shared {
        std::mutex mutex;
        Done done; // cleared when the handle goes
    };
    std::shared_ptr<Shared> shared_;
};

} // namespace sparvel
