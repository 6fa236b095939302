#ifndef MV_SERVER_VCHANNELS_PROPERTY_BLOCK_H_
#define MV_SERVER_VCHANNELS_PROPERTY_BLOCK_H_

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mv {

// The named, typed values behind the virtual channels' property block (see
// doc/vchannel_property_block.md for the byte form). Entries are kept in
// ascending order of their names' bytes, compared as unsigned values. A put
// whose value equals the key's default removes the entry instead, so the
// reader supplies the same default. Each get returns its default when the
// key is missing or holds another type. A value type; not thread-safe.
class CPropertyBag {
 public:
  // Type codes of the byte form (n > 0 is a raw byte string of n bytes).
  static constexpr int16_t kTypeEmpty = 0;
  static constexpr int16_t kTypeInt16 = -4;
  static constexpr int16_t kTypeInt32 = -7;
  static constexpr int16_t kTypeFloat = -8;
  static constexpr int16_t kTypeInt64 = -65;
  static constexpr int16_t kTypeDouble = -66;
  static constexpr int16_t kTypeText = -67;

  void PutInt16(const std::string& name, int16_t value, int16_t default_value);
  void PutInt32(const std::string& name, int32_t value, int32_t default_value);
  void PutFloat(const std::string& name, float value, float default_value);
  void PutInt64(const std::string& name, int64_t value, int64_t default_value);
  void PutDouble(const std::string& name, double value, double default_value);
  // Texts: equal to the default when both are present with the same bytes or
  // both missing. A missing text whose default is a text is written as an
  // entry without value. A text must hold no NUL (the form ends it there).
  void PutText(const std::string& name, const std::optional<std::string>& value,
               const std::optional<std::string>& default_value);
  // Always written; an empty string becomes an entry without value.
  void PutRaw(const std::string& name, std::span<const uint8_t> bytes);

  int16_t GetInt16(const std::string& name, int16_t default_value) const;
  int32_t GetInt32(const std::string& name, int32_t default_value) const;
  float GetFloat(const std::string& name, float default_value) const;
  int64_t GetInt64(const std::string& name, int64_t default_value) const;
  double GetDouble(const std::string& name, double default_value) const;
  std::optional<std::string> GetText(const std::string& name,
                                     const std::optional<std::string>& default_value) const;
  // A raw byte string; an entry without value reads as empty; nullopt when
  // the key is missing or holds a typed value.
  [[nodiscard]] std::optional<std::vector<uint8_t>> GetRaw(const std::string& name) const;

  bool Contains(const std::string& name) const { return entries_.count(name) != 0; }
  size_t size() const { return entries_.size(); }

  // The block: its total length (4 bytes, little-endian, itself included),
  // then every entry in order.
  std::vector<uint8_t> Serialize() const;
  // Replaces the bag by the block in `bytes`. A block that states a length
  // of 4 or less is empty. Returns false, leaving the bag unchanged, when
  // the stated length exceeds the bytes, an entry runs past the stated
  // length, a name has no terminator, or a type code is unknown. Bytes
  // after the stated length are ignored.
  [[nodiscard]] bool Parse(std::span<const uint8_t> bytes);

 private:
  struct Value {
    int16_t type = kTypeEmpty;
    std::vector<uint8_t> bytes;
    friend bool operator==(const Value&, const Value&) = default;
  };
  void PutFixed(const std::string& name, int16_t type, const void* value, size_t size,
                bool is_default);
  const Value* Find(const std::string& name, int16_t type) const;

  // std::string compares its bytes as unsigned values, as the form needs.
  std::map<std::string, Value> entries_;
};

// The size of the value of an entry of type `type`, or nullopt for a type
// the form does not know and for texts (whose size is up to their NUL).
[[nodiscard]] std::optional<size_t> PropertyValueSize(int16_t type);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_PROPERTY_BLOCK_H_
