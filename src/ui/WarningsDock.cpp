#include "ui/WarningsDock.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "conversion/ConnectivityCheck.h"
#include "support/ShortText.h"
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
  line_ = new QLabel(body);
  line_->setObjectName("WarningReportLine");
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
  report_ = report;
  for (const CheckWarning& warning : warnings) {
    QString row = ToQString(VisibleText(warning.text));
    if (warning.report_line > 0) row = tr("line %1: %2").arg(warning.report_line).arg(row);
    list_->addItem(row);
    lines_.push_back(warning.report_line);
  }
  setVisible(!warnings.empty());
}

void WarningsDock::WarningSelected(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= lines_.size() || lines_[row] <= 0) {
    line_->clear();
    return;
  }
  const std::int32_t number = lines_[static_cast<std::size_t>(row)];
  line_->setText(tr("Report line %1: %2")
                     .arg(number)
                     .arg(ToQString(ReportLineText(report_, number))));
}

}  // namespace skelvane
