#include "toolpath/command_record.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace sparvel {
namespace {

TEST(CommandRecord, IsAPlainValueStartingEmpty) {
    static_assert(std::is_trivially_copyable_v<TSparvelCommand>);
    TSparvelCommand record;
    EXPECT_EQ(record.CMD, TCCommand::cmNone);
    EXPECT_FALSE(record.stop);
    EXPECT_EQ(record.ICmd, TInternalCMD::ciNone);
    EXPECT_EQ(record.Origin.c, 0.0);
}

TEST(CommandRecord, CommandNamesFollowTheCodes) {
    struct Case {
        TCCommand code;
        const char* name;
    };
    for (const Case& c :
         {Case{TCCommand::cmNone, "cmNone"}, Case{TCCommand::cmLinearF, "cmLinearF"},
          Case{TCCommand::cmSetSpindleSpeed, "cmSetSpindleSpeed"},
          Case{TCCommand::cmUseToolOffset, "cmUseToolOffset"},
          Case{TCCommand::cmEnableTHC, "cmEnableTHC"}, Case{static_cast<TCCommand>(30), ""}}) {
        EXPECT_STREQ(commandName(c.code), c.name) << static_cast<int>(c.code);
    }
}

} // namespace
} // namespace sparvel
