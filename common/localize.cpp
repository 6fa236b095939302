/*
 * Replaces the string ids authored into a window with texts from the string table. LocalizeForm
 * and LocalizePage differ only in the Rules they pass to LocalizeWindow, which treats the window
 * itself first and then walks its children depth first. Each id is read from text, rounded to 16
 * bits, shifted by the language offset and looked up; a failure at any step leaves the authored
 * text. Ids in tags survive a run, but those in menu captions and tool tips are overwritten, so a
 * second run reads the text there instead.
 */
#include "common/localize.h"

#include <charconv>
#include <cmath>

namespace mv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number at the start of `s` into the canonical form that
// from_chars takes ("-12.5e3"). With `skip_blanks` blanks inside the number
// are passed over, as the leading-number rule wants. Returns the characters
// consumed, 0 when `s` does not start with a number.
size_t ScanNumber(std::string_view s, bool skip_blanks, std::string* canonical) {
  size_t i = 0;
  auto skip = [&] {
    while (skip_blanks && i < s.size() && IsBlank(s[i])) ++i;
  };
  canonical->clear();
  skip();
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') *canonical += '-';
    ++i;
    skip();
  }
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "." are
  // not.
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) {
    *canonical += s[i++];
    ++digits;
    skip();
  }
  if (i < s.size() && s[i] == '.') {
    *canonical += '.';
    ++i;
    skip();
    while (i < s.size() && IsDigit(s[i])) {
      *canonical += s[i++];
      ++digits;
      skip();
    }
  }
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    // Works on a copy of the position, so an "e" without digits is left unread. Blanks are not
    // skipped in here: "1 e 5" gives 1. A "d" exponent is rewritten as "e", so "1d3" becomes
    // "1e3".
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) exponent += s[j++];
      *canonical += exponent;
      i = j;
    }
  }
  return i;
}

double ParseCanonical(const std::string& canonical) {
  double value = 0;
  // from_chars does not take a leading '+' and ignores the C locale.
  const char* first = canonical.data();
  const auto result = std::from_chars(first, first + canonical.size(), value);
  // from_chars leaves `value` unchanged in this case, which would pass for 0. The infinity
  // returned instead is rejected by ToInt16.
  if (result.ec == std::errc::result_out_of_range) {
    return canonical[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  }
  return value;
}

std::optional<int16_t> ToInt16(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  double whole = std::floor(value);
  const double fraction = value - whole;
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which
  // is odd, so the result is -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  // Tested after rounding and before the cast, which is undefined outside the range: 32767.4 fits
  // as 32767, while 32767.5 rounds to 32768 and is refused.
  if (whole < -32768.0 || whole > 32767.0) return std::nullopt;
  return static_cast<int16_t>(whole);
}

// The text of `id` + `offset`, when the id is a whole number the table holds.
std::optional<std::string_view> TextFor(const StringTable& table, std::optional<int16_t> id, int offset) {
  if (!id) return std::nullopt;
  // The sum is an int, so a large id plus an offset of 6000 does not wrap at 16 bits.
  return table.Find(*id + offset);
}

// Writes only when the element has the property and the table has the text. The characters are
// copied, so the element does not depend on the table afterwards.
void SetIfPresent(std::optional<std::string>& property, std::optional<std::string_view> text) {
  if (property && text) property->assign(*text);
}

}  // namespace

std::string ToolbarText(std::string_view text) {
  std::string s(text);
  // Only the first "&" goes, so "Save && Close..." becomes "Save & Close". It is removed before
  // the length test, so "&..." ends as "..." and not as an empty text.
  const size_t amp = s.find('&');
  if (amp != std::string::npos) s.erase(amp, 1);
  if (s.size() > 3 && s.ends_with("...")) s.resize(s.size() - 3);
  return s;
}

