#pragma once
// The interpreter core's programming interface: initialise, attach a program,
// read and execute it line by line, query the active codes. One object holds
// the setup (a copyable value) and talks to the rest of the system only through
// the canonical call layer it is given.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/canon.h"
#include "interpreter/setup.h"
#include "interpreter/user_variables.h"

namespace sparvel::interp {

class Rs274ngc final : public CanonCore {
public:
    explicit Rs274ngc(Canon& canon);
    ~Rs274ngc() override;
    Rs274ngc(const Rs274ngc&) = delete;
    Rs274ngc& operator=(const Rs274ngc&) = delete;

    int32_t rs274ngc_init();
    int32_t rs274ngc_open_stream(const std::vector<std::string>& afile);
    int32_t rs274ngc_read(std::string_view command);
    int32_t rs274ngc_execute(std::string_view command);
    void rs274ngc_close();
    void rs274ngc_reset();
    int32_t rs274ngc_restore_parameters(const std::string& filename);
    int32_t rs274ngc_synch();
    int32_t rs274ngc_load_tool_table() override;
    int32_t rs274ngc_end_probe() override;
    void rs274ngc_set_probe_data();
    void rs274ngc_internal_cmd(int32_t cmd) { canon_.INTERNAL_COMMAND(cmd); }
    void rs274ngc_clearsubstack() { subcall_stack.clear(); }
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

    // The active arrays as reported to the main window; `block` may be null.
    void write_g_codes(const TBlock_struct* block);
    void write_m_codes(const TBlock_struct* block);
    void write_settings();

    Canon& canon() { return canon_; }

    TSetup_struct _setup;
    // Filled by the front end from the configuration.
    UserVariableTable userVariables;
    // Set when a block performs a reference search; cleared by every read.
    bool IsHomeCMD = false;

    // Subroutine calls: the sequence number each active call returns to, the
    // row of the program end (-1 until searched), the label being called (-1
    // for none), the return flag of M99, and the block kept while a macro runs.
    std::vector<int32_t> subcall_stack;
    int32_t EndProgramRow = -1;
    int32_t CurrentSub = -1;
    bool ReturnFromSub = false;
    TBlock_struct block_copy;

private:
    Canon& canon_;
    // Whether block1 holds a line read without error and not yet executed: a
    // failed read must never let a stale or half-read block run.
    bool blockReady_ = false;
};

} // namespace sparvel::interp
