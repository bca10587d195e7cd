#pragma once
// The interface of the controller library MorvaneController, shared as one source
// by the library and the main program: the records that cross the boundary, the
// board protocol's constant families, the display texts of the machine states and
// the 63 exported functions.
//
// Records that cross the boundary have fixed layouts checked below. Booleans and
// small enumerations inside them are one byte (uint8_t / enum class : uint8_t),
// never bool, so that a byte from the board is never read as an invalid bool.

#include <cstddef>
#include <cstdint>

#include "platform/short_string.h"

// The library's file name, as the main program knows it.
inline constexpr const char* dllname = "MorvaneController";

// A Boolean result or flag crossing the boundary: 0 or 1.
using MVBoolean = uint8_t;

// ---------------------------------------------------------------------------
// Records

// Six axis values in motor steps.
struct TPosition {
    int32_t x, y, z, a, b, c;
};
static_assert(sizeof(TPosition) == 24);

// One point of the library's path buffer, in steps.
struct TPathPos {
    int32_t x, y, z;
};
static_assert(sizeof(TPathPos) == 12);

// One sample of a 3D probe scan, in steps.
struct TScanDataPoint {
    int32_t x, y, z;
};
static_assert(sizeof(TScanDataPoint) == 12);

// Machine state reported by the board (one byte on the wire and in MVCInfo).
enum class TControllerStatus : uint8_t {
    csIdle = 0,
    csExecute = 1,
    csStop = 2,
    csStopPause = 3,
    csWaitInput = 4,
    csWaitTime = 5,
    csPausing = 6,
    csPause = 7,
    csJogging = 8,
    csHoming = 9,
    csLimit = 10,
    csScanning = 11,
    csExecuteSD = 12,
};

// Display texts of the machine states, indexed by the state; shown untranslated.
inline constexpr const char* StatusText[13] = {
    "IDLE",  "EXECUTING", "STOP",   "STOP_PAUSE", "WAIT INPUT", "DELAYING",   "PAUSING",
    "PAUSE", "JOG",       "HOMING", "LIMIT",      "SCANNING",   "EXECUTE_SD",
};

// The controller status record: every command export fills the fields its answer
// carries. Natural alignment.
struct MVCInfo {
    TPosition Position;
    TPosition ProbePosition;
    uint8_t ProbeValid;
    int32_t ErrNo;
    TControllerStatus MStatus;
    int32_t CMDInBuffer;
    int32_t OvrVal;
    uint8_t outbits;
    uint8_t inbits;
    uint8_t ctrlbits;
    uint8_t homebits;
    uint8_t Directions;
    uint16_t ADReg0;
    uint16_t ADReg1;
    uint16_t ADReg2;
    uint16_t ADReg3;
    sparvel::ShortString SerialNumber;
    uint8_t Event;
    uint8_t DACValue;
    uint8_t THCEnabled;
};
static_assert(sizeof(MVCInfo) == 344);
static_assert(offsetof(MVCInfo, Position) == 0);
static_assert(offsetof(MVCInfo, ProbePosition) == 24);
static_assert(offsetof(MVCInfo, ProbeValid) == 48);
static_assert(offsetof(MVCInfo, ErrNo) == 52);
static_assert(offsetof(MVCInfo, MStatus) == 56);
static_assert(offsetof(MVCInfo, CMDInBuffer) == 60);
static_assert(offsetof(MVCInfo, OvrVal) == 64);
static_assert(offsetof(MVCInfo, outbits) == 68);
static_assert(offsetof(MVCInfo, inbits) == 69);
static_assert(offsetof(MVCInfo, ctrlbits) == 70);
static_assert(offsetof(MVCInfo, homebits) == 71);
static_assert(offsetof(MVCInfo, Directions) == 72);
static_assert(offsetof(MVCInfo, ADReg0) == 74);
static_assert(offsetof(MVCInfo, ADReg1) == 76);
static_assert(offsetof(MVCInfo, ADReg2) == 78);
static_assert(offsetof(MVCInfo, ADReg3) == 80);
static_assert(offsetof(MVCInfo, SerialNumber) == 82);
static_assert(offsetof(MVCInfo, Event) == 338);
static_assert(offsetof(MVCInfo, DACValue) == 339);
static_assert(offsetof(MVCInfo, THCEnabled) == 340);

#pragma pack(push, 1)

