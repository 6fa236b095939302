#ifndef MV_APP_DOCUMENT_DOCUMENT_HOST_H_
#define MV_APP_DOCUMENT_DOCUMENT_HOST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/property_bag.h"

namespace mv {

class GantnerFamilyDevice;

// How a message box looks.
enum class MessageKind {
  kInformation,  // OK button, no icon
  kExclamation,  // OK button, exclamation icon
  kError,        // OK button, error icon
  kCritical,     // OK button, critical icon
  kYesNo,        // Yes and No buttons
};

// How the loader reaches the view a view record belongs to.
enum class ViewOpening {
  kCreateOrActivate,     // the first view of that type, created when there is none
  kCreateNew,            // a new view each time (graphs, numerics)
  kLoadOnlyIfAvailable,  // CreateOrActivate; records only when a view comes back
};

// The kind of view a view record belongs to, as the loader reaches it.
struct ViewOfRecord {
  std::string type_name;  // "frmGraphics"
  ViewOpening how = ViewOpening::kCreateOrActivate;
};

// The main window as the document sees it (frmMain): refresh requests,
// title, views and their records, and the message boxes. The window layer
// implements it; tests answer it. User-interface thread only. The
// document works without one (no main window yet): refreshes are then
// skipped, questions take their default answers and views are not touched.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;

  // Only set a flag; the next timer tick performs the refresh.
  virtual void RefreshContents() = 0;
  virtual void UpdateLoggingButtons() = 0;
  virtual void UpdateLogGroupStatus() = 0;
  virtual void SetDocumentTitle(const std::string& path) = 0;
  // Unloads the first view of that type name ("frmChannelView").
  virtual void CloseForm(const std::string& form_type) = 0;
  // The kind of view whose records carry `section` ("WindowGfxView");
  // nothing when no view keeps its record under it. The document knows no
  // view kind itself: a host without views (the default) has none.
  virtual std::optional<ViewOfRecord> ViewKindOfRecord(const std::string& /*section*/) const {
    return std::nullopt;
  }
  // Opens the view of `form_type` as `how` says and lets it restore itself
  // from `bag` (its LoadProperties). A failure fails the load.
  [[nodiscard]] virtual HRESULT LoadViewRecord(const std::string& form_type, ViewOpening how,
                                               const PropertyBag& bag) = 0;
  // Appends one record per open view, in load order (each view's
  // StoreProperties into a fresh bag). False fails the store.
  [[nodiscard]] virtual bool StoreViewRecords(std::vector<PropertyBag>* records) = 0;
  // Shows a message box titled `title`; returns the button chosen
  // (kAnswerYes / kAnswerNo of common/confirm.h for kYesNo).
  virtual int16_t ShowMessage(const std::string& text, const std::string& title,
                              MessageKind kind) = 0;
  // Shows the bus-scan progress dialog over `devices` until none is still
  // getting its configuration.
  virtual void ShowBusscanProgress(const std::vector<GantnerFamilyDevice*>& devices) = 0;

  // What device controls' events ask of the main window. Each only sets a
  // flag or writes one line; a host without views or log ignores them.
  // The connection state of a device changed (recolour the device tree).
  virtual void RefreshConnection() {}
  // The balance, tare, peak, range or unit of channel `channel_id` changed.
  virtual void UpdateValues(int32_t /*channel_id*/) {}
  // Appends `line` to the status log (log kind 0) with the current time.
  virtual void StoreInLog(const std::string& /*line*/) {}
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DOCUMENT_HOST_H_
