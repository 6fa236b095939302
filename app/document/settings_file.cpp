// The configuration file of the document: store, load and text export.
#include "app/document/settings.h"

namespace mv {

bool clsSettings::StoreConfigurationToFile(const std::string&) { return false; }

bool clsSettings::LoadConfigurationFromFile(const std::string&, bool) { return false; }

bool clsSettings::ExportAsText(const std::string&, std::string* error) {
  if (error != nullptr) *error = "not available";
  return false;
}

}  // namespace mv
