/*
 * Builds at program start the reader's lookup tables: the modal group of each G code, indexed by
 * ten times its number; the group of each M code, indexed by its number; and the ascending list of
 * required parameter numbers. Both group tables start filled with -1 and assign writes a group
 * into each listed slot, so an unlisted code reads as having no group.
 */
#include "interpreter/modal_tables.h"

#include <cstddef>
#include <initializer_list>

namespace sparvel::interp {
namespace {

// Codes are used as indexes without a check, so each must be below the table's length.
void assign(int32_t* table, int32_t group, std::initializer_list<int32_t> codes) {
    for (int32_t code : codes)
        table[code] = group;
}

std::array<int32_t, 1000> makeGees() {
    std::array<int32_t, 1000> t;
    t.fill(-1);
    int32_t* g = t.data();
    // Decimal codes keep their tenth in the index: G38.2 is 382 and G59.1 is 591.
    assign(g, 0, {40, 100, 280, 300, 301, 302, 303, 304, 305, 530, 920, 921, 922, 923});
    assign(g, 1, {0, 10, 20, 30, 382, 800, 810, 820, 830, 840, 850, 860, 870, 880, 890});
    assign(g, 2, {170, 180, 190});
    assign(g, 3, {900, 910});
    assign(g, 5, {930, 940});
    assign(g, 6, {200, 210});
    assign(g, 7, {400, 410, 420});
    assign(g, 8, {430, 431, 490});
    assign(g, 10, {980, 990});
    assign(g, 12, {540, 550, 560, 570, 580, 590, 591, 592, 593});
    assign(g, 13, {610, 611, 640});
    return t;
}

std::array<int32_t, 210> makeEms() {
    std::array<int32_t, 210> t;
    t.fill(-1);
    int32_t* m = t.data();
    assign(m, 4, {0, 1, 2, 30, 60});
    assign(m, 6, {6});
    assign(m, 7, {3, 4, 5});
    assign(m, 8, {7, 8, 9});
    assign(m, 9, {48, 49});
    assign(m, 10, {90, 91});
    assign(m, 11, {92, 93});
    assign(m, 12, {94, 95});
    assign(m, 13, {96, 97});
    assign(m, 14, {66});
    assign(m, 15, {89});
    for (int32_t code = 100; code <= 199; ++code)
        m[code] = 16; // user macros
    assign(m, 17, {98, 99});
    assign(m, 18, {17, 18});
    assign(m, 19, {200, 201});
    assign(m, 20, {202, 203});
    assign(m, 21, {204, 205});
    assign(m, 22, {206, 207});
    return t;
}

// The loops write 18, 1, 54 and 1 entries, exactly 74, in ascending order: 5161 to 5166, 5181 to
// 5186, 5211 to 5216, 5220, then 5221 to 5226 and so on up to 5381 to 5386, and last 5400.
std::array<int32_t, 74> makeRequired() {
    std::array<int32_t, 74> t{};
    std::size_t i = 0;
    for (int32_t base : {5160, 5180, 5210})
        for (int32_t k = 1; k <= 6; ++k)
            t[i++] = base + k;
    t[i++] = 5220;
    for (int32_t n = 1; n <= 9; ++n)
        for (int32_t k = 1; k <= 6; ++k)
            t[i++] = 5200 + 20 * n + k;
    t[i++] = 5400;
    return t;
}

} // namespace

const std::array<int32_t, 1000> _gees = makeGees();
const std::array<int32_t, 210> _ems = makeEms();
const std::array<int32_t, 74> _required_parameters = makeRequired();

} // namespace sparvel::interp
