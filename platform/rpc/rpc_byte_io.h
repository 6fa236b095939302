#ifndef MV_PLATFORM_RPC_RPC_BYTE_IO_H_
#define MV_PLATFORM_RPC_RPC_BYTE_IO_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mv {

// Appends little-endian numbers and length-prefixed text to a growing byte
// buffer. The wire format of the local-server transport is built from these
// few primitives only, so that reader and writer cannot drift apart.
class ByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) { Little(v, 2); }
  void U32(uint32_t v) { Little(v, 4); }
  void U64(uint64_t v) { Little(v, 8); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
  void F32(float v);
  void F64(double v);
  void Raw(const void* data, size_t size);
  // A 32-bit byte count followed by the bytes.
  void String(const std::string& text);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void Little(uint64_t v, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  std::vector<uint8_t> bytes_;
};

// Reads what ByteWriter wrote from a borrowed buffer. Every read checks the
// remaining length first and returns false, leaving the output untouched,
// when the buffer is too short; a reader that failed once stays failed, so a
// caller may check only at the end of a sequence of reads.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool U8(uint8_t* v);
  bool U16(uint16_t* v);
  bool U32(uint32_t* v);
  bool U64(uint64_t* v);
  bool I32(int32_t* v);
  bool I64(int64_t* v);
  bool F32(float* v);
  bool F64(double* v);
  // Points `*data` at the next `size` bytes and skips them.
  bool Raw(size_t size, const uint8_t** data);
  // A string written by ByteWriter::String of at most `max_size` bytes.
  bool String(std::string* text, size_t max_size);

  size_t remaining() const { return failed_ ? 0 : size_ - offset_; }
  bool failed() const { return failed_; }
  bool AtEnd() const { return !failed_ && offset_ == size_; }

 private:
  bool Take(size_t size, const uint8_t** data);
  bool Little(uint64_t* v, int count);

  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_BYTE_IO_H_
