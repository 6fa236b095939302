#ifndef MV_CONTROLS_LOGGING_VX_LOG_RULES_H_
#define MV_CONTROLS_LOGGING_VX_LOG_RULES_H_

#include <functional>
#include <vector>

#include "controls/logging/log_rule_server.h"
#include "controls/logging/logging_components.h"

namespace mv {

// The stand-in of the log-rules component: keeps log rules and log groups,
// stores them in its record's property bag, and defines them in the
// data-sharing server (which decides when channels are archived) whenever
// they are loaded or changed. User-interface thread only.
class VXLogRules final : public LogRulesComponent {
 public:
  // The server the rules go to (null: kept here only). Not owned.
  void SetServer(LogRuleServer* server) { server_ = server; }
  // The configuration dialog: edits the lists, true when it changed them.
  // Unset, the configuration changes nothing.
  using Editor = std::function<bool(std::vector<LogRuleDefinition>* rules,
                                    std::vector<LogGroupDefinition>* groups)>;
  void SetEditor(Editor editor) { editor_ = std::move(editor); }

  const std::vector<LogRuleDefinition>& Rules() const { return rules_; }
  const std::vector<LogGroupDefinition>& Groups() const { return groups_; }
  // Replaces the lists and defines them in the server. E_INVALIDARG
  // (nothing changed) when a group names a rule that is not in the list.
  [[nodiscard]] HRESULT SetRules(std::vector<LogRuleDefinition> rules,
                                 std::vector<LogGroupDefinition> groups);
  // Defines every rule, then every group, in the server.
  [[nodiscard]] HRESULT ApplyToServer();

  bool ShowConfiguration() override;
  [[nodiscard]] HRESULT LoadSettings(const PropertyBag& bag) override;
  [[nodiscard]] HRESULT StoreSettings(PropertyBag* bag) const override;

 private:
  LogRuleServer* server_ = nullptr;
  Editor editor_;
  std::vector<LogRuleDefinition> rules_;
  std::vector<LogGroupDefinition> groups_;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_VX_LOG_RULES_H_
