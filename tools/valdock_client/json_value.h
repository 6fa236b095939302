#ifndef MV_TOOLS_VALDOCK_CLIENT_JSON_VALUE_H_
#define MV_TOOLS_VALDOCK_CLIENT_JSON_VALUE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv {

// One JSON value as the client reads and writes it. Numbers keep whether
// they were written as integers: the client maps integers and other numbers
// to different automation types, so 2 and 2.0 must stay apart. Objects keep
// their keys in the order they were written (output reads like the input).
// A value type; not thread-safe.
class JsonValue {
 public:
  enum class Kind { kNull, kBool, kInteger, kNumber, kString, kArray, kObject };
  using Array = std::vector<JsonValue>;
  using Member = std::pair<std::string, JsonValue>;
  using Object = std::vector<Member>;

  // null.
  JsonValue() = default;

  static JsonValue Bool(bool v);
  static JsonValue Integer(int64_t v);
  // A number written with a fraction or exponent. Non-finite values have no
  // JSON form and are written as null.
  static JsonValue Number(double v);
  static JsonValue String(std::string v);
  static JsonValue MakeArray(Array items = {});
  static JsonValue MakeObject(Object members = {});

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  bool IsBool() const { return kind_ == Kind::kBool; }
  bool IsInteger() const { return kind_ == Kind::kInteger; }
  // Integers and other numbers.
  bool IsNumber() const { return kind_ == Kind::kInteger || kind_ == Kind::kNumber; }
  bool IsString() const { return kind_ == Kind::kString; }
  bool IsArray() const { return kind_ == Kind::kArray; }
  bool IsObject() const { return kind_ == Kind::kObject; }

  // Accessors give false / 0 / empty for a value of another kind.
  bool AsBool() const { return kind_ == Kind::kBool && bool_; }
  int64_t AsInteger() const { return kind_ == Kind::kInteger ? int_ : 0; }
  // Integers converted to double too.
  double AsNumber() const;
  const std::string& AsString() const { return string_; }
  const Array& AsArray() const { return array_; }
  const Object& AsObject() const { return object_; }

  // The member `key` of an object; nullptr when absent or not an object.
  const JsonValue* Find(std::string_view key) const;
  // Appends a member to an object (keys are not checked for duplicates:
  // the writer's callers build each object once).
  JsonValue& Add(std::string key, JsonValue value);
  // Appends an item to an array.
  JsonValue& Append(JsonValue value);

  // The compact one-line text: `{"ok": true, "hr": "0x00000000"}`. Text is
  // UTF-8; bytes that do not form UTF-8 are written as U+FFFD so that the
  // output is always valid JSON. Numbers always read back as the same kind:
  // a whole double is written with ".0".
  std::string Write() const;

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  void WriteTo(std::string* out) const;

  Kind kind_ = Kind::kNull;
  bool bool_ = false;
  int64_t int_ = 0;
  double number_ = 0;
  std::string string_;
  Array array_;
  Object object_;
};

// Appends `text` as a JSON string literal with quotes and escapes.
void WriteJsonString(std::string_view text, std::string* out);

// The length of the well-formed UTF-8 sequence that starts at `pos` of
// `text` (1 to 4), or 0 when the bytes there are no such sequence (overlong
// forms, surrogates and code points above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view text, size_t pos);

}  // namespace mv

#endif  // MV_TOOLS_VALDOCK_CLIENT_JSON_VALUE_H_
