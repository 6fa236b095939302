/*
 * Converts automation values to JSON and back. VariantToJson picks a bare JSON value where its
 * kind alone identifies the type, and otherwise wraps the output of PlainScalar or ArrayToJson in
 * an object that names it. VariantFromJson goes through ReadValue, which sends objects with an
 * "array" key to ReadArray and other typed objects to PlainToScalar; ReadArray calls back into
 * ReadValue for variant elements, with a depth that bounds the recursion. Both directions share
 * kTypeNames, so a type's written and accepted names cannot differ. Failures travel up as false
 * plus a text.
 */
#include "tools/valdock_client/variant_json.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/rpc/rpc_value_codec.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

// SafeArray::Create refuses more elements than this.
constexpr uint64_t kMaxArrayElements = uint64_t{1} << 28;

struct TypeName {
  std::string_view name;
  VARTYPE vt;
};

// Searched by name when reading and by type when writing, so names and types must both stay
// unique. "variant" is accepted only as an array element type; ReadValue refuses it for a single
// value.
constexpr TypeName kTypeNames[] = {
    {"empty", VT_EMPTY}, {"null", VT_NULL}, {"i1", VT_I1},     {"i2", VT_I2},
    {"i4", VT_I4},       {"i8", VT_I8},     {"ui1", VT_UI1},   {"ui4", VT_UI4},
    {"r4", VT_R4},       {"r8", VT_R8},     {"cy", VT_CY},     {"date", VT_DATE},
    {"bool", VT_BOOL},   {"bstr", VT_BSTR}, {"error", VT_ERROR}, {"variant", VT_VARIANT},
};

// Leaves `vt` untouched when the name is unknown.
bool TypeFromName(std::string_view name, VARTYPE* vt) {
  for (const TypeName& entry : kTypeNames) {
    if (entry.name == name) {
      *vt = entry.vt;
      return true;
    }
  }
  return false;
}

// Returns false so that a caller can set the text and leave in one statement; a null `error` drops
// the text.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

std::string Decimal(int64_t v) { return std::to_string(v); }

// JSON has no literal for NaN or the infinities, and JsonValue::Number would write them as null,
// so they become the strings that Real() reads back.
JsonValue RealToJson(double v) {
  if (std::isnan(v)) return JsonValue::String("NaN");
  if (std::isinf(v)) return JsonValue::String(v > 0 ? "Infinity" : "-Infinity");
  return JsonValue::Number(v);
}

// The bare JSON of a scalar of kind `value.vt()`, as it appears inside
// {"<type>": ...} and as an element of a typed array.
JsonValue PlainScalar(const Variant& value) {
  switch (value.vt()) {
    case VT_I1: return JsonValue::Integer(value.I1());
    case VT_I2: return JsonValue::Integer(value.I2());
    case VT_I4: return JsonValue::Integer(value.I4());
    case VT_UI1: return JsonValue::Integer(value.Ui1());
    case VT_UI4: return JsonValue::Integer(value.Ui4());
    // 64-bit values go out as strings because many JSON readers hold numbers as doubles, which are
    // exact only up to 2^53: 9007199254740993 would come back as 9007199254740992.
    case VT_I8: return JsonValue::String(Decimal(value.I8()));
    case VT_CY: return JsonValue::String(Decimal(value.CurrencyBits()));
    case VT_R4: return RealToJson(value.R4());
    case VT_R8: return RealToJson(value.R8());
    case VT_DATE: return RealToJson(value.Date());
    case VT_BOOL: {
      const VARIANT_BOOL b = value.Bool();
      // VARIANT_TRUE is -1. Another nonzero value, such as 1, is written as an integer, since a
      // plain true would read back as -1 and lose the difference.
      if (b == VARIANT_TRUE || b == VARIANT_FALSE) return JsonValue::Bool(b != 0);
      return JsonValue::Integer(b);
    }
    case VT_BSTR:
      // A null string becomes JSON null, which keeps it apart from an empty string, written "".
      if (value.String().IsNull()) return JsonValue();
      return JsonValue::String(value.String().Text());
    case VT_ERROR: {
      char buffer[16];
      // The cast to unsigned makes a negative code print as its 8 hex digits, e.g. 0x80020004;
      // with "0x" and the terminator that takes 11 of the 16 bytes.
      std::snprintf(buffer, sizeof buffer, "0x%08" PRIx32, static_cast<uint32_t>(value.Scode()));
      return JsonValue::String(buffer);
    }
    default: return JsonValue::Bool(true);  // VT_EMPTY, VT_NULL: the kind says all
  }
}

