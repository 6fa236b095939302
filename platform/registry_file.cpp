/*
 * Converts a hive between its keys in memory and a line-based text: a header line, then one line
 * for each key, followed by indented lines for its values. SerializeHive writes through
 * AppendQuoted and AppendValue, and ParseHiveText reads through ReadQuoted and ParseValueLine, so
 * a change to one side needs its counterpart on the other. A line the parser cannot read fails the
 * whole text, but blank lines and repeated keys or values are accepted. Lookups ignore case, while
 * the stored spelling is kept.
 */
#include "platform/registry_file.h"

#include <cctype>
#include <charconv>

namespace mv {

namespace {

constexpr std::string_view kHeader = "mvreg-hive 1";
constexpr std::string_view kKeyPrefix = "key ";
constexpr std::string_view kValuePrefix = "  ";

// Control characters are escaped so that a line break inside a string cannot end its line, the
// quote because it closes the string, and the percent sign because it starts an escape. Bytes from
// 0x80 up pass unchanged, which keeps UTF-8 text readable.
bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == '%' || c == '"';
}

void AppendQuoted(std::string_view text, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out->push_back('"');
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // A line feed, 0x0A, becomes "%0A": the high half gives 0 and the low half 10, which is "A".
    // The text 50% is stored as "50%25".
    if (NeedsEscape(c)) {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 0xf]);
    } else {
      out->push_back(ch);
    }
  }
  out->push_back('"');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string at the start of `*line` and advances past it.
bool ReadQuoted(std::string_view* line, std::string* out) {
  // Works on a copy of the view, so *line moves only on success; `out` may hold part of the text
  // after a failure.
  std::string_view s = *line;
  if (s.empty() || s.front() != '"') return false;
  s.remove_prefix(1);
  out->clear();
  while (!s.empty() && s.front() != '"') {
    const auto c = static_cast<unsigned char>(s.front());
    if (c == '%') {
      // An escape takes three characters, and this test keeps s[1] and s[2] inside the line.
      if (s.size() < 3) return false;
      const int hi = HexDigit(s[1]);
      const int lo = HexDigit(s[2]);
      if (hi < 0 || lo < 0) return false;
      out->push_back(static_cast<char>(hi * 16 + lo));
      s.remove_prefix(3);
    } else if (NeedsEscape(c)) {
      return false;  // a raw control character or quote cannot appear here
    } else {
      out->push_back(s.front());
      s.remove_prefix(1);
    }
  }
  if (s.empty()) return false;  // no closing quote
  s.remove_prefix(1);
  *line = s;
  return true;
}

void AppendValue(const std::string& name, const RegistryValue& value, std::string* out) {
  out->append(kValuePrefix);
  AppendQuoted(name, out);
  if (const auto* text = std::get_if<std::string>(&value)) {
    out->append(" sz ");
    AppendQuoted(*text, out);
  } else if (const auto* dword = std::get_if<uint32_t>(&value)) {
    out->append(" dword ");
    out->append(std::to_string(*dword));
  } else {
    static constexpr char kHex[] = "0123456789abcdef";
    out->append(" binary");
    const auto& bytes = std::get<RegistryBinary>(value);
    // Empty data ends the line right after the word "binary", without a space; the parser takes
    // exactly that form as an empty value.
    if (!bytes.empty()) out->push_back(' ');
    for (const uint8_t b : bytes) {
      out->push_back(kHex[b >> 4]);
      out->push_back(kHex[b & 0xf]);
    }
  }
  out->push_back('\n');
}

// Expects the line without its indent and consumes it from the front. Each type must use up the
// rest of the line, so trailing characters are an error.
bool ParseValueLine(std::string_view line, std::string* name, RegistryValue* value,
                    std::string* error) {
  if (!ReadQuoted(&line, name)) {
    *error = "bad value name";
    return false;
  }
  if (line.substr(0, 4) == " sz ") {
    line.remove_prefix(4);
    std::string text;
    if (!ReadQuoted(&line, &text) || !line.empty()) {
      *error = "bad string value";
      return false;
    }
    *value = std::move(text);
    return true;
  }
  if (line.substr(0, 7) == " dword ") {
    line.remove_prefix(7);
    uint32_t number = 0;
    const char* end = line.data() + line.size();
    auto [p, ec] = std::from_chars(line.data(), end, number);
    // from_chars reports overflow through ec, so 4294967296 is refused rather than wrapped, and p
    // != end catches text such as "12x". It takes no sign or leading space either.
    if (line.empty() || ec != std::errc() || p != end) {
      *error = "bad dword value";
      return false;
    }
    *value = number;
    return true;
  }
  if (line.substr(0, 7) == " binary") {
    line.remove_prefix(7);
    RegistryBinary bytes;
    if (!line.empty()) {
      // A space plus two digits for each byte makes an odd length: " 0aff" has 5 characters and
      // gives 2 bytes. The minimum of 3 rejects a lone space, and the odd length keeps line[i + 1]
      // in range below.
      if (line.front() != ' ' || line.size() % 2 != 1 || line.size() < 3) {
        *error = "bad binary value";
        return false;
      }
      line.remove_prefix(1);
      for (size_t i = 0; i < line.size(); i += 2) {
        const int hi = HexDigit(line[i]);
        const int lo = HexDigit(line[i + 1]);
        if (hi < 0 || lo < 0) {
          *error = "bad binary value";
          return false;
        }
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
      }
    }
    *value = std::move(bytes);
    return true;
  }
  *error = "unknown value type";
  return false;
}

}  // namespace

