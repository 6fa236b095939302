/*
 * Holds one JSON value as a kind tag plus a field per kind, and turns it back into text. The
 * factories set the tag together with its field, and the accessors, the comparison and the writer
 * go by the tag to decide which field counts. Write recurses through WriteTo, which appends
 * everything to a single string, and WriteJsonString escapes both keys and string values.
 * Utf8SequenceLength is the shared UTF-8 check: the reader refuses input by it, the writer
 * replaces bad bytes by it.
 */
#include "tools/valdock_client/json_value.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace mv {

JsonValue JsonValue::Bool(bool v) {
  JsonValue value;
  value.kind_ = Kind::kBool;
  value.bool_ = v;
  return value;
}

JsonValue JsonValue::Integer(int64_t v) {
  JsonValue value;
  value.kind_ = Kind::kInteger;
  value.int_ = v;
  return value;
}

JsonValue JsonValue::Number(double v) {
  JsonValue value;
  value.kind_ = Kind::kNumber;
  value.number_ = v;
  return value;
}

JsonValue JsonValue::String(std::string v) {
  JsonValue value;
  value.kind_ = Kind::kString;
  value.string_ = std::move(v);
  return value;
}

JsonValue JsonValue::MakeArray(Array items) {
  JsonValue value;
  value.kind_ = Kind::kArray;
  value.array_ = std::move(items);
  return value;
}

JsonValue JsonValue::MakeObject(Object members) {
  JsonValue value;
  value.kind_ = Kind::kObject;
  value.object_ = std::move(members);
  return value;
}

// An integer is converted, which can round it beyond 2^53. Kinds that are not numeric give 0.0, so
// a caller who must tell them from a real zero has to check the kind first.
double JsonValue::AsNumber() const {
  if (kind_ == Kind::kInteger) return static_cast<double>(int_);
  return kind_ == Kind::kNumber ? number_ : 0.0;
}

// A linear search that returns the first match, or null for a value that is no object. The pointer
// leads into object_, and a later Add can move the members, so it should not be kept across one.
const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind_ != Kind::kObject) return nullptr;
  for (const Member& member : object_) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

// Checks neither the kind nor whether the key exists. On a value of another kind the member is
// stored, but Find and Write pass over it. Returning *this allows chained calls.
JsonValue& JsonValue::Add(std::string key, JsonValue value) {
  object_.emplace_back(std::move(key), std::move(value));
  return *this;
}

JsonValue& JsonValue::Append(JsonValue value) {
  array_.push_back(std::move(value));
  return *this;
}

std::string JsonValue::Write() const {
  std::string out;
  WriteTo(&out);
  return out;
}

void JsonValue::WriteTo(std::string* out) const {
  switch (kind_) {
    case Kind::kNull:
      out->append("null");
      return;
    case Kind::kBool:
      out->append(bool_ ? "true" : "false");
      return;
    case Kind::kInteger: {
      // The longest int64_t, -9223372036854775808, takes 20 characters, and to_chars adds no
      // terminator.
      char buffer[24];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, int_);
      out->append(buffer, result.ptr);
      return;
    }
    case Kind::kNumber: {
      // JSON has no notation for NaN or infinity.
      if (!std::isfinite(number_)) {
        out->append("null");
        return;
      }
      char buffer[32];
      // Gives the shortest text that reads back as the same double. 5.0 comes out as "5" and gets
      // ".0" added below, while 1e+300 already has an 'e' and stays as it is.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, number_);
      const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
      out->append(text);
      // A whole double must not read back as an integer.
      if (text.find_first_of(".e") == std::string_view::npos) out->append(".0");
      return;
    }
    case Kind::kString:
      WriteJsonString(string_, out);
      return;
    case Kind::kArray: {
      out->push_back('[');
      for (size_t i = 0; i < array_.size(); ++i) {
        if (i > 0) out->append(", ");
        array_[i].WriteTo(out);
      }
      out->push_back(']');
      return;
    }
    case Kind::kObject: {
      out->push_back('{');
      for (size_t i = 0; i < object_.size(); ++i) {
        if (i > 0) out->append(", ");
        WriteJsonString(object_[i].first, out);
        out->append(": ");
        object_[i].second.WriteTo(out);
      }
      out->push_back('}');
      return;
    }
  }
}

bool operator==(const JsonValue& a, const JsonValue& b) {
  // Integer 1 and number 1.0 are therefore unequal, although AsNumber gives the same for both.
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case JsonValue::Kind::kNull: return true;
    case JsonValue::Kind::kBool: return a.bool_ == b.bool_;
    case JsonValue::Kind::kInteger: return a.int_ == b.int_;
    // Compares bits, not values: a NaN equals an identical NaN, and 0.0 differs from -0.0.
    case JsonValue::Kind::kNumber: return std::memcmp(&a.number_, &b.number_, sizeof a.number_) == 0;
    case JsonValue::Kind::kString: return a.string_ == b.string_;
    case JsonValue::Kind::kArray: return a.array_ == b.array_;
    // Members are compared in order, so two objects with the same members in a different order are
    // unequal.
    case JsonValue::Kind::kObject: return a.object_ == b.object_;
  }
  return false;
}

// Gives the byte count of the well-formed sequence at `pos`, or 0 if there is none. It gathers the
// code point on the way, because some bad sequences show only in their value: E2 82 AC yields 2,
// then 0x82, then 0x20AC, and passes with length 3.
size_t Utf8SequenceLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length;
  uint32_t code;
  // Leads 0xC0 and 0xC1 could only start overlong forms, so excluding them here spares two-byte
  // sequences the value check below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads `length` bytes without checking bounds.
  if (text.size() - pos < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Refuses overlong forms and surrogates: E0 80 80 would decode to 0.
  if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return 0;
  // F4 90 80 80 has an acceptable lead but decodes to 0x110000, past the last code point.
  if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return 0;
  return length;
}

void WriteJsonString(std::string_view text, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        out->append("\xEF\xBF\xBD");  // U+FFFD for a byte that is no UTF-8
        // Moves on by one byte only, so good text after a bad byte is kept. A cut-off E2 82 yields
        // two replacement characters.
        ++i;
      } else {
        out->append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    // Line ends are among the escaped characters, which keeps each written answer on a single
    // line.
    switch (c) {
      case '"': out->append("\\\""); break;
      case '\\': out->append("\\\\"); break;
      case '\n': out->append("\\n"); break;
      case '\r': out->append("\\r"); break;
      case '\t': out->append("\\t"); break;
      case '\b': out->append("\\b"); break;
      case '\f': out->append("\\f"); break;
      default:
        if (c < 0x20) {
          out->append("\\u00");
          out->push_back(kHex[c >> 4]);
          out->push_back(kHex[c & 0xF]);
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  out->push_back('"');
}

}  // namespace mv
