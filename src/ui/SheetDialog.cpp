#include "ui/SheetDialog.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "conversion/ConversionState.h"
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

QString SheetFilter() { return QDialog::tr("Resolution sheets (*.tsv *.txt);;All files (*)"); }

}  // namespace

SheetDialog::SheetDialog(ConversionState& state, std::vector<SheetRow> rows, QStringList libraries,
                         QWidget* parent)
    : QDialog(parent),
      state_(state),
      model_(new SheetModel(std::move(rows), this)),
      proxy_(new QSortFilterProxyModel(this)) {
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
  view_->sortByColumn(-1, Qt::AscendingOrder);  // the order asked until a column is chosen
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

  take_ = new QPushButton(tr("Take s&uggestion"), this);
  take_->setObjectName("TakeSuggestion");
  take_all_ = new QPushButton(tr("Take &all suggestions"), this);
  take_all_->setObjectName("TakeAllSuggestions");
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
  connect(buttons_, &QDialogButtonBox::rejected, this, &SheetDialog::reject);
  buttons_->button(QDialogButtonBox::Save)->setText(tr("&Save"));
  connect(model_, &SheetModel::AnswersChanged, this, &SheetDialog::AnswersChanged);

  auto* top = new QHBoxLayout;
  top->addWidget(filter_, 1);
  top->addWidget(counts_);
  auto* commands = new QHBoxLayout;
  commands->addWidget(take_);
  commands->addWidget(take_all_);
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

void SheetDialog::ShowMessage(const QString& message, bool failure) {
  message_->setStyleSheet(failure ? QStringLiteral("color: #b00000;") : QString());
  message_->setText(message);
  message_->setToolTip(message);
}

// The answered rows are stored, the rest stay open for a later check; a save that failed says
// what was not saved and why, and the dialog stays open with every answer typed.
void SheetDialog::SaveClick() {
  if (model_->HasRefusals()) return;
  std::string failure;
  std::int32_t open = 0;
  if (!SaveSheetAnswers(state_, model_->Rows(), &failure, &open)) {
    ShowMessage(tr("The answers were not saved: %1").arg(ToQString(failure)), /*failure=*/true);
    return;
  }
  saved_note_ = open == 0   ? tr("The answers of the sheet are saved.")
                : open == 1 ? tr("The answers of the sheet are saved; 1 question is left open.")
                            : tr("The answers of the sheet are saved; %1 questions are left open.")
                                  .arg(open);
  accept();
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

bool SheetDialog::SaveSheetTo(const QString& file) {
  if (WriteSheetFile(FileNameFromQString(file), model_->Rows())) return true;
  ShowMessage(tr("Could not write %1.").arg(file), /*failure=*/true);
  return false;
}

bool SheetDialog::LoadSheetFrom(const QString& file) {
  std::vector<SheetRow> sheet;
  std::string error;
  if (!ReadSheetFile(FileNameFromQString(file), &sheet, &error)) {
    ShowMessage(file + ":" + ToQString(error), /*failure=*/true);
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
