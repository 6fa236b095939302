#include "tip_viewer/tips_model.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/ascii.h"
#include "platform/file_util.h"
#include "platform/rounding.h"

namespace mv {
namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Far above any real tips file (a few kilobytes, a tip a few lines): what is
// larger is not a tips file, and showing it would only stall the window.
constexpr size_t kMaxTipsFileBytes = 1u << 20;
constexpr size_t kMaxTipLineBytes = 16u << 10;

std::string TrimSpaces(std::string_view line) {
  // A file written on Windows ends its lines in CR LF; the CR is no text.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(Trim(line, kSpaces));
}

}  // namespace

int NearestWholeNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value)) return 0;
  const double limit = std::numeric_limits<int>::max();
  if (value >= limit) return std::numeric_limits<int>::max();
  if (value <= -limit) return -std::numeric_limits<int>::max();
  return static_cast<int>(RoundHalfEven(value));
}

void TipsModel::LoadTips(const std::string& path) {
  captions_.assign(1, "Error!");
  current_ = 0;
  std::string contents;
  std::string error;
  switch (ReadWholeFile(path, kMaxTipsFileBytes, &contents, &error)) {
    case ReadResult::kOk:
      break;
    case ReadResult::kMissing:
      texts_.assign(1, "Hintboard texts '" + path + "' not found.");
      return;
    case ReadResult::kTooLarge:
      texts_.assign(1, "Hintboard texts '" + path + "' are too large to be tips.");
      return;
    case ReadResult::kError:
      texts_.assign(1, "Hintboard texts '" + path + "' cannot be read: " + error);
      return;
  }
  std::vector<std::string> lines;
  std::string_view rest = contents;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Editors may start a UTF-8 file with a byte-order mark; it is no text.
    if (lines.empty() && line.rfind(kUtf8ByteOrderMark, 0) == 0) {
      line.remove_prefix(sizeof kUtf8ByteOrderMark - 1);
    }
    if (line.size() > kMaxTipLineBytes) {
      texts_.assign(1, "Hintboard texts '" + path + "' hold a tip too long to show.");
      return;
    }
    std::string trimmed = TrimSpaces(line);
    if (trimmed.empty()) break;
    lines.push_back(std::move(trimmed));
  }
  const auto count = static_cast<long long>(RoundHalfEven(static_cast<double>(lines.size()) / 2.0));

  texts_.assign(1, "Hintboard texts '" + path + "' not found.");
  for (long long i = 0; i < count; ++i) {
    const size_t caption_line = static_cast<size_t>(2 * i);
    captions_.push_back(lines[caption_line]);
    // With an odd number of lines the last tip has no text line: show it
    // with an empty text rather than failing.
    std::string text = caption_line + 1 < lines.size() ? lines[caption_line + 1] : std::string();
    for (char& c : text) {
      if (c == '|') c = '\n';
    }
    texts_.push_back(std::move(text));
  }
  current_ = count > 0 ? 1 : 0;
}

void TipsModel::SetCurrentFromText(const std::string& text) {
  current_ = NearestWholeNumber(text);
  ShowTip();
}

void TipsModel::ShowTip() {
  const int count = tip_count();
  if (current_ < 1) current_ = 1;
  if (current_ > count) current_ = count;
  if (current_ == count) {
    next_tip_ = "2";
  } else if (current_ == 1) {
    next_tip_ = "1";
  } else {
    next_tip_ = std::to_string(current_ + 1);
  }
}

TipsModel::View TipsModel::CurrentView() const {
  View view;
  view.number = current_;
  view.caption = captions_[static_cast<size_t>(current_)];
  view.text = texts_[static_cast<size_t>(current_)];
  view.previous_enabled = current_ > 1;
  view.next_enabled = current_ < tip_count();
  view.show_at_start = startup_ == "Y";
  return view;
}

}  // namespace mv
