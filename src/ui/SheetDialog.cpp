/*
 * Shows the rows of a SheetModel through a sorting and filtering proxy and collects answers to
 * them. Indexes from the view are the proxy's, while the model, CompletionsFor and ApplyToFamily
 * count rows of the model, so paths from the view go through mapToSource first. Answers come by
 * typing, from suggestions, from a sheet file or from a pattern over packages, and the model's
 * AnswersChanged signal refreshes the counts and the Save button. SaveClick hands rules and rows
 * to SaveSheetAnswers and accepts the dialog only on success; until then the state is only read.
 */
#include "ui/SheetDialog.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "conversion/ConversionState.h"
#include "conversion/Questions.h"
#include "support/ShortText.h"
#include "ui/SheetModel.h"
#include "ui/TextBridge.h"

namespace skelvane {

namespace {

// Edits an answer in a line that takes no more than one ShortText, completing it from what
// the dialog offers for its row.
class AnswerDelegate : public QStyledItemDelegate {
 public:
  // Keeps plain pointers to the dialog and the proxy and owns neither; both have to live as long
  // as the view can open an editor.
  AnswerDelegate(const SheetDialog* dialog, const QSortFilterProxyModel* proxy, QObject* parent)
      : QStyledItemDelegate(parent), dialog_(dialog), proxy_(proxy) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(static_cast<int>(kMaxTextLength));
    // The offers are gathered anew each time an editor opens, so they include answers given since
    // the last one.
    const QStringList offered = dialog_->CompletionsFor(proxy_->mapToSource(index).row());
    if (!offered.isEmpty()) {
      // The completer is a child of the editor and is deleted with it.
      auto* completer = new QCompleter(offered, edit);
      completer->setCaseSensitivity(Qt::CaseInsensitive);
      edit->setCompleter(completer);
    }
    return edit;
  }

 private:
  const SheetDialog* dialog_;
  const QSortFilterProxyModel* proxy_;
};

// Sorts the references column by how many parts a row serves, every other column by its text.
class SheetProxy : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  // Qt passes indexes of the source model here, not of the proxy, so their rows can index Rows()
  // directly.
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    if (left.column() == SheetModel::kReferences && right.column() == SheetModel::kReferences) {
      // The cast holds because the dialog sets a SheetModel, and nothing else, as the source of
      // this proxy.
      const auto* model = static_cast<const SheetModel*>(sourceModel());
      // A row serving 3 parts sorts after a row serving 1, whatever their names are.
      return model->Rows()[static_cast<std::size_t>(left.row())].references.size() <
             model->Rows()[static_cast<std::size_t>(right.row())].references.size();
    }
    return QSortFilterProxyModel::lessThan(left, right);
  }
};
// The widest a column other than the answer's is laid out, in average characters: a long list
// of references or a long package is elided, and read whole in its tool tip and the details.
constexpr int kWidestColumn = 28;

QString SheetFilter() { return QDialog::tr("Resolution sheets (*.tsv *.txt);;All files (*)"); }

}  // namespace

