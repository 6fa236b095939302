/*
 * Works out the separators and date order of a locale from its radix character and its date and
 * time formats. ReadLocaleSeparatorsFor fetches the three texts from a temporary locale object,
 * and LocaleInfoFromFormats cuts each format into fields and literal text. The separator is then
 * the literal between the first two fields, and the date order comes from comparing field
 * positions. Whatever cannot be derived keeps the default that LocaleInfo starts with.
 */
#include "common/locale_info.h"

#include <langinfo.h>
#include <locale.h>

#include <vector>

#include "common/number_text.h"

namespace mv {

namespace {

// Separators are kept to the 3 characters the number and date texts expect.
constexpr int kMaxSeparatorChars = 3;

// One piece of a strftime format: a field (its conversion letter) or the
// literal text before the next field.
struct FormatPiece {
  char field = 0;  // 0 for literal text
  std::string literal;
};

// Shorthand conversions hide their separators, so they are spelled out here: "%D" has to become
// month, day and year before the "/" between them can be seen. An empty result means the letter
// stands for itself.
std::string_view CompositeExpansion(char conversion) {
  switch (conversion) {
    case 'D': return "%m/%d/%y";
    case 'F': return "%Y-%m-%d";
    case 'T': return "%H:%M:%S";
    case 'R': return "%H:%M";
    case 'r': return "%I:%M:%S %p";
    default: return {};
  }
}

void Tokenize(std::string_view format, int depth, std::vector<FormatPiece>* pieces) {
  auto add_literal = [pieces](std::string_view text) {
    // Neighbouring literal characters join one piece; a new piece starts only at the beginning or
    // after a field.
    if (pieces->empty() || pieces->back().field != 0) pieces->push_back(FormatPiece{});
    pieces->back().literal.append(text);
  };
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      add_literal(format.substr(i, 1));
      ++i;
      continue;
    }
    // Flags, a width and an E or O modifier are passed over, so "%-d" counts as 'd' and "%Ey" as
    // 'y'.
    ++i;
    while (i < format.size() && std::string_view("_-0^#").find(format[i]) != std::string_view::npos) ++i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    // A format that ends inside a conversion loses that unfinished conversion.
    if (i >= format.size()) break;
    const char conversion = format[i++];
    if (conversion == '%') {
      add_literal("%");
    } else if (const std::string_view expansion = CompositeExpansion(conversion);
               !expansion.empty() && depth < 2) {
      // The expansions hold only simple fields, so the recursion ends one level down; the depth
      // limit guards against an expansion that would name another shorthand.
      Tokenize(expansion, depth + 1, pieces);
    } else {
      pieces->push_back(FormatPiece{conversion, {}});
    }
  }
}

// The literal text between the first two fields of `format`; "" when the
// format has fewer than two fields or nothing between them.
std::string SeparatorOf(const std::vector<FormatPiece>& pieces) {
  int fields = 0;
  std::string separator;
  for (const FormatPiece& piece : pieces) {
    if (piece.field != 0) {
      // Text before the first field is left out, and "%d. %m. %Y" gives ". " with its blank.
      if (++fields == 2) return Utf8Prefix(separator, kMaxSeparatorChars);
    } else if (fields == 1) {
      separator += piece.literal;
    }
  }
  return {};
}

// Counts fields only, not literals: in "%d.%m.%Y" the day is at 0, the month at 1 and the year at
// 2. -1 means that none of the letters occurs.
int PositionOf(const std::vector<FormatPiece>& pieces, std::string_view letters) {
  int position = 0;
  for (const FormatPiece& piece : pieces) {
    if (piece.field == 0) continue;
    if (letters.find(piece.field) != std::string_view::npos) return position;
    ++position;
  }
  return -1;
}

}  // namespace

LocaleInfo LocaleInfoFromFormats(std::string_view radix, std::string_view date_format,
                                 std::string_view time_format) {
  LocaleInfo info;
  if (!radix.empty()) info.decimal_separator = Utf8Prefix(radix, kMaxSeparatorChars);
  if (info.decimal_separator == ",") info.list_separator.assign(1, ';');

  std::vector<FormatPiece> date_pieces;
  Tokenize(date_format, 0, &date_pieces);
  const std::string date_separator = SeparatorOf(date_pieces);
  const int day = PositionOf(date_pieces, "de");
  const int month = PositionOf(date_pieces, "mbBh");
  const int year = PositionOf(date_pieces, "YyGg");
  // Separator and order change together or not at all: "%Y%m%d" has all three fields but no
  // separator, so both defaults stay.
  if (!date_separator.empty() && day >= 0 && month >= 0 && year >= 0) {
    info.date_separator = date_separator;
    // For "%Y-%m-%d" the positions are 0, 1 and 2, so the year comes first. Otherwise only day
    // against month decides, wherever the year stands.
    if (year < month && year < day) {
      info.date_order = kDateOrderYearMonthDay;
    } else if (day < month) {
      info.date_order = kDateOrderDayMonthYear;
    } else {
      info.date_order = kDateOrderMonthDayYear;
    }
  }

  std::vector<FormatPiece> time_pieces;
  Tokenize(time_format, 0, &time_pieces);
  const std::string time_separator = SeparatorOf(time_pieces);
  if (!time_separator.empty()) info.time_separator = time_separator;
  return info;
}

bool ReadLocaleSeparatorsFor(const std::string& locale_name, LocaleInfo* info) {
  locale_t numeric = newlocale(LC_NUMERIC_MASK, locale_name.c_str(), static_cast<locale_t>(0));
  if (numeric == static_cast<locale_t>(0)) return false;
  // On success newlocale takes over `numeric`, so only `both` is freed later. On failure `numeric`
  // is untouched and still has to be freed here.
  locale_t both = newlocale(LC_TIME_MASK, locale_name.c_str(), numeric);
  if (both == static_cast<locale_t>(0)) {
    freelocale(numeric);
    return false;
  }
  // Copy the texts before the locale object is freed.
  const std::string radix = nl_langinfo_l(RADIXCHAR, both);
  const std::string date_format = nl_langinfo_l(D_FMT, both);
  const std::string time_format = nl_langinfo_l(T_FMT, both);
  freelocale(both);
  *info = LocaleInfoFromFormats(radix, date_format, time_format);
  return true;
}

LocaleInfo ReadLocaleSeparators() {
  LocaleInfo info;
  // The result can be ignored because a failure leaves `info` at its defaults.
  ReadLocaleSeparatorsFor("", &info);
  return info;
}

}  // namespace mv
