#ifndef MV_SERVER_CORE_ITEM_BYTES_H_
#define MV_SERVER_CORE_ITEM_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace mv {

// Little-endian writer of queue-item payloads. Appends only; the payload is
// laid out front to back, so callers write the header first and then each
// array in the order of its offset.
class ItemWriter {
 public:
  explicit ItemWriter(size_t reserve = 0) { bytes_.reserve(reserve); }

  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) { Put(v, 2); }
  void U32(uint32_t v) { Put(v, 4); }
  void U64(uint64_t v) { Put(v, 8); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U64(bits);
  }
  // Writes the text up to its first zero byte, then one zero byte: inside
  // the server every string is a zero-terminated 8-bit string.
  void CString(const std::string& s) {
    const size_t n = std::strlen(s.c_str());
    bytes_.insert(bytes_.end(), s.data(), s.data() + n);
    bytes_.push_back(0);
  }
  void Bytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void Put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

// Bounds-checked little-endian reads at absolute offsets of a payload. Every
// read returns false instead of touching a byte outside the payload.
class ItemReader {
 public:
  explicit ItemReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t size() const { return bytes_.size(); }

  // True when `count` elements of `element_size` bytes starting at `offset`
  // lie wholly inside the payload (no overflow for any inputs).
  bool Fits(uint64_t offset, uint64_t count, uint64_t element_size) const {
    if (offset > bytes_.size()) return false;
    const uint64_t room = bytes_.size() - offset;
    return element_size == 0 || count <= room / element_size;
  }

  bool U8(uint64_t off, uint8_t* v) const {
    if (!Fits(off, 1, 1)) return false;
    *v = bytes_[off];
    return true;
  }
  bool U16(uint64_t off, uint16_t* v) const { return Get(off, 2, v); }
  bool U32(uint64_t off, uint32_t* v) const { return Get(off, 4, v); }
  bool U64(uint64_t off, uint64_t* v) const { return Get(off, 8, v); }
  bool I16(uint64_t off, int16_t* v) const {
    uint16_t u;
    if (!U16(off, &u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool I32(uint64_t off, int32_t* v) const {
    uint32_t u;
    if (!U32(off, &u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool F32(uint64_t off, float* v) const {
    uint32_t bits;
    if (!U32(off, &bits)) return false;
    std::memcpy(v, &bits, 4);
    return true;
  }
  bool F64(uint64_t off, double* v) const {
    uint64_t bits;
    if (!U64(off, &bits)) return false;
    std::memcpy(v, &bits, 8);
    return true;
  }
  // Reads `count` zero-terminated strings that lie one after another from
  // `offset`; false when any of them runs past the end of the payload.
  bool CStrings(uint64_t offset, uint64_t count, std::vector<std::string>* out) const {
    out->clear();
    uint64_t pos = offset;
    for (uint64_t i = 0; i < count; ++i) {
      if (pos >= bytes_.size()) return false;
      const void* end = std::memchr(bytes_.data() + pos, 0, bytes_.size() - pos);
      if (end == nullptr) return false;
      const size_t len = static_cast<const uint8_t*>(end) - (bytes_.data() + pos);
      out->emplace_back(reinterpret_cast<const char*>(bytes_.data() + pos), len);
      pos += len + 1;
    }
    return true;
  }

 private:
  template <typename T>
  bool Get(uint64_t off, int n, T* v) const {
    if (!Fits(off, 1, static_cast<uint64_t>(n))) return false;
    uint64_t r = 0;
    for (int i = 0; i < n; ++i) r |= static_cast<uint64_t>(bytes_[off + i]) << (8 * i);
    *v = static_cast<T>(r);
    return true;
  }
  std::span<const uint8_t> bytes_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ITEM_BYTES_H_
