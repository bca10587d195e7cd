#pragma once
// The interpreter core's programming interface: initialise, attach a program,
// read and execute it line by line, query the active codes. One object holds
// the setup (a copyable value) and talks to the rest of the system only through
// the canonical call layer it is given.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/canon.h"
#include "interpreter/core_ports.h"
#include "interpreter/error_codes.h"
#include "interpreter/read_ahead.h"
#include "interpreter/setup.h"
#include "interpreter/user_variables.h"
#include "platform/clock.h"

namespace sparvel::interp {

// Some 5400 numbered lines make a parameter file of a few hundred kilobytes;
// one beyond this is not a parameter file and is refused unread.
inline constexpr uint64_t kLargestParameterFile = uint64_t{8} << 20;

class Rs274ngc final : public CanonCore {
public:
    explicit Rs274ngc(Canon& canon);
    ~Rs274ngc() override;
    Rs274ngc(const Rs274ngc&) = delete;
    Rs274ngc& operator=(const Rs274ngc&) = delete;

    int32_t rs274ngc_init();
    // The program is kept, not owned: it must outlive rs274ngc_close.
    int32_t rs274ngc_open_stream(const ProgramText& afile);
    // A list of lines is copied into a text the interpreter keeps until the
    // next attach, for callers holding the program as such a list.
    int32_t rs274ngc_open_stream(const std::vector<std::string>& afile);
    int32_t rs274ngc_read(std::string_view command);
    int32_t rs274ngc_execute(std::string_view command);
    // Reads and executes the open program's lines until one gives more than
    // a plain success (the end of the file, an exit or an error), and returns
    // that result. A block-deleted line or a probe still to end goes on.
    int32_t interpretToEnd();
    void rs274ngc_close();
    void rs274ngc_reset();
    int32_t rs274ngc_restore_parameters(const std::string& filename);
    // Why the last restore refused a parameter file that is there (a pipe, a
    // device, a file it may not read, one larger than kLargestParameterFile or
    // holding a NUL byte), naming it; empty otherwise.
    const std::string& parameterFileRefusal() const { return parameterRefusal_; }
    // The operator chose to go on without the parameter file (one refused, or
    // one that did not read whole): the table takes factory values (every
    // offset zero, G54, the user variables at their values) and keeps them,
    // as the session changes them, in memory only: later initialisations read
    // no file, and the file is never written.
    void rs274ngc_take_factory_parameters();
    // Rewrites `filename` with the numbers it lists plus the required ones,
    // valued from `parameters`; the old file becomes the backup.
    int32_t rs274ngc_save_parameters(const std::string& filename,
                                     const TParameterArray& parameters);
    bool rs274ngc_save_parameter_file();
    // Saves the parameter file and the user variables, then resets. 0, or the
    // error of the parameter file's save (the file then keeps its old content).
    // Nothing is saved when the last initialisation could not read the file.
    int32_t rs274ngc_exitf();
    bool rs274_save_user_parameters();
    int32_t rs274ngc_synch();
    int32_t rs274ngc_load_tool_table() override;
    int32_t rs274ngc_end_probe() override;
    void rs274ngc_set_probe_data();
    // The probe under way is over without its end being read: its result was
    // taken otherwise (a tool measurement) or the run gave it up.
    void rs274ngc_drop_probe();
    void rs274ngc_internal_cmd(int32_t cmd) { canon_.INTERNAL_COMMAND(cmd); }
    void rs274ngc_clearsubstack() { subcall_stack.clear(); }
    int32_t rs274ngc_execute_macro(int32_t macro);
    int32_t rs274ngc_do_toolchange(int32_t cur_slot, int32_t slot);

    // Subroutines: M98 and M99 of the block being executed.
    int32_t convert_execute_sub();
    int32_t convert_sub_return();
    static bool IsSubLabel(std::string_view line, int32_t& sublabel);
    static bool IsProgramEnd(std::string_view line);
    int32_t FindSubLabel(int32_t lab) const;
    int32_t FindEndProgram() const;
    double rs274ngc_get_user_variable(int32_t index) const;

    void rs274ngc_get_active_g_codes(std::array<int32_t, RS274NGC_ACTIVE_G_CODES>& codes) const {
        codes = _setup.active_g_codes;
    }
    void rs274ngc_get_active_m_codes(std::array<int32_t, RS274NGC_ACTIVE_M_CODES>& codes) const {
        codes = _setup.active_m_codes;
    }
    void rs274ngc_get_active_settings(std::array<double, RS274NGC_ACTIVE_SETTINGS>& s) const {
        s = _setup.active_settings;
    }
    int32_t rs274ngc_get_current_cosystem() const { return _setup.origin_index; }
    int32_t rs274ngc_seq_number() const override { return _setup.sequence_number; }
    int32_t rs274ngc_c_counter() const { return _setup.c_counter; }
    int32_t activePlane() const override { return _setup.plane; }
    double toolLengthOffset() const override { return _setup.tool_length_offset; }

