/*
 * Puts the Placement view in a dock that opens by itself at most once. ShowRun passes on each
 * run's board, and FollowWarnings turns a row chosen in the warnings list into a highlight.
 */
#include "ui/PlacementDock.h"

#include <QAction>
#include <QListWidget>

#include "conversion/ConversionState.h"
#include "ui/PlacementView.h"
#include "ui/TextBridge.h"
#include "ui/WarningsDock.h"

namespace skelvane {

PlacementDock::PlacementDock(QWidget* parent)
    : QDockWidget(tr("Placement"), parent), view_(new PlacementView(this)) {
  setObjectName("PlacementDock");
  setWidget(view_);
  toggleViewAction()->setObjectName("MiPlacement");
  toggleViewAction()->setText(tr("Place&ment"));
  // triggered comes from the user's action, not from show() or hide(), so only a deliberate choice
  // is recorded.
  connect(toggleViewAction(), &QAction::triggered, this, [this] { chosen_ = true; });
}

bool PlacementDock::ShowRun(const ConversionState& state) {
  view_->ShowBoard(state);
  if (chosen_ || view_->Picture().parts.empty()) return false;
  chosen_ = true;
  show();
  return true;
}

void PlacementDock::Restore() { view_->Restore(); }

void PlacementDock::FollowWarnings(WarningsDock* warnings, const std::vector<CheckWarning>* list) {
  connect(warnings->List(), &QListWidget::currentRowChanged, this, [this, list](int row) {
    // The row is -1 when nothing is selected. The lambda keeps the pointer, so *list must outlive
    // the connection.
    if (row < 0 || static_cast<std::size_t>(row) >= list->size()) return;
    const CheckWarning& warning = (*list)[row];
    bool shown = false;
    for (const std::string& net : warning.nets) {
      if (!shown) shown = view_->HighlightNet(ToQString(net));
    }
    for (const std::string& reference : warning.references) {
      if (!shown) shown = view_->HighlightPart(ToQString(reference));
    }
  });
}

}  // namespace skelvane