// The machine configuration block: its bytes are the wire format (little-endian).
// Copy it to and from the link with encodeConfigData / decodeConfigData
// (controller_library/record_codec.h), never by its memory.
struct TConfigData {
    int32_t MaxSpeed[6];
    int32_t MaxAccel[6];
    int32_t MaxLimits[6];
    int32_t MinLimits[6];
    float AxisResolution[6];
    float JogVel[5];
    float JogDist[5];
    int32_t HomeOffset[6];
    int32_t HomePosition[6];
    uint8_t HomeVelocity[6];
    uint8_t HomeVelocityRatio[6];
    uint8_t HomeAxis;
    uint8_t HomeDir;
    uint8_t HomeAtReset;
    uint8_t HomeIndex;
    uint8_t InvertPulse;
    uint8_t DebounceI;
    uint8_t DebounceH;
    uint8_t DebounceC;
    uint8_t SpindleBits;
    uint8_t CtrlInDir;
    uint8_t HomeInDir;
    uint8_t HomeLim;
    uint8_t ModbusEnabled;
    uint8_t HomeDecel;
    uint8_t BacklashEnabled;
    uint16_t Backlash[6];
    uint8_t UseADFOverride;
    uint8_t KeypadBits;
    uint8_t M3Bit;
    uint8_t M8bit;
    uint8_t HomeDelay;
    uint8_t StartInputBit;
    uint8_t AccelOutput;
    int32_t THCMaxVel;
    uint8_t THCPauseTouch;
    uint8_t THCAccel;
};

// The 3D scan set-up, sent as one block (little-endian).
struct TScanConfig {
    uint8_t scanAxis;
    uint32_t ApproachVelocity;
    uint32_t DetachVelocity;
    uint32_t CStep;
    uint32_t RStep;
    uint32_t ZStep45;
    uint32_t CCount;
    uint32_t RCount;
    int32_t ScanOrigC;
    int32_t ScanOrigR;
    int32_t ScanOrigZ;
    int32_t MaxZ;
    uint16_t AccelOVR;
};

#pragma pack(pop)

static_assert(sizeof(TConfigData) == 260);
static_assert(offsetof(TConfigData, MaxSpeed) == 0);
static_assert(offsetof(TConfigData, MaxAccel) == 24);
static_assert(offsetof(TConfigData, MaxLimits) == 48);
static_assert(offsetof(TConfigData, MinLimits) == 72);
static_assert(offsetof(TConfigData, AxisResolution) == 96);
static_assert(offsetof(TConfigData, JogVel) == 120);
static_assert(offsetof(TConfigData, JogDist) == 140);
static_assert(offsetof(TConfigData, HomeOffset) == 160);
static_assert(offsetof(TConfigData, HomePosition) == 184);
static_assert(offsetof(TConfigData, HomeVelocity) == 208);
static_assert(offsetof(TConfigData, HomeVelocityRatio) == 214);
static_assert(offsetof(TConfigData, HomeAxis) == 220);
static_assert(offsetof(TConfigData, HomeDir) == 221);
static_assert(offsetof(TConfigData, HomeAtReset) == 222);
static_assert(offsetof(TConfigData, HomeIndex) == 223);
static_assert(offsetof(TConfigData, InvertPulse) == 224);
static_assert(offsetof(TConfigData, DebounceI) == 225);
static_assert(offsetof(TConfigData, DebounceH) == 226);
static_assert(offsetof(TConfigData, DebounceC) == 227);
static_assert(offsetof(TConfigData, SpindleBits) == 228);
static_assert(offsetof(TConfigData, CtrlInDir) == 229);
static_assert(offsetof(TConfigData, HomeInDir) == 230);
static_assert(offsetof(TConfigData, HomeLim) == 231);
static_assert(offsetof(TConfigData, ModbusEnabled) == 232);
static_assert(offsetof(TConfigData, HomeDecel) == 233);
static_assert(offsetof(TConfigData, BacklashEnabled) == 234);
static_assert(offsetof(TConfigData, Backlash) == 235);
static_assert(offsetof(TConfigData, UseADFOverride) == 247);
static_assert(offsetof(TConfigData, KeypadBits) == 248);
static_assert(offsetof(TConfigData, M3Bit) == 249);
static_assert(offsetof(TConfigData, M8bit) == 250);
static_assert(offsetof(TConfigData, HomeDelay) == 251);
static_assert(offsetof(TConfigData, StartInputBit) == 252);
static_assert(offsetof(TConfigData, AccelOutput) == 253);
static_assert(offsetof(TConfigData, THCMaxVel) == 254);
static_assert(offsetof(TConfigData, THCPauseTouch) == 258);
static_assert(offsetof(TConfigData, THCAccel) == 259);

