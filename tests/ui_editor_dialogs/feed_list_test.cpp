/*
 * Checks feedList on a preview model filled by direct calls. The Model fixture starts a
 * graphic-mode preview session. The test then records tool changes and feed rates, each with its
 * line number.
 */
#include "ui/dialogs/feed_list.h"

#include "interpreter/canon.h"
#include "toolpath/model/preview_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sparvel {
namespace {

struct Model {
    interp::Canon canon;
    std::unique_ptr<PreviewSession> session;

    Model() {
        canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
        session = std::make_unique<PreviewSession>(canon, std::make_shared<const ConfigSnapshot>());
        session->begin();
    }
    TGCodeLines& m() { return session->model(); }
};

TEST(FeedListTest, FeedsToolByToolInTheOrderRecorded) {
    Model p;
    p.m().Selecttool(3, 2);
    p.m().SetFeedRate(1200, 5);
    p.m().AddStraightFeed(10, 0, 0, 0, 0, 0, 6);
    p.m().SetFeedRate(250.5, 12);
    p.m().Selecttool(7, 20);
    p.m().SetFeedRate(80.0004, 21);
    const std::vector<FeedListItem> items = feedList(p.m());
    const std::vector<FeedListItem> expected = {
        {3, 5, "1200.000"}, {3, 12, "250.500"}, {7, 21, "80.000"}};
    EXPECT_EQ(items, expected);
}

TEST(FeedListTest, NoProgramNoItems) {
    Model p;
    EXPECT_TRUE(feedList(p.m()).empty());
}

} // namespace
} // namespace sparvel
