/*
 * Keeps named values in a vector, in order of first writing, beside a hash index that maps each
 * case-folded name to its position there. Lookups go through Find, and code that adds or removes
 * entries must keep the two containers in step. Contents and SetContents turn the vector into a
 * checksummed block of bytes and back; the index is not stored but rebuilt while decoding.
 */
#include "platform/property_bag.h"

#include <algorithm>

#include "platform/byte_io.h"
#include "platform/crc32.h"
#include "platform/safe_array.h"
#include "platform/variant_codec.h"

namespace mv {

namespace {

constexpr uint8_t kMagic[4] = {'M', 'V', 'P', 'B'};
constexpr uint16_t kVersion = 1;
// Magic, version, flags, body length, body checksum.
constexpr size_t kHeaderBytes = 16;

}  // namespace

namespace {

// Folds only A to Z, without the locale, so the same two names match on every machine. Other bytes
// must match exactly.
std::string FoldCase(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace

// The index holds positions rather than iterators, because growth of the vector would invalidate
// iterators. An absent name gives entries_.end(), which callers must test before they dereference.
std::vector<std::pair<std::string, Variant>>::iterator PropertyBag::Find(const std::string& name) {
  const auto it = index_.find(FoldCase(name));
  return it == index_.end() ? entries_.end() : entries_.begin() + static_cast<ptrdiff_t>(it->second);
}

std::vector<std::pair<std::string, Variant>>::const_iterator PropertyBag::Find(
    const std::string& name) const {
  const auto it = index_.find(FoldCase(name));
  return it == index_.end() ? entries_.end() : entries_.begin() + static_cast<ptrdiff_t>(it->second);
}

void PropertyBag::Reindex() {
  // Erasing entry 1 of 4 moves entries 2 and 3 down by one, so their stored positions would be
  // wrong without a rebuild.
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(FoldCase(entries_[i].first), i);
}

HRESULT PropertyBag::WriteProperty(const std::string& name, const Variant& value) {
  ByteWriter probe;
  // Refuse now what Contents() could not write later.
  if (FAILED(EncodeStoredVariant(value, &probe))) return E_INVALIDARG;
  auto it = Find(name);
  if (it != entries_.end()) {
    // Only the value changes; the entry keeps its place and the spelling of the name from its
    // first writing.
    it->second = value;
  } else {
    // The size before the append is the new entry's position: with two entries stored, the third
    // gets 2. Swapping these two lines would record 3, one past the end.
    index_.emplace(FoldCase(name), entries_.size());
    entries_.emplace_back(name, value);
  }
  return S_OK;
}

HRESULT PropertyBag::WriteProperty(const std::string& name, const Variant& value,
                                   const Variant& default_value) {
  // An earlier value must go as well, or ReadProperty would return it instead of the default. If
  // the name is later written with another value, it joins the end of the order.
  if (value == default_value) {
    auto it = Find(name);
    if (it != entries_.end()) {
      entries_.erase(it);
      Reindex();
    }
    return S_OK;
  }
  return WriteProperty(name, value);
}

Variant PropertyBag::ReadProperty(const std::string& name, const Variant& default_value) const {
  auto it = Find(name);
  return it != entries_.end() ? it->second : default_value;
}

bool PropertyBag::Contains(const std::string& name) const { return Find(name) != entries_.end(); }

std::vector<std::string> PropertyBag::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : entries_) names.push_back(entry.first);
  return names;
}

HRESULT PropertyBag::WriteBag(const std::string& name, const PropertyBag& bag) {
  const std::vector<uint8_t> bytes = bag.Contents();
  return WriteProperty(name, Variant(SafeArray::FromVector<uint8_t>(VT_UI1, bytes)));
}

HRESULT PropertyBag::ReadBag(const std::string& name, PropertyBag* out) const {
  if (out == nullptr) return E_POINTER;
  auto it = Find(name);
  if (it == entries_.end()) return DISP_E_PARAMNOTFOUND;
  const Variant& value = it->second;
  // Elements are read as bytes in one dimension, so both the type and the shape are checked before
  // the conversion.
  if (value.vt() != (VT_ARRAY | VT_UI1) || value.Array().Dims() != 1) return DISP_E_TYPEMISMATCH;
  return out->SetContents(value.Array().Elements<uint8_t>());
}

std::vector<uint8_t> PropertyBag::Contents() const {
  ByteWriter body;
  // The entry count leads the body, so an empty bag still has a body of 4 bytes and a total size
  // of 20.
  body.U32(static_cast<uint32_t>(entries_.size()));
  for (const auto& [name, value] : entries_) {
    body.String(name);
    // Every value was checked by WriteProperty, so encoding cannot fail here.
    (void)EncodeStoredVariant(value, &body);
  }
  // The body is built first because the header carries its length and checksum. The checksum
  // covers the body alone; SetContents compares the header fields one by one.
  ByteWriter out(kHeaderBytes + body.size());
  out.Raw(kMagic, sizeof kMagic);
  out.U16(kVersion);
  out.U16(0);
  out.U32(static_cast<uint32_t>(body.size()));
  out.U32(Crc32(body.bytes().data(), body.size()));
  out.Bytes(body.bytes());
  return out.Take();
}

HRESULT PropertyBag::SetContents(std::span<const uint8_t> bytes) {
  // The size test must come first: it makes the fixed offsets up to byte 15 readable and keeps the
  // subtraction of kHeaderBytes below from wrapping around.
  if (bytes.size() < kHeaderBytes || !std::equal(kMagic, kMagic + 4, bytes.begin())) {
    return E_INVALIDARG;
  }
  const uint16_t version = GetU16(&bytes[4]);
  const uint16_t flags = GetU16(&bytes[6]);
  const uint32_t body_length = GetU32(&bytes[8]);
  const uint32_t checksum = GetU32(&bytes[12]);
  if (version != kVersion || flags != 0 || body_length != bytes.size() - kHeaderBytes) {
    return E_INVALIDARG;
  }
  const uint8_t* body = bytes.data() + kHeaderBytes;
  if (Crc32(body, body_length) != checksum) return E_INVALIDARG;

  ByteReader in(body, body_length);
  uint32_t count;
  if (!in.U32(&count)) return E_INVALIDARG;
  // Each entry takes at least a name length and a type tag.
  if (count > in.remaining() / 6) return E_INVALIDARG;
  // Decoding fills a separate bag that replaces this one only after the last check, so an early
  // return leaves the present entries alone.
  PropertyBag decoded;
  decoded.entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t name_length;
    std::string name;
    Variant value;
    if (!in.U32(&name_length) || !in.Text(name_length, &name) ||
        !DecodeStoredVariant(&in, &value)) {
      return E_INVALIDARG;
    }
    // A name twice is damage.
    if (!decoded.index_.emplace(FoldCase(name), decoded.entries_.size()).second) {
      return E_INVALIDARG;
    }
    decoded.entries_.emplace_back(std::move(name), std::move(value));
  }
  // The count and the length must agree: bytes left after the last entry mean that the body is not
  // what it claims to be.
  if (in.remaining() != 0) return E_INVALIDARG;
  *this = std::move(decoded);
  return S_OK;
}

}  // namespace mv