static_assert(sizeof(TScanConfig) == 47);
static_assert(offsetof(TScanConfig, scanAxis) == 0);
static_assert(offsetof(TScanConfig, ApproachVelocity) == 1);
static_assert(offsetof(TScanConfig, DetachVelocity) == 5);
static_assert(offsetof(TScanConfig, CStep) == 9);
static_assert(offsetof(TScanConfig, RStep) == 13);
static_assert(offsetof(TScanConfig, ZStep45) == 17);
static_assert(offsetof(TScanConfig, CCount) == 21);
static_assert(offsetof(TScanConfig, RCount) == 25);
static_assert(offsetof(TScanConfig, ScanOrigC) == 29);
static_assert(offsetof(TScanConfig, ScanOrigR) == 33);
static_assert(offsetof(TScanConfig, ScanOrigZ) == 37);
static_assert(offsetof(TScanConfig, MaxZ) == 41);
static_assert(offsetof(TScanConfig, AccelOVR) == 45);

// One entry of an SD-card directory listing. Times and dates are FAT-packed:
// date = (year - 1980) << 9 | month << 5 | day, time = hour << 11 | minute << 5 | second / 2.
struct TDirEntry {
    sparvel::ShortString fn83;
    sparvel::ShortString lfn;
    uint8_t attr;
    uint32_t fsize;
    uint16_t fcrtTime;
    uint16_t fcrtDate;
    uint16_t fWrtTime;
    uint16_t fWrtDate;
    uint16_t fLstAccDate;
};
using PDirEntry = TDirEntry*;
static_assert(sizeof(TDirEntry) == 532);
static_assert(offsetof(TDirEntry, fn83) == 0);
static_assert(offsetof(TDirEntry, lfn) == 256);
static_assert(offsetof(TDirEntry, attr) == 512);
static_assert(offsetof(TDirEntry, fsize) == 516);
static_assert(offsetof(TDirEntry, fcrtTime) == 520);
static_assert(offsetof(TDirEntry, fcrtDate) == 522);
static_assert(offsetof(TDirEntry, fWrtTime) == 524);
static_assert(offsetof(TDirEntry, fWrtDate) == 526);
static_assert(offsetof(TDirEntry, fLstAccDate) == 528);

// The clock setting for the board.
struct TControllerTimeDate {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t day;
    uint8_t month;
    uint16_t year;
};
static_assert(sizeof(TControllerTimeDate) == 8);
static_assert(offsetof(TControllerTimeDate, year) == 6);

// ---------------------------------------------------------------------------
// Constants

// Frame bytes and the answer time-out.
inline constexpr uint8_t STX = 2;
inline constexpr uint8_t ETX = 3;
inline constexpr uint32_t RX_TIMEOUT = 500; // ms