JsonValue Typed(std::string_view name, JsonValue plain) {
  return JsonValue::MakeObject().Add(std::string(name), std::move(plain));
}

// Writes the values as one flat list in storage order and adds "lbound" and "dims" only where the
// reader's defaults, one dimension starting at 0, would not rebuild the same bounds.
JsonValue ArrayToJson(const SafeArray& array) {
  JsonValue json = JsonValue::MakeObject();
  // An array without dimensions has no bounds, so it must leave before bounds.front() is used
  // below.
  if (array.Dims() == 0) {
    return json.Add("array", JsonValue::String("empty")).Add("values", JsonValue::MakeArray());
  }
  json.Add("array", JsonValue::String(std::string(VarTypeJsonName(array.ElementType()))));
  JsonValue values = JsonValue::MakeArray();
  const size_t count = array.ElementCount();
  for (size_t i = 0; i < count; ++i) {
    Variant element;
    // i < ElementCount(), so it cannot fail; an element left empty shows as such.
    (void)array.GetFlat(i, &element);
    // Variant elements each carry their own type and need the full form; for other arrays the type
    // stands once in "array" and the elements stay bare.
    values.Append(array.ElementType() == VT_VARIANT ? VariantToJson(element)
                                                    : PlainScalar(element));
  }
  json.Add("values", std::move(values));
  const auto& bounds = array.Bounds();
  bool zero_based = true;
  bool same_lower = true;
  for (const SafeArrayBound& b : bounds) {
    zero_based = zero_based && b.lower_bound == 0;
    same_lower = same_lower && b.lower_bound == bounds.front().lower_bound;
  }
  // Bounds 0,0 write nothing, 1,1 write the single number 1, and 0,1 write [0, 1]. The reader
  // applies a single number to each dimension.
  if (!zero_based) {
    if (same_lower) {
      json.Add("lbound", JsonValue::Integer(bounds.front().lower_bound));
    } else {
      JsonValue lower = JsonValue::MakeArray();
      for (const SafeArrayBound& b : bounds) lower.Append(JsonValue::Integer(b.lower_bound));
      json.Add("lbound", std::move(lower));
    }
  }
  // For one dimension the length of "values" already gives the count. Six values alone could be
  // 2x3 or 3x2, so more dimensions are written out.
  if (bounds.size() != 1) {
    JsonValue dims = JsonValue::MakeArray();
    for (const SafeArrayBound& b : bounds) dims.Append(JsonValue::Integer(b.elements));
    json.Add("dims", std::move(dims));
  }
  return json;
}

// Both limits are inclusive, and a number written 2.0 is refused because its kind is not integer.
// For i1, 300 fails with "300 is outside the i1 range -128..127". `out` is set only on success.
bool IntegerIn(const JsonValue& json, int64_t low, int64_t high, std::string_view type,
               int64_t* out, std::string* error) {
  if (!json.IsInteger()) return Fail(error, std::string(type) + " needs an integer");
  if (json.AsInteger() < low || json.AsInteger() > high) {
    return Fail(error, Decimal(json.AsInteger()) + " is outside the " + std::string(type) +
                           " range " + Decimal(low) + ".." + Decimal(high));
  }
  *out = json.AsInteger();
  return true;
}

// A 64-bit integer written as a decimal string (or, for convenience, as a
// JSON integer).
bool Integer64(const JsonValue& json, std::string_view type, int64_t* out, std::string* error) {
  if (json.IsInteger()) {
    *out = json.AsInteger();
    return true;
  }
  const std::string& text = json.AsString();
  if (json.IsString() && !text.empty()) {
    // from_chars reports out-of-range values through ec but stops quietly at the first character
    // it cannot use, so the end pointer is checked too: "12x" parses 12 and is still refused. It
    // also takes no leading space or plus sign.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *out);
    if (result.ec == std::errc() && result.ptr == text.data() + text.size()) return true;
  }
  return Fail(error, std::string(type) + " needs a 64-bit integer as a decimal string");
}

