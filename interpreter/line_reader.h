#pragma once
// Reading a normalised line word by word into the block. Positions are 1-based
// (the columns the operator sees); every routine returns 0 or an error code.

#include <cstdint>

#include "interpreter/read_context.h"

namespace sparvel::interp {

void init_block(TBlock_struct& block);
// init_block, read_items, enhance_block, check_items.
int32_t parse_line(ReadContext& ctx, const ShortString& line, TBlock_struct& block);
// The part of parse_line after read_items, for a block read elsewhere; its
// errors are reported as parse_line's.
int32_t check_read_block(ReadContext& ctx, TBlock_struct& block);
int32_t read_items(ReadContext& ctx, TBlock_struct& block, const ShortString& line);
int32_t read_line_number(ReadContext& ctx, const ShortString& line, int32_t& counter,
                         TBlock_struct& block);
int32_t read_integer_unsigned(ReadContext& ctx, const ShortString& line, int32_t& counter,
                              int32_t& value);
int32_t read_one_item(ReadContext& ctx, const ShortString& line, int32_t& counter,
                      TBlock_struct& block);

// Value readers.
int32_t read_real_value(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value);
int32_t read_integer_value(ReadContext& ctx, const ShortString& line, int32_t& counter,
                           int32_t& value);
int32_t read_real_number(ReadContext& ctx, const ShortString& line, int32_t& counter,
                         double& value);
int32_t read_parameter(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value);
// "#<index>" with the index checked; errors are stacked under `name`, the caller's.
int32_t read_parameter_index(ReadContext& ctx, const ShortString& line, int32_t& counter,
                             int32_t& index, std::string_view name);

// Expressions and parameter settings.
int32_t read_real_expression(ReadContext& ctx, const ShortString& line, int32_t& counter,
                             double& value);
int32_t read_rest_bop1(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value,
                       int32_t& last_operation);
int32_t read_rest_bop2(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value,
                       int32_t last_operation);
int32_t read_operation(ReadContext& ctx, const ShortString& line, int32_t& counter,
                       int32_t& operation);
int32_t read_operation_unary(ReadContext& ctx, const ShortString& line, int32_t& counter,
                             int32_t& operation);
int32_t read_unary(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value);
int32_t read_atan(ReadContext& ctx, const ShortString& line, int32_t& counter, double& value);
int32_t execute_binary1(TSetup_struct& settings, double& left, int32_t operation, double right);
int32_t execute_binary2(TSetup_struct& settings, double& left, int32_t operation, double right);
int32_t execute_unary(TSetup_struct& settings, double& value, int32_t operation);
int32_t read_parameter_setting(ReadContext& ctx, const ShortString& line, int32_t& counter,
                               TBlock_struct& block);
// True when `value` lies outside the limits of the user variable `par` - 1000.
bool check_parameter_range(const UserVariableTable& vars, int32_t par, double value);

// Block checks after reading.
int32_t enhance_block(TBlock_struct& block, TSetup_struct& settings);
int32_t check_items(TBlock_struct& block, TSetup_struct& settings);

} // namespace sparvel::interp
