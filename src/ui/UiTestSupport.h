// Helpers for the window tests: a driver that answers the modal dialogs the code under test
// opens, the moves a user makes in the input box, and a small conversion fixture.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "TestSupport.h"
#include "ui/LineListModel.h"

namespace skelvane::testing {

// Acts on each modal dialog as it appears, one step per dialog and in order. Every step must
// close its dialog. A dialog that comes when no step is left is counted and closed, a prompt
// with Stop, so that a test fails instead of hanging. With nested, a dialog that a step's
// dialog opens in turn (a question before it closes) takes the next step; otherwise it too is
// unexpected.
class ModalDriver {
 public:
  using Step = std::function<void(QWidget* dialog)>;

  explicit ModalDriver(std::vector<Step> steps, bool nested = false)
      : steps_(steps.begin(), steps.end()), nested_(nested) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(10);
  }

  int Unexpected() const { return unexpected_; }
  bool Finished() const { return steps_.empty(); }

 private:
  // A timer does not fire again while its own handler runs, so each step runs from a timer of
  // its own: a dialog that the step opens in turn is then still seen.
  void Tick() {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || !dialog->isVisible()) return;
    for (const QPointer<QWidget>& handled : current_) {
      if (handled == dialog) return;
    }
    // A dialog that a step opens (a warning of the file dialog, say) is not the next step's.
    if ((!current_.empty() && !nested_) || steps_.empty()) {
      ++unexpected_;
      CloseUnexpected(dialog);
      return;
    }
    current_.push_back(dialog);
    QTimer::singleShot(0, [this, dialog, step = std::move(steps_.front())] {
      QPointer<QWidget> mine = dialog;
      step(dialog);
      if (mine != nullptr && mine == QApplication::activeModalWidget() && mine->isVisible()) {
        ++unexpected_;  // the step failed before it closed its dialog
        CloseUnexpected(mine);
      }
      current_.pop_back();
    });
    steps_.pop_front();
  }

  static void CloseUnexpected(QWidget* dialog) {
    qWarning("closing an unexpected dialog: %s", qPrintable(Describe(dialog)));
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == "&Stop" || button->text() == "&Discard") {
        button->click();
        return;
      }
    }
    dialog->close();
  }

  static QString Describe(QWidget* dialog) {
    QStringList texts{dialog->windowTitle()};
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    return texts.join(" | ");
  }

  std::deque<Step> steps_;
  bool nested_;
  QTimer timer_;
  std::vector<QPointer<QWidget>> current_;  // the dialogs whose steps run, innermost last
  int unexpected_ = 0;
};

// A test's UTF-8 text as Qt's.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// The lines of a log or list model, in order.
inline std::vector<std::string> Lines(const LineListModel& model) {
  std::vector<std::string> lines;
  for (int i = 0; i < model.Count(); ++i) lines.emplace_back(model.Line(i));
  return lines;
}

// A step that presses the button of a message box with the given text.
inline ModalDriver::Step Press(const QString& text, QString* message = nullptr) {
  return [text, message](QWidget* box) {
    if (message != nullptr) {
      QStringList texts;
      for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts << label->text();
      }
      *message = texts.join(" | ");
    }
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
      if (button->text().remove('&') == QString(text).remove('&')) {
        button->click();
        return;
      }
    }
    QFAIL(qPrintable("no button " + text));
  };
}

// Waits, turning the event loop, until the window's run (if one goes on) has ended and its end
// has been shown. False when it goes on past the timeout.
template <class Window>
[[nodiscard]] bool WaitForRun(Window& form, int timeout_ms = 60'000) {
  QDeadlineTimer deadline(timeout_ms);
  while (form.Running() && !deadline.hasExpired()) QTest::qWait(2);
  return !form.Running();
}

// File/Convert, to the run's end.
template <class Window>
[[nodiscard]] bool RunToTheEnd(Window& form) {
  form.MIConvertClick();
  return WaitForRun(form);
}

// Forgets what the windows remember (the tests keep it in a folder of their own).
inline void ClearWindowSettings() { QSettings("skelvane", "skelvane").clear(); }

// The caption and the prompt of an input box, as "caption|prompt".
inline QString PromptOf(QWidget* box) {
  QLabel* label = box->findChild<QLabel*>();
  return box->windowTitle() + "|" + (label != nullptr ? label->text() : QString("<no prompt>"));
}

inline void ClickButton(QWidget* box, const QString& text) {
  for (QPushButton* button : box->findChildren<QPushButton*>()) {
    if (button->text() == text) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  }
  QFAIL(qPrintable("no button " + text));
}

// Steps for the input box, each recording the box's caption and prompt in *prompts.
inline ModalDriver::Step Answer(QStringList* prompts, const QString& text) {
  return [prompts, text](QWidget* box) {
    *prompts << PromptOf(box);
    QLineEdit* edit = box->findChild<QLineEdit*>();
    QVERIFY(edit != nullptr);
    QVERIFY(edit->text().isEmpty());
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

inline ModalDriver::Step Cancel(QStringList* prompts) {
  return [prompts](QWidget* box) {
    *prompts << PromptOf(box);
    auto* buttons = box->findChild<QDialogButtonBox*>();
    QVERIFY(buttons != nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  };
}

inline ModalDriver::Step Stop(QStringList* prompts) {
  return [prompts](QWidget* box) {
    *prompts << PromptOf(box);
    ClickButton(box, "&Stop");
  };
}

inline std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  padded.resize(width < text.size() ? text.size() : width, ' ');
  return padded;
}

// A component line of a report: type in columns 1-30, reference in 31-40, form from 41.
inline std::string ComponentLine(std::string_view type, std::string_view reference,
                                 std::string_view form) {
  return Padded(type, 30) + Padded(reference, 10) + std::string(form);
}

// A pin line of a report, indented: reference in columns 1-16, number in 17-24, name from 25.
inline std::string PinLine(std::string_view reference, std::string_view number,
                           std::string_view name) {
  return "        " + Padded(reference, 16) + Padded(number, 8) + std::string(name);
}

// A home directory with a settings file that puts the script beside it.
class ConversionHome {
 public:
  ConversionHome() {
    // The test program's name begins with "skelvane", so its companion files are SKELVANE.*.
    WriteFile(dir.File("SKELVANE.INI"), CrLf({"[Settings]", "DestPath=" + dir.Path(),
                                              "[Footer1]", "L0=WRITE %N.brd;"}));
  }

  std::string Report(std::string_view name, const std::vector<std::string>& lines) const {
    std::string path = dir.File(name);
    WriteFile(path, CrLf(lines));
    return path;
  }

  TempDir dir;
};

}  // namespace skelvane::testing