// Request codes (the type byte of a request).
inline constexpr uint8_t CM_MOVE = 1;
inline constexpr uint8_t CM_SET_OUTPUT = 2;
inline constexpr uint8_t CM_SET_ACCEL = 3;
inline constexpr uint8_t CM_HOME = 4;
inline constexpr uint8_t CM_RESET = 5;
inline constexpr uint8_t CM_SET_DAC = 6;
inline constexpr uint8_t CM_DELAY = 8;
inline constexpr uint8_t CM_READ_INPUT = 9;
inline constexpr uint8_t CM_STOP = 10;
inline constexpr uint8_t CM_PAUSE = 11;
inline constexpr uint8_t CM_RESTART = 12;
inline constexpr uint8_t CM_GETPOS = 14;
inline constexpr uint8_t CM_GET_SD_INFO = 15;
inline constexpr uint8_t CM_FIND_FIRST = 16;
inline constexpr uint8_t CM_FIND_NEXT = 17;
inline constexpr uint8_t CM_CHDIR = 18;
inline constexpr uint8_t CM_FOPEN = 19;
inline constexpr uint8_t CM_FCLOSE = 20;
inline constexpr uint8_t CM_FREAD = 21;
inline constexpr uint8_t CM_READFSEC = 22;
inline constexpr uint8_t CM_FREE_DISK = 23;
inline constexpr uint8_t CM_REMOVE = 24;
inline constexpr uint8_t CM_MDIR = 25;
inline constexpr uint8_t CM_SETCLOCK = 26;
inline constexpr uint8_t CM_FWRITE = 27;
inline constexpr uint8_t CM_FWRITEFSEC = 28;
inline constexpr uint8_t CM_MOVE_ARCW = 29;
inline constexpr uint8_t CM_MOVE_ARCCCW = 30;
inline constexpr uint8_t CM_SET_OUTPUT_I = 31;
inline constexpr uint8_t CM_JOG_AXIS = 32;
inline constexpr uint8_t CM_SET_OVERRIDE = 33;
inline constexpr uint8_t CM_STORE_CONFIG = 34;
inline constexpr uint8_t CM_GET_CONFIG = 35;
inline constexpr uint8_t CM_SET_POSITION = 36;
inline constexpr uint8_t CM_GET_VERSION = 37;
inline constexpr uint8_t CM_REPROGRAM_FIRMWARE = 38;
inline constexpr uint8_t CM_PRG_PAUSE = 39;
inline constexpr uint8_t CM_SET_DACI = 40;
inline constexpr uint8_t CM_SET_SPINDLE_OVERRIDE = 41;
inline constexpr uint8_t CM_PROBE = 42;
inline constexpr uint8_t CM_READ_PROBE = 43;
inline constexpr uint8_t CM_SEL_TOOL = 44;
inline constexpr uint8_t CM_WAIT_INPUT = 45;
inline constexpr uint8_t CM_SCAN_CONFIG = 46;
inline constexpr uint8_t CM_SET_ORIGIN = 47;
inline constexpr uint8_t CM_MOVE_BACKLASH = 48;
inline constexpr uint8_t CM_DO_3DSCAN = 49;
inline constexpr uint8_t CM_READ_SCAN_DATA = 50;
inline constexpr uint8_t CM_START_FROM_SD = 51;
inline constexpr uint8_t CM_READ_SPINDLE = 52;
inline constexpr uint8_t CM_CONFIG_MATCH = 53;
inline constexpr uint8_t CM_ENABLE_THC = 54;
inline constexpr uint8_t CM_THC_ENABLE = 55;

// Answer codes (the type byte of an answer from the board).
inline constexpr uint8_t COMMAND_ACCEPTED = 1;
inline constexpr uint8_t BUFFER_FULL = 2;
inline constexpr uint8_t GET_POSITION = 3;
inline constexpr uint8_t COMMAND_EXEC = 4;
inline constexpr uint8_t SEND_SD_EXEC = 6;
inline constexpr uint8_t SEND_SD_DIR = 7;
inline constexpr uint8_t SEND_SD_END_DIR = 8;
inline constexpr uint8_t SEND_SD_DRIVE_INFO = 9;
inline constexpr uint8_t SEND_SD_FILEDATA = 10;
inline constexpr uint8_t SEND_SD_FILESEC = 12;
inline constexpr uint8_t SEND_SD_FREE_DISK = 13;
inline constexpr uint8_t SEND_SD_WRITEFSEC = 14;
inline constexpr uint8_t SEND_INPUT = 15;
inline constexpr uint8_t NULL_MOVE = 16;
inline constexpr uint8_t SEND_CONFIG = 17;
inline constexpr uint8_t SEND_VER = 18;
inline constexpr uint8_t SEND_PROBE = 19;
inline constexpr uint8_t SEND_SCAN_DATA = 20;
inline constexpr uint8_t SEND_SPINDLE = 21;
inline constexpr uint8_t LAST_ANSWER = 21; // the highest type the receiver accepts

// Codes left in MVCInfo.ErrNo. The TC_ family shares numbers with these: the
// library leaves 0, 1, 4, 6, 7 (TC_TIMEOUT), 8 (TC_USB_NOT_OPEN), 16 and 256.
inline constexpr int32_t ER_NONE = 0;
inline constexpr int32_t ER_BUFFER_FULL = 1;
inline constexpr int32_t ER_USB_OPEN_FAIL = 2;
inline constexpr int32_t ER_USB_NOT_OPEN = 3;
inline constexpr int32_t ER_USB_TIMEOUT = 4;
inline constexpr int32_t ER_USB_CTRL_NOT_PRESENT = 5;
inline constexpr int32_t ER_PATH_NOT_RUNNING = 6;
inline constexpr int32_t ER_PATH_RUNNING = 7;
inline constexpr int32_t ER_NULL_MOVE = 16;
inline constexpr int32_t ER_ANSWER = 256;

