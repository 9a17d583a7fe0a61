#include "ui/InputBox.h"

#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include "support/ShortText.h"

namespace skelvane {

namespace {

// The dialog's result code for Stop, beside QDialog::Accepted and QDialog::Rejected.
constexpr int kStopResult = 2;

}  // namespace

InputBoxResult InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                        QString* text, const InputBoxHelp& help) {
  QDialog dialog(parent);
  dialog.setWindowTitle(caption);
  auto* label = new QLabel(prompt, &dialog);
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
  }
  auto* refusal = new QLabel(QDialog::tr("Not taken: %1. Asked again.").arg(help.refusal), &dialog);
  refusal->setObjectName("RefusalNote");
  refusal->setWordWrap(true);
  refusal->setVisible(!help.refusal.isEmpty());
  auto* stored = new QLabel(&dialog);
  stored->setObjectName("StoredNote");
  stored->setVisible(false);
  if (help.stored) {
    QObject::connect(edit, &QLineEdit::textChanged, stored, [stored, &help](const QString& typed) {
      const QString kept = help.stored(typed);
      stored->setText(kept);
      stored->setVisible(!kept.isEmpty());
    });
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* stop = buttons->addButton(QDialog::tr("&Stop"), QDialogButtonBox::DestructiveRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(stop, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kStopResult); });

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(note);
  layout->addWidget(refusal);
  layout->addWidget(edit);
  layout->addWidget(stored);
  layout->addWidget(buttons);
  dialog.setMinimumWidth(320);
  edit->setFocus();

  int result = dialog.exec();
  text->clear();
  if (result == QDialog::Accepted) {
    *text = edit->text();
    return InputBoxResult::kOk;
  }
  return result == kStopResult ? InputBoxResult::kStop : InputBoxResult::kCancel;
}

}  // namespace skelvane
