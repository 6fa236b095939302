#ifndef MV_APP_VIEW_ADAPTERS_CHANNEL_TABLE_WINDOW_H_
#define MV_APP_VIEW_ADAPTERS_CHANNEL_TABLE_WINDOW_H_

#include <memory>
#include <string>

#include "app/main_window/app_dialogs.h"
#include "app/main_window/mdi_view.h"
#include "app/views/display/channel_table_host.h"
#include "app/views/display/channel_table_view.h"
#include "app/views/display/channel_table_widget.h"

namespace mv {

class FrmMain;

// The channel table as a child window of the main window: the table's
// widget and logic in an MDI child, the main window's menus and message
// boxes as the table's host, and its own sink at the server.
class ChannelTableWindow final : public MdiView, public ChannelTableHost {
  Q_OBJECT

 public:
  // `context` gives the document, the prompter, the start state and the
  // main window's logic; all outlive the window.
  ChannelTableWindow(ViewManager* manager, QMdiArea* area, FrmMain* main_window,
                     const AppDialogContext& context);
  ~ChannelTableWindow() override;

  ChannelTableView& logic() { return *logic_; }
  ChannelTableWidget& widget() { return *widget_; }

  // DocumentView, passed to the logic.
  void RefreshContents() override { logic_->RefreshContents(); }
  void StoreProperties(PropertyBag& bag) override { logic_->StoreProperties(bag); }
  void LoadProperties(const PropertyBag& bag) override { logic_->LoadProperties(bag); }
  void UpdateValues(int32_t channel_id) override { logic_->UpdateValues(channel_id); }
  bool HandleMenuCommand(std::string_view member) override {
    return logic_->HandleMenuCommand(member);
  }
  bool HandleIndexedMenuCommand(std::string_view member, int16_t index) override {
    return logic_->HandleIndexedMenuCommand(member, index);
  }

  // ChannelTableHost: the child window.
  std::string Caption() const override { return MdiView::Caption(); }
  void Show() override { MdiView::Show(); }
  bool Visible() const override { return MdiView::Visible(); }
  void ShowAndActivate() override { MdiView::ShowAndActivate(); }
  void Close() override { MdiView::SilentClose(); }
  void StoreWindow(PropertyBag& bag, const std::string& section) const override {
    StoreWindowProperties(bag, section);
  }
  void LoadWindow(const PropertyBag& bag) override { LoadWindowProperties(bag); }
  // ChannelTableHost: the main window.
  void RequestRefresh() override;
  void SetMenuItemEnabled(const std::string& item, bool enabled) override;
  void SetMenuItemChecked(const std::string& item, bool checked) override;
  void SetMenuItemCaption(const std::string& item, const std::string& caption) override;
  void PopupMenu(const std::string& menu, const std::string& default_item) override;
  void ShowMessage(const std::string& text) override;
  bool Confirm() override;

 private:
  std::string ProductTitle() const;
  // Places a new window as the program always has (twips converted).
  void PlaceFirstTime();

  FrmMain* main_window_;
  AppDialogContext context_;
  ChannelTableWidget* widget_;
  std::unique_ptr<ChannelTableView> logic_;
};

}  // namespace mv

#endif  // MV_APP_VIEW_ADAPTERS_CHANNEL_TABLE_WINDOW_H_
