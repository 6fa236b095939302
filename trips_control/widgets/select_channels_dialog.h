#ifndef MV_TRIPS_CONTROL_WIDGETS_SELECT_CHANNELS_DIALOG_H_
#define MV_TRIPS_CONTROL_WIDGETS_SELECT_CHANNELS_DIALOG_H_

#include <QDialog>

#include "trips_control/select_channels_model.h"

class QListWidget;
class QPushButton;

namespace mv {

class VX_Trips;

// The modal dialog "Channel Selection": the server's channels on the left,
// the owner's in display order on the right; OK hands the right list to the
// owner's SetChannels. A thin view over SelectChannelsModel.
class SelectChannelsDialog final : public QDialog {
  Q_OBJECT

 public:
  SelectChannelsDialog(VX_Trips* owner, QWidget* parent = nullptr);

  QListWidget* availableList() const { return all_; }
  QListWidget* selectedList() const { return selected_; }
  QPushButton* selectButton() const { return select_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* moveUpButton() const { return up_; }
  QPushButton* moveDownButton() const { return down_; }
  QPushButton* okButton() const { return ok_; }

 private:
  // Copies the lists' selections into the model, runs `step`, shows the
  // model again.
  void Run(void (SelectChannelsModel::*step)());
  void Show();
  void Accept();

  VX_Trips* owner_;
  SelectChannelsModel model_;
  QListWidget* all_ = nullptr;
  QListWidget* selected_ = nullptr;
  QPushButton* select_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_WIDGETS_SELECT_CHANNELS_DIALOG_H_
