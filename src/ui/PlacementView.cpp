#include "ui/PlacementView.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "conversion/ConnectedPlacement.h"
#include "conversion/ConversionState.h"
#include "ui/TextBridge.h"

namespace skelvane {

// The whole board as one item: with thousands of parts one item that draws only what the view
// exposes, and labels only where they can be read, pans faster than an item per box and text.
class BoardItem : public QGraphicsItem {
 public:
  explicit BoardItem(const BoardPicture& picture) : picture_(picture) {
    // The exposed rectangle paint() is given is otherwise the whole board, whatever is in sight.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    // Drawn into a picture of what is in sight, which a pan moves and completes along the edge
    // that comes into sight: thousands of airwires cross the view, and each redraw would
    // otherwise draw them all again.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    Prepare();
  }

  QRectF boundingRect() const override { return bounds_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
    const double lod = option->levelOfDetailFromTransform(painter->worldTransform());
    // A pan repaints an L-shaped strip along two edges. Clipped to it as one region, a line
    // would still be drawn along all of its length in sight, and the strip's bounding rectangle
    // is nearly the whole view: each rectangle of the clip is drawn by itself instead, a little
    // larger, as the clip is given in whole units of the board. Zoomed in so far that a unit
    // is more than a pixel, a thin strip could round to nothing, and the view is drawn whole.
    const QRegion clip = painter->hasClipping() && lod <= 1 ? painter->clipRegion() : QRegion();
    if (clip.rectCount() <= 1) {
      PaintPart(painter, option->exposedRect, lod);
      return;
    }
    for (const QRect& rect : clip) {
      const QRectF part = option->exposedRect & QRectF(rect).adjusted(-1, -1, 1, 1);
      if (part.isEmpty()) continue;
      painter->save();
      painter->setClipRect(part, Qt::IntersectClip);
      PaintPart(painter, part, lod);
      painter->restore();
    }
  }

  int PartAt(const QPointF& point) const {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (boxes_[i].contains(point)) return static_cast<int>(i);
    }
    return -1;
  }

  QRectF Box(int part) const { return boxes_[part]; }

  static void DrawExposed(QPainter* painter, const QVector<QLineF>& lines, const QRectF& exposed) {
    QVector<QLineF> shown;
    shown.reserve(lines.size());
    for (const QLineF& line : lines) {
      QRectF box = QRectF(line.p1(), line.p2()).normalized();
      if (box.right() >= exposed.left() && box.left() <= exposed.right() &&
          box.bottom() >= exposed.top() && box.top() <= exposed.bottom()) {
        shown.append(line);
      }
    }
    painter->drawLines(shown);
  }

  // Highlights the net (or, with net -1, the nets of part): its airwires and its parts.
  void Highlight(int part, int net) {
    highlighted_part = part;
    highlighted_net = net;
    highlight_.clear();
    highlight_parts_.clear();
    const BoardNets& nets = picture_.board.nets;
    for (int n = 0; n < nets.NetCount(); ++n) {
      bool wanted = n == net;
      for (std::int32_t i = nets.start[n]; i < nets.start[n + 1] && !wanted && part >= 0; ++i) {
        wanted = nets.parts[i] == part;
      }
      if (!wanted) continue;
      AddLines(n, &highlight_);
      for (std::int32_t i = nets.start[n]; i < nets.start[n + 1]; ++i) {
        highlight_parts_.push_back(nets.parts[i]);
      }
    }
    if (part >= 0) highlight_parts_.push_back(part);
    update();
  }

  int highlighted_part = -1;
  int highlighted_net = -1;