// Integers are accepted as well as other numbers, so {"r8": 2} gives 2.0. The three strings are
// the ones RealToJson writes and must match exactly, case included.
bool Real(const JsonValue& json, std::string_view type, double* out, std::string* error) {
  if (json.IsNumber()) {
    *out = json.AsNumber();
    return true;
  }
  if (json.IsString()) {
    const std::string& text = json.AsString();
    if (text == "NaN") *out = std::numeric_limits<double>::quiet_NaN();
    else if (text == "Infinity") *out = std::numeric_limits<double>::infinity();
    else if (text == "-Infinity") *out = -std::numeric_limits<double>::infinity();
    else return Fail(error, std::string(type) + " needs a number, \"NaN\" or \"Infinity\"");
    return true;
  }
  return Fail(error, std::string(type) + " needs a number");
}

// Reads the bare JSON of a scalar of kind `vt` (not VT_VARIANT).
bool PlainToScalar(VARTYPE vt, const JsonValue& json, Variant* out, std::string* error) {
  int64_t i = 0;
  double d = 0;
  const std::string_view name = VarTypeJsonName(vt);
  switch (vt) {
    case VT_I1:
      if (!IntegerIn(json, INT8_MIN, INT8_MAX, name, &i, error)) return false;
      *out = Variant(static_cast<int8_t>(i));
      return true;
    case VT_I2:
      if (!IntegerIn(json, INT16_MIN, INT16_MAX, name, &i, error)) return false;
      *out = Variant(static_cast<int16_t>(i));
      return true;
    case VT_I4:
      if (!IntegerIn(json, INT32_MIN, INT32_MAX, name, &i, error)) return false;
      *out = Variant(static_cast<int32_t>(i));
      return true;
    case VT_UI1:
      if (!IntegerIn(json, 0, UINT8_MAX, name, &i, error)) return false;
      *out = Variant(static_cast<uint8_t>(i));
      return true;
    case VT_UI4:
      if (!IntegerIn(json, 0, UINT32_MAX, name, &i, error)) return false;
      *out = Variant(static_cast<uint32_t>(i));
      return true;
    case VT_I8:
      if (!Integer64(json, name, &i, error)) return false;
      *out = Variant(i);
      return true;
    case VT_CY:
      if (!Integer64(json, name, &i, error)) return false;
      *out = Variant::Currency(i);
      return true;
    case VT_R4:
      if (!Real(json, name, &d, error)) return false;
      // Converting a finite double beyond the float range is undefined in C++, so it is refused
      // before the cast. NaN and the infinities have float forms and pass.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
        return Fail(error, "the value is outside the r4 range");
      }
      *out = Variant(static_cast<float>(d));
      return true;
    case VT_R8:
      if (!Real(json, name, &d, error)) return false;
      *out = Variant(d);
      return true;
    case VT_DATE:
      if (!Real(json, name, &d, error)) return false;
      *out = Variant::Date(d);
      return true;
    case VT_BOOL:
      if (json.IsBool()) {
        *out = Variant(json.AsBool());
        return true;
      }
      // The raw integer is kept as it is, so 1 stays 1 and does not turn into VARIANT_TRUE. The
      // range text from IntegerIn is replaced by one that also mentions true and false.
      if (!IntegerIn(json, INT16_MIN, INT16_MAX, name, &i, error)) {
        return Fail(error, "bool needs true, false or a 16-bit integer");
      }
      *out = Variant::FromVariantBool(static_cast<VARIANT_BOOL>(i));
      return true;
    case VT_BSTR:
      if (json.IsNull()) *out = Variant(Bstr::Null());
      else if (json.IsString()) *out = Variant(Bstr(json.AsString()));
      else return Fail(error, "bstr needs a string or null");
      return true;
    case VT_ERROR: {
      if (json.IsString()) {
        const std::string& text = json.AsString();
        uint32_t code = 0;
        // The length test leaves 1 to 8 digits after "0x", which fits 32 bits. The prefix is
        // skipped by hand because from_chars does not accept it in base 16.
        if (text.size() > 2 && text.size() <= 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
          const auto result = std::from_chars(text.data() + 2, text.data() + text.size(), code, 16);
          if (result.ec == std::errc() && result.ptr == text.data() + text.size()) {
            *out = Variant::Error(static_cast<HRESULT>(code));
            return true;
          }
        }
        return Fail(error, "error needs an HRESULT like \"0x80020004\"");
      }
      // The range spans signed and unsigned 32-bit spellings of the same code: -2147352572 and
      // 2147614724 both give 0x80020004.
      if (!IntegerIn(json, INT32_MIN, UINT32_MAX, name, &i, error)) return false;
      *out = Variant::Error(static_cast<HRESULT>(static_cast<uint32_t>(i)));
      return true;
    }
    case VT_NULL:
    case VT_EMPTY:
      // These types carry no data, so the only accepted content is the true that PlainScalar
      // writes for them.
      if (!json.IsBool() || !json.AsBool()) {
        return Fail(error, "write {\"" + std::string(name) + "\": true}");
      }
      *out = vt == VT_NULL ? Variant::Null() : Variant();
      return true;
    default:
      return Fail(error, "no value of this type can be written");
  }
}

