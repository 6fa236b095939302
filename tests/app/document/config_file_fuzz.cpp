// Loads arbitrary bytes as a configuration file into a document whose
// device families are fakes: every input must load or fail cleanly. Half of
// the inputs are applied as damage to a valid file, so that the records
// behind the first one are reached too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <string>

#include "app/document/config_records.h"
#include "app/document/settings.h"
#include "fake_devices.h"

namespace {

std::vector<uint8_t> ValidFile() {
  std::vector<uint8_t> file;
  auto record = [&file](const char* section, const char* key, mv::Variant value) {
    mv::PropertyBag bag;
    (void)bag.WriteProperty("Section", mv::Variant(std::string(section)));
    if (key != nullptr) (void)bag.WriteProperty(key, value);
    mv::AppendConfigurationRecord(bag, &file);
  };
  record("Global", "FileVersion", mv::Variant(std::string("2.0")));
  record("Device", "Type", mv::Variant(std::string("Vantrel")));
  record("Slot", "Type", mv::Variant(std::string("TX4B")));
  record("Channel", "Description", mv::Variant(std::string("a")));
  record("Channel", "ScanInterval", mv::Variant(250.0));
  record("NodrexDevice", "DeviceNumber", mv::Variant(int16_t{2}));
  record("EGateDevice", "DeviceNumber", mv::Variant(int16_t{7}));
  record("WindowChannelView", nullptr, mv::Variant());
  return file;
}

// A folder of this run's own, so that parallel workers and other users
// never share the document's path or what the document makes beside it.
// It goes when the run ends.
struct FuzzFolder {
  FuzzFolder() {
    const char* base = std::getenv("TMPDIR");
    dir = std::string(base != nullptr && *base ? base : "/tmp") + "/mv_config_fuzz.XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
  }
  ~FuzzFolder() {
    std::error_code ignored;  // nothing to do about a leftover at exit
    std::filesystem::remove_all(dir, ignored);
  }
  std::string dir;
};

std::string FuzzPath() {
  static const FuzzFolder folder;
  return folder.dir + "/fuzz.tvs";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> valid = ValidFile();
  static const std::string path = FuzzPath();
  std::vector<uint8_t> file(data, data + size);
  if (size >= 2 && data[0] % 2 == 0) {
    // Damage the valid file: cut it and flip the bytes the input names.
    file = valid;
    file.resize(file.size() - (data[1] % 16 == 0 ? data[1] % file.size() : 0));
    for (size_t i = 2; i + 1 < size; i += 2) {
      if (!file.empty()) file[(data[i] * 251u + i) % file.size()] ^= data[i + 1];
    }
  }
  mv::DocumentServices services;
  mv::testing::PlugFakeFamilies(&services.families);
  mv::clsSettings document(services);
  mv::testing::FakeHost host;
  document.SetHost(&host);
  const bool loaded = document.LoadConfigurationFromBytes(file, path, true);
  if (document.IsLoadingConfiguration) std::abort();
  if (!loaded && (document.HasVantrels() || document.TotalChannelCount() != 0)) std::abort();
  return 0;
}
