#ifndef MV_COMMON_STRING_TABLE_H_
#define MV_COMMON_STRING_TABLE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace mv {

// Every user-visible text of a deliverable comes from its string table. The
// English text of an id sits at the id itself; German, Dutch and French sit at
// the same id plus these offsets, so code asks for "English id + offset".
inline constexpr int kLangOffsetEnglish = 0;
inline constexpr int kLangOffsetGerman = 2000;
inline constexpr int kLangOffsetDutch = 4000;
inline constexpr int kLangOffsetFrench = 6000;
inline constexpr int kLanguageOffsets[] = {kLangOffsetEnglish, kLangOffsetGerman, kLangOffsetDutch,
                                           kLangOffsetFrench};

// An immutable table of (id, UTF-8 text) pairs. It does not own its entries:
// they must outlive the table (the generated tables keep them in static
// storage). Thread-safe for reading.
class StringTable {
 public:
  struct Entry {
    int id;
    std::string_view text;
  };

  // `entries` must be sorted by strictly increasing id; the generator
  // guarantees this, so it is not checked here.
  constexpr StringTable(std::string_view name, std::span<const Entry> entries)
      : name_(name), entries_(entries) {}

  // The deliverable the table belongs to ("Tessavo", "Limtrak").
  std::string_view Name() const { return name_; }

  // The text of `id`, or nullopt when the table holds no such id.
  [[nodiscard]] std::optional<std::string_view> Find(int id) const;

  bool Contains(int id) const { return Find(id).has_value(); }
  std::size_t Size() const { return entries_.size(); }
  // All entries in increasing id order.
  std::span<const Entry> Entries() const { return entries_; }

 private:
  std::string_view name_;
  std::span<const Entry> entries_;
};

// Makes `table` known under its Name() so code of a deliverable that is hosted
// inside another program (the trips control inside the main program) can find
// its own table. When `install` is true the table also becomes the installed
// table of the process (below). The generated string libraries call this from
// a static initialiser; `table` must live until the end of the process.
// Returns true, so it can initialise a static.
bool RegisterStringTable(const StringTable& table, bool install);

// The registered table of that name, or nullptr.
const StringTable* FindStringTable(std::string_view name);

// Sets the table that LoadResString(id) reads (nullptr: none) and returns the
// one installed before. Linking mv_strings_tessavo installs the main
// program's table before main() runs; tests use this to swap in their own.
const StringTable* InstallStringTable(const StringTable* table);

// The table LoadResString(id) reads, or nullptr when none is installed.
const StringTable* InstalledStringTable();

// The text of `id` (the English id plus the language offset) in the installed
// table. An id the table does not hold, or no installed table, gives nullopt:
// that is an error every caller must absorb (usually by keeping the text it
// had). The view points into static storage and stays valid.
[[nodiscard]] std::optional<std::string_view> LoadResString(int id);

// The same lookup in a given table.
std::optional<std::string_view> LoadResString(const StringTable& table, int id);

}  // namespace mv

#endif  // MV_COMMON_STRING_TABLE_H_
