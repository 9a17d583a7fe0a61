#include "ui/SheetDialog.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "conversion/ConversionState.h"
#include "conversion/Questions.h"
#include "support/ShortText.h"
#include "ui/SheetModel.h"
#include "ui/TextBridge.h"

namespace skelvane {

namespace {

// Edits an answer in a line that takes no more than one ShortText, completing a library answer
// from the libraries known.
class AnswerDelegate : public QStyledItemDelegate {
 public:
  AnswerDelegate(QStringList libraries, QObject* parent)
      : QStyledItemDelegate(parent), libraries_(std::move(libraries)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(static_cast<int>(kMaxTextLength));
    if (index.data(SheetModel::kLibraryRole).toBool()) {
      auto* completer = new QCompleter(libraries_, edit);
      completer->setCaseSensitivity(Qt::CaseInsensitive);
      edit->setCompleter(completer);
    }
    return edit;
  }

 private:
  QStringList libraries_;
};

// Sorts the references column by how many parts a row serves, every other column by its text.
class SheetProxy : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    if (left.column() == SheetModel::kReferences && right.column() == SheetModel::kReferences) {
      const auto* model = static_cast<const SheetModel*>(sourceModel());
      return model->Rows()[static_cast<std::size_t>(left.row())].references.size() <
             model->Rows()[static_cast<std::size_t>(right.row())].references.size();
    }
    return QSortFilterProxyModel::lessThan(left, right);
  }
};

QString SheetFilter() { return QDialog::tr("Resolution sheets (*.tsv *.txt);;All files (*)"); }

}  // namespace

SheetDialog::SheetDialog(ConversionState& state, std::vector<SheetRow> rows, QStringList libraries,
                         QWidget* parent)
    : QDialog(parent),
      state_(state),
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
  proxy_->setFilterKeyColumn(-1);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  connect(filter_, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);

  view_ = new QTableView(this);
  view_->setObjectName("SheetView");
  view_->setModel(proxy_);
  view_->setSortingEnabled(true);
  // The order asked until a column is chosen; the references sort by how many parts they are.
  view_->sortByColumn(-1, Qt::AscendingOrder);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setItemDelegateForColumn(SheetModel::kAnswer, new AnswerDelegate(libraries, view_));
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->verticalHeader()->hide();
  view_->resizeColumnsToContents();

  message_ = new QLabel(this);
  message_->setObjectName("SheetMessage");
  message_->setWordWrap(true);

  take_ = new QPushButton(tr("Take &suggestion"), this);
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
  connect(buttons_, &QDialogButtonBox::accepted, this, &SheetDialog::SaveClick);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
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
  layout->addLayout(commands);
  layout->addWidget(message_);
  layout->addWidget(buttons_);
  resize(760, 420);
  AnswersChanged();
}

void SheetDialog::AnswersChanged() {
  counts_->setText(ToQString(ToAnswerNote(model_->Rows())));
  const bool refused = model_->HasRefusals();
  QPushButton* save = buttons_->button(QDialogButtonBox::Save);
  save->setEnabled(!refused);
  save->setToolTip(refused ? tr("A marked answer is refused; its tool tip says why.") : QString());
}

void SheetDialog::ShowMessage(const QString& message) {
  message_->setText(message);
  message_->setToolTip(message);
}

void SheetDialog::SaveClick() {
  if (model_->HasRefusals()) return;
  std::string failure;
  state_.NewRules = rules_;
  if (!SaveSheetAnswers(state_, model_->Rows(), &failure)) {
    ShowMessage(tr("Nothing was saved: %1").arg(ToQString(failure)));
    return;
  }
  accept();
}

void SheetDialog::TakeSuggestionClick() {
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  for (const QModelIndex& row : selected) model_->TakeSuggestion(proxy_->mapToSource(row).row());
}

void SheetDialog::TakeAllSuggestionsClick() { model_->TakeAllSuggestions(); }

bool SheetDialog::ApplyToFamily(int row, const QString& pattern) {
  const SheetRow& chosen = model_->Rows()[static_cast<std::size_t>(row)];
  FamilyRule rule;
  rule.pattern = UpperCase(TrimView(FromQString(pattern)));
  if (chosen.kind != QuestionKind::kLibrary || !AcceptLibraryAnswer(chosen.answer) ||
      rule.pattern.empty()) {
    ShowMessage(tr("Type the library of a library row first, then apply it to a pattern."));
    return false;
  }
  rule.library = StoredLibraryName(chosen.answer, state_.LongNames);
  std::vector<SheetRow> answers;
  for (const SheetRow& other : model_->Rows()) {
    if (other.kind != QuestionKind::kLibrary || !other.answer.empty() ||
        !WildcardMatch(rule.pattern.view(), UpperCase(TrimView(other.package)).view())) {
      continue;
    }
    SheetRow answered = other;
    answered.answer = rule.library.str();
    answers.push_back(std::move(answered));
  }
  model_->TakeAnswers(answers);
  rules_.push_back(rule);
  ShowMessage(tr("%1 for every package matching %2: %n more row(s) answered.", "",
                 static_cast<int>(answers.size()))
                  .arg(ToQString(rule.library.str()), ToQString(rule.pattern.str())));
  return true;
}

void SheetDialog::ApplyToFamilyClick() {
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  if (selected.size() != 1) {
    ShowMessage(tr("Choose one library row with an answer first."));
    return;
  }
  const int row = proxy_->mapToSource(selected.first()).row();
  const SheetRow& chosen = model_->Rows()[static_cast<std::size_t>(row)];
  bool ok = false;
  const QString pattern = QInputDialog::getText(
      this, tr("Apply to every package matching"),
      tr("Use %1 for every package matching:").arg(ToQString(chosen.answer)), QLineEdit::Normal,
      ToQString(FamilyPattern(chosen.package)), &ok);
  if (ok) ApplyToFamily(row, pattern);
}

bool SheetDialog::SaveSheetTo(const QString& file) {
  if (WriteSheetFile(FileNameFromQString(file), model_->Rows())) return true;
  ShowMessage(tr("Could not write %1.").arg(file));
  return false;
}

bool SheetDialog::LoadSheetFrom(const QString& file) {
  std::vector<SheetRow> sheet;
  std::string error;
  if (!ReadSheetFile(FileNameFromQString(file), &sheet, &error)) {
    ShowMessage(file + ":" + ToQString(error));
    return false;
  }
  const int unused = model_->TakeAnswers(sheet);
  ShowMessage(unused == 0 ? QString()
                          : tr("%n answer(s) of the sheet answer nothing asked here.", "", unused));
  return true;
}

void SheetDialog::SaveSheetClick() {
  const QString file = QFileDialog::getSaveFileName(
      this, tr("Save Sheet"), QString(), SheetFilter(), nullptr, QFileDialog::DontUseNativeDialog);
  if (!file.isEmpty()) SaveSheetTo(file);
}

void SheetDialog::LoadSheetClick() {
  const QString file = QFileDialog::getOpenFileName(
      this, tr("Load Sheet"), QString(), SheetFilter(), nullptr, QFileDialog::DontUseNativeDialog);
  if (!file.isEmpty()) LoadSheetFrom(file);
}

}  // namespace skelvane
