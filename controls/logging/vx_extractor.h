#ifndef MV_CONTROLS_LOGGING_VX_EXTRACTOR_H_
#define MV_CONTROLS_LOGGING_VX_EXTRACTOR_H_

#include <functional>
#include <string>
#include <vector>

#include "controls/logging/archive_cleaner.h"
#include "controls/logging/archive_reader.h"
#include "controls/logging/logging_components.h"

namespace mv {

// What an extraction wrote: the file, how many channels it holds and the
// channels of the list that the server does not know, left out.
struct ExtractionReport {
  std::string path;
  size_t written = 0;
  std::vector<int32_t> skipped;
};

// What a cleaning removed: the archived values of `cleaned` over the time
// range; the server knows none of `unknown`, which stay as they were.
struct CleanReport {
  std::vector<int32_t> cleaned;
  std::vector<int32_t> unknown;
};

// The stand-in of the extractor component: keeps the extraction settings
// (time range, data name, channel list, output folder and file type) in its
// record's property bag and opens its dialogs through hooks the window
// layer installs (unset: nothing is shown). User-interface thread only.
class VXExtractor final : public ExtractorComponent {
 public:
  using Dialog = std::function<void(VXExtractor& extractor)>;
  void SetExtractionDialog(Dialog dialog) { extraction_dialog_ = std::move(dialog); }
  void SetCleanArchivesDialog(Dialog dialog) { clean_dialog_ = std::move(dialog); }
  // The server whose archives are cleaned (null: not connected). Not owned.
  void SetArchiveCleaner(ArchiveCleaner* cleaner) { cleaner_ = cleaner; }
  bool HasArchiveCleaner() const { return cleaner_ != nullptr; }
  // The server whose archives are extracted (null: not connected). Not owned.
  void SetArchiveReader(ArchiveReader* reader) { reader_ = reader; }
  bool HasArchiveReader() const { return reader_ != nullptr; }

  int64_t Start() const { return start_; }
  int64_t Stop() const { return stop_; }
  const std::string& DataName() const { return data_name_; }
  const std::vector<int32_t>& ChannelList() const { return channels_; }
  const std::string& OutputFolder() const { return output_folder_; }
  void SetOutputFolder(const std::string& folder) { output_folder_ = folder; }
  // Where an extraction without an output folder writes: the folder of the
  // configuration's archives. Not stored with the settings.
  const std::string& DefaultOutputFolder() const { return default_folder_; }
  void SetDefaultOutputFolder(const std::string& folder) { default_folder_ = folder; }
  int32_t FileType() const { return file_type_; }
  void SetFileType(int32_t type) { file_type_ = type; }

  void SetTimeRange(int64_t start, int64_t stop) override;
  void SetDataName(const std::string& name) override { data_name_ = name; }
  void SetChannelList(const std::vector<int32_t>& ids) override { channels_ = ids; }
  // Cleans the archives of the channels of the list that the server knows
  // over the time range and says in *report which those were. E_INVALIDARG
  // (nothing asked) for an empty list or a range that ends before it
  // starts; E_FAIL without a server; the server's failure as it gave it.
  [[nodiscard]] HRESULT CleanArchives(CleanReport* report);

  // Reads the archived values of the channel list over the time range and
  // writes them to "<output folder>/<data name>" (the default output folder
  // when none is set) with the extension of the
  // file type (ExtractionFormat), replacing the file whole or leaving it as
  // it was. Channels the server does not know are left out and listed in
  // *report. E_INVALIDARG with *error for an empty list, a range that ends
  // before it starts, a data name that is no plain file name or an unknown
  // file type; E_FAIL with *error without a server, when the server knows
  // none of the channels, or when reading or writing fails.
  [[nodiscard]] HRESULT Extract(ExtractionReport* report, std::string* error);

  void ShowExtraction() override;
  void ShowCleanArchives() override;
  [[nodiscard]] HRESULT LoadSettings(const PropertyBag& bag) override;
  [[nodiscard]] HRESULT StoreSettings(PropertyBag* bag) const override;

 private:
  Dialog extraction_dialog_;
  Dialog clean_dialog_;
  ArchiveCleaner* cleaner_ = nullptr;
  ArchiveReader* reader_ = nullptr;
  int64_t start_ = 0;
  int64_t stop_ = 0;
  std::string data_name_;
  std::vector<int32_t> channels_;
  std::string output_folder_;
  std::string default_folder_;
  int32_t file_type_ = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_VX_EXTRACTOR_H_
