#pragma once
// The calls a toolpath sink receives, listed once: SPARVEL_TOOLPATH_CALLS(X)
// expands to X(Name, (parameters)) for each, in the order the preview
// pipeline numbers them. The sink interface, its implementations and the
// pipeline's list of calls in its ring are all made from it, so that a call
// added here reaches each of them (a switch over the pipeline's calls that
// misses one is a warning).

#include <cstdint>

#define SPARVEL_TOOLPATH_CALLS(X)                                                                  \
    X(AddStraightTraverse, (double x, double y, double z, double a, double b, double c,            \
                            int32_t linenum, uint8_t axisFlags))                                   \
    X(AddStraightFeed,                                                                             \
      (double x, double y, double z, double a, double b, double c, int32_t linenum))               \
    X(AddArc, (double e1, double e2, double c1, double c2, int32_t turn, double e3, double aae,    \
               double bbe, double cce, int32_t plane, int32_t linenum))                            \
    X(AddProbe, (double x, double y, double z, double a, int32_t lr))                              \
    X(AddHome, (uint8_t axis, uint8_t directions, int32_t speed, int32_t ratio, int32_t lr))       \
    X(AddPauseCM, (int32_t lr))                                                                    \
    X(DWELL, (double dw, int32_t lr))                                                              \
    X(SetSpindleSpeed, (double speed, int32_t lr))                                                 \
    X(StartSpindleClockwise, (int32_t lr))                                                         \
    X(StartSpindleCounterClockwise, (int32_t lr))                                                  \
    X(StopSpindleTurning, (int32_t lr))                                                            \
    X(AddMistOnCM, (int32_t lr))                                                                   \
    X(AddMISTOffCM, (int32_t lr))                                                                  \
    X(AddFloodOnCM, (int32_t lr))                                                                  \
    X(AddFloodOffCM, (int32_t lr))                                                                 \
    X(AddAuxOnCM, (int32_t bit, int32_t lr))                                                       \
    X(AddAuxOffCM, (int32_t bit, int32_t lr))                                                      \
    X(Selecttool, (int32_t tool, int32_t lr))                                                      \
    X(ToolChange, (int32_t tool, int32_t lr))                                                      \
    X(SetOriginOffset,                                                                             \
      (double x, double y, double z, double a, double b, double c, int32_t cosys, int32_t lr))     \
    X(SetFeedRate, (double feedrate, int32_t lr))                                                  \
    X(UseLengthUnits, (int32_t units))                                                             \
    X(UseToolLengthOffset, (double tlov, int32_t lr))                                              \
    X(AddWaitInputCMD, (uint8_t input, uint8_t mask, int32_t lr))                                  \
    X(AddInternalCMD, (int32_t cmd, int32_t lr))

// The declaration of each call in a sink that implements them all:
// SPARVEL_TOOLPATH_CALLS(SPARVEL_TOOLPATH_CALL_OVERRIDE).
#define SPARVEL_TOOLPATH_CALL_OVERRIDE(name, parameters) void name parameters override;