// Results of the connection functions.
inline constexpr int32_t TC_OK = 1;
inline constexpr int32_t TC_OPEN_FAIL = 2;
inline constexpr int32_t TC_CLOSE_FAIL = 3;
inline constexpr int32_t TC_WRITE_FAIL = 4;
inline constexpr int32_t TC_COMMAND_ACCEPTED = 5;
inline constexpr int32_t TC_BUFFER_FULL = 6;
inline constexpr int32_t TC_TIMEOUT = 7;
inline constexpr int32_t TC_USB_NOT_OPEN = 8;
inline constexpr int32_t TC_USB_CONTROLLER_NOT_PRESENT = 9;
inline constexpr int32_t TC_IDLE = 10;
inline constexpr int32_t TC_EXECUTING = 11;

// Board events in MVCInfo.Event (no home event for C, no code 20).
inline constexpr uint8_t EV_NO_EVENT = 0;
inline constexpr uint8_t EV_HOMEX = 1;
inline constexpr uint8_t EV_HOMEY = 2;
inline constexpr uint8_t EV_HOMEZ = 3;
inline constexpr uint8_t EV_HOMEA = 4;
inline constexpr uint8_t EV_START = 5;
inline constexpr uint8_t EV_ZERO_X = 12;
inline constexpr uint8_t EV_ZERO_Y = 13;
inline constexpr uint8_t EV_ZERO_Z = 14;
inline constexpr uint8_t EV_ZERO_A = 15;
inline constexpr uint8_t EV_SCAN_DATA_AV = 16;
inline constexpr uint8_t EV_END_SCAN = 17;
inline constexpr uint8_t EV_HOMEB = 18;
inline constexpr uint8_t EV_ZERO_B = 19;
inline constexpr uint8_t EV_ZERO_C = 21;

// SD file open modes and the FAT types of the drive query.
inline constexpr uint8_t F_READ = 1;
inline constexpr uint8_t F_WRITE = 2;
inline constexpr uint8_t FAT_12 = 12;
inline constexpr uint8_t FAT_16 = 16;
inline constexpr uint8_t FAT_32 = 32;

// ---------------------------------------------------------------------------
// Exports. Pointer arguments are written by the library ("var" arguments);
// records by value are copies the library may change freely. Short-string
// arguments are read on entry and not kept. The shared library exports exactly
// these names (controller_library/exports.map).