 private:
  // Draws what lies in exposed, at lod pixels to a unit of the board.
  void PaintPart(QPainter* painter, const QRectF& exposed, double lod) {
    QPen outline(QColor(0x22, 0x22, 0x22), 0);
    painter->setPen(outline);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (!exposed.intersects(boxes_[i])) continue;
      painter->setBrush(colours_[picture_.parts[i].library_index]);
      painter->drawRect(boxes_[i]);
    }
    // Opaque pens of width 0 take the raster engine's quickest path; only the lines that cross
    // the part exposed are drawn.
    QPen wire(QColor(0xD0, 0x30, 0x30), 0);
    painter->setPen(wire);
    DrawExposed(painter, wires_, exposed);
    QPen faint(QColor(0xD8, 0xD8, 0xD8), 0);
    painter->setPen(faint);
    DrawExposed(painter, faint_, exposed);
    if (!highlight_.isEmpty() || highlighted_part >= 0) {
      QPen strong(QColor(0xFF, 0x8C, 0), 3);
      strong.setCosmetic(true);
      painter->setPen(strong);
      painter->setBrush(Qt::NoBrush);
      painter->drawLines(highlight_);
      for (int part : highlight_parts_) painter->drawRect(boxes_[part]);
    }
    // Labels only where a box is tall enough on the screen to read them.
    if (boxes_.empty() || boxes_.front().height() * lod < 14) return;
    painter->setPen(Qt::black);
    const double unit = boxes_.front().height() / 100;
    QFont reference_font = painter->font();
    reference_font.setPixelSize(34);
    QFont value_font = reference_font;
    value_font.setPixelSize(20);
    PrepareLabels(reference_font, value_font, unit);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (!exposed.intersects(boxes_[i])) continue;
      painter->save();
      painter->translate(boxes_[i].topLeft());
      painter->scale(unit, unit);
      const QRectF box(0, 0, boxes_[i].width() / unit, 100);
      painter->setFont(reference_font);
      DrawLabel(painter, box.adjusted(2, 8, -2, -45), labels_[i].reference);
      painter->setFont(value_font);
      DrawLabel(painter, box.adjusted(2, 58, -2, -6), labels_[i].value);
      painter->restore();
    }
  }

  // A label as drawn: its text, and the scale that makes it fit the width of its box.
  struct FittedText {
    QString text;
    double scale = 1;
  };
  struct Label {
    FittedText reference;
    FittedText value;
  };

  static void DrawLabel(QPainter* painter, const QRectF& room, const FittedText& label) {
    if (label.scale == 1) {
      painter->drawText(room, Qt::AlignCenter, label.text);
      return;
    }
    painter->save();
    painter->translate(room.center());
    painter->scale(label.scale, label.scale);
    const QSizeF size = room.size() / label.scale;
    painter->drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size),
                      Qt::AlignCenter, label.text);
    painter->restore();
  }

  // A text too wide for width is drawn smaller, down to half its size, and what still does not
  // fit is cut with an ellipsis: it would otherwise run over the boxes beside.
  static FittedText Fitted(const QFontMetricsF& metrics, const QString& text, double width) {
    constexpr double kSmallest = 0.5;
    const double natural = metrics.horizontalAdvance(text);
    if (natural <= width) return {text, 1};
    const double scale = std::max(width / natural, kSmallest);
    return {metrics.elidedText(text, Qt::ElideRight, width / scale), scale};
  }

  // The labels of all parts, made once, at the first drawing that shows them.
  void PrepareLabels(const QFont& reference_font, const QFont& value_font, double unit) {
    if (!labels_.empty()) return;
    const QFontMetricsF reference_metrics(reference_font);
    const QFontMetricsF value_metrics(value_font);
    labels_.reserve(boxes_.size());
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      // A tenth to spare: drawn small on the screen, the hinted glyphs may come out wider.
      const double width = (boxes_[i].width() / unit - 4) * 0.9;
      labels_.push_back({Fitted(reference_metrics, picture_.parts[i].reference, width),
                         Fitted(value_metrics, picture_.parts[i].value, width)});
    }
  }

  // The centre of a part's box: the board's y axis points up, the scene's down.
  QPointF Centre(const BoardPoint& at) const {
    return QPointF(static_cast<double>(at.x), -static_cast<double>(at.y));
  }

  void AddLines(int net, QVector<QLineF>* lines) const {
    std::vector<BoardPoint> points = NetPoints(picture_.board.nets, net, picture_.board.positions);
    for (const Airwire& edge : SpanningTree(points)) {
      lines->append(QLineF(Centre(points[edge.from]), Centre(points[edge.to])));
    }
  }

  void Prepare() {
    const PlacedBoard& board = picture_.board;
    const double w = static_cast<double>(board.step_x) * 0.8;
    const double h = static_cast<double>(board.step_y) * 0.8;
    for (std::size_t i = 0; i < picture_.parts.size(); ++i) {
      QPointF centre = Centre(board.positions[i]);
      boxes_.emplace_back(centre.x() - w / 2, centre.y() - h / 2, w, h);
      bounds_ = i == 0 ? boxes_.back() : bounds_.united(boxes_.back());
    }
    for (int i = 0; i < picture_.libraries.size(); ++i) {
      colours_.push_back(QColor(QString::fromStdString(LibraryColour(i))));
    }
    if (colours_.empty()) colours_.push_back(Qt::lightGray);
    for (int net = 0; net < board.nets.NetCount(); ++net) {
      if (board.nets.NetSize(net) < 2) continue;
      AddLines(net, board.nets.NetSize(net) > kLargeNetParts ? &faint_ : &wires_);
    }
    bounds_.adjust(-w / 4, -h / 4, w / 4, h / 4);
  }

  const BoardPicture& picture_;
  QRectF bounds_;
  std::vector<QRectF> boxes_;
  std::vector<QColor> colours_;
  std::vector<Label> labels_;  // by part, once labels are drawn
  QVector<QLineF> wires_, faint_, highlight_;
  std::vector<int> highlight_parts_;
};

PlacementView::PlacementView(QWidget* parent)
    : QGraphicsView(parent), scene_(new QGraphicsScene(this)) {
  setObjectName("PlacementView");
  setScene(scene_);
  setBackgroundBrush(Qt::white);
  setRenderHint(QPainter::Antialiasing, false);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setOptimizationFlag(QGraphicsView::DontSavePainterState);
  setMouseTracking(true);
}

