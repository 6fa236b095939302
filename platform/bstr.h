#ifndef MV_PLATFORM_BSTR_H_
#define MV_PLATFORM_BSTR_H_

#include <string>
#include <string_view>
#include <utility>

namespace mv {

// A string as it crosses an automation boundary: UTF-8 text that may also be
// null. Callers that pass an optional string rely on telling "not given"
// (null) from "given and empty", so the two stay apart here; Text() reads
// both as "". A value type: copies own their text.
class Bstr {
 public:
  // A null string.
  Bstr() = default;
  Bstr(std::string text) : null_(false), text_(std::move(text)) {}  // NOLINT: implicit by design
  Bstr(std::string_view text) : null_(false), text_(text) {}        // NOLINT
  // nullptr gives a null string.
  Bstr(const char* text) : null_(text == nullptr), text_(text ? text : "") {}  // NOLINT

  static Bstr Null() { return Bstr(); }

  bool IsNull() const { return null_; }
  // The text; "" for a null string.
  const std::string& Text() const { return text_; }
  // Length in bytes of the UTF-8 text; 0 for a null string.
  size_t Length() const { return text_.size(); }

  // Null equals only null; otherwise the texts compare byte for byte.
  friend bool operator==(const Bstr& a, const Bstr& b) {
    return a.null_ == b.null_ && a.text_ == b.text_;
  }

 private:
  bool null_ = true;
  std::string text_;
};

}  // namespace mv

#endif  // MV_PLATFORM_BSTR_H_
