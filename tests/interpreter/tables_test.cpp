/*
 * Checks the interpreter's fixed tables and setup records: which G and M codes belong to which
 * modal group, the ascending list of required parameters, the error names and their texts in each
 * language, and how a block and a whole setup reset or copy. The last two tests drive the
 * interpreter through a harness line by line and read back the active G codes, M codes and
 * settings it reports. This shows which modes a plain move keeps, and which ones a resynch or a
 * restored setup brings in.
 */
#include <gtest/gtest.h>

#include <string>

#include "interp_fixture.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_messages.h"
#include "interpreter/line_reader.h"
#include "interpreter/modal_tables.h"

namespace sparvel::interp {
namespace {

// Each listed code must map to its exact group, and -1 marks a code that belongs to no group.
TEST(ModalTables, GroupsOfListedCodesAndNoneElsewhere) {
    struct Case {
        int code;
        int group;
    };
    // _gees is indexed by the G number times ten, so G38.2 would be 382 and G59.3 would be 593;
    // for example {930, 5} is G93 in group 5, and {40, 0} is G4 in group 0.
    const Case gees[] = {{0, 1},    {10, 1},   {382, 1},  {800, 1},  {890, 1},  {40, 0},
                         {100, 0},  {305, 0},  {530, 0},  {923, 0},  {170, 2},  {190, 2},
                         {900, 3},  {930, 5},  {210, 6},  {420, 7},  {431, 8},  {990, 10},
                         {540, 12}, {593, 12}, {611, 13}, {120, -1}, {381, -1}, {595, -1},
                         {50, -1},  {999, -1}};
    for (const Case& c : gees)
        EXPECT_EQ(_gees[c.code], c.group) << "G code x10 " << c.code;

    // _ems is indexed by the plain M number, so {100, 16} and {199, 16} put the whole user range
    // from M100 up in group 16.
    const Case ems[] = {{0, 4},   {30, 4},   {60, 4},   {6, 6},    {5, 7},    {9, 8},    {49, 9},
                        {91, 10}, {97, 13},  {66, 14},  {89, 15},  {100, 16}, {199, 16}, {98, 17},
                        {17, 18}, {201, 19}, {207, 22}, {208, -1}, {209, -1}};
    for (const Case& c : ems)
        EXPECT_EQ(_ems[c.code], c.group) << "M" << c.code;
    // Numbers between listed codes must stay unassigned, so a table that fills a gap fails here.
    for (int m : {10, 16, 19, 29, 31, 47, 50, 59, 61, 65, 67, 88})
        EXPECT_EQ(_ems[m], -1) << m;
}

// Spot checks fix the first, last and two inner entries at their exact indexes, and the loop
// covers the rest.
TEST(ModalTables, RequiredParametersAscendAndEndWithMark) {
    EXPECT_EQ(_required_parameters.front(), 5161);
    EXPECT_EQ(_required_parameters[18], 5220);
    EXPECT_EQ(_required_parameters[72], 5386);
    EXPECT_EQ(_required_parameters.back(), 5400);
    // A strict less-than on each neighbour pair rules out duplicates as well as descending
    // entries.
    for (size_t i = 1; i < _required_parameters.size(); ++i)
        EXPECT_LT(_required_parameters[i - 1], _required_parameters[i]);
}

// Named error constants must keep their numbers, because errorText looks texts up by that number;
// language 1 returns the English table.
TEST(MessageTables, NamesAndTextsMatch) {
    EXPECT_EQ(NCE_A_FILE_IS_ALREADY_OPEN, 4);
    EXPECT_EQ(NCE_X_Y_AND_Z_WORDS_ALL_MISSING_WITH_G38_2, 192);
    EXPECT_EQ(NCE_M_CODE_GREATER_THAN_99, 100);
    EXPECT_EQ(NCE_MACRO_IN_MACRO, 215);
    EXPECT_EQ(errorText(4, 1), "A file is already open");
    EXPECT_EQ(errorText(100, 1), "M code greater than 199");
    EXPECT_EQ(errorText(207, 1), "Only G21 (mm) is supported actually.");
    EXPECT_EQ(errorText(216, 1), "The End");
    EXPECT_EQ(errorText(219, 1), "Move beyond the machine's step range");
    EXPECT_EQ(errorText(220, 0), "Chiamate di subroutine annidate troppo in profondità");
    EXPECT_EQ(errorText(221, 1), "Toolpath too large: memory limit of the preview reached");
    EXPECT_EQ(errorText(222, 1), "Compile stopped by the operator");
    // Codes past the end of the tables and negative codes give an empty string rather than
    // failing.
    EXPECT_EQ(errorText(223, 1), "");
    EXPECT_EQ(errorText(-1, 1), "");
}

TEST(MessageTables, LanguagesKeepTheirExactTexts) {
    struct Case {
        int code;
        int language;
        const char* text;
    };
    // Texts are compared byte for byte, trailing spaces included, so a trimmed or corrected entry
    // fails the test.
    const Case cases[] = {
        {0, 0, "Nessun errore"},
        {1, 2, "Fehlerfrei  "},
        {3, 2, "Fehlerfrei "},
        {94, 0, "Parola k senza g2,g3,g87 o g43.1 che la utilizzino"},
        {100, 2, "m Code grösser 99 "},
        {120, 2, "Fehlt G0 oder G1oderG38.2 mit G53 "},
        {198, 2, "Subroutine rückkehr nicht defieniert  "},
        {206, 2, "Parameter wert auser   limit "},
        {207, 0, "Solo G21 (mm) è ammesso attualmente."},
        {213, 2, "Recursive Sub Call"},
        {216, 0, "The End"},
        {10, 0, "Tentativo di divisione per zero"},
        {10, 2, "Versuch einer Division durch null"},
        {5, 7, "All axes missing with g92"}, // any other language index is English
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorText(c.code, c.language), c.text) << c.code;
    // Every entry in all three tables is non-empty, so an empty errorText result can only mean a
    // code out of range.
    for (const auto* table : {&_rs274ngc_errors, &_rs274ngc_errorsIT, &_rs274ngc_errorsDE})
        for (const char* text : *table)
            EXPECT_NE(std::string(text), "");
}

// The block is first filled with non-absent values (5, ONN, 3) so that the test proves init_block
// overwrites each of them.
TEST(SetupRecord, FreshBlockHasEveryWordAbsent) {
    TBlock_struct block;
    block.g_modes.fill(5);
    block.x_flag = ONN;
    block.f_number = 3;
    init_block(block);
    for (int g : block.g_modes)
        EXPECT_EQ(g, -1);
    for (int m : block.m_modes)
        EXPECT_EQ(m, -1);
    // An absent F word is marked with -1.0, not 0, because 0 is a value a program could give.
    EXPECT_EQ(block.f_number, -1.0);
    EXPECT_EQ(block.x_flag, OFF);
    EXPECT_EQ(block.d_number, -1);
    EXPECT_EQ(block.m_count, 0);
}

// A plain assignment restores the setup whole: after #7=3 X1 and then #7=9 X5, assigning the saved
// copy brings back parameter 7 as 3 and current X as 1.
TEST(SetupRecord, SetupIsACopyableValue) {
    test::InterpHarness h;
    ASSERT_EQ(h.line("#7=3 G0 X1"), RS274NGC_OK);
    const TSetup_struct saved = h.interp._setup;
    ASSERT_EQ(h.line("#7=9 G0 X5"), RS274NGC_OK);
    h.interp._setup = saved;
    EXPECT_EQ(h.interp._setup.parameters[7], 3.0);
    EXPECT_EQ(h.interp._setup.current_x, 1.0);
}

// Active G codes are reported times ten, one per group index; g[2] is -1 because no code from that
// group is active after init.
TEST(ActiveCodes, AfterInitAndCoordinateSystems) {
    test::InterpHarness h;
    std::array<int32_t, RS274NGC_ACTIVE_G_CODES> g{};
    h.interp.rs274ngc_get_active_g_codes(g);
    EXPECT_EQ(g[1], 800);
    EXPECT_EQ(g[2], -1);
    EXPECT_EQ(g[3], 170);
    EXPECT_EQ(g[4], 400);
    EXPECT_EQ(g[5], 210);
    EXPECT_EQ(g[6], 900);
    EXPECT_EQ(g[7], 940);
    EXPECT_EQ(g[8], 540);
    EXPECT_EQ(g[9], 490);

    // Decimal codes keep their tenth in the report: G59.1 is reported as 591 in slot 8.
    const std::pair<const char*, int> systems[] = {{"G59", 590}, {"G59.1", 591}, {"G59.3", 593}};
    for (const auto& [code, reported] : systems) {
        ASSERT_EQ(h.line(code), RS274NGC_OK) << code;
        h.interp.rs274ngc_get_active_g_codes(g);
        EXPECT_EQ(g[8], reported) << code;
    }
}

// A plain move reports its motion and settings but keeps the modes of the lines
// before it; modes set outside a block, by a resynch or a restored setup, are
// what the next line reports.
TEST(ActiveCodes, PlainMovesKeepTheModesSetBeforeThem) {
    test::InterpHarness h;
    std::array<int32_t, RS274NGC_ACTIVE_G_CODES> g{};
    std::array<int32_t, RS274NGC_ACTIVE_M_CODES> m{};
    std::array<double, RS274NGC_ACTIVE_SETTINGS> settings{};
    // All three reports are refreshed together so each block of checks sees the state after the
    // last line only.
    const auto report = [&] {
        h.interp.rs274ngc_get_active_g_codes(g);
        h.interp.rs274ngc_get_active_m_codes(m);
        h.interp.rs274ngc_get_active_settings(settings);
    };
    // One line sets incremental mode, exact path, tool length offset, spindle on, flood and speed,
    // so the next move can show which of these it keeps.
    ASSERT_EQ(h.line("G91 G61 G43 H1 M3 M8 S1000"), RS274NGC_OK);
    ASSERT_EQ(h.line("G1 X1 F100"), RS274NGC_OK);
    report();
    // The move reports its own G1 as 10, but keeps G91 (910) and G61 (610) from the line before;
    // its F100 and the earlier S1000 show up as settings 1 and 2.
    EXPECT_EQ(g[1], 10);
    EXPECT_EQ(g[2], -1);
    EXPECT_EQ(g[6], 910);
    EXPECT_EQ(g[11], 610);
    EXPECT_EQ(m[1], -1);
    EXPECT_EQ(m[2], 3);
    EXPECT_EQ(m[5], 8);
    EXPECT_EQ(settings[1], 100.0);
    EXPECT_EQ(settings[2], 1000.0);

    // The layer's world model changed behind the core, then a resynch.
    h.canon.SET_MOTION_CONTROL_MODE(CANON_CONTINUOUS);
    // The spindle and flood are changed straight in the canon layer, so only rs274ngc_synch can
    // bring them into the interpreter's modes.
    h.canon._spindle_turning = CANON_STOPPED;
    h.canon._flood = 0;
    ASSERT_EQ(h.interp.rs274ngc_synch(), RS274NGC_OK);
    ASSERT_EQ(h.line("X2"), RS274NGC_OK);
    report();
    // After the resynch, the plain X2 move reports G64 (640), spindle stopped as M5, M9 in slot 4
    // and nothing in slot 5.
    EXPECT_EQ(g[11], 640);
    EXPECT_EQ(m[2], 5);
    EXPECT_EQ(m[4], 9);
    EXPECT_EQ(m[5], -1);

    // A setup restored whole brings back its modes with their report.
    const TSetup_struct saved = h.interp._setup;
    // G90 and G2 change both the motion and distance modes after the copy is taken, so restoring
    // it has something to undo.
    ASSERT_EQ(h.line("G90 G2 X4 Y0 R1"), RS274NGC_OK);
    report();
    EXPECT_EQ(g[1], 20);
    EXPECT_EQ(g[6], 900);
    h.interp._setup = saved;
    ASSERT_EQ(h.line("G0 X3"), RS274NGC_OK);
    report();
    // The restored setup brings back G91 (910), and the G0 of the new line reports 0 in the motion
    // slot.
    EXPECT_EQ(g[1], 0);
    EXPECT_EQ(g[6], 910);
}

} // namespace
} // namespace sparvel::interp
