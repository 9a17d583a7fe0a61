// The modal one-line prompt of the conversion: a caption, a prompt, an empty edit field and the
// buttons OK, Cancel and Stop.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace skelvane {

enum class InputBoxResult {
  kOk,      // *text holds what was typed
  kCancel,  // Cancel, Escape or the window closed; *text is empty
  kStop,    // the user stops the conversion; *text is empty
};

// What the box tells beside its prompt.
struct InputBoxHelp {
  QString note;             // a line on what is asked (the parts, "3 of 61"); none when empty
  QString refusal;          // why the answer before was not taken, in red; none when empty
  QStringList completions;  // answers offered as the user types
  // What the answer typed so far will be kept as, shown below the field; nothing when empty.
  std::function<QString(const QString&)> stored;
  // When not empty, the box offers "Apply to every package matching" with this pattern, which
  // the user may change; on OK with it chosen, *apply_to gets the pattern (else it is cleared).
  QString family_pattern;
  QString* apply_to = nullptr;
};

// Shows the prompt over parent and waits for the user. Requires: text != nullptr.
InputBoxResult InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                        QString* text, const InputBoxHelp& help = {});

}  // namespace skelvane
