// Every request the library sends, checked against the one table of request
// layouts from both ends: the length the library's export writes is the length
// the simulated board takes, and the board's trace reads exactly that payload,
// field by field, under the layout's names.

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "board_sim/board_protocol.h"
#include "controller_library/request_layouts.h"
#include "platform/short_string.h"
#include "tests/controller_library/scripted_board.h"

using namespace morvane::testing;
using sparvel::makeShortString;

namespace {

using RequestLayouts = ScriptedBoardTest;

// Code and payload of one request frame, as requestOf takes them apart.
struct SentRequest {
    uint8_t code = 0;
    Bytes payload;
};

// The request frame of one write: STX, code, length (payload + 1), payload, ETX.
SentRequest requestOf(const Bytes& frame) {
    // The shortest frame, with an empty payload, is STX, code, two length bytes and ETX: 5 bytes.
    EXPECT_GE(frame.size(), 5u);
    // The length is little-endian and counts the payload plus one, so a 3-byte payload gives
    // length 4 and a frame of 4 + 4 = 8 bytes.
    const size_t length = frame[2] | size_t(frame[3]) << 8;
    EXPECT_EQ(frame.size(), length + 4) << "frame of code " << int(frame[1]);
    // The payload runs from byte 4 up to, but not including, the closing ETX.
    return {frame[1], Bytes(frame.begin() + 4, frame.end() - 1)};
}

// Each export that sends a request is called once. Its first frame is checked against the layout
// table for its code, handed to a simulated board, and the board's trace line is searched for the
// layout's field names.
TEST_F(RequestLayouts, EachExportsRequestIsTheLengthTheBoardTakesAndTheTraceReads) {
    MVCInfo info{};
    uint8_t u8a = 0, u8b = 0, handle = 0, count = 0;
    // A nonzero count of 300 makes the byte-read request carry real bytes in its two-byte count.
    uint16_t wanted = 300;
    uint32_t value = 0;
    char v[4] = {};
    MVBoolean flag = 0;
    PDirEntry table = nullptr;
    TConfigData config{};
    TScanConfig scan{};
    std::array<TScanDataPoint, 40> points{};
    std::array<uint8_t, 4096> buffer{};
    Bytes data = {1, 2, 3, 4, 5};
    Bytes sectors(1024, 0x33);
    auto lfn = makeShortString("Long name.txt");
    auto n83 = makeShortString("LONGNA~1.TXT");
    auto folder = makeShortString("WORK");
    auto program = makeShortString("PART1.SPV");

    // One call of each export that sends a request.
    const std::vector<std::function<void()>> calls = {
        [&] { MVMoveXYZABC(1, -2, 3, 4, 5, 6, 1000, 500, 7, &info); },
        [&] { MVMoveArcCW(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, &info); },
        [&] { MVBacklashMove(1, 0, -3, 0, 0, 6, 700, &info); },
        [&] { MVJogAxis(2, 3000, -100, &info); },
        [&] { MVHomeAxis(0x07, 0x02, 3200, 4, 50, &info); },
        [&] { MVProbe(1, 2, -30, 500, 0, &info); },
        [&] { MVDelay(250, &info); },
        [&] { MVSetAcceleration(1234, &info); },
        [&] { MVSetPosition(1, 2, 3, 4, 5, 6, &info); },
        [&] { MVSetOrigin(1.5f, -2, 0, 0, 0, 0.25f, &info); },
        [&] { MVReset(&info); },
        [&] { MVPrgPause(&info); },
        [&] { MVDo3DScan(&info); },
        [&] { MVSetOutputs(0x05, 0x0F, &info); },
        [&] { MVSetOutputsI(0x01, 0x01, &info); },
        [&] { MVWaitInput(0x80, 0x80, &info); },
        [&] { MVSelectTool(12, &info); },
        [&] { MVSetFeedOverride(90, &info); },
        [&] { MVEnableTHC(1, &info); },
        [&] { MVSetDAC(128, info); },
        [&] { MVSetDACI(64, info); },
        [&] { MVSetSpindleOverride(110, info); },
        [&] { MVSetTHC(0, info); },
        [&] { MVStop(&info); },
        [&] { MVPause(&info); },
        [&] { MVRestart(&info); },
        [&] { MVGetPosition(&info); },
        [&] { MVReadInputs(&info); },
        [&] { MVReadProbe(&info); },
        [&] { MVGetVersion(&v[0], &v[1], &v[2], &v[3], &info); },
        [&] { MVGetSpindleValues(&u8a, &u8b, &info); },
        [&] { MVReadScanData(points.data(), 40, &info); },
        [&] { MVScanConfig(scan, &info); },
        [&] { MVStoreConfig(config, 1, &info); },
        [&] { MVReadConfig(&config, &info); },
        [&] { MVConfigMatch(&flag, &info); },
        [&] { MVStartFromSD(&program, &info); },
        [&] { MVReprogramFirmware(&info); },
        [&] { MVGetDriveInfo(&value, &u8a, &flag); },
        [&] { MVGetFreeDisk(&value); },
        [&] { MVFindFirst(&table, &count, &flag); },
        [&] { MVFindNext(&table, &count, &flag); },
        [&] { MVChangeDir(&folder); },
        [&] { MVMDir(&lfn, &folder, &flag); },
        [&] { MVRemove(&n83, &flag); },
        [&] { MVFopen(&lfn, &n83, F_WRITE, &handle); },
        [&] { MVFclose(3); },
        [&] { MVFread(2, buffer.data(), &wanted); },
        [&] { MVReadFileSectors(2, buffer.data(), 7, &flag); },
        [&] { MVFWrite(data.data(), 5, 4, &flag); },
        [&] { MVFWriteSectors(sectors.data(), 2, 4, &flag); },
        [&] {
            MVSetClock({14, 30, 20, 5, 3, 2024}, &flag);
        },
    };

    // Every code seen is collected and finally compared with the table's codes, so both an unsent
    // layout and a code with no layout show.
    std::set<uint8_t> sent;
    for (const auto& call : calls) {
        // Some exports write more than one frame, for example a sector upload sends raw data after
        // its request, so only the first write after this index is taken as the request.
        const size_t before = writeCount();
        call();
        ASSERT_GT(writeCount(), before);
        const SentRequest request = requestOf(board().writes()[before]);
        sent.insert(request.code);

        const morvane::RequestLayout* layout = morvane::requestLayout(request.code);
        // ASSERT because layout is dereferenced right after.
        ASSERT_NE(layout, nullptr) << int(request.code);
        SCOPED_TRACE(std::string(layout->name));
        // Requests that carry names or data have a size that varies, and for them payloadSize is
        // only the minimum.
        if (layout->sizeVaries)
            EXPECT_GE(request.payload.size(), layout->payloadSize);
        else
            EXPECT_EQ(request.payload.size(), layout->payloadSize);

        // The board takes the request as it came, and its trace reads every byte.
        sparvel::board::BoardMachine machine;
        // A new machine, card and protocol for every request, so no state left by an earlier
        // request changes how this one is handled or traced.
        sparvel::board::SdCard card;
        sparvel::board::BoardProtocol board(machine, card);
        std::string line;
        // Only the last trace line is kept; handling one request is expected to end with that
        // request's own line.
        board.setTrace([&](double, const std::string& l) { line = l; });
        board.handle(request.code, request.payload);
        // A count of zero shows that the board took the code and the payload length as they came.
        EXPECT_EQ(board.ignoredRequests(), 0u);
        EXPECT_TRUE(line.starts_with(layout->name)) << line;
        EXPECT_EQ(line.find("malformed"), std::string::npos) << line;
        // The search starts after the layout's name, and each found field moves the start past
        // itself, so the fields must appear in the trace in the layout's order.
        size_t at = layout->name.size();
        for (const morvane::RequestField& field : layout->fields) {
            // Fields with an empty name are not looked for in the trace.
            if (field.name.empty())
                continue;
            const size_t found = line.find(" " + std::string(field.name) + "=", at);
            EXPECT_NE(found, std::string::npos) << field.name << " in " << line;
            // On a miss the start stays where it was, so the later fields are still searched for
            // instead of from npos.
            at = found == std::string::npos ? at : found + 1;
        }
    }

    // The codes of every layout in the table, compared with the codes the exports actually sent.
    std::set<uint8_t> table_;
    for (const morvane::RequestLayout& layout : morvane::requestLayouts())
        table_.insert(layout.code);
    EXPECT_EQ(sent, table_) << "every request of the table is sent by an export";
}

} // namespace
