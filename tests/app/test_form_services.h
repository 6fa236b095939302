#ifndef MV_TESTS_APP_TEST_FORM_SERVICES_H_
#define MV_TESTS_APP_TEST_FORM_SERVICES_H_

#include <string>

#include "app/main_window/frm_main.h"
#include "app/shell/main_form.h"

namespace mv {

// Whether the main form of a window test makes its views through the window.
enum class FormViews { kThroughWindow, kNone };

// The services of a main form over a window test's stand-ins, shown in
// `window`: no keep-awake work, no connection hook, never waiting for
// loggers. None is owned; all must outlive the form.
inline MainFormServices TestFormServices(const StartState* state, ShellDocument* document,
                                         Prompter* prompter, UserSettings* settings,
                                         DataHub* hub, FrmMain* window,
                                         FormViews views = FormViews::kThroughWindow) {
  ViewCreator create_view;
  if (views == FormViews::kThroughWindow) {
    create_view = [window](const std::string& type) { return window->CreateView(type); };
  }
  return MainFormServices{.state = state,
                          .document = document,
                          .prompter = prompter,
                          .settings = settings,
                          .hub = hub,
                          .surface = window,
                          .create_view = std::move(create_view),
                          .keep_awake = [] {},
                          .connection_changed = {},
                          .waiting_for_loggers = {}};
}

}  // namespace mv

#endif  // MV_TESTS_APP_TEST_FORM_SERVICES_H_
