/*
 * Checks that a record is trivially copyable and that a default one holds no command, no stop, no
 * internal command and a zero C origin.
 */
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

} // namespace
} // namespace sparvel
