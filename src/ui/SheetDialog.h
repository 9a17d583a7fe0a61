// The resolution sheet of a report in a window: every question a conversion would ask, in a
// table that can be sorted and filtered, with the answers typed or taken from the suggestions,
// saved into the databases or exchanged with a sheet file.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "conversion/FamilyRules.h"
#include "conversion/ResolutionSheet.h"

class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace skelvane {

struct ConversionState;
class SheetModel;

class SheetDialog : public QDialog {
  Q_OBJECT

 public:
  // rows are the questions of a check on state's report; Save writes their answers into
  // state's databases. libraries are offered as completion of a library answer. Requires:
  // state outlives the dialog.
  SheetDialog(ConversionState& state, std::vector<SheetRow> rows, QStringList libraries,
              QWidget* parent = nullptr);

  // The sheet with the answers typed so far, into file; false when it cannot be written.
  bool SaveSheetTo(const QString& file);
  // Takes the answers of the sheet in file; false, with the reason shown, when it is no sheet.
  bool LoadSheetFrom(const QString& file);

  // Makes the answer of the library row (of the model) a rule for every package matching
  // pattern: the rows without an answer that it matches take the answer, and Save writes the
  // rule with the databases. False, with the reason shown, when the row has no answer a prompt
  // takes or the pattern is empty.
  bool ApplyToFamily(int row, const QString& pattern);
  const std::vector<FamilyRule>& Rules() const { return rules_; }

  // The commands of the buttons.
  void SaveClick();
  void ApplyToFamilyClick();
  void TakeSuggestionClick();
  void TakeAllSuggestionsClick();
  void SaveSheetClick();
  void LoadSheetClick();

  const SheetModel& Model() const { return *model_; }
  // What a Save that closed the dialog stored: whether questions were left open.
  const QString& SavedNote() const { return saved_note_; }

  // What the answer of a row is completed from: for a library, the libraries known; for every
  // row, the answers typed in the other rows of its kind.
  QStringList CompletionsFor(int row) const;

  // Cancel and Escape: with answers typed, asks first.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The counts, and whether Save can be pressed: not while an answer is refused.
  void AnswersChanged();
  void ShowMessage(const QString& message, bool failure = false);
  void ShowDetails(const QModelIndex& current);

  ConversionState& state_;
  QStringList libraries_;
  SheetModel* model_;
  QSortFilterProxyModel* proxy_;
  QLineEdit* filter_;
  QLabel* counts_;
  QTableView* view_;
  QLabel* message_;
  QLabel* details_;
  QPushButton* take_;
  QPushButton* take_all_;
  QPushButton* apply_;
  QPushButton* save_sheet_;
  QPushButton* load_sheet_;
  QDialogButtonBox* buttons_;
  std::vector<FamilyRule> rules_;  // written with the databases on Save
  QString saved_note_;
};

}  // namespace skelvane
