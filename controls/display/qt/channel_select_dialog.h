#ifndef MV_CONTROLS_DISPLAY_QT_CHANNEL_SELECT_DIALOG_H_
#define MV_CONTROLS_DISPLAY_QT_CHANNEL_SELECT_DIALOG_H_

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/display/display_server.h"

class QListWidget;

namespace mv {

// The channel-selection dialog of the display controls: every channel the
// server knows, by name, with a check mark for those shown. Channels that
// are shown but unknown to the server stay listed (by identifier) so that
// they are not dropped by accident.
class ChannelSelectDialog : public QDialog {
  Q_OBJECT

 public:
  // `server` null: only the shown channels are listed (the server cannot be
  // reached; `why` says so).
  ChannelSelectDialog(const QString& title, DisplayServer* server, const std::string& why,
                      const std::vector<int32_t>& shown, QWidget* parent = nullptr);

  // The checked channels, in list order.
  std::vector<int32_t> Selected() const;

 private:
  QListWidget* list_;
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_QT_CHANNEL_SELECT_DIALOG_H_
