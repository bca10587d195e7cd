// A short program compiled for the card: the generator's records through the
// SD program writer, checked byte for byte.

#include "ncgen_fixture.h"

#include "machine/sd_program_writer.h"
#include "tests/support/card_bytes.h"
#include "toolpath/length_units.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace sparvel::testing {
namespace {

namespace fs = std::filesystem;

struct WriterSink : SDCommandSink {
    explicit WriterSink(SdProgramWriter& w) : writer(w) {}
    void SaveCommandToFile(const TSparvelCommand& record) override {
        writer.SaveCommandToFile(record);
    }
    SdProgramWriter& writer;
};

TEST_F(NCGenTest, ACompiledProgramBecomesTheseCardBytes) {
    const fs::path file =
        fs::temp_directory_path() / ("ncgen_spv_" + std::to_string(::getpid()) + ".spv");
    SdProgramWriter writer;
    WriterSink sink(writer);
    gen.setSDCommandSink(&sink);
    host.mode = TInterpreterMode::imGraphic;
    host.sdFile = true;

    writer.InitSDOutputFile(file.string(), 24000);
    init();
    gen.AddSpindleSpeed(12000, 1);                // 127.5 -> 128
    feed(10, 0, 0, 0, 0, 0, 600);                 // flows on: end speed = speed
    feed(20, 0, 0, 0, 0, 0, 600);                 // stopped by the rapid: end speed 0
    gen.AddTraverse(TNCPosition{}, pos(0), 4, 0); // fastest X: 20000 steps/s
    gen.AddDelay(0.5, 5);
    gen.AddEnableTHC(true, 6); // not written to a card
    gen.CloseNCGen();
    writer.CloseSDFile();

    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove(file);

    std::vector<uint8_t> expected(512, 0);
    expected[0] = 'V';
    expected[1] = '0';
    expected[2] = '2';
    std::vector<uint8_t> block{6, 128};
    for (const auto& part :
         {cardMove(2000, 2000, 2000), cardMove(4000, 2000, 0), cardMove(0, 20000, 0)})
        block.insert(block.end(), part.begin(), part.end());
    block.insert(block.end(), {8, 0xF4, 0x01, 0, 0, 127});
    block.resize(512, 0);
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(host.counted, 6); // the torch record is counted all the same
}

TEST_F(NCGenTest, UnderInchUnitsProbeTargetsAndOriginsReachTheBoardInMillimetres) {
    init();
    const int32_t units = kUnitsInches;
    const TNCPosition origin = toMillimetres(pos(1, 2, 0.5, 10, 0, 0), units);
    gen.AddSetOrigin(origin, 1, 1);
    const TNCPosition target = toMillimetres(pos(0, 0, -1, 7), units);
    gen.AddProbeCmd(origin, target.x, target.y, target.z, target.a, 25.4, GetMMValue(10, units), 2);
    const auto r = drain();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_DOUBLE_EQ(r[0].Origin.x, 25.4);
    EXPECT_DOUBLE_EQ(r[0].Origin.z, 12.7);
    EXPECT_DOUBLE_EQ(r[0].Origin.a, 10); // degrees stay degrees
    EXPECT_EQ(r[1].x, 5080);             // 25.4 mm at 200 steps/mm
    EXPECT_EQ(r[1].z, -2540);            // (12.7 - 25.4) x 200
    EXPECT_EQ(r[1].a, 1700);
}

} // namespace
} // namespace sparvel::testing
