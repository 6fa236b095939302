#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_PRINTER_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_PRINTER_H_

#include <cstddef>
#include <span>
#include <string>

#include "server/vchannels/formula/formula_cell.h"
#include "server/vchannels/formula/formula_error.h"
#include "server/vchannels/formula/formula_syntax.h"

namespace mv {

// The limits at every call site: texts of up to 1023 characters (plus the
// terminator of the stored form) and 100 pending parts.
inline constexpr size_t kFormulaTextCapacity = 1024;
inline constexpr size_t kFormulaPartCapacity = 100;

// Prints postfix code as canonical text: one blank around every binary
// operator, prefix operators directly before their operand, "name(a, b)"
// for calls, and only the parentheses the precedences need. Numbers are
// printed with 15 significant digits and the syntax's decimal point;
// references by the channel's name (quoted unless plain), "#???#" when it
// has none, with a grave accent for a previous sample. Empty code prints as
// an empty text. Safe for any cells: code that is not one expression gives
// error 8, and a text that would not fit `text_capacity - 1` characters or
// more than `part_capacity` pending parts give error 6 (both at offset 0,
// size 0); `text` is left unchanged on an error.
FormulaError FormatFormulaCells(std::span<const FormulaCell> cells, const FormulaSyntax& syntax,
                                size_t text_capacity, size_t part_capacity, std::string& text);

// A number as the printer writes it ("%.15g" in the C locale), with the
// first "." replaced by `decimal_point`.
std::string FormatFormulaNumber(double value, char decimal_point);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_PRINTER_H_