PlacementView::~PlacementView() = default;

void PlacementView::ShowBoard(const ConversionState& state) {
  picture_ = BoardPicture();
  picture_.board = state.Board;
  for (const std::string& library : BoardLibraries(state)) {
    picture_.libraries << ToQString(library);
  }
  for (const BoardPart& part : BoardParts(state)) {
    picture_.parts.push_back({ToQString(part.reference), ToQString(part.value),
                              ToQString(part.package), ToQString(part.library),
                              part.library_index});
  }
  for (const std::string& name : state.Board.nets.names) picture_.net_names << ToQString(name);
  shown_ = state.Board;
  Rebuild();
  FitBoard();
}

void PlacementView::LayOut(std::int32_t pos_inc_x, std::int32_t pos_inc_y, std::int32_t pos_max_x,
                           PlacementKind placement) {
  if (!picture_.board.placed) return;
  LayOutBoard(&picture_.board, pos_inc_x, pos_inc_y, pos_max_x, placement);
  Rebuild();
  FitBoard();
}

void PlacementView::Restore() {
  picture_.board = shown_;
  Rebuild();
  FitBoard();
}

void PlacementView::Rebuild() {
  scene_->clear();
  item_ = nullptr;
  if (picture_.parts.empty()) return;
  item_ = new BoardItem(picture_);
  scene_->addItem(item_);
  scene_->setSceneRect(item_->boundingRect());
}

void PlacementView::FitBoard() {
  if (item_ != nullptr) fitInView(item_->boundingRect(), Qt::KeepAspectRatio);
  fitted_ = true;
}

void PlacementView::Zoom(double factor) {
  scale(factor, factor);
  fitted_ = false;
}

void PlacementView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  if (fitted_) FitBoard();
}

bool PlacementView::HighlightPart(const QString& reference) {
  for (std::size_t i = 0; i < picture_.parts.size() && item_ != nullptr; ++i) {
    if (picture_.parts[i].reference == reference) {
      item_->Highlight(static_cast<int>(i), -1);
      return true;
    }
  }
  return false;
}

bool PlacementView::HighlightNet(const QString& name) {
  int net = static_cast<int>(picture_.net_names.indexOf(name));
  if (net < 0 || item_ == nullptr) return false;
  item_->Highlight(-1, net);
  // The net in sight: the view centres on its first part.
  const BoardNets& nets = picture_.board.nets;
  if (nets.NetSize(net) > 0) centerOn(item_->Box(nets.parts[nets.start[net]]).center());
  return true;
}

int PlacementView::PartAt(const QPointF& scene_point) const {
  return item_ == nullptr ? -1 : item_->PartAt(scene_point);
}

QString PlacementView::PartText(int part) const {
  const BoardPicture::Part& p = picture_.parts[part];
  QStringList nets;
  const BoardNets& board_nets = picture_.board.nets;
  for (int net = 0; net < board_nets.NetCount(); ++net) {
    for (std::int32_t i = board_nets.start[net]; i < board_nets.start[net + 1]; ++i) {
      if (board_nets.parts[i] == part) nets << picture_.net_names[net];
    }
  }
  return tr("%1 %2\nPackage %3, library %4\nNets: %5")
      .arg(p.reference, p.value, p.package, p.library.isEmpty() ? tr("(none)") : p.library,
           nets.isEmpty() ? tr("(none)") : nets.join(", "));
}

int PlacementView::HighlightedPart() const {
  return item_ == nullptr ? -1 : item_->highlighted_part;
}

int PlacementView::HighlightedNet() const { return item_ == nullptr ? -1 : item_->highlighted_net; }

QRectF PlacementView::PartBox(int part) const { return item_->Box(part); }

void PlacementView::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return;
  Zoom(steps > 0 ? 1.25 : 0.8);
  event->accept();
}

void PlacementView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      Zoom(1.25);
      return;
    case Qt::Key_Minus:
      Zoom(0.8);
      return;
    case Qt::Key_0:
    case Qt::Key_Home:
      FitBoard();
      return;
    default:
      QGraphicsView::keyPressEvent(event);  // the arrows pan
  }
}

void PlacementView::mouseMoveEvent(QMouseEvent* event) {
  QGraphicsView::mouseMoveEvent(event);
  if (event->buttons() != Qt::NoButton) return;
  int part = PartAt(mapToScene(event->position().toPoint()));
  if (part < 0) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPosition().toPoint(), PartText(part), this);
  }
}

void PlacementView::mousePressEvent(QMouseEvent* event) {
  int part = PartAt(mapToScene(event->position().toPoint()));
  if (event->button() == Qt::LeftButton && part >= 0 && item_ != nullptr) {
    item_->Highlight(part, -1);
  }
  QGraphicsView::mousePressEvent(event);
}

}  // namespace skelvane