SheetDialog::SheetDialog(ConversionState& state, std::vector<SheetRow> rows, QStringList libraries,
                         QWidget* parent)
    : QDialog(parent),
      state_(state),
      libraries_(std::move(libraries)),
      model_(new SheetModel(std::move(rows), this)),
      proxy_(new SheetProxy(this)) {
  setObjectName("SheetDialog");
  setWindowTitle(tr("Resolution Sheet"));

  filter_ = new QLineEdit(this);
  filter_->setObjectName("SheetFilter");
  filter_->setPlaceholderText(tr("Filter"));
  filter_->setClearButtonEnabled(true);
  counts_ = new QLabel(this);
  counts_->setObjectName("SheetCounts");

  proxy_->setSourceModel(model_);
  // Column -1 makes the filter look in every column, so a row stays when any of its cells contains
  // the text.
  proxy_->setFilterKeyColumn(-1);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  // The fixed-string slot takes the typed text literally: a "." or "*" in a part name is not a
  // pattern.
  connect(filter_, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);

  view_ = new QTableView(this);
  view_->setObjectName("SheetView");
  // Has to come before the connections to selectionModel() below, because setModel gives the view
  // a new selection model.
  view_->setModel(proxy_);
  // Enabling sorting sorts at once by the header's current column, so the reset to column -1 has
  // to follow it.
  view_->setSortingEnabled(true);
  // The order asked until a column is chosen; the references sort by how many parts they are.
  view_->sortByColumn(-1, Qt::AscendingOrder);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The view does not take ownership of a delegate; passing view_ as the parent gets it deleted
  // with the view.
  view_->setItemDelegateForColumn(SheetModel::kAnswer, new AnswerDelegate(this, proxy_, view_));
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  view_->setWordWrap(false);
  view_->setTextElideMode(Qt::ElideRight);
  view_->verticalHeader()->hide();
  // The answer stands right after the question it answers, so that it is on screen however
  // long the references and suggestions are; the sheet file keeps its own column order.
  QHeaderView* header = view_->horizontalHeader();
  // Both arguments are visual positions. No section has been moved yet, so the pin column still
  // stands at its own index. Only the display changes: column numbers in the model and in the
  // delegate's registration stay the same.
  header->moveSection(header->visualIndex(SheetModel::kAnswer), SheetModel::kPin + 1);
  header->setStretchLastSection(true);
  view_->resizeColumnsToContents();
  // Widths are fitted to the contents first and then bounded. With an average character of 7
  // pixels the cap is 28 * 7 = 196: a column of 300 shrinks to 196 and one of 120 stays. The
  // answer column has no cap but a floor of 20 * 7 = 140, which leaves room to type while it is
  // still empty.
  const int widest = kWidestColumn * fontMetrics().averageCharWidth();
  for (int column = 0; column < SheetModel::kColumns; ++column) {
    if (column != SheetModel::kAnswer && view_->columnWidth(column) > widest) {
      view_->setColumnWidth(column, widest);
    }
  }
  view_->setColumnWidth(SheetModel::kAnswer,
                        std::max(view_->columnWidth(SheetModel::kAnswer),
                                 20 * fontMetrics().averageCharWidth()));

  details_ = new QLabel(this);
  details_->setObjectName("SheetDetails");
  details_->setWordWrap(true);
  // Plain text keeps characters such as "<" in a value from being read as markup.
  details_->setTextFormat(Qt::PlainText);
  details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { ShowDetails(current); });
  // The answer is the one field to type: the keyboard stays in its column, so that typing on a
  // row edits its answer.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // setCurrentIndex emits currentChanged again; that second call finds the answer column
            // and stops, so the test on the column is what ends the recursion.
            if (current.isValid() && current.column() != SheetModel::kAnswer) {
              view_->setCurrentIndex(current.siblingAtColumn(SheetModel::kAnswer));
            }
          });

  message_ = new QLabel(this);
  message_->setObjectName("SheetMessage");
  message_->setWordWrap(true);

  take_ = new QPushButton(tr("Take s&uggestion"), this);
  take_->setObjectName("TakeSuggestion");
  take_all_ = new QPushButton(tr("Take &all suggestions"), this);
  take_all_->setObjectName("TakeAllSuggestions");
  apply_ = new QPushButton(tr("Apply to every package &matching..."), this);
  apply_->setObjectName("ApplyToFamily");
  connect(apply_, &QPushButton::clicked, this, &SheetDialog::ApplyToFamilyClick);
  load_sheet_ = new QPushButton(tr("&Load Sheet..."), this);
  load_sheet_->setObjectName("LoadSheet");
  save_sheet_ = new QPushButton(tr("Save S&heet..."), this);
  save_sheet_->setObjectName("SaveSheet");
  connect(take_, &QPushButton::clicked, this, &SheetDialog::TakeSuggestionClick);
  connect(take_all_, &QPushButton::clicked, this, &SheetDialog::TakeAllSuggestionsClick);
  connect(load_sheet_, &QPushButton::clicked, this, &SheetDialog::LoadSheetClick);
  connect(save_sheet_, &QPushButton::clicked, this, &SheetDialog::SaveSheetClick);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  // Goes to SaveClick, not to accept(), so that a refused or failed save leaves the dialog open.
  connect(buttons_, &QDialogButtonBox::accepted, this, &SheetDialog::SaveClick);
  connect(buttons_, &QDialogButtonBox::rejected, this, &SheetDialog::reject);
  buttons_->button(QDialogButtonBox::Save)->setText(tr("&Save"));
  connect(model_, &SheetModel::AnswersChanged, this, &SheetDialog::AnswersChanged);

  auto* top = new QHBoxLayout;
  top->addWidget(filter_, 1);
  top->addWidget(counts_);
  auto* commands = new QHBoxLayout;
  commands->addWidget(take_);
  commands->addWidget(take_all_);
  commands->addWidget(apply_);
  commands->addStretch(1);
  commands->addWidget(load_sheet_);
  commands->addWidget(save_sheet_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  layout->addWidget(details_);
  layout->addLayout(commands);
  layout->addWidget(message_);
  layout->addWidget(buttons_);
  resize(760, 420);
  // Sets the counts and the state of Save for the rows as given, before any edit; it needs counts_
  // and buttons_ to exist.
  AnswersChanged();
}

