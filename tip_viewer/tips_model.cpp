#include "tip_viewer/tips_model.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "platform/ascii.h"
#include "platform/rounding.h"

namespace mv {
namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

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
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (in && std::getline(in, line)) {
    // Editors may start a UTF-8 file with a byte-order mark; it is no text.
    if (lines.empty() && line.rfind(kUtf8ByteOrderMark, 0) == 0) {
      line.erase(0, sizeof kUtf8ByteOrderMark - 1);
    }
    std::string trimmed = TrimSpaces(line);
    if (trimmed.empty()) break;
    lines.push_back(std::move(trimmed));
  }
  const auto count = static_cast<long long>(RoundHalfEven(static_cast<double>(lines.size()) / 2.0));

  captions_.assign(1, "Error!");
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
