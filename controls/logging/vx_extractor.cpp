#include "controls/logging/vx_extractor.h"

#include "controls/logging/extraction_file.h"
#include "platform/file_util.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

constexpr size_t kMaxChannels = 100000;

}  // namespace

void VXExtractor::SetTimeRange(int64_t start, int64_t stop) {
  start_ = start;
  stop_ = stop;
}

HRESULT VXExtractor::CleanArchives() {
  if (channels_.empty() || stop_ < start_) return E_INVALIDARG;
  if (cleaner_ == nullptr) return E_FAIL;
  return cleaner_->CleanArchives(channels_, start_, stop_);
}

HRESULT VXExtractor::Extract(std::string* error) {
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
  if (reader_ == nullptr) {
    *error = "Not connected to the data server.";
    return E_FAIL;
  }
  std::vector<ArchivedChannel> read(channels_.size());
  for (size_t i = 0; i < channels_.size(); ++i) {
    const HRESULT hr = reader_->ReadArchive(channels_[i], start_, stop_, &read[i]);
    if (FAILED(hr)) {
      *error = "Reading the archive of channel " + std::to_string(channels_[i]) + " failed.";
      return E_FAIL;
    }
  }
  const std::string path = ExtractionFilePath(output_folder_, data_name_);
  std::string why;
  if (!WriteFileAtomically(path, ExtractionText(read, start_, stop_), &why)) {
    *error = "Writing '" + path + "' failed: " + why;
    return E_FAIL;
  }
  return S_OK;
}

void VXExtractor::ShowExtraction() {
  if (extraction_dialog_) extraction_dialog_(*this);
}

void VXExtractor::ShowCleanArchives() {
  if (clean_dialog_) clean_dialog_(*this);
}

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