    // The active arrays as reported to the main window; `block` may be null.
    void write_g_codes(const TBlock_struct* block);
    void write_m_codes(const TBlock_struct* block);
    // Only the entries that a block leaving the modes alone changes.
    void write_line_codes(const TBlock_struct& block);
    void write_settings();

    Canon& canon() { return canon_; }
    void setMacroSource(const MacroSource* macros) { macros_ = macros ? macros : &noMacros_; }
    void setUserVariableStore(UserVariableStore* store) { userVariableStore_ = store; }
    void setNestedLinePace(NestedLinePace* pace) { pace_ = pace ? pace : &noPace_; }
    // The run side's flag, set while an SD program file is being written.
    void setSaveToSDFile(const std::atomic<bool>* flag) { saveToSDFile_ = flag; }
    bool savingToSDFile() const { return saveToSDFile_ && saveToSDFile_->load(); }
    // Waits for the run side's probe result sleep through this clock.
    void setClock(Clock* clock) { clock_ = clock ? clock : &realClock(); }
    // How program lines are read ahead on other threads; null reads every
    // line in place. Ends any reading ahead under way.
    void setReadAhead(std::unique_ptr<ReadAhead> readAhead) { readAhead_ = std::move(readAhead); }
    const ReadAhead* readAhead() const { return readAhead_.get(); }

    TSetup_struct _setup;
    // Filled by the front end from the configuration.
    UserVariableTable userVariables;
    // Set when a block performs a reference search; cleared by every read.
    bool IsHomeCMD = false;
    // Arc radius tolerance in mm, from the settings.
    double RadiusTolerance_MM = 0.005;
    // Set once a subroutine call has been carried out; never cleared here.
    bool HasSub = false;

    // Subroutine calls: the sequence number each active call returns to, the
    // row of the program end (-1 until searched), the label being called (-1
    // for none) and the return flag of M99. The block of a calling line is kept
    // by each call on its own, not in one shared copy.
    std::vector<int32_t> subcall_stack;
    int32_t EndProgramRow = -1;
    int32_t CurrentSub = -1;
    bool ReturnFromSub = false;

    // Subroutine and macro calls nest at most this deep.
    static constexpr size_t MAX_CALL_DEPTH = 64;

private:
    struct ActiveCall {
        bool macro;
        int32_t id; // label, or M number
    };
    // The parameter file's name for reading or for writing; 0 or error 82.
    int32_t parameterFileName(bool forWriting, std::string& name);
    bool callActive(bool macro, int32_t id) const;
    // What a line that started a probing move inside a call leads to: 0 to go
    // on, RS274NGC_EXIT when the run reported no probe result, or 208.
    int32_t afterNestedProbe();
    // Reads and executes each non-blank line as a command; the first error
    // stops the lines and is returned. A probing move stops a tool-change
    // expansion with 208; in a user macro it is judged by afterNestedProbe.
    int32_t runMacroLines(const MacroLines& lines, bool toolChange);
    // Ends the reading ahead, as an error or the program's end does; returns
    // `result`.
    int32_t stopReadingAhead(int32_t result);

    Canon& canon_;
    // The result of the last reading of the parameter file. Until it has been
    // read whole the table does not hold the machine's offsets, and saving it
    // would write zeros over them.
    int32_t parameterLoad_ = NCE_FILE_NOT_OPEN;
    std::string parameterRefusal_;
    bool factoryParameters_ = false; // rs274ngc_take_factory_parameters
    void fillFactoryParameters();
    MacroSource noMacros_;
    const MacroSource* macros_ = &noMacros_;
    UserVariableStore* userVariableStore_ = nullptr;
    NestedLinePace noPace_;
    NestedLinePace* pace_ = &noPace_;
    const std::atomic<bool>* saveToSDFile_ = nullptr;
    Clock* clock_ = &realClock();
    std::vector<ActiveCall> activeCalls_;
    // Whether block1 holds a line read without error and not yet executed: a
    // failed read must never let a stale or half-read block run.
    bool blockReady_ = false;
    // The copy a list given to rs274ngc_open_stream is attached as.
    ProgramText listCopy_;
    // Declared last: its workers, which read the program, end first.
    std::unique_ptr<ReadAhead> readAhead_ = std::make_unique<ReadAhead>();
};

} // namespace sparvel::interp
