#ifndef MV_APP_DOCUMENT_DOCUMENT_DEVICE_H_
#define MV_APP_DOCUMENT_DOCUMENT_DEVICE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/document/basic_channel.h"
#include "platform/hresult.h"
#include "platform/property_bag.h"

namespace mv {

// The members every device family shares by name and meaning: the document
// reaches loggers, bus networks, measuring systems, the Gantner module
// network and e.gates only through these interfaces. The document owns
// each device (shared_ptr in its tables); user-interface thread only.
class DocumentDevice {
 public:
  virtual ~DocumentDevice() = default;

  virtual std::string Name() const = 0;
  // Stores the name made unique through the document's MakeUniqueName.
  virtual void SetName(const std::string& name) = 0;
  // Releases what the device holds before the document drops it.
  virtual void KillMe() = 0;
  // Appends the device's description to the text export.
  virtual void ExportAsText(std::string* out) = 0;
  // Appends the identifiers of all its channels to *ids, in its own order.
  virtual void GetAllChannelIDs(std::vector<int32_t>* ids) = 0;
  // Identifier of its first channel named exactly `name`, or -1.
  virtual int32_t GetChannelByName(const std::string& name) = 0;
};

// A device whose channel objects are adapters made on request (bus network,
// measuring system, Gantner module network, e.gate): the document caches
// the adapters it hands out.
class AdapterDevice : public DocumentDevice {
 public:
  // A new adapter for an identifier of this device, or null.
  virtual ChannelPtr GetChannelByID(int32_t id) = 0;
  // Number of channels in use (TotalChannelCount or ChannelCount).
  virtual int32_t TotalChannelCount() = 0;
  // Writes the keys of its record after "Section" and "DeviceNumber".
  [[nodiscard]] virtual HRESULT WriteProperties(PropertyBag* bag) = 0;
  // Reads its record; a failure fails the configuration load.
  [[nodiscard]] virtual HRESULT ReadProperties(const PropertyBag& bag) = 0;
  // The connection state the device tree shows: 0 disconnected, 1 missing
  // values or unknown, 2 OK (the default: not known, 0).
  virtual int16_t ConnectState() const { return 0; }
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DOCUMENT_DEVICE_H_
