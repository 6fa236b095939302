#ifndef MV_TIP_VIEWER_TIPS_MODEL_H_
#define MV_TIP_VIEWER_TIPS_MODEL_H_

#include <string>
#include <vector>

namespace mv {

// The tips of one tips file and which one is showing: everything the tip
// window displays and enables, without any window. The window calls these
// members from its controls' handlers and then renders View().
//
// A tips file is a UTF-8 text file of lines (a byte-order mark at its start
// is skipped); tip i (from 1) is line 2i-1 (caption) and line 2i (text), both
// trimmed of spaces; a "|" in a text is a line break. The list ends at the
// end of the file or at the first empty line. See doc/tips_file.md.
class TipsModel {
 public:
  struct View {
    int number = 0;             // the tip shown; 0 is the error entry
    std::string caption;
    std::string text;           // line breaks as "\n"
    bool previous_enabled = false;
    bool next_enabled = false;
    bool show_at_start = false;
  };

  // `startup` is the stored "Startup" setting ("Y" shows the check box set).
  explicit TipsModel(std::string startup = "Y") : startup_(std::move(startup)) {}

  // Reads the tips of `path`. A missing or unreadable file gives no tips, so
  // the error entry shows with the reason; so does anything that is not a
  // regular file, a file over 1 MiB or a line over 16 KiB (no tips file comes
  // near them). The current tip becomes 1, or 0 without tips.
  void LoadTips(const std::string& path);

  // Sets the current tip to the whole number nearest to the numeric value of
  // `text` (halves to even; text that is no number gives 0), then shows it.
  void SetCurrentFromText(const std::string& text);

  // Clamps the current tip to 1..count (0 without tips) and works out which
  // tip is to show at the next start.
  void ShowTip();

  void Next() { ++current_; ShowTip(); }
  void Previous() { --current_; ShowTip(); }
  void SetShowAtStart(bool on) { startup_.assign(1, on ? 'Y' : 'N'); }

  View CurrentView() const;
  int tip_count() const { return static_cast<int>(captions_.size()) - 1; }
  int current() const { return current_; }
  // The "Current" setting to save: the tip to show at the next start.
  const std::string& next_tip() const { return next_tip_; }
  // The "Startup" setting to save, "Y" or "N".
  const std::string& startup() const { return startup_; }

 private:
  std::string startup_;
  std::string next_tip_ = "1";
  int current_ = 0;
  // Index 0 is the error entry.
  std::vector<std::string> captions_{""};
  std::vector<std::string> texts_{""};
};

// Rounds to the nearest whole number, halves to even; 0 for text that does
// not start with a number. Values beyond the int range saturate.
int NearestWholeNumber(const std::string& text);

}  // namespace mv

#endif  // MV_TIP_VIEWER_TIPS_MODEL_H_
