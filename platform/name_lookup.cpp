/*
 * Runs a host-name resolver on a detached thread and reports the result through a callback kept in
 * state shared with the handle. The handle's destructor clears that callback under the shared
 * mutex, so a result that arrives later is dropped.
 */
#include "platform/name_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <thread>

namespace sparvel {

DetachedNameLookup::DetachedNameLookup(std::string host, Done done, Resolver resolve)
    : shared_(std::make_shared<Shared>()) {
    shared_->done = std::move(done);
    // The thread holds only what it shares with the handle, so that it may
    // outlive the handle and its owner.
    std::thread([shared = shared_, host = std::move(host), resolve = std::move(resolve)] {
        const bool resolved = resolve(host);
        std::lock_guard lock(shared->mutex);
        if (shared->done)
            shared->done(resolved);
    }).detach();
}

DetachedNameLookup::~DetachedNameLookup() {
    std::lock_guard lock(shared_->mutex);
    shared_->done = nullptr;
}

DetachedNameLookup::Resolver DetachedNameLookup::systemResolver() {
    return [](const std::string& host) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // Success needs both a zero return and a non-empty list; the list is freed at once because
        // only whether an address exists is asked.
        const bool resolved = ::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0;
        if (found != nullptr)
            ::freeaddrinfo(found);
        return resolved && found != nullptr;
    };
}

} // namespace sparvel
