/*
 * Parses one JSON text into a JsonValue tree in a single forward pass without backtracking.
 * ParseJson checks the size and runs a Reader, whose ReadValue looks at one character and hands
 * over to the matching read method; objects and arrays call back into ReadValue for their
 * contents. The methods share the position pos_, each leaving it just past what it consumed. The
 * first failure records its text and offset in error_, and the false result then passes up through
 * all callers unchanged.
 */
#include "tools/valdock_client/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "platform/utf8.h"

namespace mv {
namespace {

// A recursive-descent reader over one text. Every read checks the bounds of
// the text; the depth counter bounds the recursion.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool ReadDocument(JsonValue* out) {
    SkipSpace();
    if (!ReadValue(out, 0)) return false;
    SkipSpace();
    // This also catches a word that runs on: "truex" reads as true and then fails at the x.
    if (pos_ != text_.size()) return Fail("unexpected text after the value");
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  // Reports the current pos_, so a method must have pos_ on the offending byte before it calls
  // this. Returning false lets callers fail in one statement.
  bool Fail(const std::string& what) {
    error_ = "at byte " + std::to_string(pos_) + ": " + what;
    return false;
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Needs a preceding AtEnd() check, as it does none itself.
  char Peek() const { return text_[pos_]; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      ++pos_;
    }
  }

  bool ReadLiteral(std::string_view word) {
    // substr shortens itself at the end of the text, so a cut-off "tru" compares unequal and is
    // not read past.
    if (text_.substr(pos_, word.size()) != word) return Fail("unknown word");
    pos_ += word.size();
    return true;
  }

  // `depth` is the number of containers already open around this value, 0 at the top. With the
  // limit at 64, the 64th nested bracket is read with depth 64 and passes, and the 65th is
  // refused.
  bool ReadValue(JsonValue* out, int depth) {
    if (AtEnd()) return Fail("a value is missing");
    switch (Peek()) {
      case '{': return ReadObject(out, depth + 1);
      case '[': return ReadArray(out, depth + 1);
      case '"': {
        std::string text;
        if (!ReadString(&text)) return false;
        *out = JsonValue::String(std::move(text));
        return true;
      }
      case 't':
        if (!ReadLiteral("true")) return false;
        *out = JsonValue::Bool(true);
        return true;
      case 'f':
        if (!ReadLiteral("false")) return false;
        *out = JsonValue::Bool(false);
        return true;
      case 'n':
        if (!ReadLiteral("null")) return false;
        *out = JsonValue();
        return true;
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return ReadNumber(out);
        return Fail("unexpected character");
    }
  }

  bool ReadObject(JsonValue* out, int depth) {
    if (depth > kMaxJsonDepth) return Fail("nested too deeply");
    ++pos_;  // '{'
    JsonValue object = JsonValue::MakeObject();
    SkipSpace();
    // The empty object is handled apart because the loop below insists on a key. That is also why
    // a comma before '}' is refused: {"a": 1,} fails with "expected a key in double quotes".
    if (!AtEnd() && Peek() == '}') {
      ++pos_;
      *out = std::move(object);
      return true;
    }
    while (true) {
      SkipSpace();
      if (AtEnd() || Peek() != '"') return Fail("expected a key in double quotes");
      std::string key;
      if (!ReadString(&key)) return false;
      // Find scans the members read so far, so the work grows with the square of the key count.
      // Add makes no such check, so uniqueness rests on this line.
      if (object.Find(key) != nullptr) return Fail("duplicate key \"" + key + "\"");
      SkipSpace();
      if (AtEnd() || Peek() != ':') return Fail("expected ':'");
      ++pos_;
      SkipSpace();
      JsonValue value;
      if (!ReadValue(&value, depth)) return false;
      object.Add(std::move(key), std::move(value));
      SkipSpace();
      if (AtEnd()) return Fail("unterminated object");
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() != '}') return Fail("expected ',' or '}'");
      ++pos_;
      *out = std::move(object);
      return true;
    }
  }

