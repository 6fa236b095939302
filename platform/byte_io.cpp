/*
 * Carries out the parts of the byte writer and readers that do more than pass on one integer. The
 * writer can leave large stretches where they lie and note them as pieces, and the sequential
 * reader switches from its main buffer to those pieces and back at the noted offsets. Those
 * offsets count only bytes held in the main buffer, not the pieces before them.
 */
#include "platform/byte_io.h"

#include <cstring>

namespace mv {

void ByteWriter::Raw(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  // The last test matters when the minimum is 0: the reader never takes a piece for a read of size
  // zero, so an empty piece would block it for good.
  if (pieces_ != nullptr && size >= min_piece_bytes_ && size > 0) {
    pieces_->push_back(Piece{bytes_.size(), std::span<const uint8_t>(p, size)});
    referred_bytes_ += size;
    return;
  }
  bytes_.insert(bytes_.end(), p, p + size);
}

void ByteWriter::String(const std::string& text) {
  U32(static_cast<uint32_t>(text.size()));
  Raw(text.data(), text.size());
}

void ByteWriter::CString(const std::string& text) {
  Raw(text.data(), std::strlen(text.c_str()));
  U8(0);
}

ByteReader::ByteReader(std::span<const uint8_t> bytes, std::span<const ByteWriter::Piece> pieces)
    : ByteReader(bytes) {
  pieces_ = pieces;
  size_t at = 0;
  for (const ByteWriter::Piece& piece : pieces) {
    // Equal offsets pass: two pieces both at 8 simply follow each other with no held bytes between
    // them.
    if (piece.at < at || piece.at > size_) failed_ = true;
    at = piece.at;
    piece_bytes_ += piece.data.size();
  }
  if (!pieces.empty()) piece_at_ = pieces.front().at;
}

bool ByteReader::TakePiece(size_t size, const uint8_t** data) {
  const ByteWriter::Piece& piece = pieces_[next_piece_];
  if (failed_ || size != piece.data.size()) {
    failed_ = true;
    return false;
  }
  *data = piece.data.data();
  piece_bytes_ -= size;
  ++next_piece_;
  piece_at_ = next_piece_ < pieces_.size() ? pieces_[next_piece_].at : kNoPiece;
  return true;
}

bool ByteReader::F32(float* v) {
  uint32_t bits;
  if (!U32(&bits)) return false;
  *v = BitsToFloat(bits);
  return true;
}

bool ByteReader::F64(double* v) {
  uint64_t bits;
  if (!U64(&bits)) return false;
  *v = BitsToDouble(bits);
  return true;
}

bool ByteReader::Text(size_t size, std::string* text) {
  const uint8_t* p;
  if (!Take(size, &p)) return false;
  text->assign(reinterpret_cast<const char*>(p), size);
  return true;
}

bool ByteReader::String(std::string* text, size_t max_size) {
  uint32_t size;
  if (!U32(&size)) return false;
  if (size > max_size) {
    failed_ = true;
    return false;
  }
  return Text(size, text);
}

bool OffsetReader::F32(uint64_t off, float* v) const {
  uint32_t bits;
  if (!U32(off, &bits)) return false;
  *v = BitsToFloat(bits);
  return true;
}

bool OffsetReader::F64(uint64_t off, double* v) const {
  uint64_t bits;
  if (!U64(off, &bits)) return false;
  *v = BitsToDouble(bits);
  return true;
}

bool OffsetReader::CStrings(uint64_t offset, uint64_t count, std::vector<std::string>* out) const {
  out->clear();
  uint64_t pos = offset;
  for (uint64_t i = 0; i < count; ++i) {
    // With "ab\0c\0" and offset 0, the strings end at 2 and 4 and pos moves to 3, then 5; asking
    // for a third string fails here.
    if (pos >= bytes_.size()) return false;
    const void* end = std::memchr(bytes_.data() + pos, 0, bytes_.size() - pos);
    if (end == nullptr) return false;
    const size_t len = static_cast<const uint8_t*>(end) - (bytes_.data() + pos);
    out->emplace_back(reinterpret_cast<const char*>(bytes_.data() + pos), len);
    pos += len + 1;
  }
  return true;
}

}  // namespace mv