// Declared ahead because ReadArray and ReadValue call each other.
bool ReadValue(const JsonValue& json, int depth, Variant* out, std::string* error);

// Stores `element` (already of the array's element type) at `flat`.
void StoreElement(SafeArray* array, size_t flat, Variant element) {
  // Elements<T>() must be asked for the C++ type that the array stores for its element type:
  // currency shares int64_t with i8, date shares double with r8, and a bool is stored as its
  // 16-bit raw value.
  switch (array->ElementType()) {
    case VT_I1: array->Elements<int8_t>()[flat] = element.I1(); break;
    case VT_UI1: array->Elements<uint8_t>()[flat] = element.Ui1(); break;
    case VT_I2: array->Elements<int16_t>()[flat] = element.I2(); break;
    case VT_BOOL: array->Elements<int16_t>()[flat] = element.Bool(); break;
    case VT_I4: array->Elements<int32_t>()[flat] = element.I4(); break;
    case VT_UI4: array->Elements<uint32_t>()[flat] = element.Ui4(); break;
    case VT_I8: array->Elements<int64_t>()[flat] = element.I8(); break;
    case VT_CY: array->Elements<int64_t>()[flat] = element.CurrencyBits(); break;
    case VT_R4: array->Elements<float>()[flat] = element.R4(); break;
    case VT_R8: array->Elements<double>()[flat] = element.R8(); break;
    case VT_DATE: array->Elements<double>()[flat] = element.Date(); break;
    case VT_BSTR: array->Elements<Bstr>()[flat] = element.String(); break;
    case VT_VARIANT: array->Elements<Variant>()[flat] = std::move(element); break;
    default: break;
  }
}