// Drops empty parts, so "\A\\B\" becomes "A\B", and a path of separators alone becomes the empty
// root path. Letter case is left as it is.
std::string NormalizeKeyPath(std::string_view path) {
  std::string result;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (!result.empty()) result.push_back('\\');
      result.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return result;
}

RegistryKeyData* RegistryHiveData::Find(std::string_view path) {
  for (RegistryKeyData& key : keys) {
    if (EqualsNoCase(key.path, path)) return &key;
  }
  return nullptr;
}

const RegistryKeyData* RegistryHiveData::Find(std::string_view path) const {
  // The cast is sound because the other Find changes nothing; the result becomes const again on
  // return.
  return const_cast<RegistryHiveData*>(this)->Find(path);
}

RegistryKeyData& RegistryHiveData::FindOrCreate(std::string_view path) {
  if (RegistryKeyData* key = Find(path)) return *key;
  // The root exists implicitly; it is listed only once it holds values.
  const size_t slash = path.rfind('\\');
  // Parents are added first, so "A\B\C" on an empty hive stores "A", "A\B" and "A\B\C" in that
  // order. Listing subkeys relies on this, since it looks only at stored paths. The recursion ends
  // at a path without a separator.
  if (slash != std::string_view::npos) FindOrCreate(path.substr(0, slash));
  keys.push_back(RegistryKeyData{std::string(path), {}});
  return keys.back();
}

std::string SerializeHive(const RegistryHiveData& hive) {
  std::string out(kHeader);
  out.push_back('\n');
  for (const RegistryKeyData& key : hive.keys) {
    out.append(kKeyPrefix);
    AppendQuoted(key.path, &out);
    out.push_back('\n');
    // The values carry no key name of their own; they belong to the key line above them, so they
    // must follow it directly.
    for (const auto& [name, value] : key.values) AppendValue(name, value, &out);
  }
  return out;
}

// On failure `out` keeps the keys read before the bad line, and the caller has to discard them.
bool ParseHiveText(std::string_view text, RegistryHiveData* out, std::string* error) {
  out->keys.clear();
  size_t line_number = 0;
  std::string current;  // path of the key the value lines belong to
  bool have_key = false;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    // A file cut off in mid-line is refused here. Otherwise "dword 123" cut to "dword 12" would
    // load as a valid but wrong number.
    if (newline == std::string_view::npos) {
      *error = "file does not end with a line break";
      return false;
    }
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    ++line_number;
    const std::string where = "line " + std::to_string(line_number) + ": ";
    if (line_number == 1) {
      if (line != kHeader) {
        *error = where + "not a registry hive";
        return false;
      }
      continue;
    }
    if (line.empty()) continue;
    if (line.substr(0, kKeyPrefix.size()) == kKeyPrefix) {
      line.remove_prefix(kKeyPrefix.size());
      std::string path;
      if (!ReadQuoted(&line, &path) || !line.empty()) {
        *error = where + "bad key line";
        return false;
      }
      // Brings hand-edited paths into the form that lookups use. A key whose parents have no lines
      // of their own gets them from FindOrCreate.
      current = NormalizeKeyPath(path);
      out->FindOrCreate(current);
      have_key = true;
      continue;
    }
    if (line.substr(0, kValuePrefix.size()) == kValuePrefix) {
      line.remove_prefix(kValuePrefix.size());
      std::string name;
      RegistryValue value;
      std::string reason;
      // Tracked by a flag, because an empty `current` is also the valid path of the root.
      if (!have_key) {
        *error = where + "value before any key";
        return false;
      }
      if (!ParseValueLine(line, &name, &value, &reason)) {
        *error = where + reason;
        return false;
      }
      auto& values = out->FindOrCreate(current).values;
      bool replaced = false;
      // When a name occurs twice under a key, the later value wins but stays in the place and
      // spelling of the first.
      for (auto& [existing, stored] : values) {
        if (EqualsNoCase(existing, name)) {
          stored = std::move(value);
          replaced = true;
          break;
        }
      }
      if (!replaced) values.emplace_back(std::move(name), std::move(value));
      continue;
    }
    *error = where + "unknown line";
    return false;
  }
  // Empty text never enters the loop, so the header check there cannot catch it.
  if (line_number == 0) {
    *error = "empty file";
    return false;
  }
  return true;
}

}  // namespace mv
