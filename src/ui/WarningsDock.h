// The Warnings list beside the log: what the check of the last run's script found, one row per
// warning; the selected warning's report line is shown under the list.
#pragma once

#include <QDockWidget>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace skelvane {

struct CheckWarning;

class WarningsDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit WarningsDock(QWidget* parent = nullptr);

  // Lists the warnings of a run of report; shows the dock when there are any, hides it when not.
  void ShowWarnings(const std::vector<CheckWarning>& warnings, const std::string& report);

  QListWidget* List() const { return list_; }
  QLabel* ReportLine() const { return line_; }

 private:
  void WarningSelected(int row);
  static QString Details(const CheckWarning& warning);

  QListWidget* list_;
  QLabel* line_;
  std::vector<std::int32_t> lines_;  // the report line of each row; 0 when none
  std::vector<QString> details_;     // the nets and references of each row
  std::string report_;
};

}  // namespace skelvane
