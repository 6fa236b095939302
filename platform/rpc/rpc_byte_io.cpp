/*
 * Turns numbers and text into little-endian bytes and back. The writer's calls end in appends to
 * one buffer, while every read passes through Take, which alone checks the length and moves the
 * offset. A read must therefore mirror its write in order and width.
 */
#include "platform/rpc/rpc_byte_io.h"

#include <cstring>

namespace mv {

void ByteWriter::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  U32(bits);
}

void ByteWriter::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  U64(bits);
}

void ByteWriter::Raw(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void ByteWriter::String(const std::string& text) {
  U32(static_cast<uint32_t>(text.size()));
  Raw(text.data(), text.size());
}

bool ByteReader::Take(size_t size, const uint8_t** data) {
  // The offset never passes the size, so the subtraction cannot wrap, whereas adding `size` to the
  // offset could overflow. A failed read leaves the offset where it was.
  if (failed_ || size > size_ - offset_) {
    failed_ = true;
    return false;
  }
  *data = data_ + offset_;
  offset_ += size;
  return true;
}

bool ByteReader::Little(uint64_t* v, int count) {
  const uint8_t* p;
  if (!Take(static_cast<size_t>(count), &p)) return false;
  uint64_t r = 0;
  // The first byte is the lowest: 0x34 then 0x12 gives 0x34 | 0x12 << 8 = 0x1234.
  for (int i = 0; i < count; ++i) r |= static_cast<uint64_t>(p[i]) << (8 * i);
  *v = r;
  return true;
}

bool ByteReader::U8(uint8_t* v) {
  uint64_t r;
  if (!Little(&r, 1)) return false;
  *v = static_cast<uint8_t>(r);
  return true;
}

bool ByteReader::U16(uint16_t* v) {
  uint64_t r;
  if (!Little(&r, 2)) return false;
  *v = static_cast<uint16_t>(r);
  return true;
}

bool ByteReader::U32(uint32_t* v) {
  uint64_t r;
  if (!Little(&r, 4)) return false;
  *v = static_cast<uint32_t>(r);
  return true;
}

bool ByteReader::U64(uint64_t* v) { return Little(v, 8); }

bool ByteReader::I32(int32_t* v) {
  uint32_t r;
  if (!U32(&r)) return false;
  *v = static_cast<int32_t>(r);
  return true;
}

bool ByteReader::I64(int64_t* v) {
  uint64_t r;
  if (!U64(&r)) return false;
  *v = static_cast<int64_t>(r);
  return true;
}

bool ByteReader::F32(float* v) {
  uint32_t bits;
  if (!U32(&bits)) return false;
  std::memcpy(v, &bits, sizeof bits);
  return true;
}

bool ByteReader::F64(double* v) {
  uint64_t bits;
  if (!U64(&bits)) return false;
  std::memcpy(v, &bits, sizeof bits);
  return true;
}

bool ByteReader::Raw(size_t size, const uint8_t** data) { return Take(size, data); }

bool ByteReader::String(std::string* text, size_t max_size) {
  uint32_t size;
  if (!U32(&size)) return false;
  // Checked before the text is taken or copied. The count is already consumed by now, so the
  // reader is marked failed rather than left in mid-string.
  if (size > max_size) {
    failed_ = true;
    return false;
  }
  const uint8_t* p;
  if (!Take(size, &p)) return false;
  text->assign(reinterpret_cast<const char*>(p), size);
  return true;
}

}  // namespace mv
