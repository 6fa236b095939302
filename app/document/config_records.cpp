/*
 * Converts between property bags and the byte layout of a configuration file, where a small frame
 * precedes the contents of each bag. The writer appends one framed bag to the end of the buffer.
 * The reader walks the buffer from front to back, checks each frame against what the writer
 * produces, and hands the bags over only after the last record has passed.
 */
#include "app/document/config_records.h"

#include "platform/byte_io.h"

namespace mv {
namespace {

constexpr uint16_t kByteArrayType = 0x2011;
constexpr uint16_t kEmptyType = 0;
// Type 2, dimension count 2, byte count 4 and lower bound 4 bytes make 12.
constexpr size_t kFrameBytes = 12;

}  // namespace

void AppendConfigurationRecord(const PropertyBag& bag, std::vector<uint8_t>* file) {
  const std::vector<uint8_t> contents = bag.Contents();
  ByteWriter writer(kFrameBytes + contents.size());
  writer.U16(kByteArrayType);
  writer.U16(1);
  writer.U32(static_cast<uint32_t>(contents.size()));
  writer.I32(0);
  writer.Bytes(contents);
  file->insert(file->end(), writer.bytes().begin(), writer.bytes().end());
}

HRESULT ReadConfigurationRecords(std::span<const uint8_t> file, std::vector<PropertyBag>* records,
                                 std::string* error) {
  records->clear();
  ByteReader reader(file);
  std::vector<PropertyBag> read;
  for (size_t number = 1; reader.remaining() > 0; ++number) {
    const std::string where = "record " + std::to_string(number);
    uint16_t type = 0;
    if (!reader.U16(&type)) {
      *error = where + ": truncated";
      return E_INVALIDARG;
    }
    // An empty record is just its two type bytes, so reading resumes right behind them. It still
    // advances `number`, so error texts count it.
    if (type == kEmptyType) continue;
    uint16_t dims = 0;
    uint32_t size = 0;
    int32_t lower = 0;
    if (type != kByteArrayType) {
      *error = where + ": not a byte array";
      return E_INVALIDARG;
    }
    if (!reader.U16(&dims) || !reader.U32(&size) || !reader.I32(&lower)) {
      *error = where + ": truncated";
      return E_INVALIDARG;
    }
    if (dims != 1 || lower != 0) {
      *error = where + ": not a byte array";
      return E_INVALIDARG;
    }
    // The length comes from the file: 100 with 40 bytes left stops here, before any contents are
    // touched.
    if (size > reader.remaining()) {
      *error = where + ": its length passes the end of the file";
      return E_INVALIDARG;
    }
    const uint8_t* bytes = nullptr;
    if (!reader.Raw(size, &bytes)) {
      *error = where + ": truncated";
      return E_INVALIDARG;
    }
    PropertyBag bag;
    if (FAILED(bag.SetContents(std::span<const uint8_t>(bytes, size)))) {
      *error = where + ": damaged property bag";
      return E_INVALIDARG;
    }
    read.push_back(std::move(bag));
  }
  *records = std::move(read);
  return S_OK;
}

}  // namespace mv
