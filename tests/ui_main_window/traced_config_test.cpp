// The configuration block the board keeps: what the window stores at
// connection and after Save in the configuration window, field by field, for
// a profile whose every value differs from the factory's.

#include "traced_window.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace sparvel::test {
namespace {

using test_support::eventuallyWithEvents;

// Each field of the block as the profile makes it (traced_window.h).
struct Field {
    const char* name;
    const char* value;
};
const Field kBenchBlock[] = {
    // mm/min / 60 x steps per mm; A, B and C keep the factory axis.
    {"MaxSpeed", "80000,51200,20000,20000,20000,20000"},
    {"MaxAccel", "400000,256000,250000,133200,133200,133200"},
    {"MaxLimits", "480000,256000,5000,200000,200000,200000"},
    {"MinLimits", "-8000,-12800,-80000,0,0,0"},
    {"AxisResolution", "800,640,1000,400,400,400"},
    {"JogVel", "300,600,900,1800,2400"},
    {"JogDist", "0.2,0.4,2,5,25"},
    {"HomeOffset", "1200,1280,500,0,0,0"},
    {"HomePosition", "-4000,-6400,2000,0,0,0"},
    {"HomeVelocity", "30,25,15,20,20,20"},
    {"HomeVelocityRatio", "4,4,4,4,4,4"},
    {"HomeAxis", "0x00"},
    {"HomeDir", "0x3B"}, // Z homes towards minus
    {"HomeAtReset", "0"},
    {"HomeIndex", "0"},
    {"InvertPulse", "0"},
    {"DebounceI", "15"},
    {"DebounceH", "10"},
    {"DebounceC", "5"},
    {"SpindleBits", "0x6C"}, // outputs 3, 4, 6 and 7
    {"CtrlInDir", "0x00"},
    {"HomeInDir", "0x00"},
    {"HomeLim", "96"}, // Y and Z switches are limits, X's is not
    {"ModbusEnabled", "1"},
    {"HomeDecel", "7"},
    {"BacklashEnabled", "1"},
    {"Backlash", "40,0,0,0,0,0"},
    {"UseADFOverride", "0"},
    {"KeypadBits", "0x09"},
    {"M3Bit", "4"},
    {"M8bit", "64"},
    {"HomeDelay", "50"},
    {"StartInputBit", "131"},
    {"AccelOutput", "16"},
    {"THCMaxVel", "40"},
    {"THCPauseTouch", "0"},
    {"THCAccel", "70"},
};

// Every field of the block against the profile.
void expectBenchBlock(const std::string& store) {
    for (const Field& f : kBenchBlock)
        EXPECT_EQ(fieldOf(store, f.name), f.value) << f.name;
}

TEST_F(TracedWindowTest, TheProfileReachesTheBoardAtConnectionAndAfterSave) {
    openWindow();
    const auto atConnection = trace.named("CM_STORE_CONFIG");
    ASSERT_EQ(atConnection.size(), 1u) << "the board's block differed from the profile";
    EXPECT_EQ(fieldOf(atConnection[0], "flash"), "0");
    EXPECT_EQ(fieldOf(atConnection[0], "guard"), "0xA55A");
    expectBenchBlock(atConnection[0]);

    // Save in the configuration window, opened from its command, with "Save
    // to Flash memory" checked and confirmed: the board's flash copy is still
    // the factory's, so the block goes to the flash.
    const size_t from = trace.mark();
    dialogs.answers = {QMessageBox::Yes};
    bool saved = false;
    QTimer::singleShot(0, [&] {
        QWidget* config = QApplication::activeModalWidget();
        ASSERT_NE(config, nullptr);
        config->findChild<QCheckBox*>("StoreOnFlash")->setChecked(true);
        config->findChild<QPushButton*>("ConfirmBt")->click();
        saved = true;
    });
    window->action("Configure")->trigger();
    ASSERT_TRUE(saved);
    const auto afterSave = trace.acts(from);
    ASSERT_EQ(afterSave.size(), 3u) << ::testing::PrintToString(afterSave);
    EXPECT_EQ(afterSave[0], "CM_GET_CONFIG") << "the active copy is compared first";
    EXPECT_EQ(afterSave[1], "CM_CONFIG_MATCH");
    EXPECT_EQ(fieldOf(afterSave[2], "flash"), "1");
    expectBenchBlock(afterSave[2]);
}

} // namespace
} // namespace sparvel::test
