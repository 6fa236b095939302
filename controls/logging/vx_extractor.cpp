/*
 * Holds the settings of an extraction and carries out the two operations on them, writing archived
 * channels to a file and removing them from the server. The setters and LoadSettings fill the
 * members; Extract and CleanArchives check these when called, so unusable values can be held until
 * then. Reading goes through reader_, cleaning through cleaner_, and each operation fails with
 * E_FAIL while its pointer is null. The dialogs are optional callbacks that receive this object.
 */
#include "controls/logging/vx_extractor.h"

#include <unordered_set>

#include "controls/logging/extraction_file.h"
#include "controls/logging/log_rule_text.h"
#include "platform/file_util.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

// Limits both the number of identifiers requested from the server and the length of a stored
// channel list.
constexpr size_t kMaxChannels = 100000;

}  // namespace

void VXExtractor::SetTimeRange(int64_t start, int64_t stop) {
  start_ = start;
  stop_ = stop;
}

// Splits the chosen channels into those the server knows and the rest, and passes on only the
// first group.
HRESULT VXExtractor::CleanArchives(CleanReport* report) {
  *report = CleanReport{};
  if (channels_.empty() || stop_ < start_) return E_INVALIDARG;
  if (cleaner_ == nullptr) return E_FAIL;
  std::vector<int32_t> known;
  if (const HRESULT hr = cleaner_->GetChannelIDs(static_cast<int32_t>(kMaxChannels), &known);
      FAILED(hr)) {
    return hr;
  }
  const std::unordered_set<int32_t> on_server(known.begin(), known.end());
  // With channels 5, 7 and 9 chosen and 5 and 9 known, cleaned becomes {5, 9} and unknown {7}. The
  // chosen order is kept, and a duplicate is listed twice.
  for (const int32_t id : channels_) {
    (on_server.contains(id) ? report->cleaned : report->unknown).push_back(id);
  }
  // When no chosen channel is known, the cleaner is not called; the result is a success whose
  // report lists them all as unknown.
  if (report->cleaned.empty()) return S_OK;
  const HRESULT hr = cleaner_->CleanArchives(report->cleaned, start_, stop_);
  // Emptied on failure so that no channel is reported as cleaned.
  if (FAILED(hr)) *report = CleanReport{};
  return hr;
}

// Checks the settings first, then reads all channels into memory, and writes the file last, so a
// failed read creates no file. Each failing return sets *error.
HRESULT VXExtractor::Extract(ExtractionReport* report, std::string* error) {
  *report = ExtractionReport{};
  if (channels_.empty() || stop_ < start_) {
    *error = "Choose at least one channel and a time range that ends after it starts.";
    return E_INVALIDARG;
  }
  if (!IsValidDataName(data_name_)) {
    *error = "The data name '" + data_name_ +
             "' cannot name a file: it must not be empty, \".\" or \"..\", nor contain "
             "\"/\", \"\\\" or control characters.";
    return E_INVALIDARG;
  }
  const std::optional<ExtractionFormat> format = ExtractionFormatOf(file_type_);
  if (!format) {
    *error = "The file type " + std::to_string(file_type_) + " is not one the extraction writes.";
    return E_INVALIDARG;
  }
  if (reader_ == nullptr) {
    *error = "Not connected to the data server.";
    return E_FAIL;
  }
  std::vector<ArchivedChannel> read;
  read.reserve(channels_.size());
  for (const int32_t id : channels_) {
    ArchivedChannel channel;
    const HRESULT hr = reader_->ReadArchive(id, start_, stop_, &channel);
    // Tested before the general failure check: an unknown channel is noted and skipped, while any
    // other failure ends the extraction.
    if (hr == kUnknownArchiveChannel) {
      report->skipped.push_back(id);
      continue;
    }
    if (FAILED(hr)) {
      *error = "Reading the archive of channel " + std::to_string(id) + " failed.";
      return E_FAIL;
    }
    read.push_back(std::move(channel));
  }
  // Reached only when every channel was skipped, since an empty list was refused above.
  if (read.empty()) {
    *error = "The data server knows none of the channels " + IdListText(channels_) +
             "; nothing was written.";
    return E_FAIL;
  }
  // The default is applied at each run and output_folder_ stays empty, so a later default takes
  // effect.
  const std::string& folder = output_folder_.empty() ? default_folder_ : output_folder_;
  const std::string path = ExtractionFilePath(folder, data_name_, *format);
  std::string why;
  if (!WriteFileAtomically(path, ExtractionText(read, start_, stop_, *format), &why)) {
    *error = "Writing '" + path + "' failed: " + why;
    return E_FAIL;
  }
  report->path = path;
  report->written = read.size();
  return S_OK;
}

void VXExtractor::ShowExtraction() {
  if (extraction_dialog_) extraction_dialog_(*this);
}

void VXExtractor::ShowCleanArchives() {
  if (clean_dialog_) clean_dialog_(*this);
}

// Each write depends on the one before, so the first failure ends the sequence and is returned.
HRESULT VXExtractor::StoreSettings(PropertyBag* bag) const {
  HRESULT hr = bag->WriteProperty("DataName", Variant(data_name_), Variant(std::string()));
  if (SUCCEEDED(hr)) hr = bag->WriteProperty("Start", Variant::Currency(start_));
  if (SUCCEEDED(hr)) hr = bag->WriteProperty("Stop", Variant::Currency(stop_));
  if (SUCCEEDED(hr)) {
    hr = bag->WriteProperty("Channels", Variant(SafeArray::FromVector(VT_I4, channels_)));
  }
  if (SUCCEEDED(hr)) hr = bag->WriteProperty("OutputFolder", Variant(output_folder_));
  if (SUCCEEDED(hr)) hr = bag->WriteProperty("FileType", Variant(file_type_));
  return hr;
}

// Reads everything into locals and assigns the members only at the end, so damaged settings change
// nothing.
HRESULT VXExtractor::LoadSettings(const PropertyBag& bag) {
  std::string name;
  std::string folder;
  int64_t start = 0;
  int64_t stop = 0;
  int32_t type = 0;
  if (FAILED(bag.ReadProperty("DataName", Variant(std::string())).ToString(&name)) ||
      FAILED(bag.ReadProperty("Start", Variant::Currency(0)).ToCurrency(&start)) ||
      FAILED(bag.ReadProperty("Stop", Variant::Currency(0)).ToCurrency(&stop)) ||
      FAILED(bag.ReadProperty("OutputFolder", Variant(std::string())).ToString(&folder)) ||
      FAILED(bag.ReadProperty("FileType", Variant(0)).ToInt32(&type))) {
    return E_INVALIDARG;
  }
  std::vector<int32_t> channels;
  const Variant list = bag.ReadProperty("Channels");
  // An absent list (VT_EMPTY) means no channels; any type other than an array of 32-bit integers
  // is refused.
  if (list.vt() == (VT_ARRAY | VT_I4)) {
    const SafeArray& array = list.Array();
    if (array.Dims() != 1 || array.ElementCount() > kMaxChannels) return E_INVALIDARG;
    const auto elements = array.Elements<int32_t>();
    channels.assign(elements.begin(), elements.end());
  } else if (list.vt() != VT_EMPTY) {
    return E_INVALIDARG;
  }
  data_name_ = name;
  start_ = start;
  stop_ = stop;
  channels_ = std::move(channels);
  output_folder_ = folder;
  file_type_ = type;
  return S_OK;
}

}  // namespace mv
