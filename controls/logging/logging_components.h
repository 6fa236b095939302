#ifndef MV_CONTROLS_LOGGING_LOGGING_COMPONENTS_H_
#define MV_CONTROLS_LOGGING_LOGGING_COMPONENTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/property_bag.h"

namespace mv {

// The log-rules component (VXLogRules): its configuration dialog and the
// loading and storing of its settings. User-interface thread only.
class LogRulesComponent {
 public:
  virtual ~LogRulesComponent() = default;
  // Shows the configuration; true when the rules changed.
  virtual bool ShowConfiguration() = 0;
  // Reads its settings from the bag of its record; E_INVALIDARG (keeping
  // what it held) when they are damaged.
  [[nodiscard]] virtual HRESULT LoadSettings(const PropertyBag& bag) = 0;
  // Writes its settings after the record's "Section" key.
  [[nodiscard]] virtual HRESULT StoreSettings(PropertyBag* bag) const = 0;
};

// The extractor component (VXExtractor): extraction of archived data, its
// export and the clean-up of archives, and its settings.
class ExtractorComponent {
 public:
  virtual ~ExtractorComponent() = default;
  // Time range as CURRENCY time stamps (FILETIME bits).
  virtual void SetTimeRange(int64_t start, int64_t stop) = 0;
  virtual void SetDataName(const std::string& name) = 0;
  virtual void SetChannelList(const std::vector<int32_t>& ids) = 0;
  virtual void ShowExtraction() = 0;
  virtual void ShowCleanArchives() = 0;
  [[nodiscard]] virtual HRESULT LoadSettings(const PropertyBag& bag) = 0;
  [[nodiscard]] virtual HRESULT StoreSettings(PropertyBag* bag) const = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_LOGGING_COMPONENTS_H_
