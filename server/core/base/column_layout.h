#ifndef MV_SERVER_CORE_BASE_COLUMN_LAYOUT_H_
#define MV_SERVER_CORE_BASE_COLUMN_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "server/core/base/item_bytes.h"

namespace mv {

// Width of a column of zero-terminated strings: its size depends on the text.
inline constexpr uint8_t kStringColumn = 0;

// The shape of an array payload: `head_words` leading 32-bit words (the
// header word, the entry count n, then any words of the payload's own), one
// 32-bit offset word per column, and the columns back to back in their
// order, each holding n entries of `widths[k]` bytes (or n zero-terminated
// strings). Encoders and decoders of one payload share one layout, so the
// offsets are worked out in one place. A layout borrows `widths`, which are
// static tables.
struct ColumnLayout {
  size_t head_words = 2;
  std::span<const uint8_t> widths;

  // Words in front of the first column: the head and the offsets.
  constexpr size_t Words() const { return head_words + widths.size(); }
  constexpr size_t HeaderSize() const { return 4 * Words(); }
  // Bytes one entry takes in the fixed-width columns (strings left out).
  constexpr size_t FixedEntryBytes() const {
    size_t total = 0;
    for (uint8_t w : widths) total += w;
    return total;
  }

  // Writes the offset words of n entries, each column directly behind the
  // previous one. `string_bytes` holds the total size (terminators included)
  // of each string column in order, and must have one element per string
  // column.
  void WriteOffsets(ItemWriter& w, size_t n, std::span<const size_t> string_bytes = {}) const;
  // The offset words of n entries of a layout without string columns,
  // stored from `at` (4 bytes a column, room guaranteed by the caller).
  // Returns the byte behind them.
  uint8_t* PutOffsets(uint8_t* at, size_t n) const;
};

// The words of an array payload's header as a layout describes them.
class ColumnHeader {
 public:
  static constexpr size_t kMaxWords = 16;

  // Reads the layout's words from the front of `r`; false when the payload
  // is shorter. The layout must outlive the header and have at most
  // kMaxWords words.
  [[nodiscard]] bool Read(const ColumnLayout& layout, const ItemReader& r);

  // True when every fixed-width column holds count() entries inside `r`.
  // String columns are checked as they are read.
  bool FixedColumnsFit(const ItemReader& r) const;

  uint32_t word(size_t i) const { return words_[i]; }
  uint32_t count() const { return words_[1]; }
  // The offset of column k, and of entry i in it (fixed-width columns).
  uint32_t column(size_t k) const { return words_[layout_->head_words + k]; }
  uint64_t At(size_t k, uint64_t i) const { return column(k) + layout_->widths[k] * i; }

 private:
  const ColumnLayout* layout_ = nullptr;
  uint32_t words_[kMaxWords] = {};
};

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_COLUMN_LAYOUT_H_