namespace {

// Settings handed unchanged through the whole walk. The table is held by reference and has to
// outlive it.
struct Rules {
  const StringTable& table;
  int offset;
  bool form;  // the main program's rules; false for a control library's pages
};

void LocalizeElement(UiElement& e, const Rules& rules) {
  const StringTable& table = rules.table;
  const int offset = rules.offset;
  switch (e.kind) {
    case UiKind::kLabel:
      SetIfPresent(e.caption, TextFor(table, WholeNumberValue(e.tag), offset));
      break;
    case UiKind::kMenuItem:
      if (e.caption) {
        // substr stops at the end of a shorter caption. The four characters must form a number as
        // a whole: "100 Open" gives 100, but "12 Open" gives "12 O" and stays as authored.
        const std::string_view head = std::string_view(*e.caption).substr(0, 4);
        SetIfPresent(e.caption, TextFor(table, WholeNumberValue(head), offset));
      }
      break;
    case UiKind::kTabStrip:
      for (UiTab& tab : e.tabs) {
        // Caption and tool tip are looked up separately, so one can change while the other stays.
        if (auto t = TextFor(table, WholeNumberValue(tab.tag), offset)) tab.caption.assign(*t);
        if (auto t = TextFor(table, WholeNumberValue(tab.tool_tip), offset)) tab.tool_tip.assign(*t);
      }
      break;
    case UiKind::kToolbar:
      for (UiToolbarButton& button : e.buttons) {
        auto t = TextFor(table, WholeNumberValue(button.tool_tip), offset);
        if (!t) continue;
        if (rules.form) {
          button.tool_tip = ToolbarText(*t);
          button.description = button.tool_tip;
        } else {
          button.tool_tip.assign(*t);
        }
      }
      break;
    case UiKind::kListView:
      for (UiColumnHeader& column : e.columns) {
        if (auto t = TextFor(table, WholeNumberValue(column.tag), offset)) column.text.assign(*t);
      }
      break;
    default: {
      // A number that does not fit 16 bits is no id: the text stays.
      const std::optional<int16_t> caption_id = LeadingIdValue(e.tag);
      // LeadingIdValue gives 0 for a tag without a number, so the test above 0 keeps such tags
      // from being looked up as an id.
      if (caption_id && *caption_id > 0) SetIfPresent(e.caption, TextFor(table, caption_id, offset));
      if (e.tool_tip) {
        const std::optional<int16_t> tip_id = LeadingIdValue(*e.tool_tip);
        if (tip_id && *tip_id >= 1) SetIfPresent(e.tool_tip, TextFor(table, tip_id, offset));
      }
      break;
    }
  }
}

// Every element below `parent`, depth first in control order.
void LocalizeChildren(UiElement& parent, const std::optional<UiFont>& window_font, const Rules& rules) {
  for (UiElement& child : parent.children) {
    // The whole font is replaced, bold and italic included. The window's font reaches every depth,
    // also below an element that has no font of its own.
    if (window_font && child.font) *child.font = *window_font;
    LocalizeElement(child, rules);
    LocalizeChildren(child, window_font, rules);
  }
}

void LocalizeWindow(UiElement& window, const Rules& rules) {
  // The window's tag must be a number as a whole: "12abc" leaves the caption alone, whereas a
  // button with that tag would take id 12.
  SetIfPresent(window.caption, TextFor(rules.table, WholeNumberValue(window.tag), rules.offset));
  if (rules.form && window.font) {
    // The font has to be settled before LocalizeChildren runs, since the children receive a copy
    // of it.
    if (auto name = rules.table.Find(kFontNameStringId)) window.font->name.assign(*name);
    if (auto size = rules.table.Find(kFontSizeStringId)) {
      // The size goes through the id rule and so loses its fraction: "8.25" sets 8. A text that is
      // no number keeps the authored size.
      if (auto n = WholeNumberValue(*size)) window.font->size = *n;
    }
  }
  LocalizeChildren(window, window.font, rules);
}

}  // namespace

std::optional<int16_t> WholeNumberValue(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string_view trimmed = text.substr(begin, end - begin);
  std::string canonical;
  const size_t used = ScanNumber(trimmed, /*skip_blanks=*/false, &canonical);
  // Anything left over after the number disqualifies the text: in "10 01" the scan stops after two
  // of five characters.
  if (used == 0 || used != trimmed.size()) return std::nullopt;
  return ToInt16(ParseCanonical(canonical));
}

std::optional<int16_t> LeadingIdValue(std::string_view text) {
  std::string canonical;
  // Blanks inside the number are skipped here, so "10 01" reads as 1001, which WholeNumberValue
  // refuses.
  if (ScanNumber(text, /*skip_blanks=*/true, &canonical) == 0) return 0;
  return ToInt16(ParseCanonical(canonical));
}

void LocalizeForm(UiElement& window, const StringTable& table, int lang_offset) {
  LocalizeWindow(window, Rules{table, lang_offset, /*form=*/true});
}

void LocalizePage(UiElement& page, const StringTable& table, int lang_offset) {
  LocalizeWindow(page, Rules{table, lang_offset, /*form=*/false});
}

}  // namespace mv
