// The dock of the Placement view in the main window: it shows the board of each run and of
// File/Check, and highlights the net or the part of the warning chosen in the Warnings dock.
#pragma once

#include <QDockWidget>
#include <vector>

namespace skelvane {

struct CheckWarning;
struct ConversionState;
class PlacementView;
class WarningsDock;

class PlacementDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit PlacementDock(QWidget* parent = nullptr);

  PlacementView* View() const { return view_; }

  // Shows the board of the run of state, as placed; when the run placed none the view is empty.
  // The first board that has parts opens the dock, unless it was opened or closed before; true
  // when this call opened it.
  bool ShowRun(const ConversionState& state);
  // Shows again the board last given to ShowRun, laid out as that run did.
  void Restore();

  // A warning chosen in warnings (whose rows are the warnings of *list, in order) highlights
  // its first net, or else its first part.
  void FollowWarnings(WarningsDock* warnings, const std::vector<CheckWarning>* list);

 private:
  PlacementView* view_;
  bool chosen_ = false;  // the dock was shown once, by a board or by the user
};

}  // namespace skelvane