extern "C" {

// Connection.
MVBoolean MVGetUSBController();
int32_t MVOpenUSB();
int32_t MVCloseUSB();
// Copies the remembered serial number, cut to maxLength (at most 255) characters.
MVBoolean MVUSBCheck(sparvel::ShortString* serial, int32_t maxLength);
uint32_t MVGetUSBPID();
MVBoolean MVUpdatePID(uint16_t productId);
MVBoolean MVPurge();

// Motion.
MVBoolean MVMoveXYZABC(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                       int32_t speed, int32_t endSpeed, uint8_t axisFlags, MVCInfo* info);
MVBoolean MVMoveArcCW(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4, int32_t arg5,
                      int32_t arg6, int32_t arg7, uint8_t arg8, uint8_t arg9, int32_t arg10,
                      int32_t arg11, MVCInfo* info);
MVBoolean MVBacklashMove(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                         int32_t speed, MVCInfo* info);
MVBoolean MVJogAxis(uint8_t axis, int32_t frequency, int32_t distance, MVCInfo* info);
MVBoolean MVHomeAxis(uint8_t axisBits, uint8_t directionBits, int32_t speed, uint8_t divider,
                     uint8_t homeDelay, MVCInfo* info);
MVBoolean MVProbe(int32_t x, int32_t y, int32_t z, int32_t speed, uint8_t direction, MVCInfo* info);
MVBoolean MVDelay(int32_t timeMs, MVCInfo* info);
MVBoolean MVSetAcceleration(int32_t value, MVCInfo* info);
MVBoolean MVSetPosition(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                        MVCInfo* info);
MVBoolean MVSetOrigin(float x, float y, float z, float a, float b, float c, MVCInfo* info);

// Outputs, inputs, tools, overrides.
MVBoolean MVSetOutputs(uint8_t bits, uint8_t mask, MVCInfo* info);
MVBoolean MVSetOutputsI(uint8_t bits, uint8_t mask, MVCInfo* info);
MVBoolean MVWaitInput(uint8_t bits, uint8_t mask, MVCInfo* info);
MVBoolean MVSelectTool(uint16_t tool, MVCInfo* info);
MVBoolean MVSetFeedOverride(uint8_t value, MVCInfo* info);
MVBoolean MVEnableTHC(uint8_t on, MVCInfo* info);
// The four taking MVCInfo by value report only through their result, which is
// False whenever the board did not take the command.
MVBoolean MVSetDAC(uint8_t value, MVCInfo info);
MVBoolean MVSetDACI(uint8_t value, MVCInfo info);
MVBoolean MVSetSpindleOverride(uint8_t value, MVCInfo info);
MVBoolean MVSetTHC(uint8_t on, MVCInfo info);

// Machine control.
MVBoolean MVStop(MVCInfo* info);
MVBoolean MVReset(MVCInfo* info);
MVBoolean MVPause(MVCInfo* info);
MVBoolean MVRestart(MVCInfo* info);
MVBoolean MVPrgPause(MVCInfo* info);
MVBoolean MVDo3DScan(MVCInfo* info);

// Readings. Each fills the caller's fields only from an answer of its own type
// and length; any other answer gives False with ErrNo 256, no answer ErrNo 4.
MVBoolean MVGetPosition(MVCInfo* info);
MVBoolean MVReadInputs(MVCInfo* info);
MVBoolean MVReadProbe(MVCInfo* info);
MVBoolean MVGetVersion(char* v1, char* v2, char* v3, char* v4, MVCInfo* info);
MVBoolean MVGetSpindleValues(uint8_t* dacValue, uint8_t* spindleOverride, MVCInfo* info);
// points holds pointCount elements (at least 40 for a full batch).
MVBoolean MVReadScanData(TScanDataPoint* points, int32_t pointCount, MVCInfo* info);

// Configuration, scan set-up, firmware, card programs.
MVBoolean MVScanConfig(TScanConfig config, MVCInfo* info);
MVBoolean MVStoreConfig(TConfigData config, uint8_t storeInFlash, MVCInfo* info);
// These two never write info. MVReadConfig is True only when the block came.
MVBoolean MVReadConfig(TConfigData* config, MVCInfo* info);
MVBoolean MVConfigMatch(MVBoolean* match, MVCInfo* info);
// True once the request is written: the board restarts and never answers it.
MVBoolean MVReprogramFirmware(MVCInfo* info);
MVBoolean MVStartFromSD(const sparvel::ShortString* name83, MVCInfo* info);

// SD card.
MVBoolean MVGetDriveInfo(uint32_t* size, uint8_t* fatType, MVBoolean* present);
MVBoolean MVGetFreeDisk(uint32_t* freeBytes);
MVBoolean MVFindFirst(PDirEntry* table, uint8_t* count, MVBoolean* more);
MVBoolean MVFindNext(PDirEntry* table, uint8_t* count, MVBoolean* more);
MVBoolean MVChangeDir(const sparvel::ShortString* name);
MVBoolean MVMDir(const sparvel::ShortString* longName, const sparvel::ShortString* name83,
                 MVBoolean* done);
MVBoolean MVRemove(const sparvel::ShortString* name, MVBoolean* done);
MVBoolean MVFopen(const sparvel::ShortString* longName, const sparvel::ShortString* name83,
                  uint8_t mode, uint8_t* handle);
MVBoolean MVFclose(uint8_t handle);
// At most 20481 bytes, what one answer can carry; more is refused unsent.
MVBoolean MVFread(uint8_t handle, void* buffer, uint16_t* count);
MVBoolean MVFWrite(const void* data, uint32_t count, uint8_t handle, MVBoolean* done);
MVBoolean MVReadFileSectors(uint8_t handle, void* buffer, uint8_t sectorCount, MVBoolean* crcError);
MVBoolean MVFWriteSectors(const void* data, uint8_t sectorCount, uint8_t handle, MVBoolean* done);
MVBoolean MVSetClock(TControllerTimeDate time, MVBoolean* done);

// Path buffer. While a path runs its points cannot be cleared or added to, and
// the caller uses only MVGetPathInfo, MVPause, MVRestart and MVStop.
void MVClearPath();
void MVAddPositionToPath(int32_t x, int32_t y, int32_t z);
MVBoolean MVExecutePath(int32_t speed, float cornerFactor);
MVBoolean MVGetPathInfo(MVCInfo* info, int32_t* pointsDone);

} // extern "C"