// Expects an object that has an "array" member; ReadValue checks this before calling, which is why
// `type` is used below without a null test.
bool ReadArray(const JsonValue& json, int depth, Variant* out, std::string* error) {
  // Unknown keys are refused first, so a misspelt "lbounds" is reported and not silently ignored.
  for (const JsonValue::Member& member : json.AsObject()) {
    if (member.first != "array" && member.first != "values" && member.first != "lbound" &&
        member.first != "dims") {
      return Fail(error, "an array takes only \"array\", \"values\", \"lbound\" and \"dims\", not \"" +
                             member.first + "\"");
    }
  }
  const JsonValue* type = json.Find("array");
  VARTYPE vt = VT_EMPTY;
  if (!type->IsString() || !TypeFromName(type->AsString(), &vt)) {
    return Fail(error, "unknown array element type");
  }
  const JsonValue* values = json.Find("values");
  if (values == nullptr || !values->IsArray()) return Fail(error, "an array needs \"values\": [...]");
  const JsonValue::Array& items = values->AsArray();
  // "empty" stands for the array without dimensions, the form ArrayToJson writes for it. It
  // differs from a one-dimensional array with zero elements, which keeps its element type and
  // bounds.
  if (vt == VT_EMPTY) {
    if (!items.empty() || json.Find("lbound") || json.Find("dims")) {
      return Fail(error, "an array of type empty holds nothing");
    }
    *out = Variant(SafeArray());
    return true;
  }
  if (!SafeArray::IsSupportedElementType(vt)) return Fail(error, "arrays of this type do not exist");

  std::vector<SafeArrayBound> bounds;
  if (const JsonValue* dims = json.Find("dims")) {
    if (!dims->IsArray() || dims->AsArray().empty() || dims->AsArray().size() > kMaxArrayDims) {
      return Fail(error, "\"dims\" needs 1 to " + std::to_string(kMaxArrayDims) + " counts");
    }
    for (const JsonValue& count : dims->AsArray()) {
      int64_t n = 0;
      // The upper limit also guarantees that the cast to uint32_t below loses nothing. A count of
      // 0 is allowed and makes the whole array empty.
      if (!IntegerIn(count, 0, kMaxArrayElements, "dims", &n, error)) return false;
      bounds.push_back(SafeArrayBound{static_cast<uint32_t>(n), 0});
    }
  } else {
    // Without "dims" the list is one dimension. The clamp keeps an enormous list from wrapping to
    // a small count; the total check below then rejects it.
    bounds.push_back(SafeArrayBound{static_cast<uint32_t>(std::min<size_t>(items.size(), UINT32_MAX)), 0});
  }
  uint64_t total = 1;
  for (const SafeArrayBound& b : bounds) {
    total *= b.elements;
    // Checked after each factor so that the product cannot overflow: the running total is at most
    // 2^28 and a count is below 2^32, so the next product stays under 2^60.
    if (total > kMaxArrayElements) return Fail(error, "the array has too many elements");
  }
  // Dimensions [2, 3] need exactly 6 values; neither padding nor cutting takes place.
  if (total != items.size()) {
    return Fail(error, "\"values\" holds " + std::to_string(items.size()) +
                           " elements but the dimensions make " + std::to_string(total));
  }
  if (const JsonValue* lbound = json.Find("lbound")) {
    int64_t lower = 0;
    // A list gives one lower bound per dimension, in the order of "dims"; a single integer goes to
    // all of them.
    if (lbound->IsArray()) {
      if (lbound->AsArray().size() != bounds.size()) {
        return Fail(error, "\"lbound\" needs one bound per dimension");
      }
      for (size_t d = 0; d < bounds.size(); ++d) {
        if (!IntegerIn(lbound->AsArray()[d], INT32_MIN, INT32_MAX, "lbound", &lower, error)) return false;
        bounds[d].lower_bound = static_cast<int32_t>(lower);
      }
    } else {
      if (!IntegerIn(*lbound, INT32_MIN, INT32_MAX, "lbound", &lower, error)) return false;
      for (SafeArrayBound& b : bounds) b.lower_bound = static_cast<int32_t>(lower);
    }
  }
  SafeArray array;
  if (FAILED(SafeArray::Create(vt, bounds, &array))) return Fail(error, "the array cannot be made");
  for (size_t i = 0; i < items.size(); ++i) {
    Variant element;
    std::string why;
    // Only variant elements can hold further arrays, so only they go one level deeper.
    const bool ok = vt == VT_VARIANT ? ReadValue(items[i], depth + 1, &element, &why)
                                     : PlainToScalar(vt, items[i], &element, &why);
    // Each level puts its index in front, so a fault in a nested array reads like "element 2:
    // element 0: ...".
    if (!ok) return Fail(error, "element " + std::to_string(i) + ": " + why);
    StoreElement(&array, i, std::move(element));
  }
  *out = Variant(std::move(array));
  return true;
}

