/*
 * Implements a tagged value whose tag vt_ decides which storage counts: int_ for integers,
 * booleans, currency and error codes, real_ for floating point and dates, text_ for strings,
 * array_ for an owned array. Constructors and factories set tag and storage together. The typed
 * readers check the tag and convert nothing, while comparison and debug text choose the storage by
 * tag.
 */
#include "platform/variant.h"

#include <cstdio>
#include <cstring>

#include "platform/safe_array.h"

namespace mv {

namespace {

// Allocated once and never deleted, so references handed out by String() stay valid even while
// static objects are being destroyed at exit.
const Bstr& NullBstr() {
  static const Bstr* const kNull = new Bstr();
  return *kNull;
}

const SafeArray& EmptyArray() {
  static const SafeArray* const kEmpty = new SafeArray();
  return *kEmpty;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

Variant::Variant() = default;
Variant::~Variant() = default;

// The array is cloned, so changes made through one Variant's MutableArray() do not show in the
// other.
Variant::Variant(const Variant& other)
    : vt_(other.vt_), int_(other.int_), real_(other.real_), text_(other.text_),
      array_(other.array_ ? std::make_unique<SafeArray>(*other.array_) : nullptr) {}

Variant::Variant(Variant&& other) noexcept
    : vt_(other.vt_), int_(other.int_), real_(other.real_), text_(std::move(other.text_)),
      array_(std::move(other.array_)) {
  // Moving has already left array_ null, so the tag must be reset too, or the source would still
  // be marked as an array.
  other.vt_ = VT_EMPTY;
  other.int_ = 0;
  other.real_ = 0;
  other.text_ = Bstr();
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The copy is finished before this object changes, so an allocation that throws while copying
    // leaves the old value intact.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without this check a self-move would end by resetting its own value to empty.
  if (this != &other) {
    vt_ = other.vt_;
    int_ = other.int_;
    real_ = other.real_;
    text_ = std::move(other.text_);
    array_ = std::move(other.array_);
    other.vt_ = VT_EMPTY;
    other.int_ = 0;
    other.real_ = 0;
    other.text_ = Bstr();
  }
  return *this;
}

Variant::Variant(int8_t v) : vt_(VT_I1), int_(v) {}
Variant::Variant(int16_t v) : vt_(VT_I2), int_(v) {}
Variant::Variant(int32_t v) : vt_(VT_I4), int_(v) {}
Variant::Variant(int64_t v) : vt_(VT_I8), int_(v) {}
Variant::Variant(uint8_t v) : vt_(VT_UI1), int_(v) {}
Variant::Variant(uint32_t v) : vt_(VT_UI4), int_(v) {}
Variant::Variant(float v) : vt_(VT_R4), real_(v) {}
Variant::Variant(double v) : vt_(VT_R8), real_(v) {}
Variant::Variant(bool v) : vt_(VT_BOOL), int_(v ? VARIANT_TRUE : VARIANT_FALSE) {}
Variant::Variant(Bstr v) : vt_(VT_BSTR), text_(std::move(v)) {}

Variant::Variant(const SafeArray& array)
    : vt_(static_cast<VARTYPE>(VT_ARRAY | array.ElementType())),
      array_(std::make_unique<SafeArray>(array)) {}

// The tag has to be initialised before array_, because the element type must be read before the
// array is moved from.
Variant::Variant(SafeArray&& array)
    : vt_(static_cast<VARTYPE>(VT_ARRAY | array.ElementType())),
      array_(std::make_unique<SafeArray>(std::move(array))) {}

Variant Variant::Null() {
  Variant v;
  v.vt_ = VT_NULL;
  return v;
}

Variant Variant::Currency(int64_t raw) {
  Variant v;
  v.vt_ = VT_CY;
  v.int_ = raw;
  return v;
}

Variant Variant::Date(double ole_date) {
  Variant v;
  v.vt_ = VT_DATE;
  v.real_ = ole_date;
  return v;
}

Variant Variant::Error(HRESULT scode) {
  Variant v;
  v.vt_ = VT_ERROR;
  v.int_ = scode;
  return v;
}

Variant Variant::Missing() { return Error(DISP_E_PARAMNOTFOUND); }

// Keeps the number as given: 1 stays 1 and compares unequal to VARIANT_TRUE, which is -1.
Variant Variant::FromVariantBool(VARIANT_BOOL b) {
  Variant v;
  v.vt_ = VT_BOOL;
  v.int_ = b;
  return v;
}

// A reader whose type differs from the tag gives zero, even where the number would fit: I4() on a
// VT_I2 holding 5 returns 0.
int8_t Variant::I1() const { return vt_ == VT_I1 ? static_cast<int8_t>(int_) : 0; }
int16_t Variant::I2() const { return vt_ == VT_I2 ? static_cast<int16_t>(int_) : 0; }
int32_t Variant::I4() const { return vt_ == VT_I4 ? static_cast<int32_t>(int_) : 0; }
int64_t Variant::I8() const { return vt_ == VT_I8 ? int_ : 0; }
uint8_t Variant::Ui1() const { return vt_ == VT_UI1 ? static_cast<uint8_t>(int_) : 0; }
uint32_t Variant::Ui4() const { return vt_ == VT_UI4 ? static_cast<uint32_t>(int_) : 0; }
float Variant::R4() const { return vt_ == VT_R4 ? static_cast<float>(real_) : 0.0f; }
double Variant::R8() const { return vt_ == VT_R8 ? real_ : 0.0; }
VARIANT_BOOL Variant::Bool() const {
  return vt_ == VT_BOOL ? static_cast<VARIANT_BOOL>(int_) : VARIANT_FALSE;
}
int64_t Variant::CurrencyBits() const { return vt_ == VT_CY ? int_ : 0; }
double Variant::Date() const { return vt_ == VT_DATE ? real_ : 0.0; }
HRESULT Variant::Scode() const { return vt_ == VT_ERROR ? static_cast<HRESULT>(int_) : S_OK; }
const Bstr& Variant::String() const { return vt_ == VT_BSTR ? text_ : NullBstr(); }
// Goes by the pointer rather than the tag, so a value without an array yields the shared empty
// one; MutableArray() returns null then.
const SafeArray& Variant::Array() const { return array_ ? *array_ : EmptyArray(); }
SafeArray* Variant::MutableArray() { return array_.get(); }

bool operator==(const Variant& a, const Variant& b) {
  // Equal numbers under different tags are different values: VT_I2 5 is not VT_I4 5.
  if (a.vt_ != b.vt_) return false;
  if (a.IsArray()) return a.Array() == b.Array();
  switch (a.vt_) {
    case VT_R4: case VT_R8: case VT_DATE: return SameBits(a.real_, b.real_);
    case VT_BSTR: return a.text_ == b.text_;
    // Empty and Null values land here as well, so int_ must be 0 in them for two empties to match,
    // as the move operations leave it.
    default: return a.int_ == b.int_;
  }
}

std::string Variant::DebugString() const {
  std::string text = VarTypeName(vt_);
  char buffer[64];
  // Arrays are handled before the switch because their tag carries the VT_ARRAY bit and would
  // match none of the cases.
  if (IsArray()) return text + " " + Array().DebugString();
  switch (vt_) {
    case VT_EMPTY: case VT_NULL: return text;
    case VT_R4: case VT_R8: case VT_DATE:
      // Seventeen significant digits are enough to restore a double exactly; 0.1 shows as
      // 0.10000000000000001.
      std::snprintf(buffer, sizeof buffer, " %.17g", real_);
      return text + buffer;
    case VT_BSTR:
      return text + (text_.IsNull() ? " null" : " \"" + text_.Text() + "\"");
    case VT_ERROR:
      return text + " " + HResultHex(static_cast<HRESULT>(int_));
    default:
      // Shows the stored integer unscaled: a currency of 1.5 prints "VT_CY 15000" and a true
      // boolean "VT_BOOL -1".
      return text + " " + std::to_string(int_);
  }
}

}  // namespace mv
