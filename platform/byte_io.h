#ifndef MV_PLATFORM_BYTE_IO_H_
#define MV_PLATFORM_BYTE_IO_H_

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace mv {

// Every stored and wire format of the suite is little-endian whatever the
// host, and floating-point numbers travel as their IEEE bit patterns. All
// byte-order and bit-pattern work goes through this header so that writers
// and readers of one format cannot drift apart.

// The IEEE bit pattern of a number and back; NaN payloads survive unchanged.
inline uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }
inline float BitsToFloat(uint32_t bits) { return std::bit_cast<float>(bits); }
inline uint64_t DoubleBits(double d) { return std::bit_cast<uint64_t>(d); }
inline double BitsToDouble(uint64_t bits) { return std::bit_cast<double>(bits); }

// Stores `v` as sizeof(T) little-endian bytes at `p`. The caller guarantees
// the room; the bounds-checked classes below are for untrusted lengths.
// On a little-endian host that is one plain store: the compiler does not
// always merge the byte loop into one.
template <std::unsigned_integral T>
inline void StoreLe(uint8_t* p, T v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof(T));
  } else {
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

// Loads sizeof(T) little-endian bytes from `p`; the caller guarantees them.
template <std::unsigned_integral T>
inline T LoadLe(const uint8_t* p) {
  T v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof(T));
  } else {
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  }
  return v;
}

inline void PutU16(uint8_t* p, uint16_t v) { StoreLe(p, v); }
inline void PutU32(uint8_t* p, uint32_t v) { StoreLe(p, v); }
inline void PutU64(uint8_t* p, uint64_t v) { StoreLe(p, v); }
inline uint16_t GetU16(const uint8_t* p) { return LoadLe<uint16_t>(p); }
inline uint32_t GetU32(const uint8_t* p) { return LoadLe<uint32_t>(p); }
inline uint64_t GetU64(const uint8_t* p) { return LoadLe<uint64_t>(p); }

