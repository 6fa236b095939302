#ifndef MV_APP_VIEWS_DISPLAY_DISPLAY_VIEW_HOST_H_
#define MV_APP_VIEWS_DISPLAY_DISPLAY_VIEW_HOST_H_

#include <cstdint>
#include <string>
#include <vector>

namespace mv {

// A size in twips.
struct TwipsSize {
  int width = 0;
  int height = 0;
};

// A window's place in twips.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TwipsRect&) const = default;
};

// What the graph and numeric views need of the main window and of the
// open document. The program hands an adapter over them; tests a fake.
// User-interface thread only.
class DisplayViewHost {
 public:
  virtual ~DisplayViewHost() = default;

  // --- The main window ---
  // At least two loaded views have the type name (frmMain.HasForm).
  virtual bool HasForm(const std::string& type_name) const = 0;
  // The inner size of the main window's area for views.
  virtual TwipsSize MainInnerSize() const = 0;
  // Check mark and Enabled of a main-window menu item, by its name.
  virtual void SetMenuChecked(const std::string& item, bool checked) = 0;
  virtual void SetMenuEnabled(const std::string& item, bool enabled) = 0;
  // The close question ("You are about to delete this group and all its
  // settings!", OK and Cancel); true for OK.
  virtual bool ConfirmDeleteGroup() = 0;
  // Started for an automation client: no questions.
  virtual bool Embedded() const = 0;

  // --- The document ---
  virtual bool DocumentOpen() const = 0;
  virtual void MarkDocumentChanged() = 0;
  // "FileVersion" and "BaseID" of the file being loaded ("1.0" and 0 when
  // it has none).
  virtual std::string FileVersion() const = 0;
  virtual int32_t BaseId() const = 0;
  // The source part of the document's logger channel identifiers now.
  virtual int32_t SourceMask() const = 0;
  // Exports the archived data of a time range (FILETIME counts).
  virtual void ExportData(int64_t start, int64_t end, bool flag, int32_t number,
                          const std::string& name) = 0;
  // Opens the property window of one channel.
  virtual void ConfigureChannel(int32_t id) = 0;
  // Every channel identifier of the document, in the document's order.
  virtual std::vector<int32_t> AllChannelIds() const { return {}; }
  // Shows an error in an OK box titled with the product name.
  virtual void ShowError(const std::string& /*text*/) {}
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_DISPLAY_VIEW_HOST_H_
