/*
 * Turns column widths and an entry count into byte offsets when writing, and reads those offsets
 * back and checks them against the payload when decoding. Read must succeed before the other
 * header methods are used, as they rely on the layout and words it stores.
 */
#include "server/core/base/column_layout.h"

namespace mv {

void ColumnLayout::WriteOffsets(ItemWriter& w, size_t n,
                                std::span<const size_t> string_bytes) const {
  size_t pos = HeaderSize();
  size_t next_string = 0;
  for (uint8_t width : widths) {
    // Offsets are 32-bit words; nothing in the server builds a payload whose
    // columns would start beyond 4 GiB.
    w.U32(static_cast<uint32_t>(pos));
    // With two head words, widths 8 and 4 and n = 3, the offsets are 16 and 40.
    pos += width == kStringColumn ? string_bytes[next_string++] : width * n;
  }
}

uint8_t* ColumnLayout::PutOffsets(uint8_t* at, size_t n) const {
  size_t pos = HeaderSize();
  for (uint8_t width : widths) {
    PutU32(at, static_cast<uint32_t>(pos));
    at += 4;
    pos += width * n;
  }
  return at;
}

bool ColumnHeader::Read(const ColumnLayout& layout, const ItemReader& r) {
  layout_ = &layout;
  for (size_t i = 0; i < layout.Words(); ++i) {
    if (!r.U32(4 * i, &words_[i])) return false;
  }
  return true;
}

bool ColumnHeader::FixedColumnsFit(const ItemReader& r) const {
  for (size_t k = 0; k < layout_->widths.size(); ++k) {
    const uint8_t width = layout_->widths[k];
    // A string column's width of 0 says nothing about its size.
    if (width != kStringColumn && !r.Fits(column(k), count(), width)) return false;
  }
  return true;
}

}  // namespace mv
