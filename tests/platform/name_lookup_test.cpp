#include "platform/name_lookup.h"
#include "tests/support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using namespace sparvel;

namespace {

// A resolver that answers only when the test lets it; shared with the
// lookup's thread, which may outlive the test's handle.
struct HeldResolver {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool returned = false;

    static DetachedNameLookup::Resolver of(const std::shared_ptr<HeldResolver>& held) {
        return [held](const std::string&) {
            std::unique_lock lock(held->mutex);
            held->changed.wait(lock, [&] { return held->released; });
            held->returned = true;
            held->changed.notify_all();
            return true;
        };
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    void waitReturned() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return returned; });
    }
};

} // namespace

TEST(DetachedNameLookup, TellsTheOutcomeOnceTheNameResolves) {
    for (const bool outcome : {true, false}) {
        std::promise<bool> told;
        DetachedNameLookup lookup("board.example", [&](bool resolved) { told.set_value(resolved); },
                                  [outcome](const std::string& host) {
                                      return outcome && host == "board.example";
                                  });
        auto future = told.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(future.get(), outcome);
    }
}

TEST(DetachedNameLookup, DroppedWhileTheNameServerIsSilentItNeitherWaitsNorTellsLater) {
    auto held = std::make_shared<HeldResolver>();
    auto told = std::make_shared<std::atomic<bool>>(false);
    {
        DetachedNameLookup lookup("silent.example", [told](bool) { *told = true; },
                                  HeldResolver::of(held));
    } // would hang here if the handle waited for the resolver
    held->release();
    // The thread's last step after the resolver is the check of the handle;
    // its end lets go of the resolver, and with it of its hold on `held`.
    held->waitReturned();
    ASSERT_TRUE(sparvel::test_support::eventually([&] { return held.use_count() == 1; }))
        << "the lookup's thread never ended";
    EXPECT_FALSE(*told);
}

TEST(DetachedNameLookup, TheSystemResolverKnowsTheLocalHost) {
    const auto resolve = DetachedNameLookup::systemResolver();
    EXPECT_TRUE(resolve("127.0.0.1"));
    EXPECT_TRUE(resolve("localhost"));
    EXPECT_FALSE(resolve(""));
}
