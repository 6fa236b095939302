#ifndef MV_TESTS_APP_MAIN_FORM_PARTS_H_
#define MV_TESTS_APP_MAIN_FORM_PARTS_H_

#include <string>
#include <utility>

#include "app/document/settings.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/shell/start_state.h"
#include "platform/registry.h"
#include "platform/user_settings.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"

namespace mv {

// What a window test of the main form stands on: a temporary home with its
// settings and registry, the start state, a stand-in document, prompter and
// hub, and a real configuration with its menu document. A fixture derives
// from it before its own window members, so those go first when it ends.
struct MainFormParts {
  // `home_name` names the temporary home; `services` plug the families the
  // configuration is made with.
  explicit MainFormParts(const char* home_name, DocumentServices services = {})
      : home_dir_(home_name),
        settings_(home_),
        registry_(home_),
        configuration_(std::move(services)) {}

  ScopedTempDir home_dir_;
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
  Registry registry_;
  StartState state_;
  FakeDocument document_;
  ScriptedPrompter prompter_;
  FakeHub hub_;
  clsSettings configuration_;
  SettingsMenuDocument menu_document_{&configuration_, MeasurementDialogs{}};
};

}  // namespace mv

#endif  // MV_TESTS_APP_MAIN_FORM_PARTS_H_
