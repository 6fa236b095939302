#ifndef MV_APP_SHELL_VIEW_MANAGER_H_
#define MV_APP_SHELL_VIEW_MANAGER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/document_view.h"

namespace mv {

// What creating a view gave: the view (not yet shown), or nothing with the
// reason.
struct ViewCreation {
  DocumentView* view = nullptr;
  // The view needs a component that is not installed (reported to the user
  // as missing components).
  bool component_missing = false;
};

// Makes a view of a type name, loaded but not shown; the window layer owns
// what it makes. The manager adds the view to its list; the window layer
// calls ViewManager::Terminated when the view goes.
using ViewCreator = std::function<ViewCreation(const std::string& type_name)>;

// The main window's side of the view protocol: the views of the open
// configuration in the order they were loaded, found by type name, created,
// refreshed, closed and stored. Does not own the views. User-interface
// thread only.
class ViewManager {
 public:
  struct Hooks {
    ViewCreator create;
    // The document gained a view (it then asks the save question).
    std::function<void()> mark_document_changed;
    // The missing-components message.
    std::function<void()> report_missing_components;
    // A view terminated (the main window then closes the document when no
    // view is left).
    std::function<void()> view_terminated;
  };

  explicit ViewManager(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Appends a newly loaded view (once; again is ignored).
  void Add(DocumentView* view);
  // Forgets a view that is going away, then runs the view_terminated hook.
  void Terminated(DocumentView* view);
  // The active child window changed (nullptr: none).
  void SetActive(DocumentView* view);
  DocumentView* active() const { return active_; }
  // The views in load order.
  const std::vector<DocumentView*>& views() const { return views_; }
  bool Contains(const DocumentView* view) const;

  // The first view of the type, shown and activated; a new one when there
  // is none. Nothing when it cannot be created.
  DocumentView* CreateOrActivateForm(const std::string& type_name);
  // A new view of the type, shown; the document is marked changed. Nothing
  // (and no change) for an unknown type name. A view of a kind that may have
  // several (graphs, numerics) gets the captions of its kind first. When the channel table cannot be
  // created for a missing component, that is reported and the result is
  // nothing, `*component_missing` set.
  DocumentView* CreateNewForm(const std::string& type_name, bool* component_missing = nullptr);
  // As CreateNewForm without marking the document changed: the first views of
  // a new configuration.
  DocumentView* CreateInitialForm(const std::string& type_name, bool* component_missing = nullptr);

  // True when at least two loaded views have the type name.
  bool HasForm(const std::string& type_name) const;
  // Closes the first view of the type, if any.
  void CloseForm(const std::string& type_name);
  // "|" then each caption of the type's views followed by "|".
  std::string GetFormCaptions(const std::string& type_name) const;

  // Calls on views of one type, in load order.
  void UpdateValues(int32_t channel_id);
  void SetGraphicsTitles(const std::string& title);
  void RefreshConnections();
  // Calls on every view, in load order.
  void RefreshAllContents();
  void SilentCloseAll();
  // One record per view, in load order: the bytes of the bag its
  // StoreProperties filled.
  std::vector<std::vector<uint8_t>> StoreViewRecords();

  // Forwards a view menu command to the active view; false when there is
  // none or it lacks the member.
  bool ForwardToActive(std::string_view member);

  // True for the type names a view can be made of.
  static bool IsKnownType(std::string_view type_name);

 private:
  DocumentView* Create(const std::string& type_name, bool mark_changed, bool* component_missing);
  DocumentView* First(const std::string& type_name) const;
  // Runs `call` on each view of `type_name` (every view when empty) that is
  // still loaded when its turn comes: a call may close views.
  void ForEach(const std::string& type_name, const std::function<void(DocumentView*)>& call);

  Hooks hooks_;
  std::vector<DocumentView*> views_;
  DocumentView* active_ = nullptr;
};

}  // namespace mv

#endif  // MV_APP_SHELL_VIEW_MANAGER_H_
