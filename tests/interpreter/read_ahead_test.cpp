// Reading ahead on worker threads gives the interpreter exactly what reading
// each line in place gives: the same blocks, texts, columns, errors and calls,
// through jumps, parameters, expressions, block delete and errors; a cancel
// ends the workers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "interp_fixture.h"
#include "interpreter/read_ahead.h"

namespace sparvel::interp {
namespace {

using Lines = std::vector<std::string>;

// Small batches and no least length, so that short programs cross many
// batches, jump between them and restart; every line that can be prepared is.
std::unique_ptr<ReadAhead> eagerReadAhead() {
    // Three workers and batches of three lines; the pointer is handed to setReadAhead, both in
    // interpret and in the cancel test.
    ReadAheadOptions options;
    options.workers = 3;
    options.batchLines = 3;
    options.leastLines = 0;
    options.waitForBatches = true;
    return std::make_unique<ReadAhead>(options);
}

// Renders a double as the decimal value of its 64 bits, so states compare exactly: 0.1 and
// 0.1000000001 both print as 0.1 at a stream's default six digits, and 0 and -0 print alike, but
// each pair gives two different texts here.
std::string bits(double value) {
    // Copying the bytes with memcpy reads the representation without breaking the aliasing rules
    // that a pointer cast would.
    uint64_t b;
    std::memcpy(&b, &value, sizeof b);
    return std::to_string(b);
}

// Everything reading a line leaves in the setup, in one text.
std::string readState(const TSetup_struct& s) {
    const TBlock_struct& b = s.block1;
    // Fields go out in a fixed order, each with a label, so two setups give the same text only
    // when every listed field matches; doubles go through bits, integer fields print as decimals.
    std::ostringstream out;
    out << "text=" << std::string(s.blocktext.text, s.blocktext.length)
        << " length=" << s.line_length << " seq=" << s.sequence_number
        << " col=" << s.c_counter << " params=" << s.parameter_occurrence;
    // Only the first parameter_occurrence slots belong to the line just read; later slots are not
    // printed, so whatever they hold cannot make the two runs differ.
    for (int32_t i = 0; i < s.parameter_occurrence; ++i)
        out << " #" << s.parameter_numbers[static_cast<size_t>(i)] << "="
            << bits(s.parameter_values[static_cast<size_t>(i)]);
    // Each axis and arc word is paired with its flag, so both whether the word was given and its
    // number are compared; the number is printed even when the flag is off.
    const std::pair<ON_OFF, double> words[] = {
        {b.a_flag, b.a_number}, {b.b_flag, b.b_number}, {b.c_flag, b.c_number},
        {b.i_flag, b.i_number}, {b.j_flag, b.j_number}, {b.k_flag, b.k_number},
        {b.r_flag, b.r_number}, {b.x_flag, b.x_number}, {b.y_flag, b.y_number},
        {b.z_flag, b.z_number}};
    for (const auto& [flag, number] : words)
        out << " " << flag << ":" << bits(number);
    // Texts are built from their pointer and length, so no byte past the stored length is read.
    out << " comment=" << std::string(b.comment.text, b.comment.length) << " d=" << b.d_number
        << " f=" << bits(b.f_number) << " h=" << b.h_number << " l=" << b.l_number
        << " n=" << b.line_number << " motion=" << b.motion_to_be << " m_count=" << b.m_count
        << " p=" << bits(b.p_number) << " q=" << bits(b.q_number) << " s=" << bits(b.s_number)
        << " t=" << b.t_number << " g=";
    // Every slot of both mode arrays is printed, unused ones included, each followed by a comma.
    for (int32_t g : b.g_modes)
        out << g << ",";
    out << " m=";
    for (int32_t m : b.m_modes)
        out << m << ",";
    // The count is printed as stored, but at most ERROR_STACK_SIZE names are read, so a count
    // larger than the array never reads past it.
    out << " stack=" << s.stack_index << ":";
    for (int32_t i = 0; i < s.stack_index && i < ERROR_STACK_SIZE; ++i)
        out << std::string(s.stack[static_cast<size_t>(i)].text,
                           s.stack[static_cast<size_t>(i)].length)
            << "/";
    return out.str();
}

// What one run leaves behind, compared field by field between the in-place run and the read-ahead
// run.
struct Interpretation {
    Lines states; // after each read and each execute, with their results
    Lines calls;
    bool readAhead = false; // whether the workers ran at some point
};

// Runs `program` as ngc-trace does; from `startRow` on in graphic mode, the
// lines before it skipped as a run from a start block skips them.
Interpretation interpret(const Lines& program, bool readingAhead, int32_t startRow = 0) {
    // With a start row the run begins in imskip and the loop switches to imGraphic later; without
    // one it is in imGraphic from the first line.
    test::InterpHarness h(startRow > 0 ? TInterpreterMode::imskip : TInterpreterMode::imGraphic);
    // A null read-ahead gives the in-place reference run, with the same harness and program as the
    // read-ahead run.
    h.interp.setReadAhead(readingAhead ? eagerReadAhead() : nullptr);
    const ProgramText text(program);
    Interpretation result;
    // A failed open leaves the loop unrun, so states stays empty in both runs.
    int32_t status = h.interp.rs274ngc_open_stream(text);
    while (status == RS274NGC_OK) {
        // Checked before each read: with startRow 17 the switch happens at the first read where
        // the sequence number is 17 or more, and nothing in the loop switches back.
        if (startRow > 0 && h.interp.rs274ngc_seq_number() >= startRow)
            h.canon.setInterpreterMode(TInterpreterMode::imGraphic);
        const int32_t read = h.interp.rs274ngc_read("");
        // Sampled after every read rather than once at the end, because the workers may have
        // stopped by then; one sample that sees them running is enough.
        result.readAhead = result.readAhead || (h.interp.readAhead() != nullptr &&
                                                h.interp.readAhead()->running());
        // Each entry starts with the call and its status, so a status that differs already fails
        // the comparison.
        result.states.push_back("read " + std::to_string(read) + " " + readState(h.interp._setup));
        // A read that gives RS274NGC_EXECUTE_FINISH, as a block-delete line does, still goes on to
        // execute; any other status ends the run with that read's state as the last entry.
        if (read != RS274NGC_OK && read != RS274NGC_EXECUTE_FINISH)
            break;
        status = h.interp.rs274ngc_execute("");
        result.states.push_back("exec " + std::to_string(status) + " " +
                                readState(h.interp._setup));
        // Only EXECUTE_FINISH is turned into OK to keep reading; a program end or an error status
        // ends the loop.
        if (status == RS274NGC_EXECUTE_FINISH)
            status = RS274NGC_OK;
    }
    h.interp.rs274ngc_close();
    // After close no worker may be left running; the pointer is null in the in-place run, which
    // passes trivially.
    EXPECT_TRUE(h.interp.readAhead() == nullptr || !h.interp.readAhead()->running());
    // Trace lines come first, then the sink's calls, so the two runs must match in each list and
    // in its order.
    result.calls = h.trace.lines;
    result.calls.insert(result.calls.end(), h.sink.calls.begin(), h.sink.calls.end());
    return result;
}

// Many plain lines between the tricky ones, so that batches are prepared.
Lines withPlainLines(const Lines& tricky) {
    // Four G1 lines go before each tricky one, so a tricky line sits every fifth line and no two
    // share a batch of three; n runs on across all of them, giving G1 X0.125 Y-0 F100, then G1
    // X1.125 Y-1 F101, and so on.
    Lines program;
    int32_t n = 0;
    for (const std::string& line : tricky) {
        for (int32_t k = 0; k < 4; ++k, ++n)
            program.push_back("G1 X" + std::to_string(n % 17) + ".125 Y-" +
                              std::to_string(n % 5) + " F" + std::to_string(100 + n));
        program.push_back(line);
    }
    return program;
}

// first is taken by value, so the caller's vector stays as it was.
Lines joined(Lines first, const Lines& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

TEST(ReadAhead, GivesWhatReadingInPlaceGives) {
    struct Case {
        const char* name;
        Lines program;
        int32_t startRow = 0;
    };
    const std::vector<Case> cases = {
        {"words, comments, blanks and block delete",
         joined({"\xEF\xBB\xBF" "g21 G90 g17"},
                withPlainLines({"  g0 x1 y2 z3 a4 b5 c6", "N10 G2 X5 Y5 I2.5 J0",
                         "g3 x0 y0 r2.5 (arc back)", "", "   ", "/", "/G1 X9 Y9",
                         "G1 x1.5e0 Y.5 (MSG, a message)", "S12000 M3 M8", "T2 M6", "g4 p0.5",
                         "G1\tX\t1 Y 2", "n20 g1 x+1 y-0.000001", "G81 X1 Y1 Z-1 R1 L2",
                         "G80", "M5 M9", "G1 X1.2345678901234567890123 Y3", "M30"}))},
        {"parameters and expressions",
         withPlainLines({"#1=5 #2=[#1*2]", "G1 X#1 Y#2", "G1 X[1+2] Y[sin[30]]",
                         "#3=[#2/4] G1 X#3", "G1 X[#1+#2+#3] (#1 in a comment)", "M2"})},
        {"subroutines called in a loop",
         withPlainLines({"M98 P100 L3", "G1 X2", "M98 P200 L2", "M30", "O100", "G1 X11 Y1",
                         "M98 P200 L1", "M99", "O200", "G1 X22 Y2", "M99"})},
        {"a call of a label a few lines on, many times over",
         withPlainLines({"M98 P1 L40", "M30", "O1", "G1 X3", "M99"})},
        {"a long run of parameter lines, then plain ones",
         joined(joined(withPlainLines({"G1 X1"}), Lines(100, "#1=[#1+0.5] G1 X#1")),
                withPlainLines(Lines(60, "G1 Y2")))},
        {"an error at a known line",
         withPlainLines({"G1 X1", "G1 X1 Y2 X3", "M30"})},
        {"an unknown code at a known line", withPlainLines({"G1 X1", "G1 Y2", "G1 Q-1 G83 X1"})},
        {"a tool index", withPlainLines({"G1 X1", "G43 H1 Z1", "G1 D0 X2", "M30"})},
        {"the closing percent", joined({"%"}, withPlainLines({"G1 X1 Y1", "G1 X2", "%", "G1 X3"}))},
        {"a run from a start block", withPlainLines({"G21", "G1 X1", "M3 S100", "G1 X5", "M30"}),
         17},
    };
    // Each case runs on two fresh harnesses, one in place and one with read-ahead; SCOPED_TRACE
    // names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Interpretation inPlace = interpret(c.program, false, c.startRow);
        const Interpretation ahead = interpret(c.program, true, c.startRow);
        // The case must really have started the workers, or equal results would say nothing about
        // them.
        EXPECT_TRUE(ahead.readAhead);
        EXPECT_EQ(ahead.states, inPlace.states);
        EXPECT_EQ(ahead.calls, inPlace.calls);
    }
}

// Cancels the compile once a number of lines have been executed.
class CancellingSink : public RecordingToolpathSink {
public:
    explicit CancellingSink(int32_t lines) : left_(lines) {}
    // The count drops on every query: with 700 the first 700 calls return false and the 701st, the
    // first with left_ below zero, returns true.
    bool compileCancelled() override { return --left_ < 0; }

private:
    int32_t left_;
};

// 2000 lines lie far past the cancel point, so the workers still have lines left to prepare when
// it comes.
TEST(ReadAhead, ACancelEndsTheWorkersAtTheLineItStops) {
    Lines program;
    for (int32_t n = 0; n < 2000; ++n)
        program.push_back("G1 X" + std::to_string(n % 100) + " Y1 F100");
    const ProgramText text(program);
    test::InterpHarness h;
    CancellingSink sink(700);
    h.canon.SET_LINE_CONTAINER(&sink);
    h.interp.setReadAhead(eagerReadAhead());
    int32_t status = h.interp.rs274ngc_open_stream(text);
    bool ran = false;
    // Both read and execute statuses end the loop, so the cancel may come back from either of
    // them.
    while (status == RS274NGC_OK) {
        status = h.interp.rs274ngc_read("");
        // A read-ahead was set above, so readAhead() is not null; running is sampled after every
        // read.
        ran = ran || h.interp.readAhead()->running();
        if (status == RS274NGC_OK)
            status = h.interp.rs274ngc_execute("");
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(status, NCE_COMPILE_CANCELLED);
    // The sequence number must stand at the line of the first cancelling query, not at lines the
    // workers had already prepared past it.
    EXPECT_EQ(h.interp.rs274ngc_seq_number(), 701);
    // Checked before close, so it is the cancel and not the close that must have stopped the
    // workers.
    EXPECT_FALSE(h.interp.readAhead()->running());
    h.interp.rs274ngc_close();
}

} // namespace
} // namespace sparvel::interp