// Appends little-endian numbers and text to a growing byte buffer it owns.
// Appends only: a payload is laid out front to back, so callers write a
// header first and then each part in the order of its offset.
class ByteWriter {
 public:
  // `reserve`: bytes to allocate up front when the final size is known.
  explicit ByteWriter(size_t reserve = 0) { bytes_.reserve(reserve); }
  // Writes into `reuse` from its start, keeping its memory.
  ByteWriter(std::vector<uint8_t>&& reuse, size_t reserve) : bytes_(std::move(reuse)) {
    bytes_.clear();
    bytes_.reserve(reserve);
  }
  // Writes behind the bytes `held` holds already, keeping them.
  struct Behind {};
  ByteWriter(std::vector<uint8_t>&& held, Behind) : bytes_(std::move(held)) {}

  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) { Little(v); }
  void U32(uint32_t v) { Little(v); }
  void U64(uint64_t v) { Little(v); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
  void F32(float v) { U32(FloatBits(v)); }
  void F64(double v) { U64(DoubleBits(v)); }
  void Raw(const void* data, size_t size);
  void Bytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

  // A stretch of raw bytes the output refers to instead of holding a copy:
  // it follows the first `at` bytes of bytes().
  struct Piece {
    size_t at;
    std::span<const uint8_t> data;
  };
  // From now on a Raw stretch of at least `min_bytes` is not copied but
  // noted in `pieces` (its memory must stay as it is until the output has
  // been used), so that a writer can send it from where it lies. size()
  // counts it; bytes() and Take() hold the rest.
  void ReferToLarge(std::vector<Piece>* pieces, size_t min_bytes) {
    pieces_ = pieces;
    min_piece_bytes_ = min_bytes;
  }
  // A 32-bit byte count followed by the bytes.
  void String(const std::string& text);
  // The text up to its first zero byte, then one zero byte: the server keeps
  // its strings as zero-terminated 8-bit strings.
  void CString(const std::string& text);

  size_t size() const { return bytes_.size() + referred_bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Hands the buffer over; the writer is empty afterwards.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  template <typename T>
  void Little(T v) {
    for (size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  std::vector<uint8_t> bytes_;
  std::vector<Piece>* pieces_ = nullptr;
  size_t min_piece_bytes_ = 0;
  size_t referred_bytes_ = 0;  // in pieces_
};

// Reads front to back what ByteWriter wrote, from a borrowed buffer that must
// outlive the reader. Every read checks the remaining length first and
// returns false, leaving the output untouched, when the buffer is too short;
// a reader that failed once stays failed, so a caller may check only at the
// end of a sequence of reads.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}
  // Reads what a ByteWriter wrote with pieces (see ReferToLarge): `bytes`
  // and, after the first `at` of them, each piece's bytes from where they
  // lie, the pieces in order. A read of a piece's size where it follows
  // hands out the piece; the reader is at its end only once every piece has
  // been read so. Pieces out of order or beyond `bytes` fail the reader.
  ByteReader(std::span<const uint8_t> bytes, std::span<const ByteWriter::Piece> pieces);

  bool U8(uint8_t* v) { return Little(v); }
  bool U16(uint16_t* v) { return Little(v); }
  bool U32(uint32_t* v) { return Little(v); }
  bool U64(uint64_t* v) { return Little(v); }
  bool I16(int16_t* v) { return Signed<uint16_t>(v); }
  bool I32(int32_t* v) { return Signed<uint32_t>(v); }
  bool I64(int64_t* v) { return Signed<uint64_t>(v); }
  bool F32(float* v);
  bool F64(double* v);
  // Points `*data` at the next `size` bytes and skips them.
  bool Raw(size_t size, const uint8_t** data) { return Take(size, data); }
  // The next `size` bytes as a string.
  bool Text(size_t size, std::string* text);
  // A string written by ByteWriter::String of at most `max_size` bytes; a
  // longer count fails the reader before anything is allocated.
  [[nodiscard]] bool String(std::string* text, size_t max_size);

  size_t remaining() const { return failed_ ? 0 : size_ - offset_ + piece_bytes_; }
  bool failed() const { return failed_; }
  bool AtEnd() const { return !failed_ && offset_ == size_ && next_piece_ == pieces_.size(); }

 private:
  static constexpr size_t kNoPiece = ~size_t{0};

  bool Take(size_t size, const uint8_t** data) {
    if (offset_ == piece_at_ && size != 0) return TakePiece(size, data);
    if (failed_ || size > size_ - offset_) {
      failed_ = true;
      return false;
    }
    *data = data_ + offset_;
    offset_ += size;
    return true;
  }
  template <std::unsigned_integral T>
  bool Little(T* v) {
    const uint8_t* p;
    if (!Take(sizeof(T), &p)) return false;
    *v = LoadLe<T>(p);
    return true;
  }
  template <std::unsigned_integral U, typename S>
  bool Signed(S* v) {
    U u;
    if (!Little(&u)) return false;
    *v = static_cast<S>(u);
    return true;
  }

  // The piece that follows here: a read of its size takes it.
  bool TakePiece(size_t size, const uint8_t** data);

  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
  bool failed_ = false;
  std::span<const ByteWriter::Piece> pieces_;
  size_t next_piece_ = 0;
  size_t piece_at_ = kNoPiece;  // where the next piece follows
  size_t piece_bytes_ = 0;      // bytes of the pieces not read yet
};

// Bounds-checked little-endian reads at absolute offsets of a borrowed
// payload, for formats whose header holds the offsets of their parts. Every
// read returns false, leaving the output untouched, instead of touching a
// byte outside the payload; offsets may be any value a hostile input holds.
class OffsetReader {
 public:
  explicit OffsetReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t size() const { return bytes_.size(); }

  // True when `count` elements of `element_size` bytes starting at `offset`
  // lie wholly inside the payload (no overflow for any inputs).
  bool Fits(uint64_t offset, uint64_t count, uint64_t element_size) const {
    if (offset > bytes_.size()) return false;
    const uint64_t room = bytes_.size() - offset;
    return element_size == 0 || count <= room / element_size;
  }

  bool U8(uint64_t off, uint8_t* v) const { return Little(off, v); }
  bool U16(uint64_t off, uint16_t* v) const { return Little(off, v); }
  bool U32(uint64_t off, uint32_t* v) const { return Little(off, v); }
  bool U64(uint64_t off, uint64_t* v) const { return Little(off, v); }
  bool I16(uint64_t off, int16_t* v) const { return Signed<uint16_t>(off, v); }
  bool I32(uint64_t off, int32_t* v) const { return Signed<uint32_t>(off, v); }
  bool F32(uint64_t off, float* v) const;
  bool F64(uint64_t off, double* v) const;
  // Reads `count` zero-terminated strings that lie one after another from
  // `offset`; false when any of them runs past the end of the payload.
  // `out` is cleared first and holds the strings read so far on failure.
  [[nodiscard]] bool CStrings(uint64_t offset, uint64_t count, std::vector<std::string>* out) const;

 private:
  template <std::unsigned_integral T>
  bool Little(uint64_t off, T* v) const {
    if (!Fits(off, 1, sizeof(T))) return false;
    *v = LoadLe<T>(bytes_.data() + off);
    return true;
  }
  template <std::unsigned_integral U, typename S>
  bool Signed(uint64_t off, S* v) const {
    U u;
    if (!Little(off, &u)) return false;
    *v = static_cast<S>(u);
    return true;
  }

  std::span<const uint8_t> bytes_;
};

}  // namespace mv

#endif  // MV_PLATFORM_BYTE_IO_H_
