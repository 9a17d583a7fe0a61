/*
 * Shows the warnings of a run as rows in a dock, with the details of the selected row in a label
 * below. ShowWarnings rebuilds the list together with two vectors indexed by row, and keeps a copy
 * of the report. The list's row signal then leads to WarningSelected, which uses the row number to
 * look up the report line and the names.
 */
#include "ui/WarningsDock.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "conversion/ConnectivityCheck.h"
#include "ui/TextBridge.h"

namespace skelvane {

WarningsDock::WarningsDock(QWidget* parent) : QDockWidget(tr("Warnings"), parent) {
  setObjectName("WarningsDock");
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  list_ = new QListWidget(body);
  list_->setObjectName("WarningsList");
  // A long warning wraps over as many lines as it needs: none is cut.
  list_->setWordWrap(true);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setResizeMode(QListView::Adjust);
  line_ = new QLabel(body);
  line_->setObjectName("WarningReportLine");
  // Report text may hold characters such as '<', which the label could otherwise take for markup.
  line_->setTextFormat(Qt::PlainText);
  line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  line_->setWordWrap(true);
  layout->addWidget(list_);
  layout->addWidget(line_);
  setWidget(body);
  connect(list_, &QListWidget::currentRowChanged, this, &WarningsDock::WarningSelected);
  hide();
}

void WarningsDock::ShowWarnings(const std::vector<CheckWarning>& warnings,
                                const std::string& report) {
  list_->clear();
  line_->clear();
  lines_.clear();
  details_.clear();
  report_ = report;
  for (const CheckWarning& warning : warnings) {
    QString row = ToQString(warning.text);
    // The row text goes in last, so a "%1" inside a warning stays as it is instead of being taken
    // for a place marker.
    if (warning.report_line > 0) row = tr("line %1: %2").arg(warning.report_line).arg(row);
    // Giving list_ as the parent appends the item, so its row equals the index of the entries
    // pushed below.
    auto* item = new QListWidgetItem(row, list_);
    item->setToolTip(row);
    lines_.push_back(warning.report_line);
    details_.push_back(Details(warning));
  }
  setVisible(!warnings.empty());
}

// Every net and reference a warning concerns, also those its sentence counts without naming.
QString WarningsDock::Details(const CheckWarning& warning) {
  QStringList lines;
  auto join = [](const std::vector<std::string>& names) {
    QStringList joined;
    for (const std::string& name : names) joined << ToQString(name);
    return joined.join(QStringLiteral(", "));
  };
  if (!warning.nets.empty()) lines << tr("Nets: %1").arg(join(warning.nets));
  if (!warning.references.empty()) lines << tr("References: %1").arg(join(warning.references));
  return lines.join(QLatin1Char('\n'));
}

void WarningsDock::WarningSelected(int row) {
  // The row is -1 when no row is current, as after the list is cleared.
  if (row < 0 || static_cast<std::size_t>(row) >= lines_.size()) {
    line_->clear();
    return;
  }
  QStringList shown;
  const std::int32_t number = lines_[static_cast<std::size_t>(row)];
  if (number > 0) {
    shown << tr("Report line %1: %2").arg(number).arg(ToQString(ReportLineText(report_, number)));
  }
  if (!details_[static_cast<std::size_t>(row)].isEmpty()) {
    shown << details_[static_cast<std::size_t>(row)];
  }
  line_->setText(shown.join(QLatin1Char('\n')));
}

}  // namespace skelvane
