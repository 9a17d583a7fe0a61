/*
 * Keeps the whole text in full_ and gives QLabel only the part that fits, cut afresh for each new
 * text and each resize, so a wider label shows more again.
 */
#include "ui/ElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace skelvane {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  Elide();
}

QSize ElidedLabel::minimumSizeHint() const {
  return QSize(fontMetrics().averageCharWidth() * 4, QLabel::minimumSizeHint().height());
}

// The width comes from full_, since the base label knows only the cut text.
QSize ElidedLabel::sizeHint() const {
  return QSize(fontMetrics().horizontalAdvance(full_) + 2 * margin(), QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void ElidedLabel::Elide() {
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width()));
}

}  // namespace skelvane
