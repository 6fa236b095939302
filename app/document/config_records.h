#ifndef MV_APP_DOCUMENT_CONFIG_RECORDS_H_
#define MV_APP_DOCUMENT_CONFIG_RECORDS_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/property_bag.h"

namespace mv {

// Largest configuration file that is read at all.
inline constexpr size_t kMaxConfigurationFileBytes = 256u << 20;

// Appends one record: the bag's contents framed as a variant byte array
// (type 0x2011, one dimension, byte count, lower bound 0, the bytes).
void AppendConfigurationRecord(const PropertyBag& bag, std::vector<uint8_t>* file);

// Splits a whole configuration file into its bags, in file order, skipping
// empty records (variant type 0). Every length is checked against the bytes
// that remain before anything is allocated. On failure returns E_INVALIDARG
// with *error naming the record and what is wrong; *records is then empty.
[[nodiscard]] HRESULT ReadConfigurationRecords(std::span<const uint8_t> file,
                                               std::vector<PropertyBag>* records,
                                               std::string* error);

}  // namespace mv

#endif  // MV_APP_DOCUMENT_CONFIG_RECORDS_H_
