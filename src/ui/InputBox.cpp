#include "ui/InputBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <algorithm>

#include "support/ShortText.h"

namespace skelvane {

namespace {

// The dialog's result code for Stop, beside QDialog::Accepted and QDialog::Rejected.
constexpr int kStopResult = 2;

// Enter in a completion list where no line is chosen: the box takes what was typed.
class AcceptOnEnter : public QObject {
 public:
  AcceptOnEnter(QDialog* dialog, QAbstractItemView* list)
      : QObject(list), dialog_(dialog), list_(list) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !list_->currentIndex().isValid()) {
        list_->hide();
        dialog_->accept();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QDialog* dialog_;
  QAbstractItemView* list_;
};

}  // namespace

InputBoxResult InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                        QString* text, const InputBoxHelp& help) {
  QDialog dialog(parent);
  dialog.setWindowTitle(caption);
  auto* label = new QLabel(prompt, &dialog);
  label->setWordWrap(true);
  auto* edit = new QLineEdit(&dialog);
  // An answer is one ShortText, so the field takes no more than one holds.
  edit->setMaxLength(static_cast<int>(kMaxTextLength));
  label->setBuddy(edit);
  auto* note = new QLabel(help.note, &dialog);
  note->setObjectName("ContextNote");
  note->setWordWrap(true);
  note->setVisible(!help.note.isEmpty());
  if (!help.completions.isEmpty()) {
    auto* completer = new QCompleter(help.completions, edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    edit->setCompleter(completer);
    // Enter on a completion takes it and the answer at once: a second Enter, or the next
    // answer typed ahead, would otherwise go into this box.
    QObject::connect(
        completer, QOverload<const QString&>::of(&QCompleter::activated), &dialog,
        [&dialog, edit](const QString& chosen) {
          edit->setText(chosen);
          dialog.accept();
        },
        Qt::QueuedConnection);
    // With the list open and nothing chosen in it, the completer would only close the list:
    // Enter takes the answer as typed instead.
    completer->popup()->installEventFilter(new AcceptOnEnter(&dialog, completer->popup()));
  }
  auto* refusal = new QLabel(help.refusal, &dialog);
  refusal->setObjectName("RefusalNote");
  refusal->setWordWrap(true);
  refusal->setStyleSheet(QStringLiteral("color: #b00000;"));
  refusal->setVisible(!help.refusal.isEmpty());
  auto* stored = new QLabel(&dialog);
  stored->setObjectName("StoredNote");
  stored->setVisible(false);
  stored->setWordWrap(true);
  if (help.stored) {
    QObject::connect(edit, &QLineEdit::textChanged, stored,
                     [stored, &help, &dialog](const QString& typed) {
                       const QString kept = help.stored(typed);
                       stored->setText(kept);
                       if (stored->isVisible() != !kept.isEmpty()) {
                         stored->setVisible(!kept.isEmpty());
                         // The box grows for the note rather than squeeze the context.
                         dialog.adjustSize();
                       }
                     });
  }
  auto* apply = new QCheckBox(QDialog::tr("&Apply to every package matching"), &dialog);
  apply->setObjectName("ApplyToFamily");
  auto* pattern = new QLineEdit(help.family_pattern, &dialog);
  pattern->setObjectName("FamilyPattern");
  pattern->setMaxLength(static_cast<int>(kMaxTextLength));
  pattern->setEnabled(false);
  QObject::connect(apply, &QCheckBox::toggled, pattern, &QLineEdit::setEnabled);
  const bool offer = !help.family_pattern.isEmpty() && help.apply_to != nullptr;
  apply->setVisible(offer);
  pattern->setVisible(offer);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* stop = buttons->addButton(QDialog::tr("&Stop"), QDialogButtonBox::DestructiveRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(stop, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kStopResult); });

  auto* layout = new QVBoxLayout(&dialog);
  // Never smaller than the wrapped texts need: no line of the context is clipped.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  layout->addWidget(label);
  layout->addWidget(note);
  layout->addWidget(refusal);
  layout->addWidget(edit);
  layout->addWidget(stored);
  auto* family = new QHBoxLayout;
  family->addWidget(apply);
  family->addWidget(pattern, 1);
  layout->addLayout(family);
  layout->addWidget(buttons);
  // Room for a line of context: the layout sets the box's least size from its widgets.
  edit->setMinimumWidth(std::max(300, dialog.fontMetrics().averageCharWidth() * 60));
  edit->setFocus();

  int result = dialog.exec();
  text->clear();
  if (help.apply_to != nullptr) help.apply_to->clear();
  if (result == QDialog::Accepted) {
    *text = edit->text();
    if (offer && apply->isChecked()) *help.apply_to = pattern->text().trimmed();
    return InputBoxResult::kOk;
  }
  return result == kStopResult ? InputBoxResult::kStop : InputBoxResult::kCancel;
}

}  // namespace skelvane
