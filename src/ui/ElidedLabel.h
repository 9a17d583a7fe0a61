// A one-line label that shows as much of its text as fits, with "..." where it is cut, and the
// whole text in its tool tip: the status bar's note, the sheet's references.
#pragma once

#include <QLabel>
#include <QString>

namespace skelvane {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }

  // As narrow as a few characters: the text is elided rather than widen the window.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();

  QString full_;
};

}  // namespace skelvane