  bool ReadArray(JsonValue* out, int depth) {
    if (depth > kMaxJsonDepth) return Fail("nested too deeply");
    ++pos_;  // '['
    JsonValue array = JsonValue::MakeArray();
    SkipSpace();
    // As with objects, only a bracket right after the opening one closes an empty array; [1,]
    // fails in ReadValue at the ']'.
    if (!AtEnd() && Peek() == ']') {
      ++pos_;
      *out = std::move(array);
      return true;
    }
    while (true) {
      SkipSpace();
      JsonValue item;
      if (!ReadValue(&item, depth)) return false;
      array.Append(std::move(item));
      SkipSpace();
      if (AtEnd()) return Fail("unterminated array");
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() != ']') return Fail("expected ',' or ']'");
      ++pos_;
      *out = std::move(array);
      return true;
    }
  }

  bool ReadHex4(uint32_t* code) {
    // The subtraction cannot wrap, since pos_ never exceeds the text size.
    if (text_.size() - pos_ < 4) return Fail("short \\u escape");
    *code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_ + i];
      uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return Fail("bad hexadecimal digit in \\u escape");
      }
      *code = (*code << 4) | digit;
    }
    pos_ += 4;
    return true;
  }

  // The backslash has already been consumed by ReadString.
  bool ReadEscape(std::string* out) {
    if (AtEnd()) return Fail("unterminated string");
    const char c = text_[pos_++];
    switch (c) {
      case '"': out->push_back('"'); return true;
      case '\\': out->push_back('\\'); return true;
      case '/': out->push_back('/'); return true;
      case 'b': out->push_back('\b'); return true;
      case 'f': out->push_back('\f'); return true;
      case 'n': out->push_back('\n'); return true;
      case 'r': out->push_back('\r'); return true;
      case 't': out->push_back('\t'); return true;
      case 'u': break;
      // Steps back so that the reported offset is that of the unknown character.
      default: --pos_; return Fail("unknown escape");
    }
    uint32_t code;
    if (!ReadHex4(&code)) return false;
    // A low half is valid only straight after a high one, where the branch below consumes it, so
    // one met here stands alone.
    if (code >= 0xDC00 && code <= 0xDFFF) return Fail("lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u") return Fail("high surrogate without its low half");
      pos_ += 2;
      uint32_t low;
      if (!ReadHex4(&low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return Fail("high surrogate without its low half");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(code, out);
    return true;
  }

  // Appends to `out`, so callers pass an empty string.
  bool ReadString(std::string* out) {
    ++pos_;  // opening quote
    while (true) {
      if (AtEnd()) return Fail("unterminated string");
      // The cast matters where char is signed: bytes from 0x80 up would be negative and be taken
      // for control characters below.
      const unsigned char c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        ++pos_;
        if (!ReadEscape(out)) return false;
      } else if (c < 0x20) {
        return Fail("control character in string");
      } else if (c < 0x80) {
        out->push_back(static_cast<char>(c));
        ++pos_;
      } else {
        // The whole sequence is checked and copied at once, so pos_ never stops inside a
        // character. A length of 0 also covers a sequence cut off by the end of the text.
        const size_t length = Utf8SequenceLength(text_, pos_);
        if (length == 0) return Fail("invalid UTF-8 in string");
        out->append(text_.substr(pos_, length));
        pos_ += length;
      }
    }
  }

  bool IsDigit() const { return !AtEnd() && Peek() >= '0' && Peek() <= '9'; }

  // Walks the JSON grammar first and converts afterwards, because from_chars accepts forms that
  // JSON forbids, such as 012.
  bool ReadNumber(JsonValue* out) {
    const size_t start = pos_;
    bool whole = true;
    if (Peek() == '-') ++pos_;
    if (!IsDigit()) return Fail("a digit is missing");
    if (Peek() == '0') {
      ++pos_;
      if (IsDigit()) return Fail("leading zero");
    } else {
      while (IsDigit()) ++pos_;
    }
    if (!AtEnd() && Peek() == '.') {
      // A fraction or exponent makes the value a double even when it is whole, so 5.0 does not
      // become the integer 5.
      whole = false;
      ++pos_;
      if (!IsDigit()) return Fail("a digit is missing after '.'");
      while (IsDigit()) ++pos_;
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      whole = false;
      ++pos_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++pos_;
      if (!IsDigit()) return Fail("a digit is missing in the exponent");
      while (IsDigit()) ++pos_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (whole) {
      int64_t integer = 0;
      const auto result = std::from_chars(first, last, integer);
      // 9223372036854775808, one above the largest int64_t, fails here with a range error and is
      // converted again below as a double.
      if (result.ec == std::errc() && result.ptr == last) {
        *out = JsonValue::Integer(integer);
        return true;
      }
      // Too large for 64 bits: it stays a number.
    }
    double number = 0;
    const auto result = std::from_chars(first, last, number);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(number)) {
      // Goes back to the start of the number, so the error names where it begins and not where it
      // ends.
      pos_ = start;
      return Fail("number out of range");
    }
    *out = JsonValue::Number(number);
    return true;
  }

  // A view, so the caller's text must outlive the reader; the strings put into the result are
  // copies.
  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

bool ParseJson(std::string_view text, JsonValue* out, std::string* error) {
  if (text.size() > kMaxJsonTextBytes) {
    if (error) *error = "the line is longer than " + std::to_string(kMaxJsonTextBytes) + " bytes";
    return false;
  }
  Reader reader(text);
  // Parsing into a local keeps a half-read tree out of `*out` when a later part of the text fails.
  JsonValue value;
  if (!reader.ReadDocument(&value)) {
    if (error) *error = reader.error();
    return false;
  }
  *out = std::move(value);
  return true;
}

}  // namespace mv
