#ifndef MV_CONTROLS_LOGGING_QT_LOG_RULES_DIALOG_H_
#define MV_CONTROLS_LOGGING_QT_LOG_RULES_DIALOG_H_

#include <QDialog>

#include <vector>

#include "controls/logging/log_rule_text.h"
#include "controls/logging/qt/logging_text.h"

class QLabel;
class QTableWidget;

namespace mv {

class VXLogRules;

// The configuration dialog of the log rules: one table of rules (name,
// type, one value, trips, interval, duration, longest duration, shortest
// pause) and one of log groups (name, channels, rules by number). OK
// reads the tables back (log_rule_text.h) and stays open with the fault
// shown while a cell is wrong.
class LogRulesDialog final : public QDialog {
  Q_OBJECT

 public:
  LogRulesDialog(const std::vector<LogRuleDefinition>& rules,
                 const std::vector<LogGroupDefinition>& groups, QWidget* parent,
                 const LoggingText& text = {});

  // The lists as accepted (valid after OK).
  const std::vector<LogRuleDefinition>& rules() const { return rules_; }
  const std::vector<LogGroupDefinition>& groups() const { return groups_; }

  QTableWidget* rule_table() const { return rule_table_; }
  QTableWidget* group_table() const { return group_table_; }
  QLabel* fault() const { return fault_; }
  void AddRule(const LogRuleRow& row);
  void AddGroup(const LogGroupRow& row);

 private:
  void Accept();

  QTableWidget* rule_table_;
  QTableWidget* group_table_;
  QLabel* fault_;
  std::vector<LogRuleDefinition> rules_;
  std::vector<LogGroupDefinition> groups_;
};

// Makes `rules` open the dialog over `owner` as its configuration, with the
// texts of the program's string table that `text` gives when it opens.
void InstallLogRulesDialog(VXLogRules* rules, QWidget* owner, LoggingText text = {});

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_QT_LOG_RULES_DIALOG_H_