QStringList SheetDialog::CompletionsFor(int row) const {
  const std::vector<SheetRow>& rows = model_->Rows();
  // The negative test comes first because the cast would turn -1, the row of an invalid index,
  // into a huge number.
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
  const SheetRow& asked = rows[static_cast<std::size_t>(row)];
  QStringList offered;
  switch (asked.kind) {
    case QuestionKind::kLibrary:
      // Library rows start from the known libraries; pin and confirm rows are offered only what
      // other rows of their kind hold.
      offered = libraries_;
      break;
    case QuestionKind::kPin:
    case QuestionKind::kConfirm:
      break;
  }
  // The answers typed in the other rows of the same kind, as they were typed.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString answer = ToQString(rows[i].answer).trimmed();
    // The row's own answer is left out, and so are repeats in another case: with "Resistors" on
    // offer, a typed "RESISTORS" adds nothing.
    if (static_cast<int>(i) != row && rows[i].kind == asked.kind && !answer.isEmpty() &&
        !offered.contains(answer, Qt::CaseInsensitive)) {
      offered << answer;
    }
  }
  return offered;
}

// The selected row whole: every reference with its value, and a pin's field in the report.
void SheetDialog::ShowDetails(const QModelIndex& current) {
  // When no row is current, for instance because the filter hides them all, the mapped index is
  // invalid, its row is -1 and the details are cleared.
  const int row = proxy_->mapToSource(current).row();
  details_->setText(row < 0 ? QString() : model_->Details(row));
}

void SheetDialog::AnswersChanged() {
  counts_->setText(ToQString(ToAnswerNote(model_->Rows())));
  // One refused answer blocks the whole save, not just its own row; the button's tool tip then
  // points to the marked cell.
  const bool refused = model_->HasRefusals();
  QPushButton* save = buttons_->button(QDialogButtonBox::Save);
  save->setEnabled(!refused);
  save->setToolTip(refused ? tr("A marked answer is refused; its tool tip says why.") : QString());
}

void SheetDialog::ShowMessage(const QString& message, bool failure) {
  // The empty style sheet takes the red of an earlier failure away again. An empty message clears
  // the line.
  message_->setStyleSheet(failure ? QStringLiteral("color: #b00000;") : QString());
  message_->setText(message);
  message_->setToolTip(message);
}

// The answered rows are stored, the rest stay open for a later check; a save that failed says
// what was not saved and why, and the dialog stays open with every answer typed.
void SheetDialog::SaveClick() {
  // The button is disabled in this case, but the method is public and can be called without it.
  if (model_->HasRefusals()) return;
  if (model_->AnswerCount() == 0) {
    ShowMessage(tr("Nothing to save: no answer is typed yet."));
    return;
  }
  std::string failure;
  std::int32_t open = 0;
  // The rules have to be in the state before the call below, which receives them only through it.
  // They are copied, so rules_ is still whole for another try after a failure.
  state_.NewRules = rules_;
  if (!SaveSheetAnswers(state_, model_->Rows(), &failure, &open)) {
    ShowMessage(tr("The answers were not saved: %1").arg(ToQString(failure)), /*failure=*/true);
    return;
  }
  // Kept for the caller to read through SavedNote once the dialog has closed; open is the count
  // that SaveSheetAnswers filled in.
  saved_note_ = open == 0   ? tr("The answers of the sheet are saved.")
                : open == 1 ? tr("The answers of the sheet are saved; 1 question is left open.")
                            : tr("The answers of the sheet are saved; %1 questions are left open.")
                                  .arg(open);
  accept();
}

