#include "app/shell/connector.h"

#include "app/shell/main_form.h"
#include "interfaces/connector_methods.h"

namespace mv {
namespace {

ConnectorResult NotSet() {
  return {kErrObjectNotSet, 0, "Object variable or With block variable not set"};
}

}  // namespace

ConnectorResult PerformFunction(ConnectorTarget& target, int32_t code,
                                const std::string& parameter) {
  MainForm* form = target.main_form();
  switch (code) {
    case tvfcLoadConfig: {
      if (form == nullptr) return NotSet();
      form->set_auto_close_allowed(true);
      const bool loaded = form->LoadFile(parameter, false);
      form->set_auto_close_allowed(false);
      return {S_OK, loaded ? 0 : 1, ""};
    }
    case tvfcCloseConfig:
      if (form == nullptr) return NotSet();
      form->set_auto_close_allowed(true);
      form->CloseDocument();
      form->set_auto_close_allowed(false);
      return {};
    case tvfcCloseApplication:
      if (form == nullptr) return NotSet();
      form->set_auto_close_allowed(true);
      // A window that refused to close goes on working with its questions.
      if (!target.CloseMainWindow()) form->set_auto_close_allowed(false);
      return {};
    case tvfcStartManualLog:
    case tvfcStartManualLoadstep:
      if (form != nullptr) target.StartManualLog(parameter, code == tvfcStartManualLoadstep);
      return {};
    case tvfcStopManualLog:
      if (form != nullptr) target.StopManualLog();
      return {};
    case tvfcGetChannelByName:
      if (form == nullptr) return NotSet();
      return {S_OK, target.GetChannelByName(parameter), ""};
    default:
      return {};
  }
}

ConnectorObject::ConnectorObject(ConnectorTarget* target, UiThreadRunner run_on_ui)
    : target_(target), run_on_ui_(std::move(run_on_ui)) {}

InvokeResult ConnectorObject::Invoke(DispId dispid, ArgumentList& args) {
  InvokeResult result;
  if (dispid != kDispPerformFunction) {
    result.hr = DISP_E_MEMBERNOTFOUND;
    return result;
  }
  if (args.size() != 2) {
    result.hr = DISP_E_BADPARAMCOUNT;
    return result;
  }
  int32_t code = 0;
  std::string parameter;
  if (FAILED(args[0].value.ToInt32(&code)) || FAILED(args[1].value.ToString(&parameter))) {
    result.hr = DISP_E_TYPEMISMATCH;
    return result;
  }
  ConnectorResult answer;
  const bool ran = run_on_ui_ && run_on_ui_([&] { answer = PerformFunction(*target_, code, parameter); });
  if (!ran) answer = NotSet();
  result.hr = answer.hr;
  result.error_text = answer.error;
  if (SUCCEEDED(answer.hr)) result.value = Variant(answer.value);
  return result;
}

}  // namespace mv
