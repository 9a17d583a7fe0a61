// The modal one-line prompt of the conversion: a caption, a prompt, an empty edit field and the
// buttons OK, Cancel and Stop.
#pragma once

class QString;
class QWidget;

namespace skelvane {

enum class InputBoxResult {
  kOk,      // *text holds what was typed
  kCancel,  // Cancel, Escape or the window closed; *text is empty
  kStop,    // the user stops the conversion; *text is empty
};

// Shows the prompt over parent and waits for the user. Requires: text != nullptr.
InputBoxResult InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                        QString* text);

}  // namespace skelvane