// The outermost value has depth 0 and each enclosing array adds 1; the limit bounds the recursion
// for deeply nested input.
bool ReadValue(const JsonValue& json, int depth, Variant* out, std::string* error) {
  if (depth > kMaxValueNesting) return Fail(error, "arrays nested too deeply");
  switch (json.kind()) {
    case JsonValue::Kind::kNull: *out = Variant(); return true;
    case JsonValue::Kind::kBool: *out = Variant(json.AsBool()); return true;
    case JsonValue::Kind::kInteger:
      // A bare integer means i4. Widening larger ones silently would change the type sent, so the
      // text shows the i8 form to write instead.
      if (json.AsInteger() < INT32_MIN || json.AsInteger() > INT32_MAX) {
        return Fail(error, "an integer beyond 32 bits needs {\"i8\": \"" + Decimal(json.AsInteger()) + "\"}");
      }
      *out = Variant(static_cast<int32_t>(json.AsInteger()));
      return true;
    case JsonValue::Kind::kNumber: *out = Variant(json.AsNumber()); return true;
    case JsonValue::Kind::kString: *out = Variant(Bstr(json.AsString())); return true;
    case JsonValue::Kind::kArray:
      return Fail(error, "an array is written {\"array\": \"r8\", \"values\": [...]}");
    case JsonValue::Kind::kObject: break;
  }
  // Must come before the one-key test, since an array object normally has two or more members.
  if (json.Find("array") != nullptr) return ReadArray(json, depth, out, error);
  if (json.AsObject().size() != 1) {
    return Fail(error, "a typed value is an object with one key naming its type");
  }
  const JsonValue::Member& member = json.AsObject().front();
  // Handled apart from the table because "missing" is a particular value and not a type of its
  // own.
  if (member.first == "missing") {
    if (!member.second.IsBool() || !member.second.AsBool()) return Fail(error, "write {\"missing\": true}");
    *out = Variant::Missing();
    return true;
  }
  VARTYPE vt = VT_EMPTY;
  if (!TypeFromName(member.first, &vt) || vt == VT_VARIANT) {
    return Fail(error, "unknown type \"" + member.first + "\"");
  }
  std::string why;
  if (!PlainToScalar(vt, member.second, out, &why)) return Fail(error, why);
  return true;
}

}  // namespace

std::string_view VarTypeJsonName(VARTYPE vt) {
  for (const TypeName& entry : kTypeNames) {
    if (entry.vt == vt) return entry.name;
  }
  return {};
}

// A bare form is used only if ReadValue would give back the same type and value; the cases that
// break out of the switch need the typed object.
JsonValue VariantToJson(const Variant& value) {
  if (value.IsArray()) return ArrayToJson(value.Array());
  switch (value.vt()) {
    case VT_EMPTY: return JsonValue();
    case VT_I4: return JsonValue::Integer(value.I4());
    case VT_R8:
      // NaN and infinities would be bare strings and read back as bstr, so they go out as {"r8":
      // "NaN"} and the like.
      if (std::isfinite(value.R8())) return JsonValue::Number(value.R8());
      break;
    case VT_BSTR:
      if (!value.String().IsNull()) return JsonValue::String(value.String().Text());
      break;
    case VT_BOOL:
      if (value.Bool() == VARIANT_TRUE || value.Bool() == VARIANT_FALSE) {
        return JsonValue::Bool(value.Bool() != 0);
      }
      break;
    case VT_ERROR:
      // Tested before the general error form so that the marker shows by name and not as a code.
      if (value.IsMissing()) return Typed("missing", JsonValue::Bool(true));
      break;
    default: break;
  }
  const std::string_view name = VarTypeJsonName(value.vt());
  // A type without a table entry still shows up in the output, with its numeric type code in place
  // of a value.
  if (name.empty()) return Typed("unknown", JsonValue::Integer(value.vt()));
  return Typed(name, PlainScalar(value));
}

bool VariantFromJson(const JsonValue& json, Variant* out, std::string* error) {
  // Reading into a local keeps `out` unchanged when a later part of the input turns out to be
  // wrong.
  Variant value;
  if (!ReadValue(json, 0, &value, error)) return false;
  *out = std::move(value);
  return true;
}

}  // namespace mv