// Enter commits the answer being typed; it never saves the sheet on the way, as a dialog's
// default button would. Alt+S saves.
void SheetDialog::keyPressEvent(QKeyEvent* event) {
  // Key_Return is the main key and Key_Enter the one on the keypad. Other keys go on to QDialog,
  // where Escape leads to reject().
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Answers typed are not thrown away without a word.
void SheetDialog::reject() {
  const std::int32_t typed = model_->AnswerCount();
  if (typed > 0) {
    QMessageBox box(QMessageBox::Question, tr("Resolution Sheet"),
                    typed == 1 ? tr("Discard the 1 answer typed in the sheet?")
                               : tr("Discard the %1 answers typed in the sheet?").arg(typed),
                    QMessageBox::NoButton, this);
    box.setObjectName("DiscardSheetBox");
    QPushButton* discard = box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(tr("&Keep Editing"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    // Escape in the box counts as Keep Editing, so only a press of Discard itself gets past the
    // test below.
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() != discard) return;
  }
  QDialog::reject();
}

void SheetDialog::TakeSuggestionClick() {
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  for (const QModelIndex& row : selected) model_->TakeSuggestion(proxy_->mapToSource(row).row());
}

void SheetDialog::TakeAllSuggestionsClick() { model_->TakeAllSuggestions(); }

bool SheetDialog::ApplyToFamily(int row, const QString& pattern) {
  // Requires a valid row of the model: it is not checked here. The reference points into the
  // model's rows, so it is read only before TakeAnswers changes them.
  const SheetRow& chosen = model_->Rows()[static_cast<std::size_t>(row)];
  FamilyRule rule;
  // Trimmed and put in upper case, as each package is below, so case does not matter: " sot* "
  // becomes "SOT*" and is held against "SOT23" for a package written "sot23".
  rule.pattern = UpperCase(TrimView(FromQString(pattern)));
  if (chosen.kind != QuestionKind::kLibrary || !AcceptLibraryAnswer(chosen.answer) ||
      rule.pattern.empty()) {
    ShowMessage(tr("Type the library of a library row first, then apply it to a pattern."));
    return false;
  }
  // The rule and the rows it fills get the name in its stored form, which depends on LongNames,
  // and not the text as typed.
  rule.library = StoredLibraryName(chosen.answer, state_.LongNames);
  std::vector<SheetRow> answers;
  for (const SheetRow& other : model_->Rows()) {
    // Rows that already have an answer are passed over, so a pattern never overwrites what was
    // typed or taken before.
    if (other.kind != QuestionKind::kLibrary || !other.answer.empty() ||
        !WildcardMatch(rule.pattern.view(), UpperCase(TrimView(other.package)).view())) {
      continue;
    }
    // Works on copies and hands them over after the loop, so the rows are not changed while they
    // are being walked. The copy keeps the row's other fields and replaces only the answer.
    SheetRow answered = other;
    answered.answer = rule.library.str();
    answers.push_back(std::move(answered));
  }
  model_->TakeAnswers(answers);
  // Kept even when no open row matched: the rule itself is saved too, not only the answers it gave
  // here.
  rules_.push_back(rule);
  const QString more = answers.size() == 1 ? tr("1 more row answered")
                                            : tr("%1 more rows answered").arg(answers.size());
  ShowMessage(tr("%1 for every package matching %2: %3.")
                  .arg(ToQString(rule.library.str()), ToQString(rule.pattern.str()), more));
  return true;
}

void SheetDialog::ApplyToFamilyClick() {
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  // The pattern starts from one package and one answer, so no row or several rows selected gives
  // nothing to start from.
  if (selected.size() != 1) {
    ShowMessage(tr("Choose one library row with an answer first."));
    return;
  }
  // Taken as a row of the model before the prompt opens, so it does not depend on how the view is
  // sorted or filtered.
  const int row = proxy_->mapToSource(selected.first()).row();
  const SheetRow& chosen = model_->Rows()[static_cast<std::size_t>(row)];
  bool ok = false;
  // The prompt starts with a pattern derived from the chosen package, which the user can edit.
  // Whether the row is a library row with an acceptable answer is decided in ApplyToFamily.
  const QString pattern = QInputDialog::getText(
      this, tr("Apply to every package matching"),
      tr("Use %1 for every package matching:").arg(ToQString(chosen.answer)), QLineEdit::Normal,
      ToQString(FamilyPattern(chosen.package)), &ok);
  if (ok) ApplyToFamily(row, pattern);
}

bool SheetDialog::SaveSheetTo(const QString& file) {
  // Writes the model's rows, not the proxy's: rows hidden by the filter are in the file too, and
  // the sorting on screen has no effect on it.
  if (WriteSheetFile(FileNameFromQString(file), model_->Rows())) return true;
  ShowMessage(tr("Could not write %1.").arg(file), /*failure=*/true);
  return false;
}

bool SheetDialog::LoadSheetFrom(const QString& file) {
  std::vector<SheetRow> sheet;
  std::string error;
  // The sheet is read into a local list first, so a file that cannot be read leaves the answers in
  // the dialog as they were.
  if (!ReadSheetFile(FileNameFromQString(file), &sheet, &error)) {
    ShowMessage(file + ":" + ToQString(error), /*failure=*/true);
    return false;
  }
  // The count is of answers that fit no question here. They do not make the load fail; they are
  // only reported, and a count of 0 clears the previous message.
  const int unused = model_->TakeAnswers(sheet);
  ShowMessage(unused == 0   ? QString()
              : unused == 1 ? tr("1 answer of the sheet answers nothing asked here.")
                            : tr("%1 answers of the sheet answer nothing asked here.").arg(unused));
  return true;
}

void SheetDialog::SaveSheetClick() {
  const QString file = QFileDialog::getSaveFileName(
      this, tr("Save Sheet"), QString(), SheetFilter(), nullptr, QFileDialog::DontUseNativeDialog);
  // The file name is empty when the user cancels, and then nothing is written.
  if (!file.isEmpty()) SaveSheetTo(file);
}

void SheetDialog::LoadSheetClick() {
  const QString file = QFileDialog::getOpenFileName(
      this, tr("Load Sheet"), QString(), SheetFilter(), nullptr, QFileDialog::DontUseNativeDialog);
  if (!file.isEmpty()) LoadSheetFrom(file);
}

}  // namespace skelvane
